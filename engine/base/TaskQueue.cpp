/*
 * Closures posted on one thread wait under a mutex until another runs them as a batch.
 */
#include "engine/base/TaskQueue.h"

namespace stage {

void TaskQueue::post(Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

size_t TaskQueue::runPending() {
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the batch under the lock and running it unlocked lets a task call post() without
        // deadlocking.
        batch.swap(tasks_);
    }
    for (Task& task : batch) task();
    return batch.size();
}

size_t TaskQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

TaskQueue& mainThreadTasks() {
    static TaskQueue queue;
    return queue;
}

}  // namespace stage
