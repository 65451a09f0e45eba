// SdlMixerAudioEngine: device set-up and tear-down, music, and effects on the mixer's channels; the
// behaviour is described in internal/SdlMixerAudioEngine.h. Without an open device every call goes to
// the silent backend held beside it. Each channel remembers the id and gain of the effect last given to
// it. An id is found only on that channel and only while it plays, so a finished or reused channel
// makes the id stale. When every channel is busy, the one with the lowest id (the oldest effect) is
// halted and reused. Pitched copies of a sound borrow sample buffers kept with the sound; freeing a
// sound halts every channel that plays any of them.
#include "engine/audio/internal/SdlMixerAudioEngine.h"

#include "engine/assets/FileUtils.h"
#include "engine/audio/internal/PitchShift.h"
#include "engine/base/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace stage {

namespace {

constexpr int PREFERRED_FREQUENCIES[] = {44100, 22050};
constexpr int OUTPUT_CHANNELS = 2;  // stereo
constexpr int MIXER_CHUNK_SAMPLES = 1024;
constexpr int PITCH_KEY_SCALE = 100;  // pitches are cached to the nearest 0.01

bool engineAlive = false;  // the mixer is process-wide: one engine owns it at a time

int pitchKey(float pitch) {
    return static_cast<int>(std::lround(std::clamp(pitch, MIN_EFFECT_PITCH, MAX_EFFECT_PITCH) * PITCH_KEY_SCALE));
}

}  // namespace

// =====================================================================================================
// Device
// =====================================================================================================

SdlMixerAudioEngine::SdlMixerAudioEngine() {
    assert(!engineAlive && "only one SdlMixerAudioEngine may exist at a time: destroy the old one first");
    if (engineAlive) {
        log("audio: a second device engine was made while one is open; this one stays silent");
        return;
    }
    openDevice();
}

SdlMixerAudioEngine::~SdlMixerAudioEngine() { closeDevice(); }

void SdlMixerAudioEngine::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio device (%s); the game runs without sound", SDL_GetError());
        return;
    }
    audioSubsystemStarted_ = true;
    engineAlive = true;

    // MP3 decoding may come from a library loaded on demand; without it MP3 files fail to decode one by one.
    const int codecs = Mix_Init(MIX_INIT_MP3);
    if ((codecs & MIX_INIT_MP3) == 0) log("audio: MP3 decoding unavailable: %s", Mix_GetError());

    for (int frequency : PREFERRED_FREQUENCIES) {
        if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, OUTPUT_CHANNELS, MIXER_CHUNK_SAMPLES) == 0) {
            deviceOpen_ = true;
            break;
        }
    }
    if (!deviceOpen_) {
        log("audio: cannot open an audio device (%s); the game runs without sound", Mix_GetError());
        return;
    }
    // The device may have granted another rate or layout; resampling for pitch needs the real ones.
    Mix_QuerySpec(&frequency_, &format_, &outputChannels_);
    Mix_AllocateChannels(EFFECT_CHANNELS);
    channels_.assign(EFFECT_CHANNELS, Channel{});
}

void SdlMixerAudioEngine::closeDevice() {
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        releaseMusic();
        for (auto& [path, sound] : sounds_) freeSound(sound);
        sounds_.clear();
        Mix_CloseAudio();
        deviceOpen_ = false;
    }
    if (audioSubsystemStarted_) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystemStarted_ = false;
        engineAlive = false;
    }
}

// =====================================================================================================
// Music
// =====================================================================================================

void SdlMixerAudioEngine::releaseMusic() {
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicPath_.clear();
}

