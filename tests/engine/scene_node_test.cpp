// Node and Scheduler: transforms and coordinate conversion, child order, the lifecycle calls and their
// order, and timers (counts, pausing with the node, changes made from inside a callback).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

using namespace stage;

namespace {

// Checks nodes and their scheduler in three groups: transforms on nodes outside any scene, child
// lists and lifecycle calls, and timers. The fixture has the Director run a scene, and nodes added
// to it become running and have their timers advanced. Time moves only when a test runs the main
// loop, here in steps of 1/60 s, so 0.5 s is 30 frames. Callbacks write names or frame numbers
// into lists, which are compared whole, so an extra, missing or misplaced call fails.
constexpr float kFrame = 1.0f / 60.0f;

void expectNear(Vec2 actual, Vec2 expected, const std::string& what) {
    // The tolerance is needed because a turn goes through sine and cosine, which do not give exact
    // zeros and ones at 90 degrees in float.
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// A running scene to hang nodes on, and frames to run; the Director is rebuilt after every test.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override {
        scene_ = nullptr;
        Director::resetInstance();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Raised before the loop runs, so a callback in the first frame reads 1 and the
            // recorded frames count from 1.
            ++frame_;
            Director::getInstance()->mainLoop(kFrame);
        }
    }

    RefPtr<Scene> scene_;
    // Runs on over a whole test; a test with several cases must subtract the value at which its
    // case began.
    int frame_ = 0;
};

