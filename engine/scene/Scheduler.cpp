// Scheduler: timers and per-frame updates in two flat lists walked by index; the order and timing rules
// are in Scheduler.h. Scheduling a key a target already uses replaces the old timer. Nothing is erased
// while update() runs: unscheduling marks an entry cancelled, entries added meanwhile are marked fresh
// (they wait a frame), and compact() afterwards drops the cancelled ones and re-sorts the updates by
// priority, moving them out before they are destroyed because a dying target may call back in.
// Callbacks run from a copy, as the entry may move while they run. A timer fires at most 1000 times in
// one frame, so one huge dt cannot lock the frame up.
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace stage {

// --- Scheduling, unscheduling, pausing -----------------------------------------------------------
void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    unschedule(key, target);
    Timer timer;
    timer.target = target;
    timer.key = key;
    timer.callback = std::move(callback);
    timer.interval = std::max(0.0f, interval);
    timer.delay = std::max(0.0f, delay);
    timer.repeat = repeat;
    timer.waitingForDelay = delay > 0.0f;
    timer.paused = paused;
    timer.fresh = updating_;
    timers_.push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, const Ref* target) {
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (!t.cancelled && t.target.get() == target && t.key == key) {
            t.cancelled = true;
            needsCompaction_ = true;
        }
    }
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return !t.cancelled && t.target.get() == target && t.key == key;
    });
}

void Scheduler::scheduleUpdate(Callback callback, Ref* target, int priority, bool paused) {
    unscheduleUpdate(target);
    Update u;
    u.target = target;
    u.callback = std::move(callback);
    u.priority = priority;
    u.paused = paused;
    u.fresh = updating_;
    // Keep the list sorted by priority, stable among equals.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                [](int p, const Update& e) { return p < e.priority; });
    if (updating_) {
        // Inserting would shift indexes under the running loop: append and sort after the frame.
        updates_.push_back(std::move(u));
        needsCompaction_ = true;
    } else {
        updates_.insert(pos, std::move(u));
    }
}

void Scheduler::unscheduleUpdate(const Ref* target) {
    for (Update& u : updates_) {
        if (!u.cancelled && u.target.get() == target) {
            u.cancelled = true;
            needsCompaction_ = true;
        }
    }
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    // Take the targets out of the lists before their last reference may go.
    for (Timer& t : timers_) {
        if (t.target.get() == target) {
            t.cancelled = true;
            needsCompaction_ = true;
        }
    }
    unscheduleUpdate(target);
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (Timer& t : timers_) t.cancelled = true;
    for (Update& u : updates_) u.cancelled = true;
    needsCompaction_ = true;
    if (!updating_) compact();
}

void Scheduler::pauseTarget(const Ref* target) {
    for (Timer& t : timers_) if (t.target.get() == target) t.paused = true;
    for (Update& u : updates_) if (u.target.get() == target) u.paused = true;
}

void Scheduler::resumeTarget(const Ref* target) {
    for (Timer& t : timers_) if (t.target.get() == target) t.paused = false;
    for (Update& u : updates_) if (u.target.get() == target) u.paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    for (const Timer& t : timers_) if (!t.cancelled && t.target.get() == target) return t.paused;
    for (const Update& u : updates_) if (!u.cancelled && u.target.get() == target) return u.paused;
    return false;
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; }));
}

// --- The frame -----------------------------------------------------------------------------------
void Scheduler::update(float frameDt) {
    double dt = static_cast<double>(frameDt) * timeScale_;
    updating_ = true;

    // Indexes, not iterators: callbacks may append entries (which do not run this frame).
    size_t timerCountAtStart = timers_.size();
    for (size_t i = 0; i < timerCountAtStart; ++i) runTimer(i, dt);

    size_t updateCountAtStart = updates_.size();
    for (size_t i = 0; i < updateCountAtStart; ++i) {
        if (updates_[i].cancelled || updates_[i].paused || updates_[i].fresh) continue;
        RefPtr<Ref> keepAlive = updates_[i].target;
        Callback callback = updates_[i].callback;  // the entry may move while it runs
        callback(static_cast<float>(dt));
    }

    updating_ = false;
    for (Timer& t : timers_) t.fresh = false;
    for (Update& u : updates_) u.fresh = false;
    compact();
}

void Scheduler::runTimer(size_t index, double dt) {
    {
        Timer& t = timers_[index];
        if (t.cancelled || t.paused || t.fresh) return;
        t.elapsed += dt;
    }
    RefPtr<Ref> keepAlive = timers_[index].target;
    // A long frame may cover several periods; each fires with the period it closes. A timer without a
    // period (every frame) fires at most once a frame, also in the frame its delay runs out.
    for (int guard = 0; guard < 1000; ++guard) {
        Timer& t = timers_[index];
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
        if (last) {
            t.cancelled = true;
            needsCompaction_ = true;
        }
        Callback callback = t.callback;  // copy: the entry may move or be replaced while it runs
        callback(passed);
        if (last || oncePerFrame) return;
    }
}

// --- Sweeping after the frame --------------------------------------------------------------------
void Scheduler::compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    // Move the dead entries out before destroying them: a target's destructor may call back in.
    std::vector<Timer> deadTimers;
    std::vector<Update> deadUpdates;
    auto timerEnd = std::stable_partition(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.cancelled; });
    std::move(timerEnd, timers_.end(), std::back_inserter(deadTimers));
    timers_.erase(timerEnd, timers_.end());
    auto updateEnd = std::stable_partition(updates_.begin(), updates_.end(), [](const Update& u) { return !u.cancelled; });
    std::move(updateEnd, updates_.end(), std::back_inserter(deadUpdates));
    updates_.erase(updateEnd, updates_.end());
    std::stable_sort(updates_.begin(), updates_.end(), [](const Update& a, const Update& b) { return a.priority < b.priority; });
}

}  // namespace stage
