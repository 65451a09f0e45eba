// ControlButton: backgrounds and layout, state, handlers and the touch events; the rules are in
// ControlButton.h and the press lifecycle is TouchPress's. Backgrounds are children at z 0, the title
// at z 1; one background may serve several states and is removed only when no state uses it any more.
// needsLayout() recomputes the size after every change that can alter it. Handlers are held by
// shared_ptr and looked up again by id before each call, so one removed by an earlier handler is
// skipped and one that removes itself lives through its own call. The events of one mask go out in bit
// order.
#include "engine/ui/ControlButton.h"

#include <algorithm>
#include <utility>


namespace stage {

namespace {

// Turns the callbacks of press_ into a highlight and a stream of control events, and keeps the
// button's look in step. A touch callback records the location, tests whether it is inside,
// updates highlighted_ through setHighlighted() or dropPress(), and only then sends its event, so
// handlers meet a button already in its new state. highlighted_ also serves as the memory of where
// the finger was, which tells entering from staying. What is shown follows from getState(), so
// code that changes the enabled flag, the highlight or a background ends in showStateBackground().
// Size changes run through needsLayout() into setContentSize(), which places the children.
constexpr size_t indexOf(ControlButton::State state) { return static_cast<size_t>(state); }

// Every event in the order its bit has in the enum.
constexpr ControlButton::EventType kEventsInOrder[] = {
    ControlButton::EventType::TOUCH_DOWN,      ControlButton::EventType::DRAG_INSIDE,
    ControlButton::EventType::DRAG_OUTSIDE,    ControlButton::EventType::DRAG_ENTER,
    ControlButton::EventType::DRAG_EXIT,       ControlButton::EventType::TOUCH_UP_INSIDE,
    ControlButton::EventType::TOUCH_UP_OUTSIDE, ControlButton::EventType::TOUCH_CANCEL,
};

}  // namespace

ControlButton::ControlButton() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

ControlButton::~ControlButton() = default;

RefPtr<ControlButton> ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    // The temporary RefPtr lives until this whole expression ends, so the raw pointer stays valid
    // while the called create() takes a reference of its own.
    return create(Label::createWithSystemFont(title, fontName, fontSize).get(), nullptr);
}

RefPtr<ControlButton> ControlButton::create(RefPtr<Scale9Sprite> background) {
    if (!background) return nullptr;
    return create(nullptr, background.get());
}

RefPtr<ControlButton> ControlButton::create(Label* title, Scale9Sprite* background) {
    RefPtr<ControlButton> button(new ControlButton());
    if (!button->initWithLabelAndBackground(RefPtr<Label>(title), RefPtr<Scale9Sprite>(background))) return nullptr;
    return button;
}

bool ControlButton::initWithLabelAndBackground(RefPtr<Label> title, RefPtr<Scale9Sprite> background) {
    if (!Node::init()) return false;
    if (title) {
        title_ = std::move(title);
        addChild(title_, 1);
    }
    // Comes after the title is in place, because this call runs the first layout and has to
    // measure both.
    setBackgroundSpriteForState(background ? std::move(background) : Scale9Sprite::create(), State::NORMAL);

    // The lambdas capture a plain this: press_ is a member, so a counted reference here would form
    // a cycle and the button would never be freed.
    press_.listen(this, {.began = [this](Touch* touch) { return onTouchBegan(touch); },
                         .moved = [this](Touch* touch) { onTouchMoved(touch); },
                         .ended = [this](Touch* touch) { onTouchEnded(touch); },
                         .cancelled = [this](Touch*) { onTouchCancelled(); }});
    return true;
}

void ControlButton::onEnter() {
    press_.relisten();
    Node::onEnter();
}

void ControlButton::onExit() {
    // Without this a button removed in mid-press would come back still highlighted, and still
    // enlarged if it zooms.
    dropPress();
    Node::onExit();
}

void ControlButton::cleanup() {
    dropPress();
    Node::cleanup();
}

