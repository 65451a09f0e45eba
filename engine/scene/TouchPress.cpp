// TouchPress: the listener and the one-press-at-a-time tracking of pressable widgets; see the header.
#include "engine/scene/TouchPress.h"

#include <utility>

#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace stage {

void TouchPress::listen(Node* owner, Handlers handlers) {
    owner_ = owner;
    handlers_ = std::move(handlers);
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* touch, Event*) { return onBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { onFollowing(touch, handlers_.moved, false); };
    listener_->onTouchEnded = [this](Touch* touch, Event*) { onFollowing(touch, handlers_.ended, true); };
    listener_->onTouchCancelled = [this](Touch* touch, Event*) { onFollowing(touch, handlers_.cancelled, true); };
    owner_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, owner_);
}

void TouchPress::relisten() {
    if (listener_ && !listener_->isRegistered()) owner_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, owner_);
}

void TouchPress::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool TouchPress::isShown(const Node& node) {
    for (const Node* n = &node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

bool TouchPress::contains(const Node& node, Vec2 worldLocation) {
    const Vec2 local = node.convertToNodeSpace(worldLocation);
    const Size size = node.getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool TouchPress::onBegan(Touch* touch) {
    if (isPressed() || !enabled_ || !isShown(*owner_) || !handlers_.began) return false;
    RefPtr<Node> keepAlive(owner_);
    // Pressed before the handler runs: what it fires sees the press, and may forget it again.
    touchId_ = touch->getId();
    std::function<bool(Touch*)> began = handlers_.began;  // a copy, as below
    const bool claimed = began(touch);
    if (!claimed) touchId_ = kNoTouch;
    return claimed;
}

void TouchPress::onFollowing(Touch* touch, const std::function<void(Touch*)>& handler, bool endsPress) {
    if (!isPressed() || touch->getId() != touchId_) return;
    RefPtr<Node> keepAlive(owner_);
    if (endsPress) touchId_ = kNoTouch;
    // A copy: the handler may replace the handlers (a widget initialised again).
    std::function<void(Touch*)> run = handler;
    if (run) run(touch);
}

}  // namespace stage