void SdlMixerAudioEngine::doPlayBackgroundMusic(const std::string& name, bool loop) {
    if (!deviceOpen_) return silent_.playBackgroundMusic(name, loop);
    // Whatever plays now stops, even when the new track turns out to be missing: the caller asked for
    // this track, not for the old one to go on.
    Mix_HaltMusic();
    const std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty()) {
        log("audio: music not found: %s", name.c_str());
        return;
    }
    if (!music_ || musicPath_ != path) {
        releaseMusic();
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            log("audio: cannot decode music %s: %s", path.c_str(), Mix_GetError());
            return;
        }
        musicPath_ = path;
    }
    // Loop count -1 repeats until halted; 1 plays once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("audio: cannot play music %s: %s", path.c_str(), Mix_GetError());
}

void SdlMixerAudioEngine::doStopBackgroundMusic(bool releaseData) {
    if (!deviceOpen_) return silent_.stopBackgroundMusic(releaseData);
    Mix_HaltMusic();
    if (releaseData) releaseMusic();
}

void SdlMixerAudioEngine::doPauseBackgroundMusic() {
    if (!deviceOpen_) return silent_.pauseBackgroundMusic();
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void SdlMixerAudioEngine::doResumeBackgroundMusic() {
    if (!deviceOpen_) return silent_.resumeBackgroundMusic();
    if (Mix_PlayingMusic()) Mix_ResumeMusic();
}

bool SdlMixerAudioEngine::doIsBackgroundMusicPlaying() const {
    if (!deviceOpen_) return silent_.isBackgroundMusicPlaying();
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlMixerAudioEngine::doSetBackgroundMusicVolume(float volume) {
    if (!deviceOpen_) return silent_.setBackgroundMusicVolume(volume);
    Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

// =====================================================================================================
// Effects
// =====================================================================================================

SdlMixerAudioEngine::EffectSound* SdlMixerAudioEngine::loadEffect(const std::string& name) {
    const std::string path = FileUtils::getInstance().fullPathForFilename(name);
    if (path.empty()) {
        log("audio: effect not found: %s", name.c_str());
        return nullptr;
    }
    auto found = sounds_.find(path);
    if (found != sounds_.end()) return &found->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        log("audio: cannot decode effect %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    EffectSound& sound = sounds_[path];
    sound.chunk = chunk;
    return &sound;
}

Mix_Chunk* SdlMixerAudioEngine::chunkForPitch(EffectSound& sound, float pitch) {
    const int key = pitchKey(pitch);
    if (key == PITCH_KEY_SCALE) return sound.chunk;
    auto found = sound.byPitch.find(key);
    if (found != sound.byPitch.end()) return found->second.chunk;

    PitchedSound pitched;
    pitched.samples = resampleForPitch(sound.chunk->abuf, sound.chunk->alen, format_, outputChannels_, frequency_,
                                       static_cast<float>(key) / PITCH_KEY_SCALE);
    if (pitched.samples.empty()) return sound.chunk;  // logged; better the plain sound than none
    // The chunk borrows the buffer (Mix_FreeChunk leaves it alone); the vector's heap block does not
    // move when the PitchedSound is moved into the map.
    pitched.chunk = Mix_QuickLoad_RAW(pitched.samples.data(), static_cast<Uint32>(pitched.samples.size()));
    if (!pitched.chunk) return sound.chunk;
    return sound.byPitch.emplace(key, std::move(pitched)).first->second.chunk;
}

void SdlMixerAudioEngine::freeSound(EffectSound& sound) {
    // Mix_FreeChunk halts every channel still playing the chunk before it frees it.
    for (auto& [key, pitched] : sound.byPitch) Mix_FreeChunk(pitched.chunk);
    sound.byPitch.clear();
    if (sound.chunk) Mix_FreeChunk(sound.chunk);
    sound.chunk = nullptr;
}

int SdlMixerAudioEngine::mixerVolume(float gain) const {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * effectsVolume_ * MIX_MAX_VOLUME));
}

int SdlMixerAudioEngine::takeChannel() {
    int channel = Mix_GroupAvailable(-1);
    if (channel >= 0) return channel;
    // Every channel is busy: the lowest id is the effect started first. (The mixer's own idea of the
    // oldest channel has millisecond resolution and picks the wrong one among effects started together.)
    for (int c = 0; c < static_cast<int>(channels_.size()); ++c) {
        if (channel < 0 || channels_[c].id < channels_[channel].id) channel = c;
    }
    if (channel >= 0) Mix_HaltChannel(channel);
    return channel;
}

unsigned SdlMixerAudioEngine::doPlayEffect(const std::string& name, bool loop, float pitch, float pan, float gain) {
    if (!deviceOpen_) return silent_.playEffect(name, loop, pitch, pan, gain);
    EffectSound* sound = loadEffect(name);
    if (!sound) return NO_EFFECT;
    Mix_Chunk* chunk = chunkForPitch(*sound, pitch);

    const int channel = takeChannel();
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) {
        log("audio: no mixer channel for effect %s", name.c_str());
        return NO_EFFECT;
    }
    // Volume and balance are set before the channel starts so that no sample plays with the last
    // effect's settings. Both 255 removes the balance effect from the channel.
    Mix_Volume(channel, mixerVolume(gain));
    const float p = std::clamp(pan, -1.0f, 1.0f);
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - p))),
                   static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + p))));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("audio: cannot play effect %s: %s", name.c_str(), Mix_GetError());
        channels_[channel] = Channel{};
        return NO_EFFECT;
    }

    if (++lastId_ == NO_EFFECT) ++lastId_;
    channels_[channel] = Channel{lastId_, gain};
    return lastId_;
}

