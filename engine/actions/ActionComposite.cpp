// Sequence, Spawn, Repeat, RepeatForever and TargetedAction; how time flows through them is in
// ActionComposite.h. Each inner action sits in an InnerAction that remembers how much time it has
// really been given, so each step hands it the difference up to the composite's clock and float
// rounding is made up on the next step instead of adding up over a long chain. After every inner step a
// composite checks its own target: null means a call-back stopped it, and it returns at once without
// touching anything more. update(1) runs each inner action to its own end (kToTheEnd) rather than to a
// computed time; endless inner actions are never run "to the end".
#include "engine/actions/ActionComposite.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "engine/scene/Scheduler.h"

namespace stage {

namespace {

// The clock value update(1) asks for: every inner action runs to its end, whatever its duration.
constexpr double kToTheEnd = std::numeric_limits<double>::infinity();

// A null is a programmer's mistake and asserts; with assertions off it is dropped here, so the
// constructors, clone() and reverse() can dereference each stored action without checking it.
std::vector<RefPtr<FiniteTimeAction>> withoutNulls(std::vector<RefPtr<FiniteTimeAction>> actions) {
    assert(std::none_of(actions.begin(), actions.end(), [](const auto& a) { return !a; }) &&
           "a composite action was given a null action");
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return actions;
}

RefPtr<FiniteTimeAction> cloneOf(const FiniteTimeAction& action) { return cloneAs(action); }

// The reverses of the actions, or an empty list when one of them has none.
std::vector<RefPtr<FiniteTimeAction>> reversesOf(const std::vector<InnerAction>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    out.reserve(actions.size());
    for (const InnerAction& inner : actions) {
        RefPtr<FiniteTimeAction> r = inner.action->reverse();
        // One action without a reverse discards the whole list. Callers detect that by comparing
        // sizes, which also lets an empty composite reverse into another empty one instead of
        // failing.
        if (!r) return {};
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// InnerAction
// ---------------------------------------------------------------------------------------------------
void InnerAction::start(Node* target) {
    // Clearing the time given lets the same action be started again, as Repeat and RepeatForever
    // do for each run; a leftover value would hold back the new run's first steps.
    given = 0.0;
    running = true;
    action->startWithTarget(target);
}

// The action is stepped by the difference only: with 0.3 s already given, advancing to 0.5 steps
// it by 0.2. A time at or before what it has had gives a step of 0, so an inner action is not
// moved backwards.
void InnerAction::advanceTo(double localTime) {
    double missing = localTime - given;
    float dt = missing > 0.0 ? static_cast<float>(missing) : 0.0f;
    given += dt;  // what the action really received, so the next step makes up any rounding
    action->step(dt);
}

void InnerAction::stop() {
    // Marked first: stop() may run code that asks whether this action still runs.
    running = false;
    action->stop();
}

// ---------------------------------------------------------------------------------------------------
// Sequence
// ---------------------------------------------------------------------------------------------------
RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Sequence>(new Sequence(withoutNulls(std::move(actions))));
}

// Builds the end times the clock is compared with: durations 0.5, 0 and 1 give ends 0.5, 0.5 and
// 1.5. An infinite duration makes its own end and the later ones infinite. Each duration is read
// before its action is moved into the list.
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions) {
    double end = 0.0;
    for (auto& action : actions) {
        end += static_cast<double>(action->getDuration());
        ends_.push_back(end);
        actions_.push_back(InnerAction{std::move(action)});
    }
    duration_ = static_cast<float>(end);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    // Clearing the flags makes advanceTo() start each later action afresh when it is reached, also
    // when the sequence is run again.
    for (InnerAction& inner : actions_) inner.running = false;
    // An empty sequence has nothing to start and counts as done at once, since current_ is already
    // equal to the list's size.
    if (!actions_.empty()) actions_[0].start(target);
}

void Sequence::stop() {
    // Besides a finished sequence, the checks cover a stop() that arrives while advanceTo() is
    // stopping the current action: its flag is already false then, so it is not stopped twice.
    if (current_ < actions_.size() && actions_[current_].running) actions_[current_].stop();
    ActionInterval::stop();
}

// Replaces the base class's step so the clock reaches advanceTo() unclamped; time beyond this
// sequence's end still gets to its last inner action.
void Sequence::step(float dt) {
    elapsed_ += dt;
    advanceTo(elapsed_);
}

void Sequence::update(float t) {
    // An infinite duration has no usable fraction: t times infinity is infinite, or NaN at t = 0.
    if (!std::isfinite(duration_)) return;
    advanceTo(t >= 1.0f ? kToTheEnd : static_cast<double>(t) * duration_);
}

// Hands the clock time down the list until an action is unfinished. With durations 0.5 and 1.0 and
// the clock at 0.6, the first action is taken to 0.6, finishes and is stopped; the second starts
// at 0.5 on the clock and receives 0.1 in the same call.
void Sequence::advanceTo(double time) {
    while (current_ < actions_.size()) {
        InnerAction& inner = actions_[current_];
        if (!inner.running) inner.start(target_);
        double start = current_ == 0 ? 0.0 : ends_[current_ - 1];
        // When running to the end, each action is asked for its own length; advanceTo() on the
        // inner action then gives it whatever part of that it has not yet had.
        double local = time == kToTheEnd ? ends_[current_] - start : time - start;
        if (std::isinf(local)) return;  // an endless action cannot be run to its end
        inner.advanceTo(local);
        if (!target_) return;  // a call-back stopped this sequence
        if (!inner.action->isDone()) return;
        inner.stop();
        ++current_;
        // Stopping the inner action can itself lead to this sequence being stopped; looping on
        // would start the next action on a null target.
        if (!target_) return;
    }
}

// Progress is not copied: create() wraps the copies in new InnerActions, so the clone is unstarted
// even when this sequence is halfway through.
RefPtr<Action> Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    copies.reserve(actions_.size());
    for (const InnerAction& inner : actions_) copies.push_back(cloneOf(*inner.action));
    return Sequence::create(std::move(copies));
}

RefPtr<FiniteTimeAction> Sequence::reverse() const {
    std::vector<RefPtr<FiniteTimeAction>> reversed = reversesOf(actions_);
    if (reversed.size() != actions_.size()) return nullptr;
    // Undoing runs backwards: A then B becomes the reverse of B, then the reverse of A.
    std::reverse(reversed.begin(), reversed.end());
    return Sequence::create(std::move(reversed));
}

// ---------------------------------------------------------------------------------------------------
// Spawn
// ---------------------------------------------------------------------------------------------------
RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    return RefPtr<Spawn>(new Spawn(withoutNulls(std::move(actions))));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions) {
    float longest = 0.0f;
    for (auto& action : actions) {
        longest = std::max(longest, action->getDuration());
        actions_.push_back(InnerAction{std::move(action)});
    }
    duration_ = longest;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Counts the inner actions still unfinished, which is what isDone() reads; an empty spawn has
    // none and is done as soon as it starts.
    running_ = actions_.size();
    for (InnerAction& inner : actions_) inner.start(target);
}

