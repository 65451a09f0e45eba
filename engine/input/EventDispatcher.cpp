// EventDispatcher: registry bookkeeping, the cached delivery order and the touch and key dispatch.
// The contract is in the header; the notes here are about how removal stays safe.
//
// NOTE: every path that lets go of a listener collects the references in a Released value first and
// drops them only when the registry is consistent again. A listener's callbacks may hold the last
// reference to a node, and a dying node calls removeEventListenersForTarget() on us.
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <cassert>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace stage {

namespace {

// Slot of a listener type in orders_: touch listeners in 0, everything else in 1. A third type
// would share the keyboard slot, so forgetOrders() and rebuildOrders(), which count on two, would
// have to grow with it.
size_t typeIndex(EventListener::Type type) { return type == EventListener::Type::TouchOneByOne ? 0 : 1; }

Scene* runningScene() { return Director::hasInstance() ? Director::getInstance()->getRunningScene() : nullptr; }

}  // namespace

EventDispatcher::~EventDispatcher() {
    // Uses the ordinary removal so that a listener somebody else still holds is left marked as
    // unregistered and without a node.
    removeAllEventListeners();
    touches_.clear();  // their claims went with the listeners
}

// ---------------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------------
bool EventDispatcher::registerListener(RefPtr<EventListener>& listener, Node* node, int fixedPriority) {
    assert(listener && "addEventListener needs a listener");
    if (!listener) return false;
    assert(!listener->registered_ && "a listener can be registered only once: create another one");
    // With asserts compiled out, this check keeps one listener from entering two lists, of which
    // unregister() would clean only one.
    if (listener->registered_) {
        log("EventDispatcher: listener is already registered; not added again");
        return false;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->fixedPriority_ = fixedPriority;
    // A listener on a node that is not running starts paused, and resumeEventListenersForTarget()
    // clears the flag. Without a node it starts unpaused.
    listener->paused_ = node && !node->isRunning();
    if (node) {
        byNode_[node].push_back(listener.get());
    } else {
        fixed_.push_back(listener.get());
    }
    // byNode_ and fixed_ hold plain pointers; the owning reference moves into listeners_, which
    // leaves the caller's RefPtr null.
    EventListener* raw = listener.get();
    listeners_.emplace(raw, std::move(listener));
    Released released;
    forgetOrders(released);  // nothing dies: every listener in the old orders is still registered
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node) {
    assert(node && "a scene-graph listener needs a node");
    if (!node) {
        log("EventDispatcher: scene-graph listener without a node; not added");
        return;
    }
    // The 0 is a filler: rebuildOrders() places node listeners by their position in the scene
    // graph and sorts only fixed_ by priority.
    registerListener(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(RefPtr<EventListener> listener, int priority) {
    assert(priority != 0 && "fixed priority 0 belongs to scene-graph listeners: use a negative or positive one");
    // rebuildOrders() puts the scene graph between the negative and the positive priorities, and a
    // 0 would end up in front of it with the negative ones.
    if (priority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners; not added");
        return;
    }
    registerListener(listener, nullptr, priority);
}

// Empties both cache slots, so the next orderFor() rebuilds them; a dispatch under way keeps its
// own snapshot. In a bulk removal the second call overwrites released.orders with empty pointers
// and drops the old orders there. That destroys no listener, because each one is still in
// listeners_ or already in released.listeners.
void EventDispatcher::forgetOrders(Released& released) {
    for (size_t i = 0; i < 2; ++i) released.orders[i] = std::move(orders_[i]);
}

// Takes a registered listener out of its node's list or fixed_, out of the claims of active
// touches, out of listeners_ and out of the cached orders. The owning references end up in
// `released`, which the caller must keep alive until its last unregister() has returned.
void EventDispatcher::unregister(EventListener* listener, Released& released) {
    // dispatchTouchBegan() keeps its claimers in a local list that this method cannot reach, and
    // finds removed ones by this flag.
    listener->registered_ = false;
    if (Node* node = listener->node_) {
        auto it = byNode_.find(node);
        if (it != byNode_.end()) {
            std::erase(it->second, listener);
            // An empty list would leave the key of a node that may be about to die, and would make
            // rebuildOrders() walk the scene for nothing.
            if (it->second.empty()) byNode_.erase(it);
        }
        listener->node_ = nullptr;
    } else {
        std::erase(fixed_, listener);
    }
    for (auto& touch : touches_) {
        for (auto c = touch.claimers.begin(); c != touch.claimers.end();) {
            if (c->get() == listener) {
                // Moving the reference out leaves a null in the slot, so the erase() below cannot
                // run a listener's destructor in the middle of this walk.
                released.claimers.push_back(std::move(*c));
                c = touch.claimers.erase(c);
            } else {
                ++c;
            }
        }
    }
    auto it = listeners_.find(listener);
    if (it != listeners_.end()) {
        released.listeners.push_back(std::move(it->second));
        listeners_.erase(it);
    }
    forgetOrders(released);
}

// Null and already removed listeners are ignored, so removing twice does nothing. The listener may
// die when `released` goes out of scope, so a caller without a reference of its own must not use
// the pointer afterwards.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    Released released;
    unregister(listener, released);
}

// Calls f for the node's own listeners in registration order, then depth first for its descendants
// if recursive. The lists are walked in place, so f must not add or remove listeners.
template <class F>
void EventDispatcher::forEachListenerOf(const Node* node, bool recursive, F&& f) {
    if (!node) return;
    auto it = byNode_.find(node);
    if (it != byNode_.end()) {
        for (EventListener* listener : it->second) f(listener);
    }
    if (recursive) {
        for (const auto& child : node->getChildren()) forEachListenerOf(child.get(), true, f);
    }
}

void EventDispatcher::removeEventListenersForTarget(const Node* node, bool recursive) {
    // Collected first: unregistering edits the lists we would be walking.
    std::vector<EventListener*> doomed;
    forEachListenerOf(node, recursive, [&](EventListener* listener) { doomed.push_back(listener); });
    if (doomed.empty()) return;
    // One Released serves the whole batch: the pointers in `doomed` stay valid through the loop,
    // and the first destructor runs only after the last listener is unregistered. A node dying
    // then finds nothing half removed.
    Released released;
    for (EventListener* listener : doomed) unregister(listener, released);
}

void EventDispatcher::removeAllEventListeners() {
    Released released;
    released.listeners.reserve(listeners_.size());
    for (auto& [raw, listener] : listeners_) {
        listener->registered_ = false;
        listener->node_ = nullptr;
        // The map keeps only null references, so the clear() below destroys no listener.
        released.listeners.push_back(std::move(listener));
    }
    listeners_.clear();
    fixed_.clear();
    byNode_.clear();
    // The touches themselves stay active without claimers: later moves still update their
    // location, and their end still takes them out of touches_.
    for (auto& touch : touches_) {
        for (auto& claimer : touch.claimers) released.claimers.push_back(std::move(claimer));
        touch.claimers.clear();
    }
    forgetOrders(released);
}

// Only sets a flag: the cached orders and the claims on touches stay as they are. Listeners added
// later take their state from node->isRunning() instead.
void EventDispatcher::pauseEventListenersForTarget(const Node* node, bool recursive) {
    forEachListenerOf(node, recursive, [](EventListener* listener) { listener->paused_ = true; });
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node, bool recursive) {
    forEachListenerOf(node, recursive, [](EventListener* listener) { listener->paused_ = false; });
}

// ---------------------------------------------------------------------------------------------------
// Delivery order
// ---------------------------------------------------------------------------------------------------
EventDispatcher::OrderSnapshot EventDispatcher::orderFor(EventListener::Type type) {
    size_t index = typeIndex(type);
    // Both orders are rebuilt together, so one graph version and one scene pointer vouch for the
    // two. The returned snapshot shares ownership of the list and its listeners, so callbacks may
    // edit the registry while the caller iterates.
    if (!orders_[index] || ordersGraphVersion_ != Node::getSceneGraphVersion() || ordersScene_ != runningScene()) {
        rebuildOrders();
    }
    return orders_[index];
}

void EventDispatcher::collectFrontToBack(const Node* node, std::vector<EventListener*>& out) const {
    // The reverse of Node::visit: children above (z >= 0, last drawn first), the node, children below.
    const auto& children = node->getChildren();
    // Counts on the children being sorted by ascending z, since the scan stops at the first one
    // that is not negative. With z values -1, 0 and 2, firstAbove is 1 and the visit goes 2, 0,
    // the node itself, -1.
    size_t firstAbove = 0;
    while (firstAbove < children.size() && children[firstAbove]->getLocalZOrder() < 0) ++firstAbove;
    // The index is compared before it is lowered, so the body never sees a wrapped unsigned value,
    // even with no children.
    for (size_t i = children.size(); i-- > firstAbove;) collectFrontToBack(children[i].get(), out);
    auto it = byNode_.find(node);
    if (it != byNode_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    for (size_t i = firstAbove; i-- > 0;) collectFrontToBack(children[i].get(), out);
}

void EventDispatcher::rebuildOrders() {
    // Nothing is released here: the old orders hold only listeners that are still registered.
    Scene* scene = runningScene();
    std::vector<EventListener*> sceneGraph;
    // Only nodes under the running scene are reached; a listener on a detached node stays
    // registered but appears in no order.
    if (scene && !byNode_.empty()) collectFrontToBack(scene, sceneGraph);

    // Sorting a copy leaves fixed_ in registration order, and the stable sort uses that order to
    // settle equal priorities.
    std::vector<EventListener*> fixed = fixed_;
    std::stable_sort(fixed.begin(), fixed.end(),
                     [](const EventListener* a, const EventListener* b) { return a->fixedPriority_ < b->fixedPriority_; });
    // Splits the sorted list around the scene graph. Priorities 5, -1, 5, -3 sort to -3, -1, 5, 5:
    // the first two are delivered before the node listeners, the two fives after them in the order
    // they were added.
    auto firstPositive = std::find_if(fixed.begin(), fixed.end(), [](const EventListener* l) { return l->fixedPriority_ > 0; });

    for (EventListener::Type type : {EventListener::Type::TouchOneByOne, EventListener::Type::Keyboard}) {
        // A new list each time, because a dispatch further up the stack may still be iterating the
        // old one.
        auto order = std::make_shared<Order>();
        auto append = [&](auto begin, auto end) {
            for (auto it = begin; it != end; ++it) {
                if ((*it)->type_ == type) order->emplace_back(*it);
            }
        };
        append(fixed.begin(), firstPositive);
        append(sceneGraph.begin(), sceneGraph.end());
        append(firstPositive, fixed.end());
        orders_[typeIndex(type)] = std::move(order);
    }
    ordersGraphVersion_ = Node::getSceneGraphVersion();
    ordersScene_ = scene;
}

// ---------------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------------
EventDispatcher::ActiveTouch* EventDispatcher::findTouch(int id) {
    // The pointer returned goes into the vector and is good only until touches_ next changes.
    for (auto& touch : touches_) {
        if (touch.id == id) return &touch;
    }
    return nullptr;
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 location) {
    // An id that is still active means its end never arrived, so its claimers get a cancel at the
    // last known location before the new touch begins.
    if (ActiveTouch* stale = findTouch(id)) finishTouch(id, stale->touch->getLocation(), EventTouch::EventCode::Cancelled);

    RefPtr<Touch> touch = makeRef<Touch>(id, location);
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
    // While disabled, the touch is still recorded, but without claimers. Enabling the dispatcher
    // halfway through therefore delivers nothing for it.
    if (enabled_) {
        OrderSnapshot order = orderFor(EventListener::Type::TouchOneByOne);
        EventTouch event(EventTouch::EventCode::Began, touch.get());
        for (const auto& entry : *order) {
            if (!canReceive(*entry)) continue;
            // The cast rests on rebuildOrders() having filtered this order by type_.
            auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.get());
            // Without onTouchBegan a listener cannot claim, so its moved, ended and cancelled
            // callbacks are not called either.
            if (!listener->onTouchBegan) continue;
            event.currentTarget_ = listener->node_;
            if (listener->onTouchBegan(touch.get(), &event)) {
                // A listener that removed itself while claiming gets nothing more, but its claim
                // still ends the search when it swallows: it said the touch was its own.
                if (listener->registered_) claimers.emplace_back(listener);
                // If A claims without swallowing and B claims and swallows, both become claimers
                // and a listener C behind them is not asked. stopPropagation() ends the search
                // too, even when nobody claimed.
                if (listener->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
        // Claimers removed by a later listener of this same began.
        std::erase_if(claimers, [](const auto& claimer) { return !claimer->registered_; });
    }
    // A callback that started a touch with this id itself is superseded by this one.
    std::erase_if(touches_, [id](const ActiveTouch& t) { return t.id == id; });
    // Stored only after the began callbacks, so a move or end for this id sent from inside one of
    // them does not find this touch.
    touches_.push_back(ActiveTouch{id, std::move(touch), std::move(claimers)});
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 location) {
    ActiveTouch* active = findTouch(id);
    if (!active) return;
    // Comes before the enabled check, so the location stays current even while nothing is
    // delivered.
    active->touch->moveTo(location);
    if (!enabled_ || active->claimers.empty()) return;
    // Copies: the callbacks may remove listeners (editing the claimers) or end this very touch.
    RefPtr<Touch> touch = active->touch;
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimers = active->claimers;
    EventTouch event(EventTouch::EventCode::Moved, touch.get());
    deliverToClaimers(claimers, event);
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 location) { finishTouch(id, location, EventTouch::EventCode::Ended); }

void EventDispatcher::dispatchTouchCancelled(int id, Vec2 location) {
    finishTouch(id, location, EventTouch::EventCode::Cancelled);
}

void EventDispatcher::finishTouch(int id, Vec2 location, EventTouch::EventCode code) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [id](const ActiveTouch& t) { return t.id == id; });
    if (it == touches_.end()) return;
    // Taken out before the callbacks run, so that they may start a new touch with the same id.
    ActiveTouch ended = std::move(*it);
    touches_.erase(it);
    ended.touch->moveTo(location);
    // The touch is already gone from touches_, so one that finishes while the dispatcher is
    // disabled gives its claimers neither ended nor cancelled.
    if (!enabled_) return;
    EventTouch event(code, ended.touch.get());
    deliverToClaimers(ended.claimers, event);
}

void EventDispatcher::deliverToClaimers(const std::vector<RefPtr<EventListenerTouchOneByOne>>& claimers,
                                        EventTouch& event) {
    for (const auto& listener : claimers) {
        // Asked anew for each listener, since the callback before it may have changed this one's
        // state.
        if (!canReceive(*listener)) continue;
        const std::function<void(Touch*, Event*)>* callback = nullptr;
        switch (event.getEventCode()) {
            case EventTouch::EventCode::Moved: callback = &listener->onTouchMoved; break;
            case EventTouch::EventCode::Ended: callback = &listener->onTouchEnded; break;
            case EventTouch::EventCode::Cancelled: callback = &listener->onTouchCancelled; break;
            // Leaves the callback null: dispatchTouchBegan() runs its own loop, because it needs
            // each listener's answer.
            case EventTouch::EventCode::Began: break;
        }
        if (callback && *callback) {
            event.currentTarget_ = listener->node_;
            (*callback)(event.getTouch(), &event);
        }
        // Holds for this one event only: the next move or end is a new event and starts again at
        // the first claimer.
        if (event.isStopped()) break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------------
void EventDispatcher::dispatchKeyPressed(KeyCode key) { dispatchKey(key, true); }
void EventDispatcher::dispatchKeyReleased(KeyCode key) { dispatchKey(key, false); }

// Keys have no claims: press and release each walk the whole order until stopped, so a listener
// can get a release whose press it never saw.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_) return;
    OrderSnapshot order = orderFor(EventListener::Type::Keyboard);
    EventKeyboard event(key, pressed);
    for (const auto& entry : *order) {
        if (!canReceive(*entry)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(entry.get());
        const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (callback) {
            event.currentTarget_ = listener->node_;
            callback(key, &event);
        }
        if (event.isStopped()) break;
    }
}

}  // namespace stage
