// Interval actions: the ones that change a node over a duration — move, jump, scale, rotate, fade,
// tint — and DelayTime, which only takes time.
//
// Every one follows the timing contract of Action.h: progress t = elapsed / duration, and the step that
// reaches the duration runs update(1) exactly, which puts the node at the end value exactly (a MoveTo
// ends on its destination, a FadeTo on its opacity, not a rounding away from it).
//
// "To" actions read their start value when they start and go to a fixed end; "By" actions add an
// amount. MoveBy and JumpBy are additive: they apply only their own change each step, so two of them
// running together add up, and a position set by someone else during the move is kept.
// Opacity and colour channels are rounded to the nearest step.
//
// Not here: composites (ActionComposite.h), instant actions (ActionInstant.h), easing (ActionEase.h),
// frame animation (Animate.h). Depends on: Action, Node.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace stage {

// ---------------------------------------------------------------------------------------------------
// Position
// ---------------------------------------------------------------------------------------------------
class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    MoveTo(float duration, Vec2 position) : ActionInterval(duration), end_(position) {}
    Vec2 end_;
    Vec2 start_;
};

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;  // where this action last put the node: the rest of a change came from elsewhere
};

// Hops `jumps` times along the way, each a parabola `height` high: the lift at progress f of one hop
// is height * 4 * f * (1 - f), zero at both ends of every hop.
class JumpBy : public ActionInterval {
public:
    static RefPtr<JumpBy> create(float duration, Vec2 delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

protected:
    JumpBy(float duration, Vec2 delta, float height, unsigned jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    // The offset from the start at progress t: the straight line plus the lift of the current hop.
    Vec2 offsetAt(float t) const;

    Vec2 delta_;
    float height_;
    unsigned jumps_;
    Vec2 start_;
    Vec2 previous_;
};

// Jumps to a fixed point; lands on it exactly.
class JumpTo : public JumpBy {
public:
    static RefPtr<JumpTo> create(float duration, Vec2 position, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override { return FiniteTimeAction::reverse(); }

private:
    JumpTo(float duration, Vec2 position, float height, unsigned jumps)
        : JumpBy(duration, Vec2::ZERO, height, jumps), end_(position) {}
    Vec2 end_;
};

// ---------------------------------------------------------------------------------------------------
// Scale and rotation
// ---------------------------------------------------------------------------------------------------
class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale) { return create(duration, scale, scale); }
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    float startX_ = 1.0f, startY_ = 1.0f;
};

// Multiplies the scale the node has when it starts.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float factor) { return create(duration, factor, factor); }
    static RefPtr<ScaleBy> create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    ScaleBy(float duration, float fx, float fy) : ScaleTo(duration, fx, fy), factorX_(fx), factorY_(fy) {}
    float factorX_, factorY_;
};

// Turns to an angle (degrees, clockwise) the short way round: the turn is the difference brought into
// -180..180, so 350 -> 10 turns +20, not -340. The last step sets the given angle itself.
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    float end_;
    float start_ = 0.0f;
    float turn_ = 0.0f;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), turn_(degrees) {}
    float turn_;
    float start_ = 0.0f;
};

// ---------------------------------------------------------------------------------------------------
// Opacity and colour
// ---------------------------------------------------------------------------------------------------
// From the opacity the node has when it starts to a fixed one.
class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    uint8_t end_;
    uint8_t start_ = 255;
};

// To fully opaque, from the current opacity (set it to 0 first to fade in from nothing).
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// To fully transparent, from the current opacity.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, Color3B color);
    static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

private:
    TintTo(float duration, Color3B color) : ActionInterval(duration), end_(color) {}
    Color3B end_;
    Color3B start_;
};

// ---------------------------------------------------------------------------------------------------
// Time only
// ---------------------------------------------------------------------------------------------------
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

}  // namespace stage