// Records its lifecycle calls into a shared log, as "<name> <call>".
class RecordingNode : public Node {
public:
    // The name and the log are set only after the node is built, so no lifecycle call may reach it
    // earlier, while log_ is still null. The node does not own the log, which must outlive it.
    static RefPtr<RecordingNode> make(std::string name, std::vector<std::string>* log) {
        RefPtr<RecordingNode> n = createWithInit<RecordingNode>();
        n->label_ = std::move(name);
        n->log_ = log;
        return n;
    }
    void onEnter() override {
        // Written before the base call, since it is the base that passes the call on to the
        // children. Swapping the two lines would log a child ahead of its parent. The other
        // overrides follow the same order.
        log_->push_back(label_ + " enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(label_ + " entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_->push_back(label_ + " exiting");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(label_ + " exit");
        Node::onExit();
    }
    void cleanup() override {
        log_->push_back(label_ + " cleanup");
        Node::cleanup();
    }

private:
    std::string label_;
    std::vector<std::string>* log_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Transforms
// ---------------------------------------------------------------------------------------------------
TEST(NodeTransform, MapsNodePointsToTheParentAndBack) {
    struct Case {
        const char* name;
        Vec2 position, anchor;
        Size size;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        // A pair naming one place in both spaces, so a single row checks the conversion in each
        // direction.
        Vec2 nodePoint, parentPoint;
        Rect boundingBox;
    };
    // First row: the anchor is the node's point (20, 10) and sits at (100, 50), so the corner lies
    // 20 x 2 to the left and 10 x 2 below, at (60, 30). Rotated by 90, the point (40, 10), 20
    // along +x from the anchor, lands 20 below it at (100, 30). Ignoring the anchor at scale 2,
    // the unscaled corner is at (100, 50) and the pivot at (120, 60), so the corner moves to (120
    // - 40, 60 - 20) = (80, 40).
    const Case cases[] = {
        // The anchor sits on the position; scale stretches about it.
        {"centre anchor, scale 2", {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 2, 0, false, {0, 0}, {60, 30}, {60, 30, 80, 40}},
        {"far corner", {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 2, 0, false, {40, 20}, {140, 70}, {60, 30, 80, 40}},
        // Clockwise: the node's +x axis turns to the parent's -y.
        {"rotated 90", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, false, {40, 10}, {100, 30}, {90, 30, 20, 40}},
        {"rotated -90", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, -90, false, {40, 10}, {100, 70}, {90, 30, 20, 40}},
        {"uneven scale, corner anchor", {10, 10}, {0, 0}, {10, 10}, 2, 3, 0, false, {5, 5}, {20, 25}, {10, 10, 20, 30}},
        // Ignoring the anchor puts the bottom-left corner at the position; scale still pivots on the anchor.
        {"ignore anchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, true, {0, 0}, {100, 50}, {100, 50, 40, 20}},
        {"ignore anchor, scale 2", {100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 2, 0, true, {0, 0}, {80, 40}, {80, 40, 80, 40}},
        {"ignore anchor, anchor at the corner", {100, 50}, {0, 0}, {40, 20}, 1, 1, 0, true, {40, 20}, {140, 70}, {100, 50, 40, 20}},
    };
    for (const Case& c : cases) {
        RefPtr<Node> node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        // A node without a parent: its parent space is the world.
        expectNear(node->convertToWorldSpace(c.nodePoint), c.parentPoint, c.name);
        // The way back inverts the transform, so a row must not use a scale of 0: such a node has
        // no inverse.
        expectNear(node->convertToNodeSpace(c.parentPoint), c.nodePoint, c.name);
        // The box is in the parent's space and upright, so a quarter turn swaps 40 x 20 to 20 x
        // 40.
        Rect box = node->getBoundingBox();
        expectNear(box.origin, c.boundingBox.origin, std::string(c.name) + " box origin");
        expectNear(Vec2(box.size.width, box.size.height), Vec2(c.boundingBox.size.width, c.boundingBox.size.height),
                   std::string(c.name) + " box size");
    }
}

TEST(NodeTransform, ChainsThroughParentsAndFollowsChanges) {
    RefPtr<Node> parent = Node::create();
    // No anchor is set, and the numbers below rest on the default being the bottom-left corner.
    // With a middle anchor every result would shift by 200 x 2 / 2 = 200.
    parent->setContentSize({200, 200});
    parent->setPosition(100, 100);
    parent->setScale(2.0f);
    RefPtr<Node> child = Node::create();
    child->setContentSize({10, 10});
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    child->setPosition(10, 20);
    parent->addChild(child);

    // Child anchor (5, 5) sits at (10, 20) of the parent, which doubles and moves by (100, 100).
    expectNear(child->convertToWorldSpace({5, 5}), {120, 140}, "child centre");
    // The AR calls measure from the anchor, so (0, 0) here is the same place as (5, 5) above.
    expectNear(child->convertToWorldSpaceAR({0, 0}), {120, 140}, "child anchor, AR");
    // The child's corner is at (5, 15) of the parent, and doubled plus 100 that is (110, 130).
    expectNear(child->convertToWorldSpace({0, 0}), {110, 130}, "child corner");
    expectNear(child->convertToNodeSpace({120, 140}), {5, 5}, "back to the child");
    expectNear(child->convertToNodeSpaceAR({120, 140}), {0, 0}, "back to the child, AR");

    // A cached transform must not survive a change of the parent or of the child.
    parent->setPosition(0, 0);
    // The child itself was not touched: the change of the parent alone must reach it. Now (10, 20)
    // x 2 = (20, 40).
    expectNear(child->convertToWorldSpace({5, 5}), {20, 40}, "after the parent moved");
    child->setRotation(180);
    // After half a turn the point 5 to the right of the anchor lies 5 to its left, at (5, 20) of
    // the parent, so at (10, 40) in the world.
    expectNear(child->convertToWorldSpace({10, 5}), {10, 40}, "after the child turned");
    child->setAnchorPoint({0, 0});
    // The corner is now the anchor, so it sits at the child's position whatever the rotation.
    expectNear(child->convertToWorldSpace({0, 0}), {20, 40}, "after the anchor moved");
}

// ---------------------------------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------------------------------
TEST_F(SceneFixture, ChildrenSortByZOrderAndKeepArrivalOrderAmongEquals) {
    RefPtr<Node> parent = Node::create();
    // Returns a plain pointer: the parent owns the node, so the pointer is good only until that
    // child is removed.
    auto add = [&](const char* name, int z) {
        RefPtr<Node> n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n.get();
    };
    Node* a = add("a", 0);
    add("b", -1);
    add("c", 0);
    add("d", 1);
    add("e", 0);
    // Joins the one-letter names in list order, so the order of the whole list is compared as one
    // string.
    auto order = [&] {
        std::string s;
        for (const auto& c : parent->getChildren()) s += c->getName();
        return s;
    };
    // First b with -1, then a, c and e, which share 0, in the order they were added, and last d
    // with 1.
    EXPECT_EQ(order(), "baced");
    // Reordering to the same z moves the node behind its equals: it "arrives" again.
    parent->reorderChild(a, 0);
    EXPECT_EQ(order(), "bcead");
    // Set on the child and not through the parent, which must still put its list in order: a moves
    // to the front.
    a->setLocalZOrder(-5);
    EXPECT_EQ(order(), "abced");

    // A node added without a z-order keeps the one it was given before.
    RefPtr<Node> late = Node::create();
    late->setName("f");
    late->setLocalZOrder(-3);
    parent->addChild(late);
    EXPECT_EQ(late->getLocalZOrder(), -3);
    // With -3 the late node comes between a at -5 and b at -1; had it been given 0 by the add, it
    // would stand after e.
    EXPECT_EQ(order(), "afbced");
    EXPECT_EQ(parent->getChildByName("c")->getParent(), parent.get());

    parent->removeChildByName("c");
    EXPECT_EQ(order(), "afbed");
}

// A parent that takes only children named "ok".
class PickyNode : public Node {
protected:
    // Judges by the name the child has when it is offered, so a child must be named before it is
    // added.
    bool acceptsChild(const Node& child) const override { return child.getName() == "ok"; }
};

TEST_F(SceneFixture, ARefusedChildIsLeftAsItWasWhicheverAddChildIsUsed) {
    struct Case {
        const char* overload;
        // The child is taken by value, which leaves the test its own reference to examine after
        // the refusal.
        void (*add)(Node& parent, RefPtr<Node> child);
    };
    const Case cases[] = {
        {"addChild(child)", [](Node& p, RefPtr<Node> c) { p.addChild(std::move(c)); }},
        {"addChild(child, z)", [](Node& p, RefPtr<Node> c) { p.addChild(std::move(c), 4); }},
        {"addChild(child, z, tag)", [](Node& p, RefPtr<Node> c) { p.addChild(std::move(c), 4, 99); }},
        {"addChild(child, z, name)", [](Node& p, RefPtr<Node> c) { p.addChild(std::move(c), 4, "renamed"); }},
    };
    RefPtr<PickyNode> parent = makeRef<PickyNode>();
    // The parent is running, so a child wrongly let in would start running too; otherwise the
    // isRunning check would prove nothing.
    scene_->addChild(parent);
    for (const Case& c : cases) {
        RefPtr<Node> stranger = Node::create();
        stranger->setName("stranger");
        // The tag, name and z-order differ from those the overloads pass, so a value written
        // before the refusal would show.
        stranger->setTag(7);
        stranger->setLocalZOrder(1);
        // Read after the stranger is set up, so that its own setters cannot count as a change made
        // by the add.
        const uint64_t version = Node::getSceneGraphVersion();
        c.add(*parent, stranger);
        EXPECT_EQ(parent->getChildrenCount(), 0u) << c.overload;
        EXPECT_EQ(stranger->getParent(), nullptr) << c.overload;
        EXPECT_FALSE(stranger->isRunning()) << c.overload;
        EXPECT_EQ(stranger->getName(), "stranger") << c.overload;
        EXPECT_EQ(stranger->getTag(), 7) << c.overload;
        EXPECT_EQ(stranger->getLocalZOrder(), 1) << c.overload;
        EXPECT_EQ(Node::getSceneGraphVersion(), version) << c.overload << ": nothing changed";
    }
    // The counterpart: the same parent takes a child of the right name, so the refusals above are
    // not simply a parent that takes nobody.
    RefPtr<Node> welcome = Node::create();
    welcome->setName("ok");
    parent->addChild(welcome, 2, 5);
    EXPECT_EQ(welcome->getParent(), parent.get());
    EXPECT_EQ(welcome->getTag(), 5);
    EXPECT_TRUE(welcome->isRunning());
}

TEST_F(SceneFixture, LifecycleCallsComeInOrderParentFirstOnEnterAndOnRemoval) {
    std::vector<std::string> log;
    RefPtr<RecordingNode> parent = RecordingNode::make("P", &log);
    // Added while the parent is outside the scene, so the child can start running only through its
    // parent.
    parent->addChild(RecordingNode::make("C", &log));
    EXPECT_TRUE(log.empty()) << "nothing runs until the node joins the running scene";

    scene_->addChild(parent);
    // The whole subtree enters before any node of it hears that the entering is finished.
    EXPECT_EQ(log, (std::vector<std::string>{"P enter", "C enter", "P entered", "C entered"}));
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());

    log.clear();
    scene_->removeChild(parent, false);
    // No cleanup lines: leaving without cleanup stops the nodes but lets them come back with their
    // timers.
    EXPECT_EQ(log, (std::vector<std::string>{"P exiting", "C exiting", "P exit", "C exit"}));
    EXPECT_FALSE(parent->isRunning());

    log.clear();
    scene_->addChild(parent);
    // The test's own reference keeps the parent alive through the removal, so its state can still
    // be read below.
    scene_->removeChild(parent);  // with cleanup
    // Cleanup comes last, after the whole subtree has left, so a node is no longer running when it
    // is cleaned up.
    EXPECT_EQ(log, (std::vector<std::string>{"P enter", "C enter", "P entered", "C entered", "P exiting",
                                             "C exiting", "P exit", "C exit", "P cleanup", "C cleanup"}));
    EXPECT_EQ(parent->getParent(), nullptr);
}

TEST_F(SceneFixture, CleanupStopsActionsAndTimersOfTheWholeSubtree) {
    RefPtr<Node> parent = Node::create();
    RefPtr<Node> child = Node::create();
    parent->addChild(child);
    scene_->addChild(parent);
    // One timer is on the child and one on the parent, yet only the parent is removed below:
    // cleanup must walk down the tree.
    child->schedule([](float) {}, "tick", 0.1f);
    parent->scheduleUpdate();
    EXPECT_TRUE(child->isScheduled("tick"));
    scene_->removeChild(parent);
    EXPECT_FALSE(child->isScheduled("tick"));
    // Counts over the whole scheduler, so a per-frame update left behind would show as well as a
    // named timer.
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 0u);
}

// ---------------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------------
TEST_F(SceneFixture, TimersFireTheirRepeatCountOnTheRightFrames) {
    struct Case {
        const char* name;
        float interval;
        // Firings after the first one: 0 fires once, 2 fires three times.
        unsigned repeat;
        float delay;
        std::vector<int> frames;  // frames (1-based) on which the callback fires within 2 s
    };
    // Without a delay the first firing comes after one full interval: 0.25 s is frame 15. With a
    // delay it comes when the delay ends and does not wait an interval more: 0.3 s is frame 18,
    // then 0.5 s later frame 48. In the last row the deadlines 7.5, 15 and 22.5 fall on frames 8,
    // 15 and 23; restarting the count at each firing would give 8, 16 and 24.
    const Case cases[] = {
        {"once after 0.5 s", 0.0f, 0, 0.5f, {30}},
        {"every 0.25 s, 2 more times", 0.25f, 2, 0.0f, {15, 30, 45}},
        {"delay then every 0.5 s", 0.5f, 1, 0.3f, {18, 48}},
        // 0.125 s is 7.5 frames: the time past each deadline counts towards the next, no drift.
        {"every 0.125 s forever", 0.125f, kRepeatForever, 0.0f,
         {8, 15, 23, 30, 38, 45, 53, 60, 68, 75, 83, 90, 98, 105, 113, 120}},
    };
    for (const Case& c : cases) {
        RefPtr<Node> node = Node::create();
        scene_->addChild(node);
        std::vector<int> fired;
        int start = frame_;
        node->schedule([&](float) { fired.push_back(frame_ - start); }, "t", c.interval, c.repeat, c.delay);
        frames(120);
        EXPECT_EQ(fired, c.frames) << c.name;
        // A timer that has used up its count takes itself off; only the endless one is still
        // scheduled after the 2 s.
        EXPECT_EQ(node->isScheduled("t"), c.repeat == kRepeatForever) << c.name;
        // Removing with cleanup stops the endless timer, whose callback refers to a list that dies
        // with this pass of the loop.
        scene_->removeChild(node);
    }
}

// A deadline within kTimeEpsilon counts as reached. Frames of 1/60 s as a clock in whole
// microseconds measures them (16667, 16667, 16666 us: exactly 0.5 s every 30 frames) add up, in
// float steps, to a hair under 0.5 s; the 0.5 s timer still fires on frame 30, not 31.
TEST_F(SceneFixture, AHalfSecondTimerFiresOnFrameThirtyOfSixtyHertzFrames) {
    struct Case {
        const char* clock;
        std::vector<float> frameSeconds;  // repeated
    };
    const Case cases[] = {
        {"exact 1/60 s frames", {kFrame}},
        {"a microsecond clock at 60 Hz", {16667e-6f, 16667e-6f, 16666e-6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        RefPtr<Node> node = Node::create();
        scene_->addChild(node);
        // A counter of its own, since frames() knows only the fixed step and the steps vary here.
        int frame = 0;
        std::vector<int> once, every;
        node->scheduleOnce([&](float) { once.push_back(frame); }, 0.5f, "once");
        node->schedule([&](float) { every.push_back(frame); }, "every", 0.5f);
        while (frame < 90) {
            ++frame;
            // Frames count from 1 and the list from 0, so frame 1 takes the first entry and frame
            // 4 of the three-step clock takes it again.
            Director::getInstance()->mainLoop(c.frameSeconds[size_t(frame - 1) % c.frameSeconds.size()]);
        }
        EXPECT_EQ(once, (std::vector<int>{30}));
        // Three deadlines in a row show that the tolerance is not added up: firing a hair early
        // does not move the later ones.
        EXPECT_EQ(every, (std::vector<int>{30, 60, 90}));
        scene_->removeChild(node);
    }
}

TEST_F(SceneFixture, AnEveryFrameTimerAfterADelayFiresOncePerFrame) {
    RefPtr<Node> node = Node::create();
    scene_->addChild(node);
    std::vector<int> fired;
    // Interval 0 means every frame, and the delay of 0.05 s is 3 frames. The frames spent waiting
    // must not be made up by several firings on frame 3.
    node->schedule([&](float) { fired.push_back(frame_); }, "t", 0.0f, kRepeatForever, 0.05f);
    frames(5);
    // 0.05 s is reached on frame 3; from then on, once a frame.
    EXPECT_EQ(fired, (std::vector<int>{3, 4, 5}));
}

TEST_F(SceneFixture, ATimerPausesWithItsNodeAndResumesWithTheDelayLeft) {
    RefPtr<Node> node = Node::create();
    scene_->addChild(node);
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 1.0f, "later");
    frames(30);  // half the delay
    scene_->removeChild(node, false);
    // Two seconds, twice the whole delay, so a timer that was not paused would surely have fired.
    frames(120);
    EXPECT_EQ(fired, 0) << "a node out of the running scene keeps its timers paused";
    EXPECT_TRUE(node->isScheduled("later"));
    scene_->addChild(node);
    // 30 + 29 frames are one short of the second, so this also fails if the time spent outside the
    // scene was counted.
    frames(29);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1) << "30 frames before and 30 after make the 1 s";
    EXPECT_FALSE(node->isScheduled("later"));
}

TEST_F(SceneFixture, CallbacksMayUnscheduleAndScheduleDuringTheFrame) {
    RefPtr<Node> node = Node::create();
    scene_->addChild(node);
    std::vector<std::string> log;
    // Both due on the same frame; the first cancels itself and the second.
    node->schedule([&](float) {
        log.push_back("first");
        node->unschedule("first");
        node->unschedule("second");
        // Interval 0 would be due at once, so this timer would fire in the same frame if newcomers
        // were not held back until the next.
        node->schedule([&](float) { log.push_back("third"); }, "third", 0.0f);
    }, "first", 0.1f);
    node->schedule([&](float) { log.push_back("second"); }, "second", 0.1f);
    // 0.1 s is 6 frames, so both timers come due in the last of them. The second must stay silent
    // although it was due when the frame began.
    frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"first"})) << "a timer scheduled during the frame waits for the next";
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));

    // A callback that unschedules everything of its node, per-frame update included.
    int updates = 0;
    // Takes off its own timer while its callback is running, along with the one behind it that is
    // due in the same frame.
    node->schedule([&](float) { node->unscheduleAllCallbacks(); }, "stopper", 0.0f);
    node->schedule([&](float) { ++updates; }, "after", 0.0f);
    frames(3);
    EXPECT_EQ(updates, 0);
    // Zero also covers the "third" timer, which was still repeating when the stopper ran.
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 0u);
}

