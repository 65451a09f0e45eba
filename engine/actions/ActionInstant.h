// Instant actions: show, hide, toggle visibility, place, remove the node, call a function.
//
// Each does its work on its first step (update(1)) and is done; inside a sequence that is the moment the
// steps before it have used up their time, in the same frame. They take no time, so a sequence hands all
// of a frame's remaining time on past them.
//
// Call-backs may do anything to the scene graph, including stopping the action that runs them, the
// sequence around it, or removing their own node (the running action keeps the node alive until the
// step returns).
// Depends on: Action, Node.
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace stage {

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static RefPtr<ToggleVisibility> create();
    void update(float t) override;
    RefPtr<Action> clone() const override;
    RefPtr<FiniteTimeAction> reverse() const override;

private:
    ToggleVisibility() = default;
};

class Place : public ActionInstant {
public:
    static RefPtr<Place> create(Vec2 position);
    void update(float t) override;
    RefPtr<Action> clone() const override;

private:
    explicit Place(Vec2 position) : position_(position) {}
    Vec2 position_;
};

// Removes the node from its parent; with `cleanup` (the default) its actions and timers stop too, this
// one and the sequence it is in included.
class RemoveSelf : public ActionInstant {
public:
    static RefPtr<RemoveSelf> create(bool cleanup = true);
    void update(float t) override;
    RefPtr<Action> clone() const override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> function);
    void update(float t) override;
    RefPtr<Action> clone() const override;

private:
    explicit CallFunc(std::function<void()> function) : function_(std::move(function)) {}
    std::function<void()> function_;
};

// The function receives the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> function);
    void update(float t) override;
    RefPtr<Action> clone() const override;

private:
    explicit CallFuncN(std::function<void(Node*)> function) : function_(std::move(function)) {}
    std::function<void(Node*)> function_;
};

}  // namespace stage
