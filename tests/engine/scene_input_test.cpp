// Touch and key dispatch: delivery order by the scene graph and fixed priorities, claiming and
// swallowing, who receives moved/ended, listeners outside the running scene, and changes made from
// inside callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace stage;

// The key tests below spell this number out as well, as in "front:up18", so a changed value stops
// the build before they run.
static_assert(static_cast<int>(KeyCode::MENU) == 18, "the game compares the released key with 18");

namespace {

using Calls = std::vector<std::string>;

// What a recording touch listener does when a touch begins.
struct Reaction {
    // This is the value onTouchBegan returns. Cases fill the struct by position, so {true, false,
    // false} is a claim without swallowing or stopping.
    bool claims = false;
    // Swallowing takes effect together with a claim; alone it holds nothing back.
    bool swallows = false;
    bool stops = false;  // calls stopPropagation()
};

// Base for the tests below: a running scene, helpers that hang recording listeners on nodes, and
// one shared list, `calls`, that the recorders append to. Dispatch is synchronous, so the list is
// complete as soon as a helper such as tap() returns.
class InputTest : public ::testing::Test {
public:  // the case tables below drive the fixture from lambdas
    void SetUp() override { freshScene(); }
    // Nodes held outside the scene are let go first, while the Director whose dispatcher holds
    // their listeners still exists.
    void TearDown() override {
        keepAlive.clear();
        Director::resetInstance();
    }

    // A new Director with an empty running scene; forgets the recorded calls.
    void freshScene() {
        // Table tests call this again for each case, so that listeners, touches and recorded calls
        // of one case cannot reach the next. The old nodes go before the Director is replaced.
        keepAlive.clear();
        Director::resetInstance();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        calls.clear();
    }

    // Looked up on each use, because freshScene() replaces the Director and a stored reference
    // would then dangle.
    EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }

