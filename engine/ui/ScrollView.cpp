// ScrollView: geometry, the offset and its bounds, the one timer behind glides and animated offsets,
// the drag, and the clipped visit; the behaviour is in ScrollView.h. The touch listener is the view's
// own, not a TouchPress. A glide starts with the finger's last step as its speed, in points per 1/60 s,
// and slows by pow(keep, dt * 60), so it takes the same path at any frame rate; a release more than
// kStillFrames frames after the last movement does not glide. Every change of the offset goes through
// applyOffset(), the one place that notifies the subclass and the delegate.
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace stage {

namespace {

constexpr const char* kMotionTimer = "ScrollView::motion";
constexpr float kFramesPerSecond = 60.0f;
// Past a bound, a drag moves the content at this share of the finger's movement, and a glide loses
// this share of its speed per 1/60 s on top of the usual slowing down.
constexpr float kOutOfBoundsDragShare = 0.5f;
constexpr float kOutOfBoundsGlideKeep = 0.5f;
// A release this many frames after the last movement is a finger that had stopped: no glide.
constexpr unsigned kStillFrames = 2;

}  // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() = default;

RefPtr<ScrollView> ScrollView::create(Size viewSize, RefPtr<Node> container) {
    RefPtr<ScrollView> view(new ScrollView());
    if (!view->initWithViewSize(viewSize, std::move(container))) return nullptr;
    return view;
}

bool ScrollView::init() { return initWithViewSize(Director::getInstance()->getWinSize()); }

bool ScrollView::initWithViewSize(Size viewSize, RefPtr<Node> container) {
    if (!Layer::init()) return false;
    setViewSize(viewSize);
    if (!container) {
        container = Node::create();
        container->setContentSize(viewSize);
    }
    setContainer(std::move(container));

    listener_ = EventListenerTouchOneByOne::create();
    listener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener_->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener_->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------------
void ScrollView::setViewSize(Size size) {
    viewSize_ = size;
    Layer::setContentSize(size);
}

void ScrollView::setContainer(RefPtr<Node> container) {
    if (!container || container.get() == container_) return;
    if (container_) removeChild(container_);
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2::ZERO);
    container->setPosition(Vec2::ZERO);
    container_ = container.get();
    addChild(std::move(container));
}

Rect ScrollView::getViewRect() const {
    return getNodeToWorldTransform().apply(Rect(0.0f, 0.0f, viewSize_.width, viewSize_.height));
}

bool ScrollView::isInsideView(Vec2 worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0.0f, 0.0f, viewSize_.width, viewSize_.height).containsPoint(local);
}

// ---------------------------------------------------------------------------------------------------
// Offset
// ---------------------------------------------------------------------------------------------------
Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2::ZERO; }

Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2::ZERO;
    Size content = container_->getContentSize();
    float w = content.width * container_->getScaleX(), h = content.height * container_->getScaleY();
    return {std::min(viewSize_.width - w, 0.0f), viewSize_.height - h};
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!container_) return Vec2::ZERO;
    float h = container_->getContentSize().height * container_->getScaleY();
    // A container lower than the view rests at the top.
    return {0.0f, std::max(viewSize_.height - h, 0.0f)};
}

Vec2 ScrollView::clampedOffset(Vec2 offset) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

Vec2 ScrollView::alongDirection(Vec2 delta) const {
    switch (direction_) {
        case Direction::HORIZONTAL: return {delta.x, 0.0f};
        case Direction::VERTICAL: return {0.0f, delta.y};
        case Direction::BOTH: break;
    }
    return delta;
}

void ScrollView::applyOffset(Vec2 offset) {
    if (!container_) return;
    container_->setPosition(offset);
    contentOffsetDidChange();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    setContentOffsetInDuration(offset, animated ? kBounceSeconds : 0.0f);
}

Vec2 ScrollView::getTargetContentOffset() const {
    return motion_ == Motion::Animating ? animationTo_ : getContentOffset();
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    stopMotion();
    if (seconds <= 0.0f) {
        applyOffset(offset);
        return;
    }
    animationFrom_ = getContentOffset();
    animationTo_ = offset;
    animationElapsed_ = 0.0f;
    animationSeconds_ = seconds;
    startMotion(Motion::Animating);
}

void ScrollView::relocateIntoBounds() {
    Vec2 offset = getContentOffset();
    Vec2 inside = clampedOffset(offset);
    if (inside == offset) return;
    setContentOffsetInDuration(inside, kBounceSeconds);
}

// ---------------------------------------------------------------------------------------------------
// Motion: glides and animated offsets, on one per-frame timer
// ---------------------------------------------------------------------------------------------------
void ScrollView::startMotion(Motion motion) {
    motion_ = motion;
    if (!isScheduled(kMotionTimer)) schedule([this](float dt) { stepMotion(dt); }, kMotionTimer);
}

void ScrollView::stopMotion() {
    motion_ = Motion::None;
    unschedule(kMotionTimer);
}

