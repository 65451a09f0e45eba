// The easing curves over one shared ActionEase, which starts and stops the inner action with itself and
// drives it through update(); the curves are listed in ActionEase.h. update() passes 0 and 1 through
// untouched, so pow()'s rounding never leaves the inner action short of its end. A reverse exists only
// when the inner action's reverse is itself an interval action (null otherwise); EaseIn and EaseOut
// reverse with 1/rate, EaseInOut keeps its rate.
#include "engine/actions/ActionEase.h"

#include <cassert>
#include <cmath>

namespace stage {

ActionEase::ActionEase(RefPtr<ActionInterval> action, float rate) : inner_(std::move(action)), rate_(rate) {
    duration_ = inner_->getDuration();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Exact ends whatever the curve's rounding: the inner action must see 0 and 1 themselves.
    float eased = t <= 0.0f ? 0.0f : t >= 1.0f ? 1.0f : ease(t);
    inner_->update(eased);
}

RefPtr<ActionInterval> ActionEase::innerReverse() const {
    RefPtr<FiniteTimeAction> r = inner_->reverse();
    auto* interval = dynamic_cast<ActionInterval*>(r.get());
    return RefPtr<ActionInterval>(interval);
}

// --- EaseIn --------------------------------------------------------------------------------------
RefPtr<EaseIn> EaseIn::create(RefPtr<ActionInterval> action, float rate) {
    assert(action && "an ease needs an action");
    if (!action) return nullptr;
    return RefPtr<EaseIn>(new EaseIn(std::move(action), rate));
}

float EaseIn::ease(float t) const { return std::pow(t, rate_); }
RefPtr<Action> EaseIn::clone() const { return EaseIn::create(innerClone(), rate_); }

RefPtr<FiniteTimeAction> EaseIn::reverse() const {
    RefPtr<ActionInterval> r = innerReverse();
    return r ? EaseIn::create(std::move(r), 1.0f / rate_) : nullptr;
}

// --- EaseOut -------------------------------------------------------------------------------------
RefPtr<EaseOut> EaseOut::create(RefPtr<ActionInterval> action, float rate) {
    assert(action && "an ease needs an action");
    if (!action) return nullptr;
    return RefPtr<EaseOut>(new EaseOut(std::move(action), rate));
}

float EaseOut::ease(float t) const { return std::pow(t, 1.0f / rate_); }
RefPtr<Action> EaseOut::clone() const { return EaseOut::create(innerClone(), rate_); }

RefPtr<FiniteTimeAction> EaseOut::reverse() const {
    RefPtr<ActionInterval> r = innerReverse();
    return r ? EaseOut::create(std::move(r), 1.0f / rate_) : nullptr;
}

// --- EaseInOut -----------------------------------------------------------------------------------
RefPtr<EaseInOut> EaseInOut::create(RefPtr<ActionInterval> action, float rate) {
    assert(action && "an ease needs an action");
    if (!action) return nullptr;
    return RefPtr<EaseInOut>(new EaseInOut(std::move(action), rate));
}

float EaseInOut::ease(float t) const {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * std::pow(u, rate_);
    return 1.0f - 0.5f * std::pow(2.0f - u, rate_);
}

RefPtr<Action> EaseInOut::clone() const { return EaseInOut::create(innerClone(), rate_); }

// The curve is symmetric in time: the reverse keeps the rate.
RefPtr<FiniteTimeAction> EaseInOut::reverse() const {
    RefPtr<ActionInterval> r = innerReverse();
    return r ? EaseInOut::create(std::move(r), rate_) : nullptr;
}

}  // namespace stage
