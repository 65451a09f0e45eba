// The sound registry: sound.xml read once, named plays through the engine's effects.
#include "Classes/KdSound.h"

#include "Classes/GameXml.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

namespace {
constexpr const char* kSoundFile = "sound.xml";
constexpr const char* kErrorSoundName = "ERRORSOUND";
}  // namespace

std::unique_ptr<KdSound> KdSound::instance_;

KdSound* KdSound::getInstance() {
    if (!instance_) {
        instance_.reset(new KdSound());
        instance_->loadSoundData();
    }
    return instance_.get();
}

void KdSound::destroyInstance() { instance_.reset(); }

void KdSound::loadSoundData() {
    const RegistryFile registry{"KdSound", kSoundFile, "name, path or delay",
                                stage::formatString("every sound falls back to %s", kErrorSoundName)};
    readRegistryFile(registry, [this](const TiXmlElement& entry) {
        const char* name = xmlAttribute(&entry, "name");
        const char* path = xmlAttribute(&entry, "path");
        KdSoundData data;
        if (!name || !path || !xmlFloatAttribute(&entry, "delay", data.delay)) return false;
        data.name = name;
        data.path = path;
        sounds_.emplace(data.name, data);  // keeps the first entry of a name
        return true;
    });
}

const char* KdSound::getSoundName(KdSoundName value) {
    switch (value) {
#define KD_SOUND_CASE(name, number) \
    case number:                    \
        return #name;
        KD_SOUND_NAMES(KD_SOUND_CASE)
#undef KD_SOUND_CASE
    }
    return kErrorSoundName;
}

KdSoundData KdSound::playeSound(KdSoundName value) { return playeSound(getSoundName(value)); }

KdSoundData KdSound::playeSound(const char* name) {
    if (!name) name = "";
    stage::log("***********************Sound**:%s", name);
    auto found = sounds_.find(std::string_view(name));
    if (found == sounds_.end()) {
        found = sounds_.find(std::string_view(kErrorSoundName));
        stage::log("***********************Sound**:%s", kErrorSoundName);
    }

    stage::AudioEngine* audio = stage::AudioEngine::getInstance();
    // The new voice replaces whatever is heard, the registry's own sounds and plain effects alike.
    audio->stopAllEffects();

    if (found == sounds_.end()) {
        // Not even the fallback exists: stay silent but keep the caller's timing going.
        stage::log("KdSound: neither %s nor %s is in %s; nothing played", name, kErrorSoundName, kSoundFile);
        KdSoundData silent;
        silent.name = name;
        return silent;
    }

    KdSoundData result = found->second;
    result.soundId = audio->playEffect(result.path, false, 1.0f, 0.0f, 1.0f);
    return result;
}
