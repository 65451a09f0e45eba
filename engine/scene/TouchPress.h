// TouchPress: the touch side every pressable widget shares (menus, push buttons): one listener, one
// press at a time.
//
// The widget owns a TouchPress and calls listen() once, from its initialisation. The listener is a
// one-by-one touch listener with the widget's scene-graph priority, swallowing the touches it claims.
//   - began: offered to the widget's handler only when no press is under way, the press is enabled,
//     and the widget and all its ancestors are visible. The handler claims the touch by returning
//     true (usually: the touch lies on something that can be pressed); the press belongs to that
//     touch from before the handler runs, so what the handler fires already sees it pressed.
//   - moved, ended, cancelled: passed on only for the touch that holds the press. Ended and
//     cancelled end the press before their handler runs.
// The widget stays alive until its handler returns, so a handler may take it out of the scene.
//
// The widget calls relisten() from its onEnter (a widget removed with cleanup lost its listener, and
// listens again when it comes back) and forget() where a press must end without its remaining events
// (leaving the scene, cleanup, being disabled). Undoing what the press looks like is the widget's.
// Not here: what is pressed, how a press looks, what it fires.
// Depends on: Node, EventDispatcher, EventListener.
#pragma once

#include <functional>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"

namespace stage {

class Node;
class Touch;

class TouchPress {
public:
    struct Handlers {
        std::function<bool(Touch*)> began;  // true claims the touch and keeps the press
        std::function<void(Touch*)> moved;
        std::function<void(Touch*)> ended;
        std::function<void(Touch*)> cancelled;
    };

    // Creates the listener and registers it for `owner`, the widget this press belongs to (not owned:
    // the widget owns the press). A second call only replaces the handlers.
    void listen(Node* owner, Handlers handlers);
    // Registers the listener again if cleanup removed it; for the widget's onEnter.
    void relisten();

    // Whether a claimed touch is kept from the listeners behind the widget (true by default). A widget
    // that lies over a scrolling list turns it off, so the list still follows a finger that starts on
    // it. May be called before listen().
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }

    // A disabled press claims no touch; a press under way goes on (the widget forgets it if it must).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // True while a touch the widget claimed is down.
    bool isPressed() const { return touchId_ != kNoTouch; }
    // Ends the press without passing on anything more of its touch.
    void forget() { touchId_ = kNoTouch; }

    // The node and all its ancestors are visible.
    static bool isShown(const Node& node);
    // The world location lies inside the node's content box, tested in the node's own space (so its
    // scale and rotation count).
    static bool contains(const Node& node, Vec2 worldLocation);

private:
    static constexpr int kNoTouch = -1;

    bool onBegan(Touch* touch);
    // The handler of a moved, ended or cancelled event, run for the pressing touch only.
    void onFollowing(Touch* touch, const std::function<void(Touch*)>& handler, bool endsPress);

    Node* owner_ = nullptr;
    Handlers handlers_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    int touchId_ = kNoTouch;
    bool enabled_ = true;
    bool swallow_ = true;
};

}  // namespace stage