TEST_F(SceneFixture, UpdatesRunByPriorityAfterTheTimers) {
    std::vector<std::string> log;
    RefPtr<Node> a = Node::create(), b = Node::create(), c = Node::create();
    for (Node* n : {a.get(), b.get(), c.get()}) scene_->addChild(n);
    // The scheduler is called directly because the priority has to be chosen for each node.
    Scheduler* s = Director::getInstance()->getScheduler();
    s->scheduleUpdate([&](float) { log.push_back("a"); }, a, 5, false);
    s->scheduleUpdate([&](float) { log.push_back("b"); }, b, -1, false);
    s->scheduleUpdate([&](float) { log.push_back("c"); }, c, 5, false);
    a->schedule([&](float) { log.push_back("timer"); }, "t", 0.0f);
    frames(1);
    // The lower number runs first, and the two with priority 5 keep the order in which they were
    // scheduled. The timer leads although it was set up last.
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "b", "a", "c"}));
}

TEST_F(SceneFixture, ATimerKeepsItsNodeAliveUntilItIsUnscheduled) {
    struct Counted : Node {
        // Counts through a plain pointer that is set after construction, so it must be set before
        // the last reference goes.
        ~Counted() override { ++*deaths; }
        int* deaths = nullptr;
    };
    int deaths = 0;
    {
        // The inner block ends the test's own reference; after it, nothing but the scheduler can
        // be holding the node.
        RefPtr<Counted> n(new Counted());
        n->deaths = &deaths;
        scene_->addChild(n);
        n->scheduleOnce([](float) {}, 0.1f, "once");
        scene_->removeChild(n, false);  // no cleanup: the timer stays (paused) and holds the node
    }
    // More than the 6 frames the timer needs, so one that was not paused would have fired,
    // finished and let the node go.
    frames(10);
    EXPECT_EQ(deaths, 0);
    // Dropping the timer lets go of the last reference, so the node dies at once, while the
    // counter is still in scope.
    Director::getInstance()->getScheduler()->unscheduleAll();
    EXPECT_EQ(deaths, 1);
}
