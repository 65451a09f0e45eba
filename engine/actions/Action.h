// Action: something a node does over time (move, fade, a sequence of steps...).
//
// An action is started on a target with startWithTarget(), then stepped once per frame by the
// ActionManager with the frame's dt until isDone(), then stop()ped and dropped. Actions hold no
// reference to their target; the ActionManager keeps the target alive while the action runs.
//
// Timing contract (why sequences do not drift): interval actions count elapsed time in double
// precision and turn it into a progress t = elapsed / duration; the step that reaches the duration
// (within kTimeEpsilon) runs update(1.0f) exactly and reports done. Composite actions (sequence, repeat,
// repeat forever) hand the time a finished step did not use to the next one, so a step's start is
// always a multiple of the durations before it, never rounded to a frame.
//
// stop() clears the target: an action whose target is null has been stopped, and composites check that
// after every inner step, so a call-back may stop the very action (or sequence) that is running it.
//
// Actions are templates: runAction() of the same action object on two nodes is a programmer's
// mistake; clone() gives a fresh copy. The concrete actions are in ActionInterval.h, ActionInstant.h,
// ActionComposite.h, ActionEase.h and Animate.h (all of them: Actions.h).
#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/Scheduler.h"

namespace stage {

class Node;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds of the running frame.
    virtual void step(float dt) = 0;
    // Progress 0..1 (instant actions receive 1).
    virtual void update(float /*t*/) {}
    virtual bool isDone() const { return true; }
    virtual RefPtr<Action> clone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTarget(Node* target) { target_ = target; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = -1;
};

// An action with a duration (zero for instant ones, infinite for one that repeats forever).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    // A fresh action that undoes this one (a move back, the fade the other way). Actions without one
    // (the "to" actions, call-backs) answer null: asking them is a programmer's mistake.
    virtual RefPtr<FiniteTimeAction> reverse() const;

protected:
    float duration_ = 0.0f;
};

// Happens at once: the first step does it and is done.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

private:
    bool done_ = false;
};

// Runs over getDuration() seconds.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration = 0.0f) { duration_ = duration; }
    void initWithDuration(float duration) { duration_ = duration; }

    double elapsed_ = 0.0;
};

// clone() with the static type kept: cloneAs(*moveTo) is a RefPtr<MoveTo>.
template <class T>
RefPtr<T> cloneAs(const T& action) {
    RefPtr<Action> copy = action.clone();
    return RefPtr<T>(static_cast<T*>(copy.get()));
}

}  // namespace stage
