// ActionManager: one Entry per target (held by unique_ptr so it stays put while the list grows), in the
// order the targets first got an action, plus a map from target to entry. The contract is in
// ActionManager.h. An entry holds its target by reference, which is what keeps a target with actions
// alive. During update() nothing is erased: a removed action leaves a null slot, actions added to a
// running entry are marked (freshFrom) so they first step next frame, and compact() sweeps afterwards.
// Dead entries are released last, at the end of compact(), because a dying target may call back in
// here.
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/Node.h"

namespace stage {

// --- Adding, removing, looking up ----------------------------------------------------------------
ActionManager::~ActionManager() {
    // Stop the actions before their targets go, so no stop() sees a dead node.
    updating_ = true;
    for (auto& entry : entries_) {
        for (auto& action : entry->actions) {
            if (action) action->stop();
        }
    }
    updating_ = false;
    byTarget_.clear();
    entries_.clear();
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    assert(action && target && "addAction needs an action and a target");
    if (!action || !target) return;
    Entry* entry = find(target);
    if (!entry) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
        entry->paused = paused;
        byTarget_[target] = entry;
    }
    if (updating_ && entry->freshFrom == SIZE_MAX) entry->freshFrom = entry->actions.size();
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Entry& entry, size_t index) {
    RefPtr<Action> action = std::move(entry.actions[index]);
    if (!action) return;
    if (updating_) {
        needsCompaction_ = true;  // leave the null slot; the running loop skips it
    } else {
        entry.actions.erase(entry.actions.begin() + static_cast<std::ptrdiff_t>(index));
    }
    action->stop();
}

void ActionManager::removeAllActions() {
    for (auto& entry : entries_) {
        for (size_t i = entry->actions.size(); i-- > 0;) removeAt(*entry, i);
    }
    needsCompaction_ = true;
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = entry->actions.size(); i-- > 0;) removeAt(*entry, i);
    needsCompaction_ = true;
    if (!updating_) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = find(action->getOriginalTarget());
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].get() == action) {
            removeAt(*entry, i);
            break;
        }
    }
    needsCompaction_ = true;
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) {
            removeAt(*entry, i);
            break;
        }
    }
    needsCompaction_ = true;
    if (!updating_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = entry->actions.size(); i-- > 0;) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) removeAt(*entry, i);
    }
    needsCompaction_ = true;
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return nullptr;
    for (const auto& action : entry->actions) {
        if (action && action->getTag() == tag) return action.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<size_t>(std::count_if(entry->actions.begin(), entry->actions.end(), [](const auto& a) { return a != nullptr; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& entry : entries_) n += getNumberOfRunningActionsInTarget(entry->target.get());
    return n;
}

void ActionManager::pauseTarget(const Node* target) {
    if (Entry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Entry* entry = find(target)) entry->paused = false;
}

// --- The frame -----------------------------------------------------------------------------------
void ActionManager::update(float dt) {
    updating_ = true;
    // Entries are stable (unique_ptr); entries added during the loop are past `count` and wait a frame.
    size_t count = entries_.size();
    for (size_t e = 0; e < count; ++e) {
        Entry* entry = entries_[e].get();
        if (entry->paused) continue;
        RefPtr<Node> keepTarget = entry->target;
        size_t actionCount = std::min(entry->actions.size(), entry->freshFrom);
        for (size_t i = 0; i < actionCount && i < entry->actions.size(); ++i) {
            RefPtr<Action> action = entry->actions[i];  // keep it alive while it steps
            if (!action || entry->paused) continue;
            action->step(dt);
            // The step may have removed it (or everything); only drop it if it is still in its slot.
            if (i < entry->actions.size() && entry->actions[i] == action && action->isDone()) {
                removeAt(*entry, i);
            }
        }
    }
    updating_ = false;
    for (auto& entry : entries_) entry->freshFrom = SIZE_MAX;
    compact();  // only when something finished or was removed: a frame of running actions allocates nothing
}

// --- Sweeping after the frame --------------------------------------------------------------------
void ActionManager::compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    std::vector<std::unique_ptr<Entry>> dead;
    // Keeps the order of the live entries (actions run in the order their targets got them); unlike
    // std::stable_partition this needs no scratch buffer.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto& a = entries_[i]->actions;
        a.erase(std::remove(a.begin(), a.end(), nullptr), a.end());
        if (a.empty()) {
            byTarget_.erase(entries_[i]->target.get());
            dead.push_back(std::move(entries_[i]));
        } else {
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            ++kept;
        }
    }
    entries_.resize(kept);
    // `dead` releases the targets here; a target's destructor may call back in, which is safe now.
}

}  // namespace stage
