#include "engine/input/EventDispatcher.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace stage {

void EventDispatcher::addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node) {
    if (!listener || !node || listener->registered_) return;
    listener->node_ = node;
    listener->paused_ = !node->isRunning();
    listener->registered_ = true;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority) {
    if (!listener || listener->registered_) return;
    listener->fixedPriority_ = priority;
    listener->registered_ = true;
    listeners_.push_back(std::move(listener));
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    (*it)->registered_ = false;
    (*it)->node_ = nullptr;
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    for (size_t i = listeners_.size(); i-- > 0;) {
        if (listeners_[i]->node_ == node) removeEventListener(listeners_[i].get());
    }
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) removeEventListener(listeners_.back().get());
}

void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    for (auto& l : listeners_) if (l->node_ == node) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    for (auto& l : listeners_) if (l->node_ == node) l->paused_ = false;
}

}  // namespace stage