int SdlMixerAudioEngine::channelOfEffect(unsigned id) const {
    if (id == NO_EFFECT) return -1;
    for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel) {
        if (channels_[channel].id == id) return Mix_Playing(channel) ? channel : -1;
    }
    return -1;
}

void SdlMixerAudioEngine::doStopEffect(unsigned id) {
    if (!deviceOpen_) return silent_.stopEffect(id);
    const int channel = channelOfEffect(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channels_[channel].id = NO_EFFECT;
}

void SdlMixerAudioEngine::doStopAllEffects() {
    if (!deviceOpen_) return silent_.stopAllEffects();
    Mix_HaltChannel(-1);
    for (Channel& c : channels_) c.id = NO_EFFECT;
}

void SdlMixerAudioEngine::doPauseAllEffects() {
    if (!deviceOpen_) return silent_.pauseAllEffects();
    Mix_Pause(-1);
}

void SdlMixerAudioEngine::doResumeAllEffects() {
    if (!deviceOpen_) return silent_.resumeAllEffects();
    Mix_Resume(-1);
}

bool SdlMixerAudioEngine::doIsEffectPlaying(unsigned id) const {
    if (!deviceOpen_) return silent_.isEffectPlaying(id);
    const int channel = channelOfEffect(id);
    return channel >= 0 && !Mix_Paused(channel);
}

void SdlMixerAudioEngine::doPreloadEffect(const std::string& name) {
    if (!deviceOpen_) return silent_.preloadEffect(name);
    loadEffect(name);
}

void SdlMixerAudioEngine::doUnloadEffect(const std::string& name) {
    if (!deviceOpen_) return silent_.unloadEffect(name);
    const std::string path = FileUtils::getInstance().fullPathForFilename(name);
    auto found = path.empty() ? sounds_.end() : sounds_.find(path);
    if (found == sounds_.end()) return;  // never loaded: nothing to free
    freeSound(found->second);
    sounds_.erase(found);
}

void SdlMixerAudioEngine::doSetEffectsVolume(float volume) {
    if (!deviceOpen_) return silent_.setEffectsVolume(volume);
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel) {
        if (channelOfEffect(channels_[channel].id) == channel) Mix_Volume(channel, mixerVolume(channels_[channel].gain));
    }
}

size_t SdlMixerAudioEngine::cachedSoundCount() const {
    size_t count = 0;
    for (const auto& [path, sound] : sounds_) count += 1 + sound.byPitch.size();
    return count;
}

}  // namespace stage
