// Scheduler: per-frame updates and one-shot or repeating timers, keyed by (target, key).
//
// One call of update(dt) runs, in this order: every timer that is due (in the order they were
// scheduled), then every per-frame update (by priority, lower first, then in the order scheduled).
//
// Timing is exact in the sense the game needs: a timer keeps the time past its deadline and counts it
// towards the next period, so a repeating timer does not drift however long it runs. A deadline counts
// as reached when it is within kTimeEpsilon, so frames of 1/60 s land a 0.5 s timer on frame 30, not 31.
//
// Safety: callbacks may schedule or unschedule anything, including themselves. A timer scheduled during
// update() first counts time in the next frame. Entries keep their target alive (RefPtr) until they are
// unscheduled. Targets are paused and resumed as a whole; a paused target's timers keep their progress.
//
// Cost: unscheduling, pausing or looking up a target touches only that target's entries, so leaving a
// scene of N nodes with timers costs O(N); cancelled entries are swept once per frame at most (or,
// outside frames, once they are as many as the live ones).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace stage {

inline constexpr double kTimeEpsilon = 1e-6;
// A repeat count that never runs out: the timer fires until it is unscheduled.
inline constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Fires first after `delay` when delay > 0, else after `interval`; then every `interval` (every
    // frame when 0), `repeat` more times (kRepeatForever: until unscheduled). Replaces an entry with
    // the same (target, key).
    void schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    // update(dt) of a target every frame.
    void scheduleUpdate(Callback callback, Ref* target, int priority, bool paused);
    void unscheduleUpdate(const Ref* target);

    // Every timer and the update of a target.
    void unscheduleAllForTarget(const Ref* target);
    void unscheduleAll();

    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    bool isTargetPaused(const Ref* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

    size_t timerCount() const { return liveTimers_; }

private:
    struct Timer {
        RefPtr<Ref> target;
        std::string key;
        Callback callback;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;
        unsigned repeat = 0;
        unsigned fired = 0;
        bool waitingForDelay = false;
        bool paused = false;
        bool cancelled = false;
        bool fresh = false;  // scheduled during this update: starts counting next frame
    };
    struct Update {
        RefPtr<Ref> target;
        Callback callback;
        int priority = 0;
        bool paused = false;
        bool cancelled = false;
        bool fresh = false;
    };
    // What one target has scheduled: its live timers in the order they were scheduled, its update.
    struct TargetEntries {
        std::vector<Timer*> timers;
        Update* update = nullptr;
    };
    // References a removal lets go of only once the lists are consistent again.
    struct Released {
        std::vector<RefPtr<Ref>> targets;
        std::vector<Callback> callbacks;
    };

    void runTimer(size_t index, double dt);
    TargetEntries* entriesOf(const Ref* target);
    const TargetEntries* entriesOf(const Ref* target) const;
    void forgetIfEmpty(const Ref* target);
    void letGo(RefPtr<Ref>& target, Callback& callback, Released& released);
    void cancelTimer(Timer& timer, Released& released);
    // Cancels the target's live timers under `key`.
    void cancelTimersWithKey(const Ref* target, const std::string& key, Released& released);
    void cancelUpdate(Update& update, Released& released);
    void sweepIfSparse();
    void compact();

    // Entries are held by unique_ptr so that they stay put while the lists grow, and a cancelled entry
    // stays in its slot (without its target and callback) until a sweep: cancelling never shifts a list.
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> updates_;  // sorted by priority, stable among equals
    std::unordered_map<const Ref*, TargetEntries> byTarget_;
    size_t liveTimers_ = 0;
    size_t cancelledSlots_ = 0;  // cancelled entries still in timers_ and updates_
    float timeScale_ = 1.0f;
    bool updating_ = false;
    bool needsCompaction_ = false;
    bool needsSort_ = false;  // updates appended out of priority order during update()
};

}  // namespace stage
