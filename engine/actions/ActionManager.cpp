// ActionManager: one Entry per target (held by unique_ptr so it stays put while the list grows), in the
// order the targets first got an action, plus a map from target to its entry's index. The contract is
// in ActionManager.h. An entry holds its target by reference, which is what keeps a target with actions
// alive. During update() nothing is erased: a removed action leaves a null slot, actions added to a
// running entry are marked (freshFrom) so they first step next frame, and compact() sweeps afterwards.
// Outside update() a removal erases in place and touches only its target's entry: an entry left empty
// is moved out of its slot (leaving the slot null) and released, and the null slots are swept in one
// pass once they are as many as the live entries, so leaving a scene of N animated nodes costs O(N).
// Dead entries are released only after the lists are consistent, because a dying target may call back
// in here.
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
        if (!entry) continue;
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
    return it == byTarget_.end() ? nullptr : entries_[it->second].get();
}

void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    assert(action && target && "addAction needs an action and a target");
    if (!action || !target) return;
    Entry* entry = find(target);
    if (!entry) {
        sweepVacated();
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
        entry->paused = paused;
        byTarget_[target] = entries_.size() - 1;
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

// After a removal: during update() the sweep waits for the end of the frame; outside it only this
// target's entry is looked at. It is found again because a stop() may have changed the lists.
void ActionManager::afterRemoval(const Node* target) {
    if (updating_) return;
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    size_t index = it->second;
    if (!entries_[index]->actions.empty()) return;
    byTarget_.erase(it);
    std::unique_ptr<Entry> dead = std::move(entries_[index]);
    ++vacated_;
    // `dead` releases the target here; its destructor may call back in, which is safe now.
}

void ActionManager::removeAllActions() {
    for (auto& entry : entries_) {
        if (!entry) continue;
        for (size_t i = entry->actions.size(); i-- > 0;) removeAt(*entry, i);
    }
    needsCompaction_ = true;
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = entry->actions.size(); i-- > 0;) removeAt(*entry, i);
    afterRemoval(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    const Node* target = action->getOriginalTarget();
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].get() == action) {
            removeAt(*entry, i);
            break;
        }
    }
    afterRemoval(target);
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
    afterRemoval(target);
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (size_t i = entry->actions.size(); i-- > 0;) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) removeAt(*entry, i);
    }
    afterRemoval(target);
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
    for (const auto& entry : entries_) {
        if (entry) n += getNumberOfRunningActionsInTarget(entry->target.get());
    }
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
    // No slot is vacated while updating_ is set, so a null slot here was vacated before the frame.
    size_t count = entries_.size();
    for (size_t e = 0; e < count; ++e) {
        Entry* entry = entries_[e].get();
        if (!entry || entry->paused) continue;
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
    for (auto& entry : entries_) {
        if (entry) entry->freshFrom = SIZE_MAX;
    }
    if (vacated_ > 0) needsCompaction_ = true;  // close up the slots vacated since the last frame
    compact();  // only when something finished or was removed: a frame of running actions allocates nothing
}

// --- Sweeping after the frame --------------------------------------------------------------------
// Drops the null action slots and the empty entries in one pass over all entries: at most once per
// frame, or after a removeAllActions().
void ActionManager::compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    std::vector<std::unique_ptr<Entry>> dead;
    // Keeps the order of the live entries (actions run in the order their targets got them); unlike
    // std::stable_partition this needs no scratch buffer.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]) continue;
        auto& a = entries_[i]->actions;
        a.erase(std::remove(a.begin(), a.end(), nullptr), a.end());
        if (a.empty()) {
            byTarget_.erase(entries_[i]->target.get());
            dead.push_back(std::move(entries_[i]));
        } else {
            if (kept != i) {
                entries_[kept] = std::move(entries_[i]);
                byTarget_[entries_[kept]->target.get()] = kept;
            }
            ++kept;
        }
    }
    entries_.resize(kept);
    vacated_ = 0;
    // `dead` releases the targets here; a target's destructor may call back in, which is safe now.
}

// Closes up the slots vacated outside update() once they are at least half the list, so the sweep's
// cost is spread over the removals that made it. Never during update(): the running loop indexes the
// list. Moves no entry out, so nothing is released here.
void ActionManager::sweepVacated() {
    if (updating_ || vacated_ == 0 || vacated_ * 2 < entries_.size()) return;
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]) continue;
        if (kept != i) {
            entries_[kept] = std::move(entries_[i]);
            byTarget_[entries_[kept]->target.get()] = kept;
        }
        ++kept;
    }
    entries_.resize(kept);
    vacated_ = 0;
}

}  // namespace stage
