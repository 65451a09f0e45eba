// The interval actions of ActionInterval.h. End values are met exactly: at t = 1 the helpers here
// (lerpExact, lerpChannel) return the end value itself rather than start + change * 1. A negative
// duration is taken as zero. MoveBy re-reads the node's position each step and shifts its own path by
// whatever moved the node since, so moves add up; RotateTo turns the shorter way (at most 180 degrees).
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace stage {

namespace {

// A negative duration is taken as zero: the action completes on its first step.
float nonNegative(float duration) { return std::max(0.0f, duration); }

// Linear interpolation that gives `to` itself at t = 1 (a + (b - a) * 1 can be one rounding off b).
float lerpExact(float from, float to, float t) { return t >= 1.0f ? to : from + (to - from) * t; }
Vec2 lerpExact(Vec2 from, Vec2 to, float t) { return {lerpExact(from.x, to.x, t), lerpExact(from.y, to.y, t)}; }
// Works in float so fractions survive until the final rounding: 255 to 0 at t = 0.5 gives 127.5,
// which lround takes away from zero to 128.
uint8_t lerpChannel(uint8_t from, uint8_t to, float t) {
    if (t >= 1.0f) return to;
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    // Clamped before the narrowing cast, which would otherwise wrap: 0 to 255 at t = -0.1 rounds
    // to -26, and the cast would turn that into 230 instead of 0. The bounds are long because
    // std::clamp needs the same type as lround returns.
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// MoveTo / MoveBy
// ---------------------------------------------------------------------------------------------------
RefPtr<MoveTo> MoveTo::create(float duration, Vec2 position) { return RefPtr<MoveTo>(new MoveTo(nonNegative(duration), position)); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is read here and not in create(), so the move begins wherever the node is at that
    // moment, and a restart reads it afresh.
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    // Writes an absolute position from start_ and end_, so a position set by something else during
    // the move is overwritten on the next step, unlike in MoveBy.
    if (target_) target_->setPosition(lerpExact(start_, end_, t));
}

RefPtr<Action> MoveTo::clone() const { return MoveTo::create(duration_, end_); }

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) { return RefPtr<MoveBy>(new MoveBy(nonNegative(duration), delta)); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin equal, so the first update() sees a shift only if the node was moved between the
    // start and that step.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since our last step (another action, the game) moves our path too.
    Vec2 current = target_->getPosition();
    // With delta 100 from x = 0, t = 0.5 puts the node at 50. If something then moves it to 60,
    // start_ becomes 10, t = 0.6 gives 70 and the move ends at 110.
    start_ += current - previous_;
    Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    // Must follow every write of our own; a stale value would make the next step take this
    // action's own movement for an outside shift and add it to start_ again.
    previous_ = next;
}

RefPtr<Action> MoveBy::clone() const { return MoveBy::create(duration_, delta_); }
RefPtr<FiniteTimeAction> MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

// ---------------------------------------------------------------------------------------------------
// JumpBy / JumpTo
// ---------------------------------------------------------------------------------------------------
RefPtr<JumpBy> JumpBy::create(float duration, Vec2 delta, float height, unsigned jumps) {
    return RefPtr<JumpBy>(new JumpBy(nonNegative(duration), delta, height, jumps));
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

Vec2 JumpBy::offsetAt(float t) const {
    // At t = 1 the product is a whole number, so hop and lift are 0 and the node lands on the
    // line. Zero jumps also keep hop at 0, which leaves a plain straight move.
    float hop = std::fmod(t * static_cast<float>(jumps_), 1.0f);  // progress within the current hop
    // The factor 4 makes the peak equal height_, since hop * (1 - hop) is at most 0.25. With 2
    // jumps and height 40, t = 0.25 gives hop 0.5 and lift 40, and t = 0.5 is back at lift 0.
    float lift = height_ * 4.0f * hop * (1.0f - hop);
    return {delta_.x * t, delta_.y * t + lift};
}

void JumpBy::update(float t) {
    if (!target_) return;
    Vec2 current = target_->getPosition();
    start_ += current - previous_;
    Vec2 next = start_ + offsetAt(t);
    target_->setPosition(next);
    // Includes the lift, so the arc itself is not mistaken for an outside move on the next step.
    previous_ = next;
}

RefPtr<Action> JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }
// Only the travel is negated; the height keeps its sign so the hops still rise the same way. Each
// hop is symmetric, so the reverse retraces the same arcs.
RefPtr<FiniteTimeAction> JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }

RefPtr<JumpTo> JumpTo::create(float duration, Vec2 position, float height, unsigned jumps) {
    return RefPtr<JumpTo>(new JumpTo(nonNegative(duration), position, height, jumps));
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs start_, so it comes after the base call. The constructor passes a zero delta, and each
    // start works out a new one: from x = 10 to 110 gives 100.
    delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    if (!target_) return;
    // Leaves previous_ alone and writes from the fixed start, so outside moves are not carried
    // along as in JumpBy. The end point is set directly because start_ + (end_ - start_) may round
    // away from it.
    target_->setPosition(t >= 1.0f ? end_ : start_ + offsetAt(t));
}

RefPtr<Action> JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }

