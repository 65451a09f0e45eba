// Easing: an action that runs another interval action with its progress bent by a curve.
//
//   EaseIn(rate)     f(t) = t^rate                       slow start
//   EaseOut(rate)    f(t) = t^(1/rate)                   slow end
//   EaseInOut(rate)  f(t) = (2t)^rate / 2 for t < 1/2,   slow start and end
//                    1 - (2 - 2t)^rate / 2 after
// Every curve has f(0) = 0 and f(1) = 1 exactly, so the eased action still ends on its end value. The
// ease has the inner action's duration and drives it through update(f(t)); the inner action is started
// and stopped with the ease.
// Depends on: Action.
#pragma once

#include "engine/actions/Action.h"

namespace stage {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }
    float getRate() const { return rate_; }

protected:
    ActionEase(RefPtr<ActionInterval> action, float rate);
    // The curve: progress in 0..1 to eased progress.
    virtual float ease(float t) const = 0;
    RefPtr<ActionInterval> innerClone() const { return cloneAs(*inner_); }
    // The inner action's reverse as an interval action, or null.
    RefPtr<ActionInterval> innerReverse() const;

    RefPtr<ActionInterval> inner_;
    float rate_;
};

class EaseIn : public ActionEase {
public:
    static RefPtr<EaseIn> create(RefPtr<ActionInterval> action, float rate);
    RefPtr<Action> clone() const override;
    // The reversed action eased with 1 / rate, so the motion mirrors in time.
    RefPtr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;

private:
    using ActionEase::ActionEase;
};

class EaseOut : public ActionEase {
public:
    static RefPtr<EaseOut> create(RefPtr<ActionInterval> action, float rate);
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;

private:
    using ActionEase::ActionEase;
};

class EaseInOut : public ActionEase {
public:
    static RefPtr<EaseInOut> create(RefPtr<ActionInterval> action, float rate);
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

protected:
    float ease(float t) const override;

private:
    using ActionEase::ActionEase;
};

}  // namespace stage
