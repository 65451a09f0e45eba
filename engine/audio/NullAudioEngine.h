// The silent audio backend: plays nothing, remembers nothing, and never fails.
//
// It is the process-wide engine until the host installs a real one, and the fallback of the device
// backend when no audio device opens. playEffect() still hands out increasing ids (never NO_EFFECT), so
// code that keeps ids behaves as it would with sound; nothing is ever reported as playing.
#pragma once

#include "engine/audio/AudioEngine.h"

namespace stage {

class NullAudioEngine final : public AudioEngine {
private:
    void doPlayBackgroundMusic(const std::string&, bool) override {}
    void doStopBackgroundMusic(bool) override {}
    void doPauseBackgroundMusic() override {}
    void doResumeBackgroundMusic() override {}
    bool doIsBackgroundMusicPlaying() const override { return false; }
    void doSetBackgroundMusicVolume(float) override {}

    unsigned doPlayEffect(const std::string& name, bool loop, float pitch, float pan, float gain) override;
    void doStopEffect(unsigned) override {}
    void doStopAllEffects() override {}
    void doPauseAllEffects() override {}
    void doResumeAllEffects() override {}
    bool doIsEffectPlaying(unsigned) const override { return false; }
    void doPreloadEffect(const std::string&) override {}
    void doUnloadEffect(const std::string&) override {}
    void doSetEffectsVolume(float) override {}

    unsigned lastId_ = NO_EFFECT;
};

}  // namespace stage