void Spawn::stop() {
    running_ = 0;
    for (InnerAction& inner : actions_) {
        if (inner.running) inner.stop();
    }
    ActionInterval::stop();
}

void Spawn::step(float dt) {
    elapsed_ += dt;
    advanceTo(elapsed_);
}

void Spawn::update(float t) {
    if (!std::isfinite(duration_)) return;
    advanceTo(t >= 1.0f ? kToTheEnd : static_cast<double>(t) * duration_);
}

// All inner actions share one start, so the spawn's clock is also each one's local time. With
// durations 0.5 and 1.0 and the clock at 0.6, the first finishes and is stopped while the second
// carries on from 0.6.
void Spawn::advanceTo(double time) {
    for (InnerAction& inner : actions_) {
        if (!inner.running) continue;
        // Running to the end uses each action's own duration, so a short one is not stretched to
        // the longest.
        double local = time == kToTheEnd ? static_cast<double>(inner.action->getDuration()) : time;
        if (std::isinf(local)) continue;
        inner.advanceTo(local);
        if (!target_) return;
        if (inner.action->isDone()) {
            inner.stop();
            --running_;
            if (!target_) return;
        }
    }
}

RefPtr<Action> Spawn::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    copies.reserve(actions_.size());
    for (const InnerAction& inner : actions_) copies.push_back(cloneOf(*inner.action));
    return Spawn::create(std::move(copies));
}

RefPtr<FiniteTimeAction> Spawn::reverse() const {
    std::vector<RefPtr<FiniteTimeAction>> reversed = reversesOf(actions_);
    if (reversed.size() != actions_.size()) return nullptr;
    // The order stays as it is, because the reverses all start together.
    return Spawn::create(std::move(reversed));
}

// ---------------------------------------------------------------------------------------------------
// Repeat
// ---------------------------------------------------------------------------------------------------
RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    assert(action && "Repeat needs an action");
    if (!action) return nullptr;
    return RefPtr<Repeat>(new Repeat(std::move(action), times));
}

Repeat::Repeat(RefPtr<FiniteTimeAction> action, unsigned times) : times_(times) {
    inner_.action = std::move(action);
    double one = inner_.action->getDuration();
    // Zero times is handled apart because an infinite inner duration multiplied by 0 would be NaN.
    duration_ = times == 0 ? 0.0f : static_cast<float>(one * times);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    inner_.running = false;
    // With zero times the inner action is never started, and isDone() is true from the beginning.
    if (times_ > 0) inner_.start(target);
}

void Repeat::stop() {
    if (inner_.running) inner_.stop();
    ActionInterval::stop();
}

void Repeat::step(float dt) {
    elapsed_ += dt;
    advanceTo(elapsed_);
}

void Repeat::update(float t) {
    if (!std::isfinite(duration_)) return;
    advanceTo(t >= 1.0f ? kToTheEnd : static_cast<double>(t) * duration_);
}

