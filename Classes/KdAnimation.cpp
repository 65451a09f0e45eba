// The animation registry: animation XML files in, engine frame animations out.
#include "Classes/KdAnimation.h"

#include "Classes/Check.h"
#include "Classes/GameXml.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

// Keeps animation descriptions in a map and turns one into an engine animation only on request.
// Entries must be registered first: a lookup goes to the map, then to the engine's animation
// cache, and builds from sprite frames only when the cache has nothing. The map and the cache
// share the entry's name as key, which lets clean() find in the cache what this registry put
// there.
std::unique_ptr<KdAnimation> KdAnimation::instance_;

KdAnimation* KdAnimation::getInstance() {
    if (!instance_) instance_.reset(new KdAnimation());
    return instance_.get();
}

void KdAnimation::destroyInstance() { instance_.reset(); }

void KdAnimation::addAnimationData(const char* file) {
    const RegistryFile registry{"KdAnimation", file ? file : "", "one of name, path, path2, delay, count, restore",
                                "nothing registered"};
    readRegistryFile(registry, [this](const TiXmlElement& entry) {
        const char* name = xmlAttribute(&entry, "name");
        const char* path = xmlAttribute(&entry, "path");
        const char* path2 = xmlAttribute(&entry, "path2");
        KdAnimationData data;
        // Only an absent attribute, or a delay that is not finite, rejects the entry. Text without
        // digits passes as zero, so a count of "x" registers an animation of 0 frames.
        if (!name || !path || !path2 || !xmlFloatAttribute(&entry, "delay", data.delay) ||
            !xmlIntAttribute(&entry, "count", data.count) || !xmlIntAttribute(&entry, "restore", data.restore)) {
            return false;
        }
        data.name = name;
        data.path = path;
        data.path2 = path2;
        // Each frame is one look-up (and two log lines when it is missing): a damaged count must not
        // turn into billions of them.
        if (data.count > kMaxFrames) {
            stage::log("KdAnimation: %s asks for %d frames; it plays at most %d", data.name.c_str(), data.count,
                       kMaxFrames);
            data.count = kMaxFrames;
        }
        animations_.emplace(data.name, data);  // keeps the first entry of a name
        return true;
    });
}

// A new enumerator needs its own case here, or its requests look up DEFAULTANIMATION instead.
const char* KdAnimation::getAnimationName(KdAnimationType value) {
    switch (value) {
        case MENTOR_APPEAR: return "MENTOR_APPEAR";
        case MENTOR_DISAPPER: return "MENTOR_DISAPPER";
        case MENTOR_WAIT: return "MENTOR_WAIT";
        case LONG_RUN: return "LONG_RUN";
        case LONG_RUN2: return "LONG_RUN2";
        case LONG_WAKE: return "LONG_WAKE";
        case PAOPAO: return "PAOPAO";
        case PLANT1: return "PLANT1";
        case PLANT2: return "PLANT2";
        case PLANT3: return "PLANT3";
        case PLANT4: return "PLANT4";
        case PLANT5: return "PLANT5";
        case PLANT6: return "PLANT6";
        case BOY_APPEAR: return "BOY_APPEAR";
        case BOY_HUG_LONG: return "BOY_HUG_LONG";
        case BOY_HUG_LONG_RUN: return "BOY_HUG_LONG_RUN";
        case MOUSE_RUN: return "MOUSE_RUN";
        case MOUSE_WAIT: return "MOUSE_WAIT";
        case MOUSE_MOVE: return "MOUSE_MOVE";
        case MOUSE_ALARM: return "MOUSE_ALARM";
        case DEFAULTANIMATION: break;
    }
    return "DEFAULTANIMATION";
}

stage::RefPtr<stage::Animation> KdAnimation::getAnimation(KdAnimationType value) {
    return getAnimation(getAnimationName(value));
}

stage::RefPtr<stage::Animation> KdAnimation::getAnimation(const char* name) {
    // A null name is searched as an empty one, because a string_view must not be built from null.
    auto found = animations_.find(std::string_view(name ? name : ""));
    if (found == animations_.end()) {
        reportFailedCheck("getAnimation", kUnknownNameLine, "1");
        return nullptr;
    }
    const KdAnimationData& data = found->second;

    stage::AnimationCache& cache = stage::AnimationCache::getInstance();
    // A cached animation is returned as it stands, even if its frames were incomplete when it was
    // built; it is rebuilt only after leaving the cache.
    if (stage::RefPtr<stage::Animation> built = cache.getAnimation(data.name)) return built;

    stage::RefPtr<stage::Animation> animation = stage::Animation::create();
    stage::SpriteFrameCache& frames = stage::SpriteFrameCache::getInstance();
    // A path of "run_" with count 3 asks for run_0.png, run_1.png and run_2.png. A zero or
    // negative count skips the loop and caches an animation without frames.
    for (int i = 0; i < data.count; ++i) {
        stage::RefPtr<stage::SpriteFrame> frame =
            frames.getSpriteFrameByName(stage::formatString("%s%d.png", data.path.c_str(), i));
        // A missing frame is left out: the animation stays shorter but never shows a hole.
        if (KD_ERROR_IF(!frame, "getAnimation", kMissingFrameLine)) continue;
        animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(data.delay);
    animation->setRestoreOriginalFrame(data.restore != 0);
    animation->setLoops(1);
    cache.addAnimation(animation, data.name);
    return animation;
}

void KdAnimation::clean() {
    stage::AnimationCache& cache = stage::AnimationCache::getInstance();
    // This must come before the map is cleared, since the cache keys are taken from its entries.
    for (const auto& [name, data] : animations_) cache.removeAnimation(data.name);
    animations_.clear();
}

const KdAnimationData* KdAnimation::findAnimationData(const std::string& name) const {
    auto found = animations_.find(name);
    // The pointer refers into the map: later registrations leave it valid, but clean() and
    // destroyInstance() end its life.
    return found == animations_.end() ? nullptr : &found->second;
}