    // A listener that records "NAME:began" etc. into `calls`.
    RefPtr<EventListenerTouchOneByOne> recorder(const std::string& name, Reaction reaction = {}) {
        // The listener is not registered here, so a test can still replace one of its callbacks
        // first. The closures copy the name and the reaction because they outlive this call.
        auto listener = EventListenerTouchOneByOne::create();
        // Of the three reactions, swallowing is a setting of the listener, stopping is done on the
        // event inside began, and claiming is the value returned.
        listener->setSwallowTouches(reaction.swallows);
        listener->onTouchBegan = [this, name, reaction](Touch*, Event* event) {
            calls.push_back(name + ":began");
            if (reaction.stops) event->stopPropagation();
            return reaction.claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { calls.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { calls.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { calls.push_back(name + ":cancelled"); };
        return listener;
    }

    // The listener's place in the order follows its node's place in the scene graph. The returned
    // reference may be dropped, as the dispatcher keeps the listener registered.
    RefPtr<EventListenerTouchOneByOne> listen(Node* node, const std::string& name, Reaction reaction = {}) {
        auto listener = recorder(name, reaction);
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // Negative priorities are served before the scene graph and positive ones after it; 0 is
    // refused.
    RefPtr<EventListenerTouchOneByOne> listenFixed(int priority, const std::string& name, Reaction reaction = {}) {
        auto listener = recorder(name, reaction);
        dispatcher().addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // A new node under `parent` at z, with a recording listener called `name` (none when name is "").
    Node* child(Node* parent, int z, const std::string& name, Reaction reaction = {}) {
        // The raw pointer stays valid because the parent holds the node. A test that removes the
        // node and goes on using it has to keep a reference of its own.
        RefPtr<Node> node = Node::create();
        Node* raw = node.get();
        parent->addChild(node, z);
        if (!name.empty()) listen(raw, name, reaction);
        return raw;
    }

    // The position matters just to the test that reads locations; the recorders react wherever the
    // touch is.
    void began(int id = 0, Vec2 at = {}) { dispatcher().dispatchTouchBegan(id, at); }
    void moved(int id = 0, Vec2 at = {}) { dispatcher().dispatchTouchMoved(id, at); }
    void ended(int id = 0, Vec2 at = {}) { dispatcher().dispatchTouchEnded(id, at); }
    // No frame runs between the two events, so a scene change that waits for the next frame cannot
    // slip in between.
    void tap(int id = 0) {
        began(id);
        ended(id);
    }

    RefPtr<Scene> scene;
    Calls calls;
    std::vector<RefPtr<Node>> keepAlive;  // nodes a case holds outside the running scene
};

// ---------------------------------------------------------------------------------------------------
// Order
// ---------------------------------------------------------------------------------------------------
struct OrderCase {
    const char* name;
    // The fixture is passed in and not captured, which lets the entries of the table be plain
    // lambdas without captures.
    std::function<void(InputTest&, Node* scene)> build;
    Calls expectedBegans;
};

// The recorders in this table neither claim nor stop the event, so the began passes through the
// whole list and `calls` shows the complete order.
TEST_F(InputTest, BeganReachesListenersFrontMostFirstAroundFixedPriorities) {
    const std::vector<OrderCase> cases = {
        {"higher z first",
         [](InputTest& t, Node* s) {
             auto& f = t;
             f.child(s, 0, "A");
             f.child(s, 2, "B");
             f.child(s, 1, "C");
         },
         {"B:began", "C:began", "A:began"}},
        {"equal z: the later child is on top",
         [](InputTest& t, Node* s) {
             auto& f = t;
             f.child(s, 0, "first");
             f.child(s, 0, "second");
             f.child(s, 0, "third");
         },
         {"third:began", "second:began", "first:began"}},
        {"children above the parent, negative z below it",
         [](InputTest& t, Node* s) {
             auto& f = t;
             // The parent takes its place between its children: those at z 0 or above are in front
             // of it, those below 0 behind it, and -2 is further back than -1.
             Node* parent = f.child(s, 0, "parent");
             f.child(parent, -1, "under");
             f.child(parent, -2, "deepUnder");
             f.child(parent, 0, "over");
         },
         {"over:began", "parent:began", "under:began", "deepUnder:began"}},
        {"nested: a whole subtree above another",
         [](InputTest& t, Node* s) {
             auto& f = t;
             // A node's z counts among its siblings alone. Front at 1 beats back at 0, so its
             // whole subtree comes first. Inside back, plain at z 3 beats backX and backY at 0,
             // which puts backDeep ahead of them; backY was added after backX and lies on top of
             // it; back itself comes last.
             Node* back = f.child(s, 0, "back");
             f.child(back, 0, "backX");
             f.child(back, 0, "backY");
             Node* front = f.child(s, 1, "front");
             f.child(front, 5, "frontZ");
             Node* plain = f.child(back, 3, "");  // no listener of its own
             f.child(plain, 0, "backDeep");
         },
         {"frontZ:began", "front:began", "backDeep:began", "backY:began", "backX:began", "back:began"}},
        {"a reorder after registration moves the listener",
         [](InputTest& t, Node* s) {
             auto& f = t;
             Node* a = f.child(s, 0, "A");
             f.child(s, 0, "B");
             f.began();  // builds the cached order once
             f.ended();
             // Before this B is in front, being the later of two equals. Raising A to 5 has to
             // discard the cached order, or the next began would still reach B first.
             a->setLocalZOrder(5);
         },
         {"A:began", "B:began"}},
        {"listeners of one node in the order they were added",
         [](InputTest& t, Node* s) {
             auto& f = t;
             // On one node the earlier listener goes first, the opposite of siblings with equal z,
             // where the later one does.
             Node* n = f.child(s, 0, "one");
             f.listen(n, "two");
             f.listen(n, "three");
         },
         {"one:began", "two:began", "three:began"}},
        {"fixed negative first, then the graph, then fixed positive; lower first, ties by arrival",
         [](InputTest& t, Node* s) {
             auto& f = t;
             // Sorted, this gives -5, then the two at -1 in order of arrival, then the graph with
             // B at z 1 before A at z 0, then 1 and 3. The moment at which a fixed listener was
             // added relative to the graph ones plays no part.
             f.listenFixed(3, "F3");
             f.listenFixed(-1, "F-1");
             f.child(s, 0, "A");
             f.listenFixed(1, "F1");
             f.listenFixed(-5, "F-5");
             f.child(s, 1, "B");
             f.listenFixed(-1, "F-1b");
         },
         {"F-5:began", "F-1:began", "F-1b:began", "B:began", "A:began", "F1:began", "F3:began"}},
        {"an invisible node still receives",
         [](InputTest& t, Node* s) {
             auto& f = t;
             // Dispatch does not look at visibility. A listener that should ignore touches on a
             // hidden node has to check for that itself.
             f.child(s, 0, "hidden")->setVisible(false);
         },
         {"hidden:began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        c.build(*this, scene.get());
        // The reorder case already sends a began while it is being built, and its calls must not
        // count.
        calls.clear();
        began();
        EXPECT_EQ(calls, c.expectedBegans);
        ended();
    }
}

// Priority 0 would stand between the negative and positive ones, where the scene graph has its
// place. EXPECT_DEATH runs its statement in a child process, so the stop does not end the test
// program.
TEST_F(InputTest, FixedPriorityZeroIsRefused) {
#ifndef NDEBUG
    // A debug build stops at the programmer's mistake; a release build logs it and refuses.
    EXPECT_DEATH(dispatcher().addEventListenerWithFixedPriority(recorder("zero"), 0), "priority");
#else
    // In a release build the call returns, so three things are checked: the listener stays
    // unregistered, the refusal is logged, and a tap reaches nobody.
    ScopedLogCapture log;
    auto listener = recorder("zero");
    dispatcher().addEventListenerWithFixedPriority(listener, 0);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_TRUE(log.contains("fixed priority 0"));
    tap();
    EXPECT_TRUE(calls.empty());
#endif
}

// For a listener tied to the graph the event's target is its node, and for one with a fixed
// priority it is null. The fixed listener at -1 runs first and declines, which gives null; the
// node's listener claims and so adds its node twice, for began and ended.
TEST_F(InputTest, CurrentTargetIsTheListenersNode) {
    Node* node = child(scene.get(), 0, "");
    std::vector<Node*> targets;
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event* e) { targets.push_back(e->getCurrentTarget()); return true; };
    listener->onTouchEnded = [&](Touch*, Event* e) { targets.push_back(e->getCurrentTarget()); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    auto fixed = EventListenerTouchOneByOne::create();
    fixed->onTouchBegan = [&](Touch*, Event* e) { targets.push_back(e->getCurrentTarget()); return false; };
    dispatcher().addEventListenerWithFixedPriority(fixed, -1);
    tap();
    EXPECT_EQ(targets, (std::vector<Node*>{nullptr, node, node}));
}

// ---------------------------------------------------------------------------------------------------
// Claiming, swallowing, stopping
// ---------------------------------------------------------------------------------------------------
struct ClaimCase {
    const char* name;
    Reaction front, middle, back;  // three nodes, front-most first
    // Recorded under the names F, M and B for front, middle and back.
    Calls expected;                // calls of one tap
};

// A tap has two stages. The began goes from front to back until someone swallows or stops it, and
// the listeners that claimed on the way are remembered. The ended then goes to those claimers
// alone, in the same order.
TEST_F(InputTest, ClaimsSwallowingAndStopPropagationDecideWhoHearsATap) {
    // The values are in the order claims, swallows, stops.
    const Reaction none{}, claim{true, false, false}, swallow{true, true, false}, stop{false, false, true},
        claimAndStop{true, false, true};
    // In "claim then swallow behind", F claims and lets the began pass, M claims and swallows, and
    // B is not asked although it would claim. F keeps its claim: swallowing holds the began back
    // from listeners further on and takes nothing from those in front.
    const std::vector<ClaimCase> cases = {
        {"nobody claims: all asked, nobody ends", none, none, none, {"F:began", "M:began", "B:began"}},
        {"a swallowing claimer keeps the began from those behind", none, swallow, none,
         {"F:began", "M:began", "M:ended"}},
        {"claimers without swallowing all get the end, in order", claim, claim, none,
         {"F:began", "M:began", "B:began", "F:ended", "M:ended"}},
        {"claim then swallow behind: both claimers end", claim, swallow, claim,
         {"F:began", "M:began", "F:ended", "M:ended"}},
        {"stopPropagation without a claim stops the began, nobody ends", stop, claim, none, {"F:began"}},
        {"a claimer that stops propagation keeps its touch", claimAndStop, claim, none, {"F:began", "F:ended"}},
        {"swallowing without a claim does nothing", {false, true, false}, claim, none,
         {"F:began", "M:began", "B:began", "M:ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        // The z values 0, 1 and 2 put F in front, although the nodes are added from back to front.
        child(scene.get(), 0, "B", c.back);
        child(scene.get(), 1, "M", c.middle);
        child(scene.get(), 2, "F", c.front);
        tap();
        EXPECT_EQ(calls, c.expected);
    }
}

// Both nodes claim the touch, since the front one neither swallows nor stops the began. After
// that, stopping a moved or ended event keeps it from the claimers behind, so "back" hears nothing
// after its began.
TEST_F(InputTest, StopPropagationInMovedAndEndedStopsLaterClaimers) {
    Node* front = child(scene.get(), 1, "");
    child(scene.get(), 0, "back", {true, false, false});
    // The recorder's own began is kept, and its moved and ended are replaced before it is
    // registered.
    auto stopper = recorder("front", {true, false, false});
    stopper->onTouchMoved = [this](Touch*, Event* e) { calls.push_back("front:moved"); e->stopPropagation(); };
    stopper->onTouchEnded = [this](Touch*, Event* e) { calls.push_back("front:ended"); e->stopPropagation(); };
    dispatcher().addEventListenerWithSceneGraphPriority(stopper, front);
    began();
    moved();
    ended();
    EXPECT_EQ(calls, (Calls{"front:began", "back:began", "front:moved", "front:ended"}));
}

// Claims are kept per touch id, so two fingers can belong to different listeners at the same time.
TEST_F(InputTest, MovedAndEndedGoOnlyToTheClaimersOfThatTouch) {
    // Two fingers: "left" claims touch 1 only, "right" claims touch 2 only, "idle" never claims.
    auto claimsId = [this](const std::string& name, int id) {
        // The recorder supplies the moved and ended callbacks; its began is replaced by one that
        // claims a single id. It does not swallow, so the began goes on to the other listeners.
        auto l = recorder(name);
        l->onTouchBegan = [this, name, id](Touch* t, Event*) {
            calls.push_back(name + ":began" + std::to_string(t->getId()));
            return t->getId() == id;
        };
        return l;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(claimsId("left", 1), child(scene.get(), 1, ""));
    dispatcher().addEventListenerWithSceneGraphPriority(claimsId("right", 2), child(scene.get(), 0, ""));
    child(scene.get(), -1, "idle");
    // Each began reaches all three listeners, but touch 1 is claimed by "left" alone and touch 2
    // by "right" alone. The calls are then cleared, so that the moves and ends show nothing but
    // this routing.
    began(1);
    began(2);
    calls.clear();
    moved(2);
    moved(1);
    ended(2);
    moved(2);  // touch 2 is over: ignored
    ended(1);
    ended(1);  // already ended: ignored
    EXPECT_EQ(calls, (Calls{"right:moved", "left:moved", "right:ended", "left:ended"}));
    EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
}

// The start location stays fixed for the whole touch, the previous one is the location of the
// event before, and the delta is the location minus the previous one. At the end that is (40, 30)
// - (15, 18) = (25, 12). At the began there is no earlier event, so previous equals location and
// the delta is zero.
TEST_F(InputTest, TouchTracksLocationsInDesignPoints) {
    Node* node = child(scene.get(), 0, "");
    std::vector<std::vector<Vec2>> seen;  // start, previous, location, delta
    auto record = [&](Touch* t) { seen.push_back({t->getStartLocation(), t->getPreviousLocation(), t->getLocation(), t->getDelta()}); };
    auto listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) { record(t); return true; };
    listener->onTouchMoved = [&](Touch* t, Event*) { record(t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { record(t); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    began(7, {10, 20});
    moved(7, {15, 18});
    ended(7, {40, 30});
    // The checks below index into the list, so a wrong count has to end the test here.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<Vec2>{{10, 20}, {10, 20}, {10, 20}, {0, 0}}));
    EXPECT_EQ(seen[1], (std::vector<Vec2>{{10, 20}, {10, 20}, {15, 18}, {5, -2}}));
    EXPECT_EQ(seen[2], (std::vector<Vec2>{{10, 20}, {15, 18}, {40, 30}, {25, 12}}));
}

// If the platform loses an up event, the same id can go down twice. The old touch is then
// cancelled for its claimer before the new began is delivered, so a claimer does not hold two
// touches with one id, and the single ended belongs to the second.
TEST_F(InputTest, ABeganForATouchStillDownCancelsTheOldOne) {
    child(scene.get(), 0, "A", {true, true, false});
    began(3);
    began(3);
    ended(3);
    EXPECT_EQ(calls, (Calls{"A:began", "A:cancelled", "A:began", "A:ended"}));
}

// ---------------------------------------------------------------------------------------------------
// Who receives: running scene, pause, enable
// ---------------------------------------------------------------------------------------------------
struct ReceiveCase {
    const char* name;
    // Builds a node with the listener "X" in some state; returns whether X should hear a tap.
    std::function<bool(InputTest&, Node* scene)> build;
};

// The listeners here claim, so one that receives records both began and ended, and one that does
// not leaves `calls` empty. The cases cover whether the node is entered, whether it is paused, and
// whether the listener and the dispatcher are enabled.
TEST_F(InputTest, OnlyEnabledListenersOfNodesInTheRunningSceneReceive) {
    const std::vector<ReceiveCase> cases = {
        {"in the running scene", [](InputTest& t, Node* s) {
             t.child(s, 0, "X", {true, false, false});
             return true;
         }},
        {"removed from the scene without cleanup (still registered)", [](InputTest& t, Node* s) {
             auto& f = t;
             Node* x = f.child(s, 0, "X", {true, false, false});
             // The scene is about to give up its reference. Without this one the node would be
             // destroyed and take its listener along, and the count below would be 0 instead of 1.
             f.keepAlive.push_back(x);
             // Without cleanup the listener stays registered but is paused along with its node, so
             // it is counted and yet hears nothing.
             x->removeFromParentAndCleanup(false);
             EXPECT_EQ(f.dispatcher().listenerCount(), 1u);
             return false;
         }},
        {"removed with cleanup", [](InputTest& t, Node* s) {
             auto& f = t;
             // removeFromParent() cleans up, and that unregisters the node's listeners. The node
             // may be gone after this line, so it is not touched again.
             f.child(s, 0, "X", {true, false, false})->removeFromParent();
             EXPECT_EQ(f.dispatcher().listenerCount(), 0u);
             return false;
         }},
        {"in a scene that is not running", [](InputTest& t, Node*) {
             // This scene is not handed to the Director, so its nodes do not enter and their
             // listeners stay paused.
             RefPtr<Scene> other = Scene::create();
             t.keepAlive.push_back(other);
             t.child(other.get(), 0, "X", {true, false, false});
             return false;
         }},
        {"on a node with no parent", [](InputTest& t, Node*) {
             // Registering on a node that has not entered a running scene is allowed, but the
             // listener waits until the node enters.
             RefPtr<Node> orphan = Node::create();
             t.keepAlive.push_back(orphan);
             t.listen(orphan.get(), "X", {true, false, false});
             return false;
         }},
        {"running but explicitly paused", [](InputTest& t, Node* s) {
             // Pausing a node pauses its listeners with it, even though the node is still in the
             // running scene.
             t.child(s, 0, "X", {true, false, false})->pause();
             return false;
         }},
        {"disabled listener", [](InputTest& t, Node* s) {
             auto& f = t;
             Node* x = f.child(s, 0, "");
             // Disabling acts on the one listener and leaves it registered and its node running.
             f.listen(x, "X", {true, false, false})->setEnabled(false);
             return false;
         }},
        {"disabled dispatcher", [](InputTest& t, Node* s) {
             auto& f = t;
             f.child(s, 0, "X", {true, false, false});
             // Switching the dispatcher off silences every listener at once. The next case starts
             // with a new Director, so this does not carry over.
             f.dispatcher().setEnabled(false);
             return false;
         }},
        {"removed and added back: resumed on enter", [](InputTest& t, Node* s) {
             auto& f = t;
             // A counted reference, since the node has no parent between the removal and the
             // return. Entering the scene again resumes the listener without a new registration.
             RefPtr<Node> x = f.child(s, 0, "X", {true, false, false});
             x->removeFromParentAndCleanup(false);
             s->addChild(x);
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        bool hears = c.build(*this, scene.get());
        tap();
        EXPECT_EQ(calls, hears ? (Calls{"X:began", "X:ended"}) : Calls{});
    }
}

// Pushing a scene makes the one below exit, which pauses its listeners, and popping makes it enter
// again and resumes them. The scene below is neither cleaned up nor registered anew, and the
// cached order must follow both changes.
TEST_F(InputTest, ACoveredSceneIsSilentUntilItRunsAgain) {
    Node* below = child(scene.get(), 0, "below", {true, false, false});
    (void)below;
    RefPtr<Scene> cover = Scene::create();
    child(cover.get(), 0, "cover", {true, false, false});
    Director* d = Director::getInstance();
    tap();  // both graphs are complete before the order is first cached
    d->pushScene(cover);
    // A frame is run after the push, and again after the pop, so that the change of scene has
    // taken place before the next tap.
    d->mainLoop(1.0f / 60);
    tap();
    d->popScene();
    d->mainLoop(1.0f / 60);
    tap();
    EXPECT_EQ(calls, (Calls{"below:began", "below:ended", "cover:began", "cover:ended", "below:began", "below:ended"}));
}

// The listener in the new scene is registered before that scene runs, and stays silent until it
// does. The tap before the frame still goes to the old scene, the one after it to the new.
TEST_F(InputTest, AReplacedSceneGivesWayToTheNewOne) {
    child(scene.get(), 0, "old", {true, false, false});
    RefPtr<Scene> next = Scene::create();
    child(next.get(), 0, "new", {true, false, false});
    Director::getInstance()->replaceScene(next);
    tap();  // the change takes effect at the next frame
    Director::getInstance()->mainLoop(1.0f / 60);
    tap();
    EXPECT_EQ(calls, (Calls{"old:began", "old:ended", "new:began", "new:ended"}));
}

// A claim does not outlast the node's place in the running scene: the listener gets neither ended
// nor cancelled. A listener that changes state on began must therefore also undo it when its node
// exits. The dispatcher still closes the touch, so none is left active.
TEST_F(InputTest, ClaimantThatLeavesTheSceneMidTouchMissesTheEnd) {
    Node* x = child(scene.get(), 0, "X", {true, false, false});
    // Removal drops the scene's reference; this one keeps the node alive until the end of the
    // test, with its listener still registered.
    RefPtr<Node> keep = x;
    began();
    x->removeFromParentAndCleanup(false);
    ended();
    EXPECT_EQ(calls, (Calls{"X:began"}));
    EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
}

// The tree is P > K > G, with "other" standing outside it. Pausing P recursively silences all
// three and leaves "other" alone. After the resume, removing from K takes K and G, so P and
// "other" remain: two listeners.
TEST_F(InputTest, RecursiveRemovalAndPauseReachDescendants) {
    Node* parent = child(scene.get(), 0, "P");
    Node* kid = child(parent, 0, "K");
    child(kid, 0, "G");
    child(scene.get(), -1, "other");
    dispatcher().pauseEventListenersForTarget(parent, true);
    tap();
    EXPECT_EQ(calls, (Calls{"other:began"}));
    calls.clear();
    dispatcher().resumeEventListenersForTarget(parent, true);
    dispatcher().removeEventListenersForTarget(kid, true);
    tap();
    EXPECT_EQ(calls, (Calls{"P:began", "other:began"}));
    EXPECT_EQ(dispatcher().listenerCount(), 2u);
}

// This node neither enters a scene nor gets cleaned up, so its destructor is the last chance to
// unregister. If that did not happen, the dispatcher would be left with a listener pointing at a
// destroyed node.
TEST_F(InputTest, ANodeThatDiesUnCleanedTakesItsListenersWithIt) {
    RefPtr<Node> loose = Node::create();
    listen(loose.get(), "loose");
    EXPECT_EQ(dispatcher().listenerCount(), 1u);
    loose.reset();
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
    tap();
    EXPECT_TRUE(calls.empty());
}

// ---------------------------------------------------------------------------------------------------
// Changes made from inside callbacks
// ---------------------------------------------------------------------------------------------------
struct DuringDispatchCase {
    const char* name;
    // front "F" runs `action` in its began (after recording); "B" is behind it and claims.
    std::function<void(InputTest&, EventListenerTouchOneByOne* front, EventListenerTouchOneByOne* back, Node* s)>
        action;
    // The value F returns from its began, after the action has run.
    bool frontClaims;
    Calls firstTap;
    Calls secondTap;
};

// The first tap shows what a change does to the event being delivered, the second what it leaves
// behind. A removal counts at once: a removed listener is not called again, even in the current
// event. An added listener waits for the next touch.
TEST_F(InputTest, AddingAndRemovingListenersInsideACallbackTakesEffectForTheNextEvent) {
    const std::vector<DuringDispatchCase> cases = {
        {"removes the listener behind it",
         [](InputTest& t, EventListenerTouchOneByOne*, EventListenerTouchOneByOne* back, Node*) {
             // B is further down the list being delivered and has not had its turn; it must be
             // skipped although it was there when the began started.
             t.dispatcher().removeEventListener(back);
         },
         false, {"F:began"}, {"F:began"}},
        {"removes itself after claiming: no end for it",
         [](InputTest& t, EventListenerTouchOneByOne* front, EventListenerTouchOneByOne*, Node*) {
             // F returns true after it has unregistered itself. The claim must not be kept, so the
             // ended goes to B alone.
             t.dispatcher().removeEventListener(front);
         },
         true, {"F:began", "B:began", "B:ended"}, {"B:began", "B:ended"}},
        {"removes every listener",
         [](InputTest& t, EventListenerTouchOneByOne*, EventListenerTouchOneByOne*, Node*) {
             t.dispatcher().removeAllEventListeners();
         },
         true, {"F:began"}, {}},
        {"adds a listener in front of itself: heard from the next touch on",
         [](InputTest& t, EventListenerTouchOneByOne*, EventListenerTouchOneByOne*, Node* s) {
             auto& f = t;
             // F runs its action on both taps. The count is 2, F and B, just on the first, so N is
             // added once. At z 10 it is in front on the second tap, and it does not claim, so F
             // and B still hear that tap.
             if (f.dispatcher().listenerCount() == 2) f.child(s, 10, "N");
         },
         false, {"F:began", "B:began", "B:ended"}, {"N:began", "F:began", "B:began", "B:ended"}},
        {"removes the node behind it from the scene",
         [](InputTest&, EventListenerTouchOneByOne*, EventListenerTouchOneByOne* back, Node*) {
             // The action runs again on the second tap, when the node has already left; the null
             // check covers that run.
             if (Node* n = back->getSceneGraphNode()) n->removeFromParent();
         },
         false, {"F:began"}, {"F:began"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        Node* backNode = child(scene.get(), 0, "");
        auto back = listen(backNode, "B", {true, false, false});
        Node* frontNode = child(scene.get(), 1, "");
        auto front = recorder("F");
        // The closure gets raw pointers because a counted reference to its own listener would form
        // a cycle: the listener owns the closure, and the closure would own the listener, so
        // neither would be freed.
        EventListenerTouchOneByOne* frontRaw = front.get();
        EventListenerTouchOneByOne* backRaw = back.get();
        Node* s = scene.get();
        front->onTouchBegan = [this, &c, frontRaw, backRaw, s](Touch*, Event*) {
            calls.push_back("F:began");
            c.action(*this, frontRaw, backRaw, s);
            return c.frontClaims;
        };
        // Registered after the began has been replaced, in front of B at z 0.
        dispatcher().addEventListenerWithSceneGraphPriority(front, frontNode);
        tap();
        EXPECT_EQ(calls, c.firstTap);
        calls.clear();
        tap();
        EXPECT_EQ(calls, c.secondTap);
    }
}

// Both claim, so both hear the first move. Removing the first listener between events ends its
// part in the touch without a cancelled call, while the second keeps its claim and gets the second
// move and the end.
TEST_F(InputTest, AClaimerRemovedBeforeTheEndStopsReceivingWhileOthersGoOn) {
    auto first = listen(child(scene.get(), 1, ""), "first", {true, false, false});
    listen(child(scene.get(), 0, ""), "second", {true, false, false});
    began();
    moved();
    dispatcher().removeEventListener(first.get());
    moved();
    ended();
    EXPECT_EQ(calls, (Calls{"first:began", "second:began", "first:moved", "second:moved", "second:moved",
                            "second:ended"}));
}

// The claimers are served from front to back, and the front one removes the other while the ended
// is being delivered. The dispatcher must check that a claimer is still registered right before
// calling it, not just when the event starts.
TEST_F(InputTest, ListenerRemovedByAnEarlierClaimerDuringTheEndIsNotCalled) {
    auto back = listen(child(scene.get(), 0, ""), "back", {true, false, false});
    auto front = listen(child(scene.get(), 1, ""), "front", {true, false, false});
    EventListenerTouchOneByOne* backRaw = back.get();
    front->onTouchEnded = [this, backRaw](Touch*, Event*) {
        calls.push_back("front:ended");
        dispatcher().removeEventListener(backRaw);
    };
    tap();
    EXPECT_EQ(calls, (Calls{"front:began", "back:began", "front:ended"}));
}

TEST_F(InputTest, RemovingAListenerThatOwnsItsNodeIsSafe) {
    // The listener's closure holds the last reference to its node, and the node has a second listener:
    // letting the first go destroys the node, whose destructor removes the second one from inside the
    // dispatcher's own removal. Each way of removing must survive that (AddressSanitizer watches).
    // Each removal first takes the node out of the scene (without cleanup), so that only the closure
    // owns it; the last one does that from inside the listener's own began.
    using Removal = std::function<void(InputTest&, EventListener*, Node*)>;
    // The first three entries remove from outside a dispatch; the owner's began does not run in
    // them, and its closure serves purely as the holder of the node. In the last entry that began
    // does the removing itself.
    const std::vector<std::pair<const char*, Removal>> removals = {
        {"removeEventListener", [](InputTest& t, EventListener* l, Node* n) {
             n->removeFromParentAndCleanup(false);
             t.dispatcher().removeEventListener(l);
         }},
        {"removeAllEventListeners", [](InputTest& t, EventListener*, Node* n) {
             n->removeFromParentAndCleanup(false);
             t.dispatcher().removeAllEventListeners();
         }},
        {"removeEventListenersForTarget", [](InputTest& t, EventListener*, Node* n) {
             n->removeFromParentAndCleanup(false);
             t.dispatcher().removeEventListenersForTarget(n);
         }},
        {"the listener removes itself while claiming", [](InputTest& t, EventListener*, Node*) {
             // The removal happens within this began. The ended that follows must find no claimer
             // left, although the listener returned true.
             t.began();
             t.ended();
         }},
    };
    for (const auto& [name, remove] : removals) {
        SCOPED_TRACE(name);
        freshScene();
        RefPtr<Node> owned = Node::create();
        Node* node = owned.get();
        scene->addChild(owned);
        auto owner = EventListenerTouchOneByOne::create();
        EventListenerTouchOneByOne* ownerRaw = owner.get();
        // The closure takes a counted reference to the node, and the node has this listener, so
        // the two keep each other alive until the dispatcher lets the listener go. Its own
        // listener is captured as a raw pointer.
        owner->onTouchBegan = [this, owned, ownerRaw](Touch*, Event*) {
            // The scene's reference goes first. From then on the closure is the node's last owner,
            // so releasing the listener destroys the node as well.
            owned->removeFromParentAndCleanup(false);
            dispatcher().removeEventListener(ownerRaw);
            return true;
        };
        dispatcher().addEventListenerWithSceneGraphPriority(owner, node);
        listen(node, "second", {true, false, false});
        // After these two resets the scene and the closure hold the node, and the dispatcher holds
        // the listener. The raw pointers passed on below are therefore valid up to the removal and
        // must not be used after it.
        owned.reset();
        owner.reset();
        remove(*this, ownerRaw, node);
        // Zero shows that both went: the owner by the removal, and "second" with the node it was
        // on. No touch may be left with a claimer that no longer exists.
        EXPECT_EQ(dispatcher().listenerCount(), 0u);
        EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
    }
}

// ---------------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------------
TEST_F(InputTest, KeysReachEveryKeyboardListenerInOrderUntilStopped) {
    std::vector<std::string> heard;
    // The flag applies to the release alone, so a stopping listener still lets the press through
    // to the others.
    auto keyListener = [&](const std::string& name, bool stops) {
        auto l = EventListenerKeyboard::create();
        l->onKeyPressed = [&heard, name](KeyCode k, Event*) { heard.push_back(name + ":down" + std::to_string(static_cast<int>(k))); };
        l->onKeyReleased = [&heard, name, stops](KeyCode k, Event* e) {
            heard.push_back(name + ":up" + std::to_string(static_cast<int>(k)));
            if (stops) e->stopPropagation();
        };
        return l;
    };
    Node* back = child(scene.get(), 0, "");
    Node* front = child(scene.get(), 1, "");
    dispatcher().addEventListenerWithSceneGraphPriority(keyListener("back", false), back);
    dispatcher().addEventListenerWithSceneGraphPriority(keyListener("front", false), front);
    dispatcher().addEventListenerWithFixedPriority(keyListener("last", false), 1);
    child(scene.get(), 2, "touchOnly", {true, true, false});  // a touch listener hears no keys
    // Keys have no claims, so each keyboard listener hears the event unless someone stops it. The
    // order is the same as for touches: front at z 1, back at z 0, then the fixed listener at
    // priority 1.
    dispatcher().dispatchKeyReleased(KeyCode::MENU);
    EXPECT_EQ(heard, (std::vector<std::string>{"front:up18", "back:up18", "last:up18"}));
    heard.clear();

    auto stopper = keyListener("first", true);
    // At -1 it comes before the scene graph. The press still reaches the four listeners; the
    // release ends with the first of them.
    dispatcher().addEventListenerWithFixedPriority(stopper, -1);
    dispatcher().dispatchKeyPressed(KeyCode::BACK);
    dispatcher().dispatchKeyReleased(KeyCode::BACK);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:down1", "front:down1", "back:down1", "last:down1", "first:up1"}));
    heard.clear();

    dispatcher().removeEventListener(stopper.get());
    // Pausing the node silences its key listener as it does touch listeners. ESCAPE arrives as 27,
    // so the dispatcher passes keys on as they come, and mapping them to device keys is left to
    // toDeviceKey().
    front->pause();
    dispatcher().dispatchKeyReleased(KeyCode::ESCAPE);
    EXPECT_EQ(heard, (std::vector<std::string>{"back:up27", "last:up27"}));
    // The touch listener would have recorded into `calls`, so an empty list shows that it heard
    // none of the keys.
    EXPECT_TRUE(calls.empty());
}

// ESCAPE and BACKSPACE become BACK and F1 becomes MENU; the other keys tried here come back
// unchanged, among them BACK and MENU, so mapping a key a second time changes nothing.
TEST(KeyCodes, DesktopKeysMapToTheDeviceKeys) {
    struct Case {
        KeyCode desktop, device;
    };
    for (Case c : {Case{KeyCode::ESCAPE, KeyCode::BACK}, Case{KeyCode::BACKSPACE, KeyCode::BACK},
                   Case{KeyCode::F1, KeyCode::MENU}, Case{KeyCode::F11, KeyCode::F11}, Case{KeyCode::ENTER, KeyCode::ENTER},
                   Case{KeyCode::BACK, KeyCode::BACK}, Case{KeyCode::MENU, KeyCode::MENU}}) {
        // Compared as int so that a failure prints the key numbers.
        EXPECT_EQ(static_cast<int>(toDeviceKey(c.desktop)), static_cast<int>(c.device));
    }
    EXPECT_EQ(static_cast<int>(toDeviceKey(KeyCode::F1)), 18);
}

}  // namespace

// --- Many listeners leaving one node at a time -------------------------------------------------------
TEST_F(InputTest, NodesLeavingOneByOneTakeTheirListenersAndTheOrderOfTheRestHolds) {
    // Enough nodes that the order left after many single removals is really put to the test. They
    // share one z, and each carries a keyboard listener that records its index.
    std::vector<std::string> heard;
    std::vector<RefPtr<Node>> nodes;
    for (int i = 0; i < 200; ++i) {
        RefPtr<Node> node = Node::create();
        scene->addChild(node);
        auto listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [&heard, i](KeyCode, Event*) { heard.push_back("node" + std::to_string(i)); };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node.get());
        nodes.push_back(node);
    }
    // Fixed priorities among equals keep the order they were added in, also after removals.
    std::vector<RefPtr<EventListenerKeyboard>> fixed;
    for (int i = 0; i < 4; ++i) {
        auto listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [&heard, i](KeyCode, Event*) { heard.push_back("fixed" + std::to_string(i)); };
        // Even indexes get priority 1 and odd ones -1, which makes two pairs of equals: fixed0 and
        // fixed2 after the graph, fixed1 and fixed3 before it.
        dispatcher().addEventListenerWithFixedPriority(listener, i % 2 == 0 ? 1 : -1);
        fixed.push_back(listener);
    }
    dispatcher().removeEventListener(fixed[0].get());
    // 200 listeners on nodes and 3 of the 4 fixed ones.
    EXPECT_EQ(dispatcher().listenerCount(), 203u);

    for (int i = 0; i < 199; ++i) {
        scene->removeChild(nodes[i].get(), true);
        // Dropping the test's own reference destroys the node now, inside the loop, and not at the
        // end of the test.
        nodes[i] = nullptr;
    }
    EXPECT_EQ(dispatcher().listenerCount(), 4u);
    dispatcher().dispatchKeyPressed(KeyCode::SPACE);
    // The survivors are fixed1 and fixed3 at -1 in order of arrival, the last node, and fixed2,
    // which keeps its place after the graph although fixed0 from its pair has gone.
    EXPECT_EQ(heard, (std::vector<std::string>{"fixed1", "fixed3", "node199", "fixed2"}));
}

// Five listeners share one priority and are called in order of arrival. Listener 1 removes 3,
// whose turn is still to come, and itself, which is running. So 3 is skipped in this dispatch,
// while 2 and 4 are still called once each: the removals must not shift the list under the running
// loop.
TEST_F(InputTest, AListenerRemovingOthersDuringADispatchSilencesThemAtOnce) {
    std::vector<int> heard;
    std::vector<RefPtr<EventListenerKeyboard>> listeners;
    for (int i = 0; i < 5; ++i) {
        auto listener = EventListenerKeyboard::create();
        // The vector is captured by reference because it is still being filled; when the key
        // arrives it holds all five.
        listener->onKeyPressed = [this, &heard, &listeners, i](KeyCode, Event*) {
            heard.push_back(i);
            if (i == 1) {
                dispatcher().removeEventListener(listeners[3].get());
                dispatcher().removeEventListener(listeners[1].get());
            }
        };
        dispatcher().addEventListenerWithFixedPriority(listener, 1);
        listeners.push_back(listener);
    }
    dispatcher().dispatchKeyPressed(KeyCode::SPACE);
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 4}));
    // The vector still owns the removed listener, so it can be asked. It lives on unregistered,
    // and the second dispatch reaches just 0, 2 and 4.
    EXPECT_FALSE(listeners[3]->isRegistered());
    heard.clear();
    dispatcher().dispatchKeyPressed(KeyCode::SPACE);
    EXPECT_EQ(heard, (std::vector<int>{0, 2, 4}));
}
