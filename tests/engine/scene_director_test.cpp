// Director: which scene runs and when a change takes effect, push and pop, pausing, and the slide
// transitions (positions over time, and which scene hears what, when).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

using namespace stage;

namespace {

// One simulated frame. The tests turn time into frame counts with it: 30 frames are half a second,
// 60 a full second, up to float rounding.
constexpr float kFrame = 1.0f / 60.0f;

// A scene that writes its lifecycle calls into a shared log as "<name> <call>".
class RecordingScene : public Scene {
public:
    // Scenes have to come from here: the overrides below write through log_ unchecked, and it
    // stays null until this sets it. The log is borrowed, so it must outlive the scene's last
    // lifecycle call.
    static RefPtr<RecordingScene> make(std::string name, std::vector<std::string>* log) {
        RefPtr<RecordingScene> s = createWithInit<RecordingScene>();
        s->label_ = std::move(name);
        s->log_ = log;
        return s;
    }
    // Like the other overrides, it logs before calling the base class, so whatever the base call
    // sets off is logged after this line.
    void onEnter() override {
        log_->push_back(label_ + " enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(label_ + " entered");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_->push_back(label_ + " exiting");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(label_ + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        log_->push_back(label_ + " cleanup");
        Scene::cleanup();
    }

private:
    std::string label_;
    std::vector<std::string>* log_ = nullptr;
};

class DirectorTest : public ::testing::Test {
protected:
    // Runs while the fixture's members still exist. That order matters: the reset makes the
    // running scene exit, and a RecordingScene then writes into log_.
    void TearDown() override { Director::resetInstance(); }
    Director* director() { return Director::getInstance(); }
    // Each pass applies a pending scene change first and ticks timers afterwards, so a scene that
    // becomes the running one in a pass already gets its tick in that same pass.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director()->mainLoop(kFrame);
    }
    // Hands out the lines so far and leaves log_ empty, so the next expectation sees only later
    // calls. The vector object stays the same one, which keeps the scenes' pointers to it valid.
    std::vector<std::string> takeLog() { return std::exchange(log_, {}); }