// Runs as many repetitions as the clock covers. With a 0.5 s action, three times and the clock
// jumping to 1.2, run 0 is taken to 1.2 and ends, run 1 starts at 0.5 and gets 0.7, and run 2
// starts at 1.0, gets 0.2 and stays running.
void Repeat::advanceTo(double time) {
    double one = inner_.action->getDuration();
    while (completed_ < times_) {
        if (!inner_.running) inner_.start(target_);
        // Run k starts at k * one, computed, never summed, so a thousand runs start where they should.
        double start = completed_ == 0 ? 0.0 : one * completed_;
        double local = time == kToTheEnd ? one : time - start;
        if (std::isinf(local)) return;
        inner_.advanceTo(local);
        if (!target_) return;
        if (!inner_.action->isDone()) return;
        inner_.stop();
        ++completed_;
        if (!target_) return;
    }
}

RefPtr<Action> Repeat::clone() const { return Repeat::create(cloneOf(*inner_.action), times_); }

RefPtr<FiniteTimeAction> Repeat::reverse() const {
    RefPtr<FiniteTimeAction> r = inner_.action->reverse();
    return r ? Repeat::create(std::move(r), times_) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// RepeatForever
// ---------------------------------------------------------------------------------------------------
RefPtr<RepeatForever> RepeatForever::create(RefPtr<FiniteTimeAction> action) {
    assert(action && "RepeatForever needs an action");
    if (!action) return nullptr;
    return RefPtr<RepeatForever>(new RepeatForever(std::move(action)));
}

RepeatForever::RepeatForever(RefPtr<FiniteTimeAction> action) {
    inner_.action = std::move(action);
    // The infinite duration spreads to a composite holding this action, whose update() then does
    // nothing.
    duration_ = std::numeric_limits<float>::infinity();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    inner_.start(target);
}

void RepeatForever::stop() {
    if (inner_.running) inner_.stop();
    ActionInterval::stop();
}

// Works like Repeat without a count. If a 0.5 s action has had 0.49 and the clock moves to 0.51,
// the run gets its last 0.02, then the next starts at 0.5 and receives 0.01.
void RepeatForever::step(float dt) {
    elapsed_ += dt;
    double one = inner_.action->getDuration();
    bool tooShortToRepeat = one < kTimeEpsilon;  // would restart without end within one frame
    for (;;) {
        if (!inner_.running) inner_.start(target_);
        // The first run and an endless inner action both start at 0; multiplying infinity by a
        // count of 0 would give NaN instead.
        double start = completed_ == 0 || std::isinf(one) ? 0.0 : one * static_cast<double>(completed_);
        inner_.advanceTo(elapsed_ - start);
        if (!target_) return;
        if (!inner_.action->isDone()) return;
        inner_.stop();
        ++completed_;
        // After a too-short run the inner action is left stopped until the next step() starts it
        // again, which makes one run per step.
        if (!target_ || tooShortToRepeat) return;
    }
}

RefPtr<Action> RepeatForever::clone() const { return RepeatForever::create(cloneOf(*inner_.action)); }

RefPtr<FiniteTimeAction> RepeatForever::reverse() const {
    RefPtr<FiniteTimeAction> r = inner_.action->reverse();
    return r ? RepeatForever::create(std::move(r)) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// TargetedAction
// ---------------------------------------------------------------------------------------------------
RefPtr<TargetedAction> TargetedAction::create(RefPtr<Node> target, RefPtr<FiniteTimeAction> action) {
    assert(target && action && "TargetedAction needs a target and an action");
    if (!target || !action) return nullptr;
    return RefPtr<TargetedAction>(new TargetedAction(std::move(target), std::move(action)));
}

TargetedAction::TargetedAction(RefPtr<Node> target, RefPtr<FiniteTimeAction> action) : forcedTarget_(std::move(target)) {
    inner_.action = std::move(action);
    duration_ = inner_.action->getDuration();
}

void TargetedAction::startWithTarget(Node* target) {
    // The base class records the node this action was run on, while the inner action is started on
    // the forced target, so the two targets stay separate.
    ActionInterval::startWithTarget(target);
    inner_.start(forcedTarget_.get());
}

void TargetedAction::stop() {
    if (inner_.running) inner_.stop();
    ActionInterval::stop();
}

// Nothing is read after the inner step, so a call-back that stops this action needs no check here.
// A finished inner action stays marked as running until stop() is called.
void TargetedAction::step(float dt) {
    elapsed_ += dt;
    inner_.advanceTo(elapsed_);
}

void TargetedAction::update(float t) {
    // Progress goes straight through because both durations are equal; once stopped, the inner
    // action has no target, so it is left alone.
    if (inner_.running) inner_.action->update(t);
}

// A stopped inner action counts as done, so an enclosing composite does not wait for it.
bool TargetedAction::isDone() const { return !inner_.running || inner_.action->isDone(); }

// The copy gets its own inner action but acts on the same node.
RefPtr<Action> TargetedAction::clone() const { return TargetedAction::create(forcedTarget_, cloneOf(*inner_.action)); }

RefPtr<FiniteTimeAction> TargetedAction::reverse() const {
    RefPtr<FiniteTimeAction> r = inner_.action->reverse();
    return r ? TargetedAction::create(forcedTarget_, std::move(r)) : nullptr;
}

}  // namespace stage