// ---------------------------------------------------------------------------------------------------
// Look and size
// ---------------------------------------------------------------------------------------------------
void ControlButton::setBackgroundSpriteForState(RefPtr<Scale9Sprite> background, State state) {
    if (state == State::NORMAL && !background) background = Scale9Sprite::create();  // normal always shows one
    RefPtr<Scale9Sprite>& slot = backgrounds_[indexOf(state)];
    // The slot takes its new value before the search below, so the search sees the table as it
    // will be. With one sprite serving NORMAL and HIGHLIGHTED, replacing the HIGHLIGHTED one still
    // finds it under NORMAL and leaves it a child. Setting the same sprite again removes nothing.
    RefPtr<Scale9Sprite> old = std::exchange(slot, std::move(background));
    if (old && old != slot) {
        bool stillUsed = std::any_of(std::begin(backgrounds_), std::end(backgrounds_),
                                     [&](const RefPtr<Scale9Sprite>& b) { return b == old; });
        if (!stillUsed && old->getParent() == this) removeChild(old.get());
    }
    // A sprite that already serves another state is a child by now and must not be added twice.
    if (slot && slot->getParent() != this) addChild(slot, 0);
    needsLayout();
    showStateBackground();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const {
    const RefPtr<Scale9Sprite>& own = backgrounds_[indexOf(state)];
    return own ? own.get() : backgrounds_[indexOf(State::NORMAL)].get();
}

void ControlButton::setTitle(const std::string& text) {
    if (!title_) {
        title_ = Label::createWithSystemFont(text, "", 12.0f);
        addChild(title_, 1);
    } else {
        title_->setString(text);
    }
    needsLayout();
}

void ControlButton::setPreferredSize(Size size) {
    preferredSize_ = size;
    needsLayout();
}

void ControlButton::setMargins(float horizontal, float vertical) {
    marginH_ = horizontal;
    marginV_ = vertical;
    needsLayout();
}

// A preferred size counts only if both sides are positive; 200 by 0 is ignored as a whole.
// Otherwise each axis takes its own maximum: a 40 by 40 background and a 100 by 20 title with
// margins 12 and 2 give max(40, 124) by max(40, 24), so 124 by 40.
void ControlButton::needsLayout() {
    Size size = preferredSize_;
    if (size.width <= 0.0f || size.height <= 0.0f) {
        const Scale9Sprite* normal = backgrounds_[indexOf(State::NORMAL)].get();
        size = normal ? normal->getOriginalSize() : Size::ZERO;
        if (title_) {
            Size text = title_->getContentSize();
            size.width = std::max(size.width, text.width + 2.0f * marginH_);
            size.height = std::max(size.height, text.height + 2.0f * marginV_);
        }
    }
    setContentSize(size);
}

// A size set directly is laid out at once but not remembered in preferredSize_, so the next
// needsLayout() replaces it.
void ControlButton::setContentSize(Size size) {
    Node::setContentSize(size);
    const Vec2 centre{size.width * 0.5f, size.height * 0.5f};
    for (const RefPtr<Scale9Sprite>& background : backgrounds_) {
        if (!background) continue;
        background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        background->setPreferredSize(size);
        background->setPosition(centre);
    }
    if (title_) title_->setPosition(centre);
}

void ControlButton::showStateBackground() {
    const Scale9Sprite* shown = getBackgroundSprite();
    for (const RefPtr<Scale9Sprite>& background : backgrounds_) {
        // Compares sprites, not states, so one that fills several slots gets the same answer from
        // each of them.
        if (background) background->setVisible(background.get() == shown);
    }
}

// ---------------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------------
ControlButton::State ControlButton::getState() const {
    // Disabled wins over the highlight, so setHighlighted(true) on a disabled button does not
    // change its background.
    if (!isEnabled()) return State::DISABLED;
    return highlighted_ ? State::HIGHLIGHTED : State::NORMAL;
}

void ControlButton::setEnabled(bool enabled) {
    // The flag changes first, so that dropPress() already refreshes to the disabled look. The
    // refresh at the end is still needed, as dropPress() does none when the button is not
    // highlighted.
    press_.setEnabled(enabled);
    if (!enabled) dropPress();
    showStateBackground();
}

void ControlButton::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    // zoomed_ keeps a repeated highlight from growing the button twice: scale 2 becomes 2.2 and
    // stays there, not 2.42. The way back tests zoomed_ rather than the option, so switching the
    // option off during a press still restores the scale. A scale set while zoomed is overwritten
    // by the saved one.
    if (highlighted_ && zoomOnTouchDown_ && !zoomed_) {
        scaleBeforeZoomX_ = getScaleX();
        scaleBeforeZoomY_ = getScaleY();
        setScale(scaleBeforeZoomX_ * kZoomFactor, scaleBeforeZoomY_ * kZoomFactor);
        zoomed_ = true;
    } else if (!highlighted_ && zoomed_) {
        setScale(scaleBeforeZoomX_, scaleBeforeZoomY_);
        zoomed_ = false;
    }
    showStateBackground();
}

