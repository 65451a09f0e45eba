// EventDispatcher: the registry of touch and keyboard listeners, and the delivery of the host's touch
// and key events to them.
//
// Order. Every event goes to listeners in one priority order: fixed priorities below zero (lowest
// first), then the scene-graph listeners front-most first, then fixed priorities above zero (lowest
// first); equal fixed priorities keep the order they were added in. "Front-most first" is the reverse
// of the running scene's drawing order: a node's children of z >= 0 (highest z first, and among equal
// z the one added later first), then the node itself, then its children of negative z (which are drawn
// under it). Several listeners on one node are asked in the order they were added. Visibility plays no
// part. Scene-graph listeners whose node is not in the running scene's graph receive nothing; while a
// transition runs, the scenes it moves are not in that graph either, so touches and keys wait for it
// to finish.
//
// Touches. A began is offered down the order until a listener claims it (onTouchBegan returns true)
// with swallowing on, or a listener calls stopPropagation(). Moved, ended and cancelled go only to the
// listeners that claimed that touch id, in the order they claimed it, and stop at stopPropagation().
// A began for an id that is still down first cancels the old touch (the host lost its end).
// Moved, ended or cancelled for an id that is not down are ignored.
//
// Keys. Pressed and released go to every keyboard listener in the same order until one stops them.
//
// Who receives. A listener receives an event only while it is registered, enabled and not paused. A
// scene-graph listener is paused while its node is outside the running scene (Node pauses and resumes
// it on exit and enter); a listener added for a node that is not running starts paused.
//
// Safety. Listeners may add or remove listeners (themselves included, or all of them) and change the
// scene graph from inside a callback. Each dispatch works on the order as it stood when the event
// began: a listener added meanwhile first hears the next event, and one removed meanwhile is not called
// again. Removing a listener drops its claims: a claimed touch then simply stops reaching it.
//
// Cost. Removing a listener touches only its own entries (and the few active touches), so leaving a
// scene of N nodes with listeners costs O(N). The order is cached and rebuilt only when listeners
// were added or removed, or the scene graph changed (Node::getSceneGraphVersion()) or another scene
// runs. A dispatch on an unchanged graph takes a shared snapshot of the cached list (no copy) and
// walks it once.
//
// Main thread only. Depends on Node and Director (the running scene) and engine/base.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace stage {

class Node;
class Scene;

class EventDispatcher {
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // --- registry --------------------------------------------------------------------------------
    // Orders the listener by the node's place in the running scene. A listener can be registered once.
    void addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node);
    // A priority independent of the scene graph: negative before every scene-graph listener, positive
    // after, lower first. 0 is reserved for scene-graph listeners and refused.
    void addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority);
    void removeEventListener(EventListener* listener);
    // The listeners of `node` (and, when recursive, of all its descendants).
    void removeEventListenersForTarget(const Node* node, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node, bool recursive = false);
    void resumeEventListenersForTarget(const Node* node, bool recursive = false);
    size_t listenerCount() const { return listeners_.size(); }

    // A disabled dispatcher delivers nothing; touches that go down meanwhile are never claimed.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // --- host entry points (design points) --------------------------------------------------------
    void dispatchTouchBegan(int id, Vec2 location);
    void dispatchTouchMoved(int id, Vec2 location);
    void dispatchTouchEnded(int id, Vec2 location);
    void dispatchTouchCancelled(int id, Vec2 location);
    void dispatchKeyPressed(KeyCode key);
    void dispatchKeyReleased(KeyCode key);

    // Touches between their began and their end.
    size_t activeTouchCount() const { return touches_.size(); }

private:
    using Order = std::vector<RefPtr<EventListener>>;
    using OrderSnapshot = std::shared_ptr<const Order>;
    struct ActiveTouch {
        int id;
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;  // in the order they claimed
    };
    // References that a removal lets go of only after the registry is consistent again: releasing a
    // listener may destroy the nodes its callbacks hold, and their destructors call back in here.
    struct Released {
        std::vector<RefPtr<EventListener>> listeners;
        OrderSnapshot orders[2];
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
    };

    bool registerListener(RefPtr<EventListener>& listener, Node* node, int fixedPriority);
    void unregister(EventListener* listener, Released& released);
    void forgetOrders(Released& released);
    template <class F>
    void forEachListenerOf(const Node* node, bool recursive, F&& f);
    OrderSnapshot orderFor(EventListener::Type type);
    void rebuildOrders();
    void collectFrontToBack(const Node* node, std::vector<EventListener*>& out) const;
    ActiveTouch* findTouch(int id);
    void finishTouch(int id, Vec2 location, EventTouch::EventCode code);
    void deliverToClaimers(const std::vector<RefPtr<EventListenerTouchOneByOne>>& claimers, EventTouch& event);
    void dispatchKey(KeyCode key, bool pressed);
    static bool canReceive(const EventListener& listener) {
        return listener.registered_ && listener.enabled_ && !listener.paused_;
    }

    // Every registered listener, holding its reference: a removal finds its own entry.
    std::unordered_map<const EventListener*, RefPtr<EventListener>> listeners_;
    std::vector<EventListener*> fixed_;  // the fixed-priority listeners, in the order they were added
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;  // scene-graph listeners
    std::vector<ActiveTouch> touches_;  // few at a time: a vector beats a map

    // Cached delivery order per listener type; null when it must be rebuilt.
    OrderSnapshot orders_[2];
    uint64_t ordersGraphVersion_ = 0;
    const Scene* ordersScene_ = nullptr;
    bool enabled_ = true;
};

}  // namespace stage
