// Node: transform, look, hierarchy, lifecycle, and the node's share of the scheduler, action manager
// and event dispatcher (all reached through the Director); the contract is in Node.h. The
// node-to-parent transform is cached until a setter marks it dirty. Children are sorted lazily (on the
// first getChildren() or visit() after a change) by z-order, then by arrival from one global counter,
// which reorderChild() renews so a reordered child sorts after its new equals. Lifecycle calls walk a
// snapshot of the children and skip those that left this node meanwhile, because a child's callbacks
// may add or remove its siblings. Actions and timers given to a node that is not running start paused.
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/ActionManager.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace stage {

namespace {
// Global arrival counter: a child added later sorts after earlier children of the same z-order.
unsigned nextOrderOfArrival = 1;
const std::string kUpdateKey = "__update";
}  // namespace

RefPtr<Node> Node::create() { return createWithInit<Node>(); }

Node::Node() = default;

Node::~Node() {
    // A node that dies still registered (it was never cleaned up) must not leave dangling pointers in
    // the listener registry. Timers and actions hold references, so they cannot name a dead node.
    if (Director::hasInstance()) eventDispatcher().removeEventListenersForTarget(this);
    // Children held by another RefPtr outlive this node. Their parent_ is a plain pointer, so it
    // must be cleared, or a later getScene() or getNodeToWorldTransform() would follow it into
    // freed memory.
    for (auto& child : children_) child->parent_ = nullptr;
}

Scheduler& Node::scheduler() const { return *Director::getInstance()->getScheduler(); }
ActionManager& Node::actionManager() const { return *Director::getInstance()->getActionManager(); }
EventDispatcher& Node::eventDispatcher() const { return *Director::getInstance()->getEventDispatcher(); }

// ---------------------------------------------------------------------------------------------------
// Transform
// ---------------------------------------------------------------------------------------------------
void Node::setPosition(Vec2 position) {
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    anchorPoint_ = anchor;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorForPosition_ = ignore;
    markTransformDirty();
}

// The anchor is a fraction of the size, so a new size moves the pivot: with anchor x 0.5, widening
// from 100 to 200 shifts it from 50 to 100 and makes the cached matrix stale.
void Node::setContentSize(Size size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScaleX(float sx) {
    scaleX_ = sx;
    markTransformDirty();
}

void Node::setScaleY(float sy) {
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

// Moves the pivot to the origin, scales, rotates, then places the result. Only this node's own
// fields go in, so moving a parent leaves the cache valid. With size 100 x 50, anchor (0.5, 0.5),
// scale 2 and position (200, 100), corner (0, 0) goes to (-50, -25), (-100, -50), then (100, 50).
AffineTransform Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        Vec2 anchor = getAnchorPointInPoints();
        // Adding the anchor back puts the corner of an unscaled, unrotated node on position_:
        // anchor (50, 25) and position (200, 100) send the pivot to (250, 125) and the corner to
        // (200, 100).
        Vec2 origin = ignoreAnchorForPosition_ ? position_ + anchor : position_;
        AffineTransform t = AffineTransform::translation(-anchor.x, -anchor.y).concat(AffineTransform::scale(scaleX_, scaleY_));
        if (rotation_ != 0.0f) t = t.concat(AffineTransform::rotation(rotation_));
        transform_ = t.concat(AffineTransform::translation(origin.x, origin.y));
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor is appended on the right because concat() applies its left operand first.
    // Nothing is cached at world level, so the cost grows with depth; visit() avoids that by
    // handing the product down.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
// The anchor offset is in this node's own units, so it is subtracted after the inverse here and
// added before the transform in convertToWorldSpaceAR(); applied in world space it would miss
// scale and rotation.
Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const { return convertToNodeSpace(worldPoint) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const { return convertToWorldSpace(nodePoint + getAnchorPointInPoints()); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// ---------------------------------------------------------------------------------------------------
// Look
// ---------------------------------------------------------------------------------------------------
uint8_t Node::getDisplayedOpacity() const {
    unsigned opacity = opacity_;
    // The flag tested is the ancestor's, and the climb ends at the first one that does not
    // cascade, so nodes above it have no effect. Division rounds down at each level: 200 under a
    // cascading 128 gives 25600 / 255 = 100.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) {
        opacity = opacity * p->opacity_ / 255;
    }
    return static_cast<uint8_t>(opacity);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// ---------------------------------------------------------------------------------------------------
// Hierarchy
// ---------------------------------------------------------------------------------------------------
void Node::addChild(RefPtr<Node> child) {
    // Read the z-order before the move: argument evaluation order is unspecified.
    int z = child ? child->localZOrder_ : 0;
    insertChild(std::move(child), z, nullptr, nullptr);
}

void Node::addChild(RefPtr<Node> child, int localZOrder) { insertChild(std::move(child), localZOrder, nullptr, nullptr); }

void Node::addChild(RefPtr<Node> child, int localZOrder, int tag) {
    insertChild(std::move(child), localZOrder, &tag, nullptr);
}

void Node::addChild(RefPtr<Node> child, int localZOrder, const std::string& name) {
    insertChild(std::move(child), localZOrder, nullptr, &name);
}

void Node::insertChild(RefPtr<Node> child, int localZOrder, const int* tag, const std::string* name) {
    assert(child && "addChild needs a child");
    assert((!child || child->parent_ == nullptr) && "a node can have only one parent");
    assert(child.get() != this && "a node cannot be its own child");
    // Repeats the asserts as a real test, because assert() disappears under NDEBUG; a refused
    // child is left unchanged. Moving a node therefore takes a removal from its old parent first.
    if (!child || child->parent_ || child.get() == this) return;
    if (!acceptsChild(*child)) return;
    if (tag) child->tag_ = *tag;
    if (name) child->name_ = *name;
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    Node* raw = child.get();
    children_.push_back(std::move(child));
    childrenSorted_ = false;
    markSceneGraphChanged();
    // Comes last so that the child's onEnter() can already use getParent() and getScene(). Under a
    // parent that is not running, the child waits for that parent's onEnter().
    if (running_) {
        raw->onEnter();
        raw->onEnterTransitionDidFinish();
    }
}

// The returned reference is the live list: adding or removing children while iterating over it
// invalidates the iterators.
const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() const {
    if (childrenSorted_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

// Looks at direct children only, in stored order and without sorting first, so which of several
// equal tags is found can depend on whether a sort has run.
Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child.get();
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) return child.get();
    }
    return nullptr;
}

// The child leaves the list before its callbacks run, but parent_ stays set until the end:
// onExit() and cleanup() can still reach the parent, and insertChild() refuses to attach the child
// elsewhere meanwhile.
void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // alive until we are done with it
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    markSceneGraphChanged();
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Take the list first: the children's onExit may add or remove nodes here.
    std::vector<RefPtr<Node>> old;
    // With children_ now empty, a child that removes itself from a callback is not found and not
    // detached twice, and nodes added meanwhile join the new list and stay.
    old.swap(children_);
    if (!old.empty()) markSceneGraphChanged();
    for (auto& child : old) {
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // Renewed even when the z-order is unchanged, so reordering a child to its current value
    // brings it in front of its equals.
    child->orderOfArrival_ = nextOrderOfArrival++;
    childrenSorted_ = false;
    markSceneGraphChanged();
}

// Only the topmost node is tested, so a tree not rooted in a Scene gives null, and a Scene without
// a parent gives itself.
Scene* Node::getScene() const {
    const Node* top = this;
    while (top->parent_) top = top->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------------
void Node::onEnter() {
    // Set before the children enter: a node added from one of their callbacks then enters at once
    // through insertChild(), and the running_ test below keeps a sibling that was removed and
    // added again from entering twice.
    running_ = true;
    resume();
    // A snapshot: a child's onEnter may add or remove siblings.
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    // This node stops before its children, so a node added to it from one of their onExit()
    // callbacks is not entered, and an action started on it meanwhile begins paused.
    pause();
    running_ = false;
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

// Does not depend on running_. A node removed with cleanup false skips this and keeps its timers,
// actions and listeners paused, ready for resume() when it is added to a running parent again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    eventDispatcher().removeEventListenersForTarget(this);
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot) child->cleanup();
}

// ---------------------------------------------------------------------------------------------------
// Actions and timers
// ---------------------------------------------------------------------------------------------------
Action* Node::runAction(RefPtr<Action> action) {
    assert(action && "runAction needs an action");
    if (!action) return nullptr;
    Action* raw = action.get();
    actionManager().addAction(std::move(action), this, !running_);
    return raw;
}

void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actionManager().removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actionManager().getNumberOfRunningActionsInTarget(this); }

void Node::schedule(TimerCallback callback, const std::string& key, float interval, unsigned repeat, float delay) {
    scheduler().schedule(std::move(callback), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
    scheduler().schedule(std::move(callback), this, 0.0f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }

void Node::scheduleUpdate(int priority) {
    scheduler().scheduleUpdate([this](float dt) { update(dt); }, this, priority, !running_);
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

// running_ is left alone, so a node paused by hand still hands new actions and timers over
// unpaused, and a later onEnter() resumes it regardless. Whatever is paused here needs its
// counterpart in resume().
void Node::pause() {
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    eventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
    eventDispatcher().resumeEventListenersForTarget(this);
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------
void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // Hides the whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    AffineTransform world = getNodeToParentTransform().concat(parentToWorld);
    sortAllChildren();
    size_t i = 0;
    // Relies on the sort above: the loop stops at the first child with z-order 0 or more, and i
    // carries over. With z-orders -2, -1, 0 and 3, two children are drawn, then the node, then the
    // other two.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world);
}

}  // namespace stage