// ---------------------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------------------
ControlButton::HandlerId ControlButton::addTargetWithActionForControlEvents(Handler handler, EventType events) {
    // Ids start at 1, so 0 can report a refused registration and matches no handler if passed to a
    // removal.
    if (!handler || static_cast<uint32_t>(events) == 0) return 0;
    const HandlerId id = nextHandlerId_++;
    handlers_.push_back(Registration{id, static_cast<uint32_t>(events), std::make_shared<Handler>(std::move(handler))});
    return id;
}

void ControlButton::removeTargetWithActionForControlEvents(HandlerId id, EventType events) {
    for (Registration& r : handlers_) {
        if (r.id == id) r.mask &= ~static_cast<uint32_t>(events);
    }
    std::erase_if(handlers_, [](const Registration& r) { return r.mask == 0; });
}

void ControlButton::removeTargetWithActionForControlEvents(EventType events) {
    for (Registration& r : handlers_) r.mask &= ~static_cast<uint32_t>(events);
    std::erase_if(handlers_, [](const Registration& r) { return r.mask == 0; });
}

void ControlButton::sendActionsForControlEvents(EventType events) {
    // A handler may drop the last outside reference, and the loop still needs the button for the
    // remaining events.
    RefPtr<ControlButton> keepAlive(this);
    for (EventType event : kEventsInOrder) {
        if (hasEvent(events, event)) sendEvent(event);
    }
}

// Walks a copy of the ids because a handler may add or remove registrations, which moves the
// elements of handlers_. A handler added during the event is not in the copy and first hears the
// next one.
void ControlButton::sendEvent(EventType event) {
    // The handlers that hear the event as it is sent; each is looked up again before its call, so one
    // removed by an earlier handler is skipped.
    std::vector<HandlerId> ids;
    for (const Registration& r : handlers_) {
        if (hasEvent(static_cast<EventType>(r.mask), event)) ids.push_back(r.id);
    }
    for (HandlerId id : ids) {
        std::shared_ptr<Handler> handler;
        for (const Registration& r : handlers_) {
            // The mask is tested again too, since an earlier handler may have taken just this
            // event away from a registration that lives on.
            if (r.id == id && hasEvent(static_cast<EventType>(r.mask), event)) handler = r.handler;
        }
        if (handler) (*handler)(this, event);
    }
}

// ---------------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------------
bool ControlButton::isTouchInside(Vec2 worldLocation) const {
    // Visibility is tested on each call, so hiding the button in mid-press makes the next move a
    // DRAG_EXIT and a release a TOUCH_UP_OUTSIDE.
    return TouchPress::isShown(*this) && TouchPress::contains(*this, worldLocation);
}

void ControlButton::dropPress() {
    press_.forget();
    // Goes through setHighlighted() so that the zoom is undone along with the highlight.
    if (highlighted_) setHighlighted(false);
}

// The press only asks while the button is enabled, shown and not pushed; it keeps the button alive
// through the handlers, which may take it out of the scene.
bool ControlButton::onTouchBegan(Touch* touch) {
    if (!isTouchInside(touch->getLocation())) return false;
    touchLocation_ = touch->getLocation();
    setHighlighted(true);
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch) {
    touchLocation_ = touch->getLocation();
    const bool inside = isTouchInside(touch->getLocation());
    // highlighted_ holds the result of the previous event. A finger that goes out, moves on
    // outside and returns gives DRAG_EXIT, DRAG_OUTSIDE, DRAG_ENTER. Calling setHighlighted() from
    // elsewhere during a press changes which event comes next.
    if (inside && !highlighted_) {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    } else if (inside) {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    } else if (highlighted_) {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch) {
    touchLocation_ = touch->getLocation();
    // Must be tested before dropPress() undoes the zoom. On a button 100 wide, enlarged to 110, a
    // finger 52 from the centre is inside (half width 55) but would be outside after shrinking
    // (50).
    const bool inside = isTouchInside(touch->getLocation());
    dropPress();
    sendActionsForControlEvents(inside ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled() {
    // touchLocation_ is left alone, so handlers of TOUCH_CANCEL read the last place the finger was
    // seen.
    dropPress();
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

}  // namespace stage
