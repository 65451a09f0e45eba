// The engine's audio interface: one background music track and any number of sound effects.
//
// AudioEngine is abstract; its backends are NullAudioEngine (silent, the default, so headless code never
// crashes), RecordingAudioEngine (lists every call for tests) and SdlMixerAudioEngine (the real device).
// One process-wide instance is reached through getInstance(); the host installs the real backend with
// setInstance() at start-up, tests install a recording one.
//
// Names are resource names (bare or relative), resolved by the backend through FileUtils. A missing or
// undecodable sound is a log line and a safe empty result: playEffect() returns NO_EFFECT.
// An effect id stays valid until its effect ends, is stopped, or its sound is unloaded; after that the
// id is stale and every call with it does nothing. Ids are never 0 and are not reused soon.
// "Playing" means started, neither finished nor stopped, and not paused.
//
// Not thread-safe: every call comes from the main thread.
//
// NOTE: the public calls are non-virtual and forward to the private do...() hooks, so that the default
// arguments live in one place and hold whichever backend type the caller holds.
#pragma once

#include <memory>
#include <string>

namespace stage {

class AudioEngine {
public:
    // The id playEffect() returns when nothing was played.
    static constexpr unsigned NO_EFFECT = 0;

    virtual ~AudioEngine() = default;

    // ---- process-wide instance --------------------------------------------------------------------
    // The installed engine; a silent NullAudioEngine until someone installs another.
    static AudioEngine* getInstance();
    // Replaces (and destroys) the installed engine; null puts the silent engine back.
    // WARNING: pointers to the previous engine dangle afterwards.
    static void setInstance(std::unique_ptr<AudioEngine> engine);

    // ---- background music -------------------------------------------------------------------------
    // Starts `name` from its beginning, replacing whatever music plays.
    void playBackgroundMusic(const std::string& name, bool loop = true) { doPlayBackgroundMusic(name, loop); }
    // Stops the music; with releaseData the decoded track is freed too, otherwise it is kept for the next
    // play of the same name.
    void stopBackgroundMusic(bool releaseData = false) { doStopBackgroundMusic(releaseData); }
    // Pause and resume act only on music that is playing or paused; resume never restarts stopped music.
    void pauseBackgroundMusic() { doPauseBackgroundMusic(); }
    void resumeBackgroundMusic() { doResumeBackgroundMusic(); }
    bool isBackgroundMusicPlaying() const { return doIsBackgroundMusicPlaying(); }
    // 0 (silent) to 1 (full); values outside are clamped by the device backend.
    void setBackgroundMusicVolume(float volume) { doSetBackgroundMusicVolume(volume); }

    // ---- effects ----------------------------------------------------------------------------------
    // Plays `name` once, or until stopped when loop is set. pitch scales the playback rate (2 is an octave
    // up and half as long), pan goes from -1 (left) to 1 (right), gain from 0 to 1 scales this effect on
    // top of the effects volume. Returns the effect's id, or NO_EFFECT when nothing plays.
    unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) {
        return doPlayEffect(name, loop, pitch, pan, gain);
    }
    void stopEffect(unsigned id) { doStopEffect(id); }
    void stopAllEffects() { doStopAllEffects(); }
    // Pauses the effects playing now; an effect started while paused plays.
    void pauseAllEffects() { doPauseAllEffects(); }
    void resumeAllEffects() { doResumeAllEffects(); }
    bool isEffectPlaying(unsigned id) const { return doIsEffectPlaying(id); }
    // Decodes `name` now so that its first play does not wait for the file.
    void preloadEffect(const std::string& name) { doPreloadEffect(name); }
    // Frees the decoded sound; effects still playing it stop.
    void unloadEffect(const std::string& name) { doUnloadEffect(name); }
    // 0 to 1, applied to every effect, those playing now included.
    void setEffectsVolume(float volume) { doSetEffectsVolume(volume); }

    // Per-frame work of a backend, called by the Director once a frame. Most backends need none.
    virtual void update() {}

private:
    virtual void doPlayBackgroundMusic(const std::string& name, bool loop) = 0;
    virtual void doStopBackgroundMusic(bool releaseData) = 0;
    virtual void doPauseBackgroundMusic() = 0;
    virtual void doResumeBackgroundMusic() = 0;
    virtual bool doIsBackgroundMusicPlaying() const = 0;
    virtual void doSetBackgroundMusicVolume(float volume) = 0;

    virtual unsigned doPlayEffect(const std::string& name, bool loop, float pitch, float pan, float gain) = 0;
    virtual void doStopEffect(unsigned id) = 0;
    virtual void doStopAllEffects() = 0;
    virtual void doPauseAllEffects() = 0;
    virtual void doResumeAllEffects() = 0;
    virtual bool doIsEffectPlaying(unsigned id) const = 0;
    virtual void doPreloadEffect(const std::string& name) = 0;
    virtual void doUnloadEffect(const std::string& name) = 0;
    virtual void doSetEffectsVolume(float volume) = 0;
};

}  // namespace stage
