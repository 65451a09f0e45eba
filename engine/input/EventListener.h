// Event listeners: what a node (or the game, with a fixed priority) registers with the
// EventDispatcher to receive touches or keys.
//
// A listener is a Ref; the dispatcher holds a reference while it is registered. Callbacks are public
// std::function members, set before or after registration (they are looked up at each dispatch); an
// unset callback is simply not called, and a touch listener without onTouchBegan never claims a touch.
// setEnabled(false) silences a listener without unregistering it. Pausing is the dispatcher's business:
// a scene-graph listener is paused while its node is outside the running scene.
// Depends on Event, Touch, KeyCode and engine/base.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/input/Event.h"

namespace stage {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };

    Type getType() const { return type_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The node whose place in the scene graph orders this listener; null for a fixed priority.
    Node* getSceneGraphNode() const { return node_; }
    // 0 for a scene-graph listener.
    int getFixedPriority() const { return fixedPriority_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    Type type_;
    bool enabled_ = true;
    bool paused_ = false;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    friend class EventDispatcher;
};

// Touches one at a time. onTouchBegan returns true to claim the touch: only claimers receive its
// moved, ended and cancelled events. A claimer that swallows keeps the began from every listener after
// it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create() { return RefPtr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne()); }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

private:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallowTouches_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create() { return RefPtr<EventListenerKeyboard>(new EventListenerKeyboard()); }

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace stage
