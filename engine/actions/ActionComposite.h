// Composite actions: Sequence, Spawn, Repeat, RepeatForever, and TargetedAction (an action run on
// another node).
//
// How time flows through them (the reason chains of steps do not drift):
//   - A composite keeps its own clock in double precision and knows where each inner action starts on
//     it: in a sequence, at the sum of the durations before it; in a repeat, at k * the inner duration.
//     Each step it gives the running inner action exactly the time up to the composite's clock, so the
//     time a finished step did not use goes to the next one, in the same frame.
//   - A frame that crosses several inner actions runs each of them in order, instant ones included; an
//     inner action is stopped as soon as it finishes, before the next one starts.
//   - A repeat restarts its inner action in the frame the last run ended, with the time left over, so a
//     repeat forever of a 0.5 s step fires at 0.5, 1.0, 1.5 ... s however the frames fall. An inner action
//     of zero duration runs once per frame under RepeatForever (it would otherwise never yield) and all
//     `times` in the first frame under Repeat.
//   - An inner action of infinite duration (a RepeatForever) never finishes: a sequence stays on it.
//
// Starting and stopping: a sequence starts its first inner action when it starts and each later one when
// it is reached; a spawn starts them all at once. stop() of a composite stops whatever inner actions are
// running at that moment. Call-backs inside may stop the composite itself (or remove its node): the
// composite notices after each inner step and does nothing further.
//
// update(t) (used when an ease drives a composite) moves the composite's clock to t * duration; time
// runs forwards only.
// Depends on: Action, Node.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace stage {

// One inner action of a composite, with the time it has been given since it started. Steps are floats,
// the bookkeeping is double: each step gives the difference between where the inner action should be and
// what it has had, so float rounding never adds up.
struct InnerAction {
    RefPtr<FiniteTimeAction> action;
    double given = 0.0;
    bool running = false;

    void start(Node* target);
    // Steps the action up to `localTime` seconds after its start (a step of 0 when it is already there).
    void advanceTo(double localTime);
    void stop();
};

// The actions one after another.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
    }
    // Sequence::create(a, b, c) with any action types.
    template <class... Ts>
    static RefPtr<Sequence> create(const RefPtr<Ts>&... actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(actions)...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override { return current_ >= actions_.size(); }
    RefPtr<Action> clone() const override;
    // The reversed actions in reverse order.
    RefPtr<FiniteTimeAction> reverse() const override;

    size_t getActionCount() const { return actions_.size(); }

private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);
    void advanceTo(double time);

    std::vector<InnerAction> actions_;
    std::vector<double> ends_;  // where each action ends on the sequence's clock
    size_t current_ = 0;
};

// The actions at the same time; done when the longest is.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::vector<RefPtr<FiniteTimeAction>> actions);
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<FiniteTimeAction>> actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>(actions));
    }
    template <class... Ts>
    static RefPtr<Spawn> create(const RefPtr<Ts>&... actions) {
        return create(std::vector<RefPtr<FiniteTimeAction>>{RefPtr<FiniteTimeAction>(actions)...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override { return running_ == 0; }
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);
    void advanceTo(double time);

    std::vector<InnerAction> actions_;
    size_t running_ = 0;
};

// The action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(RefPtr<FiniteTimeAction> action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override { return completed_ >= times_; }
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

    FiniteTimeAction* getInnerAction() const { return inner_.action.get(); }
    unsigned getTimes() const { return times_; }

private:
    Repeat(RefPtr<FiniteTimeAction> action, unsigned times);
    void advanceTo(double time);

    InnerAction inner_;
    unsigned times_;
    unsigned completed_ = 0;
};

// The action again and again until stopped. Its duration is infinite.
class RepeatForever : public ActionInterval {
public:
    static RefPtr<RepeatForever> create(RefPtr<FiniteTimeAction> action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return false; }
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

    FiniteTimeAction* getInnerAction() const { return inner_.action.get(); }

private:
    explicit RepeatForever(RefPtr<FiniteTimeAction> action);

    InnerAction inner_;
    unsigned long long completed_ = 0;
};

// Runs `action` on `target` instead of the node it is run on (to move another node as a step of this
// node's sequence). The other node is kept alive while this action exists.
class TargetedAction : public ActionInterval {
public:
    static RefPtr<TargetedAction> create(RefPtr<Node> target, RefPtr<FiniteTimeAction> action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

    Node* getForcedTarget() const { return forcedTarget_.get(); }

private:
    TargetedAction(RefPtr<Node> target, RefPtr<FiniteTimeAction> action);

    RefPtr<Node> forcedTarget_;
    InnerAction inner_;
};

}  // namespace stage
