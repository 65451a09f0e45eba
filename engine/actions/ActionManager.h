// ActionManager: steps every running action once per frame.
//
// Actions run per target in the order they were added. A finished action is stopped and dropped in
// the frame it finishes. Callbacks inside actions may run, stop or remove anything — including the
// action that is stepping and its target — safely: removals during update() take effect in place and
// are tidied after the frame, and an action added during update() first steps in the next frame.
// A target stays alive while it has actions.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace stage {

class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target; `paused` when the target is not running.
    void addAction(RefPtr<Action> action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(const Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);

private:
    struct Entry {
        RefPtr<Node> target;
        std::vector<RefPtr<Action>> actions;  // null slots are actions removed during update
        bool paused = false;
        size_t freshFrom = SIZE_MAX;  // actions at or past this index were added during update
    };

    Entry* find(const Node* target) const;
    void removeAt(Entry& entry, size_t index);
    void afterRemoval(const Node* target);
    void compact();
    void sweepVacated();

    // A null slot is a vacated entry (its target lost its last action outside update()); the slots
    // are swept once they are as many as the live entries, so a removal costs only its own target.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, size_t> byTarget_;  // target -> index into entries_
    size_t vacated_ = 0;
    bool updating_ = false;
    bool needsCompaction_ = false;
};

}  // namespace stage
