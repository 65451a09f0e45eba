// SceneListeners: the touch and key listeners a scene layer registers on itself.
//
// The opening scene, the room and every story episode listen the same way: a one-by-one touch
// listener and a key listener, both with scene-graph priority on the layer, whose call-backs are the
// layer's own member functions. These helpers bind the members; a touch phase the layer does not
// handle is left out (null), so the listener has no call-back for it. The key code reaches the layer
// as the engine's key code number.
// Not here: what the layers do with a touch or a key.
// Depends on: engine/input (EventDispatcher, listeners, key codes).
#pragma once

#include <functional>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/KeyCode.h"

namespace stage {
class Event;
class Touch;
}  // namespace stage

namespace listeners {

// A one-by-one touch listener on `layer`: began (its answer claims the touch) and, for a claimed
// touch, the phases given.
template <class L>
void forTouches(L* layer, bool (L::*began)(stage::Touch*, stage::Event*),
                void (L::*moved)(stage::Touch*, stage::Event*) = nullptr,
                void (L::*ended)(stage::Touch*, stage::Event*) = nullptr,
                void (L::*cancelled)(stage::Touch*, stage::Event*) = nullptr) {
    stage::RefPtr<stage::EventListenerTouchOneByOne> touches = stage::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [layer, began](stage::Touch* touch, stage::Event* event) { return (layer->*began)(touch, event); };
    auto phase = [layer](void (L::*handler)(stage::Touch*, stage::Event*)) -> std::function<void(stage::Touch*, stage::Event*)> {
        if (!handler) return nullptr;
        return [layer, handler](stage::Touch* touch, stage::Event* event) { (layer->*handler)(touch, event); };
    };
    touches->onTouchMoved = phase(moved);
    touches->onTouchEnded = phase(ended);
    touches->onTouchCancelled = phase(cancelled);
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, layer);
}

// A key listener on `layer` whose key-released call-back is `released`.
template <class L>
void forKeys(L* layer, void (L::*released)(int, stage::Event*)) {
    stage::RefPtr<stage::EventListenerKeyboard> keys = stage::EventListenerKeyboard::create();
    keys->onKeyReleased = [layer, released](stage::KeyCode key, stage::Event* event) {
        (layer->*released)(static_cast<int>(key), event);
    };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, layer);
}

}  // namespace listeners