    std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(DirectorTest, RunWithSceneEntersAtOnce) {
    RefPtr<RecordingScene> a = RecordingScene::make("A", &log_);
    director()->runWithScene(a);
    // No frame has been run yet: with no scene running before it, the first scene enters within
    // the call itself.
    EXPECT_EQ(takeLog(), (Log{"A enter", "A entered"}));
    EXPECT_EQ(director()->getRunningScene(), a.get());
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(a->getContentSize(), director()->getWinSize());
}

TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheNextFrameAndCleansTheOldScene) {
    RefPtr<RecordingScene> a = RecordingScene::make("A", &log_);
    director()->runWithScene(a);
    int ticks = 0;
    // An interval of 0 ticks once in every frame the scene runs, so the counter equals the number
    // of frames lived through.
    a->schedule([&](float) { ++ticks; }, "tick", 0.0f);
    takeLog();

    RefPtr<RecordingScene> b = RecordingScene::make("B", &log_);
    director()->replaceScene(b);
    // Looks at log_ directly instead of taking it; a stray line would otherwise be dropped here
    // and be missing from the comparison below.
    EXPECT_TRUE(log_.empty()) << "nothing happens until the next frame";
    EXPECT_EQ(director()->getRunningScene(), a.get());
    EXPECT_EQ(director()->getNextScene(), b.get());

    frames(1);
    EXPECT_EQ(takeLog(), (Log{"A exiting", "A exit", "A cleanup", "B enter", "B entered"}));
    EXPECT_EQ(director()->getRunningScene(), b.get());
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(a->isScheduled("tick")) << "cleanup drops the old scene's timers";
    EXPECT_EQ(ticks, 0) << "the old scene no longer runs in the frame of the change";
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopResumesIt) {
    RefPtr<RecordingScene> a = RecordingScene::make("A", &log_);
    director()->runWithScene(a);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick", 0.0f);
    frames(2);
    EXPECT_EQ(ticks, 2);
    takeLog();

    RefPtr<RecordingScene> b = RecordingScene::make("B", &log_);
    director()->pushScene(b);
    // The push is applied in the first of these three frames, before timers tick, so A gets none
    // of them. Its log shows an exit but no cleanup, which is what lets its timer survive.
    frames(3);
    EXPECT_EQ(takeLog(), (Log{"A exiting", "A exit", "B enter", "B entered"}));
    // The stack counts only the scenes waiting below; the running scene is not in it.
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
    EXPECT_EQ(ticks, 2) << "the scene below is paused";
    EXPECT_TRUE(a->isScheduled("tick")) << "but not cleaned up";

    director()->popScene();
    frames(1);
    EXPECT_EQ(takeLog(), (Log{"B exiting", "B exit", "B cleanup", "A enter", "A entered"}));
    EXPECT_EQ(director()->getRunningScene(), a.get());
    EXPECT_EQ(director()->getSceneStackSize(), 0u);
    // 2 ticks before the push plus 1 now: A ticks in the very frame that brings it back.
    EXPECT_EQ(ticks, 3);

    EXPECT_FALSE(director()->isEndRequested());
    // With nothing left on the stack the request to end is made inside the call; no frame has to
    // pass.
    director()->popScene();
    EXPECT_TRUE(director()->isEndRequested()) << "popping the last scene ends the application";
}

TEST_F(DirectorTest, PauseStopsTimersAndActionsUntilResumed) {
    RefPtr<Scene> scene = Scene::create();
    director()->runWithScene(scene);
    RefPtr<Node> node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick", 0.0f);
    node->runAction(MoveBy::create(1.0f, {60, 0}));

    // 30 of the 60 frames of a 60-point move in one second, hence x = 30 below. The paused frames
    // must add neither ticks nor distance, or the last 30 would not land on exactly 60 for both.
    frames(30);
    director()->pause();
    frames(30);
    EXPECT_EQ(ticks, 30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    director()->resume();
    frames(30);
    EXPECT_EQ(ticks, 60);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
}

// ---------------------------------------------------------------------------------------------------
// Slide transitions
// ---------------------------------------------------------------------------------------------------
TEST_F(DirectorTest, SlideTransitionsMoveBothScenesAndHandOverAtTheEnd) {
    struct Case {
        const char* name;
        bool fromBottom;
        // Positions (y) of the incoming and outgoing scene after 0.25, 0.5 s of a 1 s slide. The motion
        // eases out (rate 2): travelled fraction 1 - (1 - t)^2 of the 576-point height.
        float inAtQuarter, outAtQuarter, inAtHalf, outAtHalf;
    };
    // Worked through: at 0.25 s the fraction is 1 - 0.75^2 = 0.4375, or 252 points. From the
    // bottom the outgoing scene is then at 252 and the incoming at 252 - 576 = -324. At 0.5 s it
    // is 0.75, or 432 points: 432 and -144. From the top all signs flip.
    const float h = 576.0f;
    const Case cases[] = {
        {"from the bottom", true, h * 0.4375f - h, h * 0.4375f, h * 0.75f - h, h * 0.75f},
        {"from the top", false, h - h * 0.4375f, -h * 0.4375f, h - h * 0.75f, -h * 0.75f},
    };
    for (const Case& c : cases) {
        log_.clear();
        RefPtr<RecordingScene> a = RecordingScene::make("A", &log_);
        director()->runWithScene(a);
        // With an empty director the call above takes effect at once. In the second case the first
        // case's B is still running, so the change waits for a frame.
        if (director()->getRunningScene() != a.get()) frames(1);  // the second case replaces the first's scene
        int outTicks = 0;
        a->schedule([&](float) { ++outTicks; }, "tick", 0.0f);
        takeLog();

        RefPtr<RecordingScene> b = RecordingScene::make("B", &log_);
        RefPtr<Scene> transition;
        if (c.fromBottom) {
            transition = TransitionSlideInB::create(1.0f, b);
        } else {
            transition = TransitionSlideInT::create(1.0f, b);
        }
        ASSERT_TRUE(transition) << c.name;
        director()->replaceScene(transition);

        // The transition itself becomes the running scene here. A hears only that it is leaving
        // and B only that it enters; "A exit" and "B entered" are held back until the slide is
        // over.
        frames(1);
        EXPECT_EQ(takeLog(), (Log{"A exiting", "B enter"})) << c.name << ": the incoming scene enters at the start";
        EXPECT_TRUE(a->isRunning()) << c.name << ": the outgoing scene runs on during the slide";
        // 1 + 14 = 15 frames, a quarter of the slide. At this point the scenes travel about 14
        // points a frame (576 * 2 * 0.75 / 60), so the tolerance of 0.5 catches a motion that is a
        // single frame early or late.
        frames(14);
        EXPECT_NEAR(b->getPositionY(), c.inAtQuarter, 0.5f) << c.name;
        EXPECT_NEAR(a->getPositionY(), c.outAtQuarter, 0.5f) << c.name;
        frames(15);
        EXPECT_NEAR(b->getPositionY(), c.inAtHalf, 0.5f) << c.name;
        EXPECT_NEAR(a->getPositionY(), c.outAtHalf, 0.5f) << c.name;
        EXPECT_EQ(a->getPositionX(), 0.0f);
        // 1 + 14 + 15: the outgoing scene's timers tick in each frame of the slide, the first
        // included.
        EXPECT_EQ(outTicks, 30) << c.name;

        frames(30);  // 1 s: the motion is over, the hand-over is due at the next frame
        EXPECT_TRUE(log_.empty()) << c.name;
        EXPECT_EQ(b->getPositionY(), 0.0f) << c.name;
        frames(1);
        // The outgoing scene is gone and cleaned up before the incoming one hears that its entry
        // is complete.
        EXPECT_EQ(takeLog(), (Log{"A exit", "A cleanup", "B entered"})) << c.name;
        EXPECT_EQ(director()->getRunningScene(), b.get()) << c.name;
        EXPECT_EQ(a->getPositionY(), 0.0f) << c.name << ": put back where it was";
        EXPECT_FALSE(a->isRunning());
        EXPECT_FALSE(a->isScheduled("tick")) << c.name;
        EXPECT_TRUE(b->isRunning());
    }
}

TEST_F(DirectorTest, AReplaceDuringASlideEndsBothScenesOfTheSlide) {
    RefPtr<RecordingScene> a = RecordingScene::make("A", &log_);
    director()->runWithScene(a);
    RefPtr<RecordingScene> b = RecordingScene::make("B", &log_);
    director()->replaceScene(TransitionSlideInB::create(1.0f, b));
    // Ten of sixty frames, so the replacement below arrives in the middle of the slide.
    frames(10);
    // Put on the incoming scene so that its cleanup can be observed: a timer still scheduled
    // afterwards would show that only its exit had happened.
    b->schedule([](float) {}, "tick", 0.0f);
    takeLog();

    RefPtr<RecordingScene> c = RecordingScene::make("C", &log_);
    director()->replaceScene(c);
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), c.get());
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning()) << "the incoming scene of an interrupted slide must not keep running";
    EXPECT_FALSE(b->isScheduled("tick"));
    Log log = takeLog();
    // Checks that each call came, not their order. "A exiting" is not listed because A heard it
    // when the slide began, and that part of the log has been dropped.
    for (const char* expected : {"A exit", "A cleanup", "B exit", "B cleanup", "C enter", "C entered"}) {
        EXPECT_NE(std::find(log.begin(), log.end(), expected), log.end()) << expected;
    }
}