// ---------------------------------------------------------------------------------------------------
// ScaleTo / ScaleBy
// ---------------------------------------------------------------------------------------------------
RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>(new ScaleTo(nonNegative(duration), scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerpExact(startX_, endX_, t));
    target_->setScaleY(lerpExact(startY_, endY_, t));
}

RefPtr<Action> ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

RefPtr<ScaleBy> ScaleBy::create(float duration, float factorX, float factorY) {
    return RefPtr<ScaleBy>(new ScaleBy(nonNegative(duration), factorX, factorY));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Replaces the bare factor that the constructor stored as the end value; the inherited
    // update() then interpolates to it. Scale 2 with factor 1.5 ends at 3, and a second run starts
    // from 3 and ends at 4.5.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// Passes the factors and not endX_ and endY_, which hold absolute scales once the action has
// started.
RefPtr<Action> ScaleBy::clone() const { return ScaleBy::create(duration_, factorX_, factorY_); }

RefPtr<FiniteTimeAction> ScaleBy::reverse() const {
    // A zero factor cannot be undone; it reverses to "no change" rather than to infinities.
    float rx = factorX_ != 0.0f ? 1.0f / factorX_ : 1.0f;
    float ry = factorY_ != 0.0f ? 1.0f / factorY_ : 1.0f;
    // Each axis is inverted by itself: factors (4, 0) reverse to (0.25, 1).
    return ScaleBy::create(duration_, rx, ry);
}

// ---------------------------------------------------------------------------------------------------
// RotateTo / RotateBy
// ---------------------------------------------------------------------------------------------------
RefPtr<RotateTo> RotateTo::create(float duration, float degrees) { return RefPtr<RotateTo>(new RotateTo(nonNegative(duration), degrees)); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    float turn = std::fmod(end_ - start_, 360.0f);  // -360..360
    // fmod keeps the sign of the difference, so both sides need correcting: 30 to 300 differs by
    // 270 and becomes -90. Exactly 180 or -180 is left as it is, so a half turn follows the sign
    // of the difference.
    if (turn > 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    turn_ = turn;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // start_ + turn_ may differ from end_ by full turns: from 350 to 10 it reaches 370, and the
    // last step stores 10, the same direction.
    target_->setRotation(t >= 1.0f ? end_ : start_ + turn_ * t);
}

RefPtr<Action> RotateTo::clone() const { return RotateTo::create(duration_, end_); }

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) { return RefPtr<RotateBy>(new RotateBy(nonNegative(duration), degrees)); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // The turn is not shortened, so 720 goes round twice. The value is absolute from start_, so
    // two of these on one node do not add up; the later write in a frame wins.
    if (target_) target_->setRotation(start_ + turn_ * t);
}

RefPtr<Action> RotateBy::clone() const { return RotateBy::create(duration_, turn_); }
RefPtr<FiniteTimeAction> RotateBy::reverse() const { return RotateBy::create(duration_, -turn_); }

// ---------------------------------------------------------------------------------------------------
// FadeTo / FadeIn / FadeOut / TintTo
// ---------------------------------------------------------------------------------------------------
RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) { return RefPtr<FadeTo>(new FadeTo(nonNegative(duration), opacity)); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpChannel(start_, end_, t));
}

RefPtr<Action> FadeTo::clone() const { return FadeTo::create(duration_, end_); }

RefPtr<FadeIn> FadeIn::create(float duration) { return RefPtr<FadeIn>(new FadeIn(nonNegative(duration))); }
// Overridden so that a copy stays a FadeIn and keeps its reverse(), which a plain FadeTo copy
// would not have.
RefPtr<Action> FadeIn::clone() const { return FadeIn::create(duration_); }
RefPtr<FiniteTimeAction> FadeIn::reverse() const { return FadeOut::create(duration_); }

RefPtr<FadeOut> FadeOut::create(float duration) { return RefPtr<FadeOut>(new FadeOut(nonNegative(duration))); }
RefPtr<Action> FadeOut::clone() const { return FadeOut::create(duration_); }
// The reverse ends at full opacity, not at the value the fade began from: a node faded out from
// 128 comes back to 255.
RefPtr<FiniteTimeAction> FadeOut::reverse() const { return FadeIn::create(duration_); }

RefPtr<TintTo> TintTo::create(float duration, Color3B color) { return RefPtr<TintTo>(new TintTo(nonNegative(duration), color)); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    // Channels are interpolated and rounded separately, so a colour on the way may be up to half a
    // step off in each; all three reach end_ on the same step.
    target_->setColor(Color3B(lerpChannel(start_.r, end_.r, t), lerpChannel(start_.g, end_.g, t), lerpChannel(start_.b, end_.b, t)));
}

RefPtr<Action> TintTo::clone() const { return TintTo::create(duration_, end_); }

// ---------------------------------------------------------------------------------------------------
// DelayTime
// ---------------------------------------------------------------------------------------------------
RefPtr<DelayTime> DelayTime::create(float duration) { return RefPtr<DelayTime>(new DelayTime(nonNegative(duration))); }
RefPtr<Action> DelayTime::clone() const { return DelayTime::create(duration_); }
// A wait is the same in both directions, so the reverse is simply another delay of equal length.
RefPtr<FiniteTimeAction> DelayTime::reverse() const { return DelayTime::create(duration_); }

}  // namespace stage