void ScrollView::stepMotion(float dt) {
    if (motion_ == Motion::Animating) {
        animationElapsed_ += dt;
        float t = std::min(animationElapsed_ / animationSeconds_, 1.0f);
        float eased = 1.0f - (1.0f - t) * (1.0f - t);
        Vec2 target = animationTo_;
        if (t >= 1.0f) {
            stopMotion();
        } else {
            target = animationFrom_ + (animationTo_ - animationFrom_) * eased;
        }
        applyOffset(target);
        return;
    }
    if (motion_ != Motion::Gliding) return;

    const float frames = dt * kFramesPerSecond;
    Vec2 offset = getContentOffset() + glideVelocity_ * frames;
    if (!bounceable_) {
        Vec2 inside = clampedOffset(offset);
        if (inside.x != offset.x) glideVelocity_.x = 0.0f;
        if (inside.y != offset.y) glideVelocity_.y = 0.0f;
        offset = inside;
    }
    glideVelocity_ *= std::pow(kGlideKeepPerFrame, frames);
    if (clampedOffset(offset) != offset) glideVelocity_ *= std::pow(kOutOfBoundsGlideKeep, frames);
    applyOffset(offset);
    if (motion_ != Motion::Gliding) return;  // the delegate changed the offset itself
    if (glideVelocity_.length() < kStopSpeed) {
        stopMotion();
        relocateIntoBounds();
    }
}

// ---------------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------------
void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!enabled) dropTouch();
}

void ScrollView::setSwallowTouches(bool swallow) {
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool ScrollView::isSwallowTouches() const { return listener_ && listener_->isSwallowTouches(); }

void ScrollView::dropTouch() {
    touchId_ = kNoTouch;
    touchMoved_ = false;
    lastDragDelta_ = Vec2::ZERO;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!touchEnabled_ || touchId_ != kNoTouch || !isVisible() || !container_) return false;
    for (const Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    if (!isInsideView(touch->getLocation())) return false;
    // The finger catches content that is still gliding or bouncing.
    stopMotion();
    touchId_ = touch->getId();
    touchMoved_ = false;
    lastTouchLocal_ = convertToNodeSpace(touch->getLocation());
    lastDragDelta_ = Vec2::ZERO;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (touch->getId() != touchId_) return;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!touchMoved_) {
        if (touch->getLocation().distance(touch->getStartLocation()) <= kMoveThreshold) return;
        // The drag starts here, so the content does not jump by the threshold.
        touchMoved_ = true;
        lastTouchLocal_ = local;
        lastMoveFrame_ = Director::getInstance()->getTotalFrames();
        return;
    }
    Vec2 delta = local - lastTouchLocal_;
    lastTouchLocal_ = local;
    lastMoveFrame_ = Director::getInstance()->getTotalFrames();
    dragBy(delta);
}

void ScrollView::dragBy(Vec2 delta) {
    delta = alongDirection(delta);
    lastDragDelta_ = delta;
    Vec2 from = getContentOffset();
    Vec2 to = from + delta;
    Vec2 inside = clampedOffset(to);
    if (bounceable_) {
        if (inside.x != to.x) to.x = from.x + delta.x * kOutOfBoundsDragShare;
        if (inside.y != to.y) to.y = from.y + delta.y * kOutOfBoundsDragShare;
    } else {
        to = inside;
    }
    if (to != from) applyOffset(to);
}

void ScrollView::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (touch->getId() != touchId_) return;
    bool dragged = touchMoved_;
    Vec2 velocity = lastDragDelta_;
    if (Director::getInstance()->getTotalFrames() - lastMoveFrame_ > kStillFrames) velocity = Vec2::ZERO;
    dropTouch();
    if (!dragged) return;
    if (velocity.length() >= kStopSpeed) {
        glideVelocity_ = velocity;
        startMotion(Motion::Gliding);
    } else {
        relocateIntoBounds();
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (touch->getId() != touchId_) return;
    bool dragged = touchMoved_;
    dropTouch();
    if (dragged) relocateIntoBounds();
}

// ---------------------------------------------------------------------------------------------------
// Node
// ---------------------------------------------------------------------------------------------------
void ScrollView::onEnter() {
    // A view removed with cleanup lost its listener and its timer; coming back restores the listener.
    if (listener_ && !listener_->isRegistered()) getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    Layer::onEnter();
}

void ScrollView::onExit() {
    // The listener is paused while the view is away, so a touch in progress never ends here.
    dropTouch();
    Layer::onExit();
}

void ScrollView::cleanup() {
    dropTouch();
    motion_ = Motion::None;
    Layer::cleanup();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    if (!clippingToBounds_) {
        Layer::visit(renderer, parentToWorld);
        return;
    }
    AffineTransform world = getNodeToParentTransform().concat(parentToWorld);
    const Color4B white{255, 255, 255, 255};
    Quad box;
    box.bl = {world.apply(Vec2{0.0f, 0.0f}), white};
    box.br = {world.apply(Vec2{viewSize_.width, 0.0f}), white};
    box.tl = {world.apply(Vec2{0.0f, viewSize_.height}), white};
    box.tr = {world.apply(Vec2{viewSize_.width, viewSize_.height}), white};
    // Threshold 1: every pixel the box covers counts, whatever its alpha.
    renderer.beginClipStencil(1.0f);
    renderer.drawQuads(nullptr, &box, 1, kBlendPremultiplied);
    renderer.beginClipContent(false);
    Layer::visit(renderer, parentToWorld);
    renderer.endClip();
}

}  // namespace stage