TEST_F(DirectorTest, ASceneChangeAskedForInAFrameWaitsForTheNextOne) {
    RefPtr<Scene> a = Scene::create();
    director()->runWithScene(a);
    RefPtr<Scene> b = Scene::create();
    // Asked from a timer of the running scene, as the game's scenes do.
    a->scheduleOnce([&](float) { director()->replaceScene(b); }, 0.05f, "go");
    // 0.05 s is three frames, so the timer fires in the third. That frame's point for scene
    // changes has already passed, so A still runs at its end and the fourth frame brings in B.
    frames(3);
    EXPECT_EQ(director()->getRunningScene(), a.get());
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), b.get());
}

TEST_F(DirectorTest, ResetInstanceEndsTheRunningSceneAndItsActions) {
    RefPtr<Scene> a = Scene::create();
    director()->runWithScene(a);
    RefPtr<Node> n = Node::create();
    a->addChild(n);
    // This action never finishes by itself, so only the reset can bring the count to zero.
    n->runAction(RepeatForever::create(MoveBy::create(1.0f, {1, 0})));
    frames(1);
    Director::resetInstance();
    EXPECT_FALSE(a->isRunning());
    // After the reset, getInstance() hands out a fresh director, with no scene and no actions
    // carried over.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
}

// A scene asked for and then superseded before the next frame never runs; it must not be left with
// timers and actions that keep it (and its nodes) alive for ever.
TEST_F(DirectorTest, ASceneSupersededBeforeTheNextFrameIsCleanedUp) {
    enum class Ask { Replace, Push, Pop };
    struct Case {
        const char* name;
        Ask first, second;
    };
    const Case cases[] = {
        {"replace, then replace", Ask::Replace, Ask::Replace},
        {"replace, then push", Ask::Replace, Ask::Push},
        {"pop, then pop (two back keys in one frame)", Ask::Pop, Ask::Pop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown runs once for the whole test, not once per case, so each case clears the
        // director itself. The exits this causes are logged, and the takeLog() before the requests
        // drops them.
        Director::resetInstance();
        RefPtr<RecordingScene> bottom = RecordingScene::make("bottom", &log_);
        RefPtr<RecordingScene> middle = RecordingScene::make("middle", &log_);
        RefPtr<RecordingScene> top = RecordingScene::make("top", &log_);
        director()->runWithScene(bottom);
        director()->pushScene(middle);
        frames(1);
        director()->pushScene(top);
        frames(1);
        // top is running, with middle and bottom below it. Two pops in one frame therefore first
        // name middle and then bottom, leaving middle as the superseded scene.
        ASSERT_EQ(director()->getSceneStackSize(), 2u);

        RefPtr<RecordingScene> asked = RecordingScene::make("asked", &log_);
        RefPtr<RecordingScene> last = RecordingScene::make("last", &log_);
        asked->scheduleOnce([](float) {}, 1.0f, "later");
        asked->runAction(DelayTime::create(1.0f));
        // The scene is taken by value, so the reference held by the parameter is gone when the
        // call returns and cannot disturb the count checked at the end. A pop ignores it.
        auto request = [&](Ask ask, RefPtr<Scene> scene) {
            if (ask == Ask::Replace) director()->replaceScene(scene);
            if (ask == Ask::Push) director()->pushScene(scene);
            if (ask == Ask::Pop) director()->popScene();
        };
        takeLog();
        request(c.first, asked);
        request(c.second, last);
        // The scene the first request named, once the second has superseded it.
        Scene* superseded = c.first == Ask::Pop ? middle.get() : asked.get();
        frames(1);
        Log heard = takeLog();
        std::string cleanup = std::string(c.first == Ask::Pop ? "middle" : "asked") + " cleanup";
        EXPECT_TRUE(std::find(heard.begin(), heard.end(), cleanup) != heard.end()) << "no \"" << cleanup << "\"";
        EXPECT_FALSE(superseded->isRunning());
        EXPECT_FALSE(superseded->isScheduled("later"));
        EXPECT_EQ(superseded->getNumberOfRunningActions(), 0u);
        // The one reference is the local RefPtr; superseded is a raw pointer and does not count. A
        // higher number would mean that the director, a timer or an action still holds the scene.
        EXPECT_EQ(superseded->getReferenceCount(), 1u) << "only the test holds the superseded scene";
    }
}
