// The audio device backend, on SDL2_mixer: background music as a streamed track, effects as decoded
// sounds mixed on a fixed set of channels.
//
// Opening: the constructor starts SDL's audio subsystem and opens a stereo device at 44100 Hz (22050 Hz
// if that fails). When no device opens, one log line says so and the engine then behaves exactly like
// NullAudioEngine: the game runs on without sound. Music and effects decode WAV and MP3.
//
// Effects: each resolved file is decoded once and cached (preloadEffect decodes ahead, unloadEffect frees
// it and stops its effects). An effect plays on the first free channel, or on the oldest one's when all
// EFFECT_CHANNELS are busy. Its id is tied to that channel until the channel is given to another effect,
// so a stale id never stops someone else's sound. Gain sets the channel volume (times the effects
// volume), pan the channel's left/right balance. Pitch is done by resampling (PitchShift.h): a sound at a
// pitch other than 1 is converted once and cached with its sound, per pitch rounded to 0.01.
//
// Names resolve through FileUtils; a missing file or a file that does not decode logs one line and
// plays nothing (playEffect returns NO_EFFECT). Only one instance may exist at a time (the mixer is
// process-wide state); destroy it before SDL_Quit. Every call from the main thread.
// Internal to the engine and its hosts: the game plays sounds through AudioEngine.
#pragma once
#ifdef STAGE_PUBLIC_HEADERS_ONLY
#error "an engine-internal header (engine/<module>/internal/): the game includes public engine headers only"
#endif

#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioEngine.h"

#include <SDL2/SDL_mixer.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

class SdlMixerAudioEngine final : public AudioEngine {
public:
    static constexpr int EFFECT_CHANNELS = 32;

    SdlMixerAudioEngine();
    ~SdlMixerAudioEngine() override;
    SdlMixerAudioEngine(const SdlMixerAudioEngine&) = delete;
    SdlMixerAudioEngine& operator=(const SdlMixerAudioEngine&) = delete;

    bool isDeviceOpen() const { return deviceOpen_; }
    // The device's sample rate in Hz, 0 when no device is open.
    int deviceFrequency() const { return frequency_; }
    // The mixer channel an effect plays (or is paused) on; -1 once its id is stale. For diagnostics.
    int channelOfEffect(unsigned id) const;
    // Decoded sounds in the cache, every pitch counted.
    size_t cachedSoundCount() const;

private:
    // A sound resampled for one pitch; the chunk points into `samples`.
    struct PitchedSound {
        std::vector<uint8_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct EffectSound {
        Mix_Chunk* chunk = nullptr;             // as decoded, pitch 1
        std::map<int, PitchedSound> byPitch;    // key: pitch * 100, rounded
    };
    struct Channel {
        unsigned id = NO_EFFECT;
        float gain = 1.0f;
    };

    void doPlayBackgroundMusic(const std::string& name, bool loop) override;
    void doStopBackgroundMusic(bool releaseData) override;
    void doPauseBackgroundMusic() override;
    void doResumeBackgroundMusic() override;
    bool doIsBackgroundMusicPlaying() const override;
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

    void openDevice();
    void closeDevice();
    // The decoded sound of a name, loading it on first use; null (logged) when missing or undecodable.
    EffectSound* loadEffect(const std::string& name);
    Mix_Chunk* chunkForPitch(EffectSound& sound, float pitch);
    void freeSound(EffectSound& sound);
    void releaseMusic();
    int mixerVolume(float gain) const;
    // A channel to start a new effect on: the first free one, else the oldest one, halted.
    int takeChannel();

    NullAudioEngine silent_;  // stands in for every call when no device opened
    bool audioSubsystemStarted_ = false;
    bool deviceOpen_ = false;
    int frequency_ = 0;
    Uint16 format_ = 0;
    int outputChannels_ = 0;

    Mix_Music* music_ = nullptr;
    std::string musicPath_;

    std::unordered_map<std::string, EffectSound> sounds_;  // by resolved path
    std::vector<Channel> channels_;
    float effectsVolume_ = 1.0f;
    unsigned lastId_ = NO_EFFECT;
};

}  // namespace stage
