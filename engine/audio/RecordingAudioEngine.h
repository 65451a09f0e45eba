// The audio backend for tests: records every call, in order, and keeps the state a listener would hear.
//
// Each call becomes one AudioCall with its arguments exactly as the caller gave them (names are not
// resolved, volumes not clamped), so a test can assert what was played and in which order. Beside the
// list it simulates the state: the music is stopped, playing or paused; an effect id is alive from its
// play until it is stopped, all effects are stopped or its sound is unloaded. There is no notion of
// duration: an effect never ends by itself. Files are never opened, so every play succeeds.
//
//     RecordingAudioEngine* audio = RecordingAudioEngine::install();
//     game.tapDisc();
//     EXPECT_EQ(audio->effectNamesPlayed(), std::vector<std::string>{"s1.wav"});
#pragma once

#include "engine/audio/AudioEngine.h"

#include <iosfwd>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace stage {

// One recorded call. Fields a call does not take keep their defaults.
struct AudioCall {
    enum class Kind {
        PlayMusic,         // name, loop
        StopMusic,         // releaseData
        PauseMusic,
        ResumeMusic,
        SetMusicVolume,    // volume
        PlayEffect,        // name, loop, pitch, pan, gain, id (the id returned)
        StopEffect,        // id
        StopAllEffects,
        PauseAllEffects,
        ResumeAllEffects,
        PreloadEffect,     // name
        UnloadEffect,      // name
        SetEffectsVolume,  // volume
    };

    Kind kind = Kind::PlayMusic;
    std::string name;
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    unsigned id = AudioEngine::NO_EFFECT;
    bool releaseData = false;
    float volume = 0.0f;

    bool operator==(const AudioCall&) const = default;
};

const char* toString(AudioCall::Kind kind);
// "PlayEffect(s1.wav, loop=0, pitch=1, pan=0, gain=1) -> 3": readable test failures.
std::ostream& operator<<(std::ostream& out, const AudioCall& call);

class RecordingAudioEngine final : public AudioEngine {
public:
    // Installs a fresh recording engine as the process-wide one and returns it (owned by AudioEngine).
    static RecordingAudioEngine* install();

    const std::vector<AudioCall>& calls() const { return calls_; }
    // The calls of one kind, in order.
    std::vector<AudioCall> callsOf(AudioCall::Kind kind) const;
    // Forgets the recorded calls; the simulated state (music, live effects, preloads) stays.
    void clear() { calls_.clear(); }
    // The calls recorded since the last take (or clear), handed over and forgotten: a reader that
    // takes them as they come keeps the list short however long it runs.
    std::vector<AudioCall> takeCalls() { return std::exchange(calls_, {}); }

    // Names given to playEffect / playBackgroundMusic, in order, repeats included.
    std::vector<std::string> effectNamesPlayed() const;
    std::vector<std::string> musicNamesPlayed() const;

    // The name of the music last started ("" if none), whether it has been stopped since or not.
    const std::string& lastMusic() const { return lastMusic_; }
    bool isMusicPlaying() const { return musicState_ == MusicState::Playing; }
    bool isMusicPaused() const { return musicState_ == MusicState::Paused; }
    bool isMusicLooping() const { return musicLoop_; }

    // Ids of the effects alive now (playing or paused), oldest first.
    std::vector<unsigned> liveEffectIds() const;
    // The name an alive effect was played with; "" for a stale id.
    std::string effectName(unsigned id) const;
    bool isEffectPaused(unsigned id) const;
    bool isPreloaded(const std::string& name) const { return preloaded_.count(name) != 0; }

private:
    enum class MusicState { Stopped, Playing, Paused };
    struct LiveEffect {
        unsigned id;
        std::string name;
        bool paused;
    };

    void doPlayBackgroundMusic(const std::string& name, bool loop) override;
    void doStopBackgroundMusic(bool releaseData) override;
    void doPauseBackgroundMusic() override;
    void doResumeBackgroundMusic() override;
    bool doIsBackgroundMusicPlaying() const override { return isMusicPlaying(); }
    void doSetBackgroundMusicVolume(float volume) override;

    unsigned doPlayEffect(const std::string& name, bool loop, float pitch, float pan, float gain) override;
    void doStopEffect(unsigned id) override;
    void doStopAllEffects() override;
    void doPauseAllEffects() override;
    void doResumeAllEffects() override;
    bool doIsEffectPlaying(unsigned id) const override;
    void doPreloadEffect(const std::string& name) override;
    void doUnloadEffect(const std::string& name) override;
    void doSetEffectsVolume(float volume) override;

    // Appends a call of `kind` with default fields and returns it for the caller to fill in.
    AudioCall& record(AudioCall::Kind kind);
    const LiveEffect* findLive(unsigned id) const;

    std::vector<AudioCall> calls_;
    std::string lastMusic_;
    MusicState musicState_ = MusicState::Stopped;
    bool musicLoop_ = false;
    std::vector<LiveEffect> live_;
    std::set<std::string> preloaded_;
    unsigned lastId_ = NO_EFFECT;
};

}  // namespace stage
