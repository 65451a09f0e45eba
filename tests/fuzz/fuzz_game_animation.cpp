// Fuzzes the animation registry's reader of animation XML files and the building of animations from
// what it read: any file must be read without a crash or a read past it; every registered entry must
// build an animation of at most `count` frames, only from frames that exist, built once; clean()
// must remove them all from the engine's animation cache.
#include "Classes/GameXml.h"
#include "Classes/KdAnimation.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Log.h"
#include "tests/fuzz/FuzzResources.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::useFreshResourceRoot("fuzz_game_animation");
    // Frames a0.png .. a3.png exist; the seeds and the dictionary use the prefix "a".
    stage::RefPtr<stage::Texture2D> texture = stage::Texture2D::createWithImage(
        stage::Image::fromPremultipliedRgba(4, 4, std::vector<uint8_t>(64)), "fuzz.png");
    for (int i = 0; i < 4; ++i) {
        stage::SpriteFrameCache::getInstance().addSpriteFrame(
            stage::SpriteFrame::createWithTexture(texture, stage::Rect(0, 0, 4, 4)), "a" + std::to_string(i) + ".png");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeInputAs("anim.xml", data, size);
    KdAnimation* registry = KdAnimation::getInstance();
    registry->addAnimationData("anim.xml");

    // The names the file may have registered, read independently of the registry.
    std::vector<std::string> names;
    TiXmlDocument document;
    if (const TiXmlElement* root = parseGameXml(std::string(reinterpret_cast<const char*>(data), size), document)) {
        for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (const char* name = e->Attribute("name")) names.emplace_back(name);
        }
    }

    stage::AnimationCache& cache = stage::AnimationCache::getInstance();
    std::vector<std::string> built;
    for (const std::string& name : names) {
        const KdAnimationData* entry = registry->findAnimationData(name);
        if (!entry) continue;
        // The registry cuts a damaged count, so every entry is cheap enough to build.
        if (entry->count > KdAnimation::kMaxFrames) std::abort();
        const int count = entry->count;
        stage::RefPtr<stage::Animation> animation = registry->getAnimation(name.c_str());
        if (!animation) std::abort();
        if (static_cast<int>(animation->getFrames().size()) > (count > 0 ? count : 0)) std::abort();
        for (const auto& frame : animation->getFrames()) {
            if (!frame) std::abort();
        }
        if (registry->getAnimation(name.c_str()) != animation) std::abort();
        built.push_back(name);
    }
    registry->clean();
    for (const std::string& name : built) {
        if (cache.getAnimation(name)) std::abort();
    }
    if (registry->findAnimationData(names.empty() ? std::string() : names.front())) std::abort();
    return 0;
}
