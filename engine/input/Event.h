// Events handed to listeners: the base Event (stop propagation, the current target) and the touch
// and keyboard events.
//
// Events live on the dispatcher's stack for the length of one dispatch; a listener must not keep the
// pointer. getCurrentTarget() is the node of the listener being called (null for a listener with a
// fixed priority); stopPropagation() keeps the event from every listener after the current one.
// Depends on Touch and KeyCode.
#pragma once

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace stage {

class Node;

class Event {
public:
    enum class Type { Touch, Keyboard };

    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Type getType() const { return type_; }
    // No listener after the current one receives this event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node whose listener is being called; null for fixed-priority listeners.
    Node* getCurrentTarget() const { return currentTarget_; }

protected:
    explicit Event(Type type) : type_(type) {}

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
    friend class EventDispatcher;
};

class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch(EventCode code, Touch* touch) : Event(Type::Touch), code_(code), touch_(touch) {}
    EventCode getEventCode() const { return code_; }
    Touch* getTouch() const { return touch_; }

private:
    EventCode code_;
    Touch* touch_;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::Keyboard), key_(key), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    // True for a key going down, false for a key being released.
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

}  // namespace stage
