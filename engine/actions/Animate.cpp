// Animate: picks the sprite's frame from the elapsed time (the rule is in Animate.h). step() works from
// the double-precision elapsed time, not the float progress, so frame boundaries fall on time;
// update(t), used when an ease or a composite drives it, maps t back to a time. The sprite's frame is
// set only when the frame index changes. A loop count of 0 is taken as 1 when the action is made; the
// target is found to be a Sprite (or not) once, at start.
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Sprite.h"

namespace stage {

RefPtr<Animate> Animate::create(RefPtr<Animation> animation) {
    if (!animation) {
        log("Animate: no animation given");
        return nullptr;
    }
    return RefPtr<Animate>(new Animate(std::move(animation)));
}

Animate::Animate(RefPtr<Animation> animation) : animation_(std::move(animation)) {
    loops_ = animation_->getLoops() == 0 ? 1 : animation_->getLoops();
    duration_ = static_cast<float>(static_cast<double>(animation_->getDuration()) * loops_);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
    originalFrame_ = nullptr;
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) {
        log("Animate: the node it runs on is not a sprite; no frames are shown");
        return;
    }
    if (animation_->getRestoreOriginalFrame()) originalFrame_ = sprite_->getSpriteFrame();
}

void Animate::stop() {
    if (sprite_ && originalFrame_) sprite_->setSpriteFrame(originalFrame_.get());
    sprite_ = nullptr;
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

void Animate::step(float dt) {
    elapsed_ += dt;
    showFrameAt(isDone() ? static_cast<double>(duration_) : elapsed_);
}

void Animate::update(float t) { showFrameAt(static_cast<double>(t) * duration_); }

void Animate::showFrameAt(double time) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty()) return;
    size_t total = frames.size() * loops_;
    double delay = animation_->getDelayPerUnit();
    size_t due = total - 1;
    if (delay > 0.0 && time + kTimeEpsilon < static_cast<double>(duration_)) {
        double n = std::floor((time + kTimeEpsilon) / delay);
        due = n <= 0.0 ? 0 : std::min(total - 1, static_cast<size_t>(n));
    }
    int index = static_cast<int>(due % frames.size());
    if (index == shown_) return;
    shown_ = index;
    sprite_->setSpriteFrame(frames[static_cast<size_t>(index)].get());
}

RefPtr<Action> Animate::clone() const { return Animate::create(animation_); }

}  // namespace stage
