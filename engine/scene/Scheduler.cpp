// Scheduler: timers and per-frame updates in two flat lists walked by index, plus a map from each
// target to its own entries; the order and timing rules are in Scheduler.h. Scheduling a key a target
// already uses replaces the old timer. Nothing is erased while update() runs: unscheduling marks an
// entry cancelled, entries added meanwhile are marked fresh (they wait a frame), and compact()
// afterwards drops the cancelled ones and re-sorts the updates by priority. Outside update() a cancelled
// entry gives up its target and callback at once but keeps its slot (a tombstone that still has its
// priority, so the sorted insert of updates works across it); the tombstones are swept once they are
// as many as the live entries, or at the end of the next frame, so each removal costs only its target.
// Dead entries and released references are destroyed only after the lists are consistent, because a
// dying target may call back in. Callbacks run from a copy, as the entry may be replaced while they
// run. A timer fires at most 1000 times in one frame, so one huge dt cannot lock the frame up.
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace stage {

// --- Per-target bookkeeping ----------------------------------------------------------------------
Scheduler::TargetEntries* Scheduler::entriesOf(const Ref* target) {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : &it->second;
}

const Scheduler::TargetEntries* Scheduler::entriesOf(const Ref* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : &it->second;
}

void Scheduler::forgetIfEmpty(const Ref* target) {
    auto it = byTarget_.find(target);
    if (it != byTarget_.end() && it->second.timers.empty() && !it->second.update) byTarget_.erase(it);
}

// The last step of a cancel: outside update() the entry's target and callback go to `released` at
// once, leaving a tombstone; during update() the running loop indexes the list, so the entry is
// swept whole after the frame.
void Scheduler::letGo(RefPtr<Ref>& target, Callback& callback, Released& released) {
    if (updating_) {
        needsCompaction_ = true;
        return;
    }
    released.targets.push_back(std::move(target));
    released.callbacks.push_back(std::move(callback));
}

void Scheduler::cancelTimer(Timer& timer, Released& released) {
    if (timer.cancelled) return;
    timer.cancelled = true;
    --liveTimers_;
    ++cancelledSlots_;
    const Ref* target = timer.target.get();
    if (TargetEntries* entries = entriesOf(target)) {
        std::erase(entries->timers, &timer);
        forgetIfEmpty(target);
    }
    letGo(timer.target, timer.callback, released);
}

void Scheduler::cancelUpdate(Update& update, Released& released) {
    if (update.cancelled) return;
    update.cancelled = true;
    ++cancelledSlots_;
    const Ref* target = update.target.get();
    if (TargetEntries* entries = entriesOf(target)) {
        entries->update = nullptr;
        forgetIfEmpty(target);
    }
    letGo(update.target, update.callback, released);
}

void Scheduler::cancelTimersWithKey(const Ref* target, const std::string& key, Released& released) {
    TargetEntries* entries = entriesOf(target);
    if (!entries) return;
    std::vector<Timer*> same;  // cancelling edits the target's list
    for (Timer* t : entries->timers) {
        if (t->key == key) same.push_back(t);
    }
    for (Timer* t : same) cancelTimer(*t, released);
}

// Outside update(): sweeps the tombstones once they are at least as many as the live entries, so the
// sweep's cost is spread over the removals that made it.
void Scheduler::sweepIfSparse() {
    if (updating_ || cancelledSlots_ == 0) return;
    if (cancelledSlots_ * 2 < timers_.size() + updates_.size()) return;
    needsCompaction_ = true;
    compact();
}

// --- Scheduling, unscheduling, pausing -----------------------------------------------------------
void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    // The replaced timer's references go only after the new one holds the target: it may have held
    // the last one.
    Released released;
    cancelTimersWithKey(target, key, released);
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->waitingForDelay = delay > 0.0f;
    timer->paused = paused;
    timer->fresh = updating_;
    byTarget_[target].timers.push_back(timer.get());
    timers_.push_back(std::move(timer));
    ++liveTimers_;
    sweepIfSparse();
}

void Scheduler::unschedule(const std::string& key, const Ref* target) {
    Released released;
    cancelTimersWithKey(target, key, released);
    sweepIfSparse();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    const TargetEntries* entries = entriesOf(target);
    if (!entries) return false;
    return std::any_of(entries->timers.begin(), entries->timers.end(), [&](const Timer* t) { return t->key == key; });
}

void Scheduler::scheduleUpdate(Callback callback, Ref* target, int priority, bool paused) {
    Released released;  // see schedule()
    if (TargetEntries* entries = entriesOf(target)) {
        if (entries->update) cancelUpdate(*entries->update, released);
    }
    auto u = std::make_unique<Update>();
    u->target = target;
    u->callback = std::move(callback);
    u->priority = priority;
    u->paused = paused;
    u->fresh = updating_;
    byTarget_[target].update = u.get();
    if (updating_) {
        // Inserting would shift indexes under the running loop: append and sort after the frame.
        updates_.push_back(std::move(u));
        needsSort_ = true;
        needsCompaction_ = true;
    } else {
        // Keep the list sorted by priority, stable among equals (tombstones keep their priority).
        auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                    [](int p, const std::unique_ptr<Update>& e) { return p < e->priority; });
        updates_.insert(pos, std::move(u));
    }
    sweepIfSparse();
}

