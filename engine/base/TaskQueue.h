// The main-thread task queue: the one way background work hands results back to the main thread.
//
// Worker threads post() closures; the Director drains the queue at the start of every frame, in the
// order they were posted. A task posted while the queue is being drained runs on the next frame, so a
// completion that posts another never starves the frame.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace stage {

class TaskQueue {
public:
    using Task = std::function<void()>;

    void post(Task task);
    // Runs every task posted before the call, in order. Returns how many ran.
    size_t runPending();
    size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

// The process-wide queue drained by the Director each frame.
TaskQueue& mainThreadTasks();

}  // namespace stage
