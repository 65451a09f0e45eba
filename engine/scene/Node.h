// Node: the element of the scene graph.
//
// A node has a transform (position, anchor point, content size, scale, rotation), a look (visible,
// opacity, colour), identity (tag, name), an ordered list of children it owns, and a running state. A
// node is "running" while it is part of the running scene: only then do its timers, actions and touch
// listeners work. Leaving the running scene pauses them; entering again resumes them where they were.
//
// Ownership: a parent holds RefPtr to its children; `getParent()` is a plain pointer. Actions and timers
// keep their node alive while they run; cleanup() stops them (removeChild does that by default).
//
// Children are kept sorted by local z-order, and among equal z-orders by the order they were added or
// reordered (stable). Children with negative z are drawn before (under) their parent. A node that
// holds only certain children (a menu its items, a batch its sprites) says so in acceptsChild(), which
// every addChild overload asks before it touches the child.
//
// Coordinates: a node's own space has its origin at the bottom-left of its content box. The anchor
// point (0..1 of the content size) is the pivot for scale and rotation and the point placed at
// `position` in the parent's space, unless the node ignores the anchor for its position (layers and
// scenes do: their position is their bottom-left corner, and they still scale about the anchor).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scheduler.h"  // kRepeatForever

namespace stage {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

inline constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    static RefPtr<Node> create();
    // Prefer create(); constructors are public so that game classes can use createWithInit<T>().
    Node();
    ~Node() override;

    virtual bool init() { return true; }

    // --- transform -----------------------------------------------------------------------------
    virtual void setPosition(Vec2 position);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const { return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height}; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    virtual void setContentSize(Size size);
    virtual Size getContentSize() const { return contentSize_; }

    virtual void setScale(float scale) { setScaleX(scale); setScaleY(scale); }
    void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    // The x scale; a node scaled unevenly reports its x scale.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // --- look ----------------------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    // Opacity after the parents' when they cascade theirs.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- identity ------------------------------------------------------------------------------
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // The class name the tools and the scripted driver print (e.g. "Sprite", "MainScene").
    virtual std::string getDescription() const { return "Node"; }

    // --- hierarchy -----------------------------------------------------------------------------
    virtual void addChild(RefPtr<Node> child);
    virtual void addChild(RefPtr<Node> child, int localZOrder);
    virtual void addChild(RefPtr<Node> child, int localZOrder, int tag);
    virtual void addChild(RefPtr<Node> child, int localZOrder, const std::string& name);

    Node* getParent() const { return parent_; }
    const std::vector<RefPtr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;

    // cleanup = true stops the child's actions and timers and removes its listeners (recursively).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder);
    // Sorts the children if an add or reorder left them unsorted. Drawing and touch dispatch call it.
    void sortAllChildren() const;

    // The scene this node belongs to, or null.
    Scene* getScene() const;

    // --- lifecycle -----------------------------------------------------------------------------
    // onEnter: the node (and its children) became part of the running scene; resumes its timers,
    // actions and listeners. onExit: it left; pauses them. Overrides must call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers and removes listeners, for this node and all its children.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- coordinates ---------------------------------------------------------------------------
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The same, measured from the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    // The content box in the parent's space (axis-aligned bounds when rotated).
    virtual Rect getBoundingBox() const;

    // --- actions -------------------------------------------------------------------------------
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- timers --------------------------------------------------------------------------------
    using TimerCallback = std::function<void(float dt)>;
    // Calls `callback` every `interval` seconds (every frame when 0), first after `delay`, then
    // `repeat` more times (kRepeatForever: until unscheduled). A key already scheduled is replaced.
    void schedule(TimerCallback callback, const std::string& key, float interval = 0.0f,
                  unsigned repeat = kRepeatForever, float delay = 0.0f);
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame while running.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}

    // Pauses or resumes this node's timers, actions and listeners (not its children's).
    void pause();
    void resume();

    // --- drawing -------------------------------------------------------------------------------
    // Draws the node and its children: negative-z children, the node itself, the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Draws the node alone; the base node draws nothing.
    virtual void draw(Renderer& /*renderer*/, const AffineTransform& /*nodeToWorld*/) {}

    // The user tag some game classes keep on nodes.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // The engine's services, as game code reaches them from a node.
    EventDispatcher* getEventDispatcher() const { return &eventDispatcher(); }
    Scheduler* getScheduler() const { return &scheduler(); }
    ActionManager* getActionManager() const { return &actionManager(); }

    // --- hooks for input dispatch and the tools --------------------------------------------------
    // Counts every change to any node's list of children (add, remove, reorder). The event dispatcher
    // caches its front-to-back listener order and rebuilds it only when this count has moved.
    static uint64_t getSceneGraphVersion() { return sceneGraphVersion_; }
    // The picture file or sprite frame this node shows, "" for a node that shows none. Sprites
    // override it; the headless host's find and dump print it.
    virtual std::string getResourceName() const { return ""; }

protected:
    Scheduler& scheduler() const;
    ActionManager& actionManager() const;
    EventDispatcher& eventDispatcher() const;

    // Called when position, anchor, size, scale or rotation change.
    void markTransformDirty() { transformDirty_ = true; }

    // Whether `child` may join this node's children; every addChild overload asks, before it sets the
    // child's tag or name. A refused child is not added and stays as it was. An override that refuses
    // a programmer's mistake asserts and logs why.
    virtual bool acceptsChild(const Node& /*child*/) const { return true; }

private:
    // The one place a child joins: the checks, then the tag or name when given, then the insertion.
    void insertChild(RefPtr<Node> child, int localZOrder, const int* tag, const std::string* name);
    void detachChild(size_t index, bool cleanup);
    static void markSceneGraphChanged() { ++sceneGraphVersion_; }
    static inline uint64_t sceneGraphVersion_ = 0;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchorForPosition_ = false;
    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    int tag_ = kInvalidTag;
    std::string name_;
    void* userData_ = nullptr;

    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenSorted_ = true;
    bool running_ = false;
};

}  // namespace stage