void Scheduler::unscheduleUpdate(const Ref* target) {
    Released released;
    TargetEntries* entries = entriesOf(target);
    if (!entries || !entries->update) return;
    cancelUpdate(*entries->update, released);
    sweepIfSparse();
}

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    // Take the targets out of the lists before their last reference may go.
    Released released;
    TargetEntries* entries = entriesOf(target);
    if (!entries) return;
    std::vector<Timer*> timers = entries->timers;
    Update* update = entries->update;
    for (Timer* t : timers) cancelTimer(*t, released);
    if (update) cancelUpdate(*update, released);
    sweepIfSparse();
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) t->cancelled = true;
    for (auto& u : updates_) u->cancelled = true;
    byTarget_.clear();
    liveTimers_ = 0;
    needsCompaction_ = true;
    if (!updating_) compact();
}

void Scheduler::pauseTarget(const Ref* target) {
    TargetEntries* entries = entriesOf(target);
    if (!entries) return;
    for (Timer* t : entries->timers) t->paused = true;
    if (entries->update) entries->update->paused = true;
}

void Scheduler::resumeTarget(const Ref* target) {
    TargetEntries* entries = entriesOf(target);
    if (!entries) return;
    for (Timer* t : entries->timers) t->paused = false;
    if (entries->update) entries->update->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    const TargetEntries* entries = entriesOf(target);
    if (!entries) return false;
    if (!entries->timers.empty()) return entries->timers.front()->paused;
    return entries->update && entries->update->paused;
}

// --- The frame -----------------------------------------------------------------------------------
void Scheduler::update(float frameDt) {
    double dt = static_cast<double>(frameDt) * timeScale_;
    updating_ = true;

    // Indexes, not iterators: callbacks may append entries (which do not run this frame). Nothing
    // leaves the lists while updating_ is set, so an index keeps naming the same entry.
    size_t timerCountAtStart = timers_.size();
    for (size_t i = 0; i < timerCountAtStart; ++i) runTimer(i, dt);

    size_t updateCountAtStart = updates_.size();
    for (size_t i = 0; i < updateCountAtStart; ++i) {
        const Update& u = *updates_[i];
        if (u.cancelled || u.paused || u.fresh) continue;
        RefPtr<Ref> keepAlive = u.target;
        Callback callback = u.callback;  // the entry may be replaced while it runs
        callback(static_cast<float>(dt));
    }

    updating_ = false;
    // Only entries appended during this frame can be fresh.
    for (size_t i = timerCountAtStart; i < timers_.size(); ++i) timers_[i]->fresh = false;
    for (auto& u : updates_) u->fresh = false;  // appended ones may sit anywhere once sorted
    if (cancelledSlots_ > 0) needsCompaction_ = true;  // close up the tombstones left since the last frame
    compact();  // only when something was cancelled or added out of order: a quiet frame allocates nothing
}

void Scheduler::runTimer(size_t index, double dt) {
    // The entry stays put (unique_ptr) and in the list for the whole frame.
    Timer& t = *timers_[index];
    if (t.cancelled || t.paused || t.fresh) return;
    t.elapsed += dt;
    RefPtr<Ref> keepAlive = t.target;
    // A long frame may cover several periods; each fires with the period it closes. A timer without a
    // period (every frame) fires at most once a frame, also in the frame its delay runs out.
    for (int guard = 0; guard < 1000; ++guard) {
        if (t.cancelled || t.paused) return;
        double due;
        if (t.waitingForDelay) {
            due = t.delay;
        } else if (t.interval > 0.0) {
            due = t.interval;
        } else {
            due = 0.0;  // every frame
        }
        if (t.elapsed + kTimeEpsilon < due) return;
        bool everyFrame = !t.waitingForDelay && t.interval <= 0.0;
        bool oncePerFrame = t.interval <= 0.0;
        float passed = static_cast<float>(everyFrame ? t.elapsed : due);
        t.elapsed = everyFrame ? 0.0 : t.elapsed - due;
        t.waitingForDelay = false;
        ++t.fired;
        bool last = t.repeat != kRepeatForever && t.fired > t.repeat;
        Callback callback = t.callback;  // copy: the entry may be replaced while it runs
        if (last) {
            Released none;  // during update() nothing is released here
            cancelTimer(t, none);
        }
        callback(passed);
        if (last || oncePerFrame) return;
    }
}

// --- Sweeping after the frame --------------------------------------------------------------------
namespace {

// Moves the cancelled entries of `list` into `dead`, keeping the order of the others.
template <class Entry>
void sweepCancelled(std::vector<std::unique_ptr<Entry>>& list, std::vector<std::unique_ptr<Entry>>& dead) {
    size_t kept = 0;
    for (auto& entry : list) {
        if (entry->cancelled) {
            dead.push_back(std::move(entry));
        } else {
            if (&list[kept] != &entry) list[kept] = std::move(entry);
            ++kept;
        }
    }
    list.resize(kept);
}

}  // namespace

void Scheduler::compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    // Move the dead entries out before destroying them: a target's destructor may call back in.
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<std::unique_ptr<Update>> deadUpdates;
    sweepCancelled(timers_, deadTimers);
    sweepCancelled(updates_, deadUpdates);
    cancelledSlots_ = 0;
    if (needsSort_) {
        needsSort_ = false;
        std::stable_sort(updates_.begin(), updates_.end(),
                         [](const std::unique_ptr<Update>& a, const std::unique_ptr<Update>& b) { return a->priority < b->priority; });
    }
}

}  // namespace stage
