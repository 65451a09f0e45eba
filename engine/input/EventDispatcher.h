// EventDispatcher: the registry of touch and keyboard listeners.
//
// NOTE: this is the registry only (add, remove, pause with their node); the dispatch of touches and
// keys is built on top of it.
#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace stage {

class Node;

class EventListener : public Ref {
public:
    Node* getSceneGraphNode() const { return node_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }

protected:
    EventListener() = default;

private:
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool paused_ = false;
    bool registered_ = false;
    friend class EventDispatcher;
};

class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node);
    void addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<RefPtr<EventListener>> listeners_;
};

}  // namespace stage
