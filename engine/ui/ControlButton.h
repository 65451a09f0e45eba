// ControlButton: a push button with a stretchable background per state and an optional title, that
// tells its handlers what the finger does to it (down, drags in and out, up inside or outside, cancel).
//
// States: normal, highlighted (a finger is down and inside), disabled. Each state shows a nine-slice
// background; a state without its own shows the normal one. Only the current state's background is
// visible. The title Label (if any) sits at the centre, in front of the backgrounds.
//
// Size. setPreferredSize() fixes the button's size; without one the size is the larger of the normal
// background's own size and the title's size plus the margins. Every background is stretched to it.
// The anchor is the centre, so the position is the button's centre.
//
// Touch. The button's TouchPress gives it one one-by-one listener with the button's scene-graph
// priority, swallowing what it claims (unless setSwallowTouches(false)). A touch is claimed when it
// begins inside the button (tested in the button's own space, so scale and rotation count) while the
// button is enabled and it and all its ancestors are visible; one touch at a time. Events, in order:
//   began                 TOUCH_DOWN (highlighted)
//   moved, still inside   DRAG_INSIDE          moved, coming back in   DRAG_ENTER (highlighted again)
//   moved, still outside  DRAG_OUTSIDE         moved, going out        DRAG_EXIT (unhighlighted)
//   ended inside          TOUCH_UP_INSIDE      ended outside           TOUCH_UP_OUTSIDE
//   cancelled             TOUCH_CANCEL
// "Inside" also needs the button and its ancestors to be visible. Disabling the button during a press,
// leaving the running scene, or cleanup drops the press: its remaining events are not sent.
//
// Handlers. addTargetWithActionForControlEvents() registers a handler for a mask of events and returns
// an id to remove it with. Handlers run in the order they were added. A handler may remove handlers,
// disable the button or remove it (or a whole dialog holding it) from the scene: the button keeps
// itself alive until its dispatch is over, and a handler removed meanwhile is not called.
// Not here: toggles, per-state titles, sounds.
// Depends on: Node, Label, Scale9Sprite, TouchPress.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/TouchPress.h"
#include "engine/ui/Scale9Sprite.h"

namespace stage {

class ControlButton : public Node {
public:
    // The control events; a bit mask (combine with |).
    enum class EventType : uint32_t {
        TOUCH_DOWN = 1u << 0,
        DRAG_INSIDE = 1u << 1,
        DRAG_OUTSIDE = 1u << 2,
        DRAG_ENTER = 1u << 3,
        DRAG_EXIT = 1u << 4,
        TOUCH_UP_INSIDE = 1u << 5,
        TOUCH_UP_OUTSIDE = 1u << 6,
        TOUCH_CANCEL = 1u << 7,
    };
    static constexpr EventType kAllEvents = static_cast<EventType>(0xFFu);

    enum class State { NORMAL, HIGHLIGHTED, DISABLED };

    using Handler = std::function<void(Ref* sender, EventType event)>;
    using HandlerId = int;

    // A button with a title on an empty background (sized by the title and the margins).
    static RefPtr<ControlButton> create(const std::string& title, const std::string& fontName, float fontSize);
    // A button showing `background` in every state, at the background's own size. Null without one.
    static RefPtr<ControlButton> create(RefPtr<Scale9Sprite> background);
    // A title on a background; either may be null (an empty background or no title then).
    static RefPtr<ControlButton> create(Label* title, Scale9Sprite* background);

    ControlButton();
    ~ControlButton() override;
    bool init() override { return initWithLabelAndBackground(nullptr, nullptr); }
    bool initWithLabelAndBackground(RefPtr<Label> title, RefPtr<Scale9Sprite> background);

    // --- look ------------------------------------------------------------------------------------
    void setBackgroundSpriteForState(RefPtr<Scale9Sprite> background, State state);
    // The background the state shows (its own, or the normal one).
    Scale9Sprite* getBackgroundSpriteForState(State state) const;
    Scale9Sprite* getBackgroundSprite() const { return getBackgroundSpriteForState(getState()); }
    Label* getTitleLabel() const { return title_.get(); }
    void setTitle(const std::string& text);

    // A zero size goes back to sizing by the background and the title.
    void setPreferredSize(Size size);
    Size getPreferredSize() const { return preferredSize_; }
    // Room around the title when the button sizes itself by it.
    void setMargins(float horizontal, float vertical);
    void setContentSize(Size size) override;

    // --- state -----------------------------------------------------------------------------------
    void setEnabled(bool enabled);
    bool isEnabled() const { return press_.isEnabled(); }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    State getState() const;
    // While highlighted the button grows to kZoomFactor of its scale. Off by default.
    void setZoomOnTouchDown(bool zoom) { zoomOnTouchDown_ = zoom; }
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }
    // True while a touch it claimed is down.
    bool isPushed() const { return press_.isPressed(); }
    // Whether a touch the button claims is kept from the listeners behind it (true by default); off,
    // a scroll view under the button still follows the finger.
    void setSwallowTouches(bool swallow) { press_.setSwallowTouches(swallow); }
    bool isSwallowTouches() const { return press_.isSwallowTouches(); }
    // Where the finger of the latest began, moved or ended event the button handled was (world
    // points), so a handler can tell how far the finger went.
    Vec2 getTouchLocation() const { return touchLocation_; }

    // --- handlers --------------------------------------------------------------------------------
    HandlerId addTargetWithActionForControlEvents(Handler handler, EventType events);
    // Stops the handler hearing `events` (it is forgotten once it hears none).
    void removeTargetWithActionForControlEvents(HandlerId id, EventType events);
    // Stops every handler hearing `events`.
    void removeTargetWithActionForControlEvents(EventType events);
    // Calls the handlers of each event in `events`, in the order of the enum.
    void sendActionsForControlEvents(EventType events);

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    std::string getDescription() const override { return "ControlButton"; }

    static constexpr float kZoomFactor = 1.1f;
    static constexpr float kDefaultMarginH = 12.0f;
    static constexpr float kDefaultMarginV = 2.0f;

private:
    struct Registration {
        HandlerId id;
        uint32_t mask;
        std::shared_ptr<Handler> handler;  // shared so a handler removed while it runs stays alive
    };
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    // The location lies in the button's box, and the button and its ancestors are visible.
    bool isTouchInside(Vec2 worldLocation) const;
    // Forgets the tracked touch and the highlight without sending anything.
    void dropPress();
    // Sizes the button and lays out the backgrounds and the title.
    void needsLayout();
    // Shows the current state's background only.
    void showStateBackground();
    void sendEvent(EventType event);

    RefPtr<Scale9Sprite> backgrounds_[3];  // by State; null for a state that shows the normal one
    RefPtr<Label> title_;
    Size preferredSize_;
    float marginH_ = kDefaultMarginH;
    float marginV_ = kDefaultMarginV;
    bool highlighted_ = false;
    bool zoomOnTouchDown_ = false;
    bool zoomed_ = false;
    Vec2 touchLocation_;
    float scaleBeforeZoomX_ = 1.0f;
    float scaleBeforeZoomY_ = 1.0f;
    TouchPress press_;
    std::vector<Registration> handlers_;
    HandlerId nextHandlerId_ = 1;
};

constexpr ControlButton::EventType operator|(ControlButton::EventType a, ControlButton::EventType b) {
    return static_cast<ControlButton::EventType>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool hasEvent(ControlButton::EventType mask, ControlButton::EventType event) {
    return (static_cast<uint32_t>(mask) & static_cast<uint32_t>(event)) != 0;
}

}  // namespace stage
