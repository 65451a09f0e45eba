// ScrollView: a window of `viewSize` onto a larger container node that the finger drags.
//
// The scroll view is a layer (its position is its bottom-left corner) whose one special child, the
// container, holds the content. The content offset is the container's position inside the view: (0, 0)
// shows the container's bottom-left corner at the view's bottom-left corner, and a negative x shows
// content further right. The offset stays within [minContainerOffset, maxContainerOffset] except
// while a bounceable view is dragged or bounces back:
//   min = viewSize - containerSize (per axis), max = 0; where the container is smaller than the view,
//   horizontally it rests at the left (0) and vertically at the top (viewSize - containerSize).
//
// Touch. One one-by-one listener with the view's scene-graph priority, not swallowing by default (a
// touch on the view still reaches listeners behind it; setSwallowTouches changes that). A touch is
// claimed when touch is enabled, the view and all its ancestors are visible and the touch lies inside
// the view's rectangle; one touch at a time. It becomes a drag once it has moved more than
// kMoveThreshold points from where it went down; from then on the content follows the finger along the
// scroll direction (past a bound, at half the finger's speed when bounceable; never past it when not).
// Released after a drag, the content glides on with the finger's last speed, slowing down, and a view
// out of bounds slides back inside in kBounceSeconds. A touch that never became a drag is a tap: the
// scroll view itself does nothing with it (TableView turns it into a cell touch).
//
// Time. Gliding and animated offsets run on the view's own per-frame timer, measured in seconds, so
// they pause with the scene and take the same path at any frame rate.
//
// Drawing. With clipping to bounds (the default) the content shows only inside the view's rectangle:
// a solid stencil of the view box around the children, through the renderer's clip calls.
//
// Notification: every change of the offset calls contentOffsetDidChange() (subclasses keep their
// content up to date there) and then the delegate's scrollViewDidScroll. The delegate is not owned.
// Not here: zooming, paging, scroll bars, several fingers at once.
// Depends on: Layer, the event dispatcher, Renderer.h.
#pragma once

#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

namespace stage {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed (drag, glide, bounce or setContentOffset).
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { HORIZONTAL, VERTICAL, BOTH };

    // Distance a touch must move before it drags the content, in points.
    static constexpr float kMoveThreshold = 7.0f;
    // Time a view out of bounds takes to slide back inside, and an animated setContentOffset takes.
    static constexpr float kBounceSeconds = 0.15f;
    // Per 1/60 s, a glide keeps this share of its speed; it stops below kStopSpeed points per 1/60 s.
    static constexpr float kGlideKeepPerFrame = 0.95f;
    static constexpr float kStopSpeed = 0.5f;

    // A view of `viewSize`; without a container it makes an empty one of that size.
    static RefPtr<ScrollView> create(Size viewSize, RefPtr<Node> container = nullptr);

    ScrollView();
    ~ScrollView() override;
    bool init() override;
    bool initWithViewSize(Size viewSize, RefPtr<Node> container = nullptr);

    // --- geometry --------------------------------------------------------------------------------
    // The view's size; it is also the node's content size.
    void setViewSize(Size size);
    Size getViewSize() const { return viewSize_; }
    // The content node (a child of the view). Replacing it removes the old one and shows the new one
    // at offset (0, 0).
    void setContainer(RefPtr<Node> container);
    Node* getContainer() const { return container_; }
    // The view's rectangle in world coordinates (axis-aligned bounds when rotated).
    Rect getViewRect() const;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

    // --- offset ----------------------------------------------------------------------------------
    // Sets the offset as given (no bounds applied); animated, it moves there in kBounceSeconds.
    void setContentOffset(Vec2 offset, bool animated = false);
    // Moves to the offset over `seconds` (0: at once), easing out.
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    Vec2 getContentOffset() const;
    // Where the offset is going: the end of a running animated offset, else the offset itself. A
    // step computed from it (an arrow pressed twice within an animation) lands where two steps
    // should, not partway.
    Vec2 getTargetContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // True while a glide, a bounce or an animated offset is running.
    bool isMoving() const { return motion_ != Motion::None; }

    // --- touch -----------------------------------------------------------------------------------
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    // The claimed touch has become a drag.
    bool isTouchMoved() const { return touchMoved_; }
    // A touch is claimed (down on the view and not yet lifted).
    bool isDragging() const { return touchId_ != kNoTouch; }

    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool clipping) { clippingToBounds_ = clipping; }
    bool isClippingToBounds() const { return clippingToBounds_; }

    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // --- node ------------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    std::string getDescription() const override { return "ScrollView"; }

protected:
    // The touch phases; subclasses extend them and call these.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // Called after every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}

    // True when the world point lies inside the view's rectangle.
    bool isInsideView(Vec2 worldPoint) const;

private:
    static constexpr int kNoTouch = -1;
    enum class Motion { None, Gliding, Animating };

    // Sets the container's position and notifies.
    void applyOffset(Vec2 offset);
    // The offset brought inside the bounds.
    Vec2 clampedOffset(Vec2 offset) const;
    // Only the components the direction allows.
    Vec2 alongDirection(Vec2 delta) const;
    // Drags by a finger movement in the view's own space.
    void dragBy(Vec2 delta);
    // Starts sliding back inside the bounds, if the view is outside them.
    void relocateIntoBounds();
    void startMotion(Motion motion);
    void stopMotion();
    void stepMotion(float dt);
    void dropTouch();

    Size viewSize_;
    Node* container_ = nullptr;  // a child of this view
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    bool touchEnabled_ = true;
    bool clippingToBounds_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    RefPtr<EventListenerTouchOneByOne> listener_;

    // The claimed touch.
    int touchId_ = kNoTouch;
    bool touchMoved_ = false;
    Vec2 lastTouchLocal_;     // where the finger was at its last event, in the view's space
    Vec2 lastDragDelta_;      // the finger's last movement while dragging: the speed a glide starts with
    unsigned lastMoveFrame_ = 0;  // the Director's frame of that movement

    // The running motion.
    Motion motion_ = Motion::None;
    Vec2 glideVelocity_;      // points per 1/60 s
    Vec2 animationFrom_, animationTo_;
    float animationElapsed_ = 0.0f, animationSeconds_ = 0.0f;
};

}  // namespace stage
