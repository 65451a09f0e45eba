// Animation and AnimationCache: frame-animation data and the animations by name (see Animation.h). A
// missing frame or animation is logged and left out rather than stored as null; adding under a name
// that is taken replaces the old animation. The cache is a lazily made singleton, main thread only.
#include "engine/assets/Animation.h"

#include "engine/base/Log.h"

namespace stage {

std::unique_ptr<AnimationCache> AnimationCache::instance_;

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit, unsigned loops) {
    RefPtr<Animation> animation(new Animation());
    animation->frames_ = std::move(frames);
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

void Animation::addSpriteFrame(RefPtr<SpriteFrame> frame) {
    if (!frame) {
        log("Animation: a missing frame is not added");
        return;
    }
    frames_.push_back(std::move(frame));
}

AnimationCache& AnimationCache::getInstance() {
    if (!instance_) instance_.reset(new AnimationCache());
    return *instance_;
}

void AnimationCache::destroyInstance() { instance_.reset(); }

void AnimationCache::addAnimation(RefPtr<Animation> animation, const std::string& name) {
    if (!animation) {
        log("AnimationCache: no animation given for \"%s\"", name.c_str());
        return;
    }
    animations_.insert_or_assign(name, std::move(animation));
}

RefPtr<Animation> AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

void AnimationCache::removeAllAnimations() { animations_.clear(); }

}  // namespace stage
