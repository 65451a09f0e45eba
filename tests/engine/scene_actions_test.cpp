// Actions: the value of every action kind at chosen times, the timing contract (time handed on between
// steps, exact frames over long runs), starting and stopping of nested actions, frame animation, tags,
// and call-backs that stop or remove things from inside a running action.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Sprite.h"

using namespace stage;

namespace {

// The float nearest to 1/60 lies slightly above it, so 60 frames add up to a hair more than one
// second and a 1 s action is reached on frame 60, not 61.
constexpr float kFrame = 1.0f / 60.0f;

// The frame (1-based, frames of kFrame) on which a clock started at frame 0 reaches `seconds`: frame
// times add up in double precision and a deadline within kTimeEpsilon counts as reached.
int frameReaching(double seconds) {
    // Multiplying by n instead of adding kFrame up keeps rounding from piling up. For 0.125 s, 7
    // frames give about 0.1167 and 8 give about 0.1333, so the result is 8; for 0 the loop does
    // not run and the result is 0.
    int n = 0;
    while (static_cast<double>(kFrame) * n + kTimeEpsilon < seconds) ++n;
    return n;
}

// Gives a test its own running scene with one plain node in it, and steps time in fixed frames
// through the director's main loop, so that results depend on frame counts and not on the clock of
// the machine.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        node_ = Node::create();
        scene_->addChild(node_);
    }
    // The fixture drops its own references before the director is reset, so it does not keep the
    // scene or the node alive past the director they ran under.
    void TearDown() override {
        node_ = nullptr;
        scene_ = nullptr;
        Director::resetInstance();
    }
    // The counter goes up before the loop runs, so a call-back fired inside mainLoop reads the
    // 1-based number of the frame in progress. That is the numbering frameReaching uses; counting
    // afterwards would make each recorded frame one too low.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++frame_;
            Director::getInstance()->mainLoop(kFrame);
        }
    }
    // Lets a test step actions with a delta of its own choosing, past the director's loop, or
    // count running actions over all nodes, which still works when the node itself is gone.
    ActionManager* manager() { return Director::getInstance()->getActionManager(); }

    RefPtr<Scene> scene_;
    RefPtr<Node> node_;
    // Counts from the start of the test, not from the start of an action. Comparing it with
    // frameReaching is therefore valid just for actions started before the first frame.
    int frame_ = 0;
};

// Counts how it is started, stepped and stopped.
class ProbeAction : public ActionInterval {
public:
    static RefPtr<ProbeAction> create(float duration) { return RefPtr<ProbeAction>(new ProbeAction(duration)); }
    // The base class runs first so that target and timing are set up as for a real interval
    // action; the counter is extra and changes nothing.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        ++starts;
    }
    void stop() override {
        ++stops;
        ActionInterval::stop();
    }
    // Keeps the last progress value and leaves the node alone, so a test can look at the timing
    // without any effect on the target.
    void update(float t) override { lastT = t; }
    // Passes on the duration alone, so a clone begins with zero counters and reports nothing that
    // happened to the original.
    RefPtr<Action> clone() const override { return create(duration_); }

    int starts = 0, stops = 0;
    // -1 lies outside the progress range of 0 to 1 and so marks a probe that has not been updated
    // yet.
    float lastT = -1.0f;

private:
    explicit ProbeAction(float d) : ActionInterval(d) {}
};

// Everything an action may change on a node.
struct Look {
    // The start is away from the origin on both axes, with x and y different, so a relative move
    // cannot pass for an absolute one and swapped axes show up.
    Vec2 position{10, 20};
    float scaleX = 1, scaleY = 1, rotation = 0;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    bool visible = true;

    static Look of(const Node& n) {
        // This is aggregate initialisation: the values must stay in the order in which the members
        // are declared. The scales and the rotation share a type, so swapping them would compile
        // without complaint.
        return {n.getPosition(), n.getScaleX(), n.getScaleY(), n.getRotation(), n.getOpacity(), n.getColor(), n.isVisible()};
    }
    void applyTo(Node& n) const {
        n.setPosition(position);
        n.setScale(scaleX, scaleY);
        n.setRotation(rotation);
        n.setOpacity(opacity);
        n.setColor(color);
        n.setVisible(visible);
    }
};

// Geometry is compared within the tolerance, while opacity, colour and visibility must match
// exactly, so a case also pins how fractions are rounded to whole bytes. The text in `what` names
// the failing case.
void expectLook(const Look& actual, const Look& expected, const std::string& what, float tolerance) {
    EXPECT_NEAR(actual.position.x, expected.position.x, tolerance) << what;
    EXPECT_NEAR(actual.position.y, expected.position.y, tolerance) << what;
    EXPECT_NEAR(actual.scaleX, expected.scaleX, tolerance) << what;
    EXPECT_NEAR(actual.scaleY, expected.scaleY, tolerance) << what;
    EXPECT_NEAR(actual.rotation, expected.rotation, tolerance) << what;
    EXPECT_EQ(actual.opacity, expected.opacity) << what;
    EXPECT_EQ(actual.color, expected.color) << what;
    EXPECT_EQ(actual.visible, expected.visible) << what;
}

RefPtr<Texture2D> tinyTexture() {
    // 8 x 8 pixels of 4 bytes are the 256 bytes given here, all 255, which is opaque white.
    // Another size needs another byte count.
    return Texture2D::createWithImage(Image::fromPremultipliedRgba(8, 8, std::vector<uint8_t>(256, 255)), "t.png");
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Values over time, for every kind
// ---------------------------------------------------------------------------------------------------
TEST_F(ActionTest, EveryActionKindHasTheRightValueAtChosenTimes) {
    struct Case {
        const char* name;
        // A factory rather than a finished action, so that the action is created when its case
        // runs and no state is shared between cases.
        std::function<RefPtr<Action>()> make;
        int frames;                          // frames of 1/60 s to run
        std::function<void(Look&)> expect;   // the change from the starting look (10, 20), scale 1, ...
        std::function<void(Look&)> prepare;  // a different starting look, when needed
    };
    // Leaves the look as it is. As `expect` it states that the action changes nothing, and as
    // `prepare` that the default start is used.
    auto none = [](Look&) {};
    // Expected values follow from progress t = frames / 60 / duration. MoveBy over 2 s at 30
    // frames has t = 0.25, so x = 10 + 25 = 35. Bytes round to nearest: FadeOut gives 255 * 0.75 =
    // 191.25, so 191, while FadeIn gives 63.75, so 64. With rate 2, EaseIn uses t * t, EaseOut the
    // square root of t (0.25 becomes 0.5, x = 60), and EaseInOut bends each half separately (0.25
    // becomes 0.125, x = 22.5).
    const Case cases[] = {
        {"MoveTo halfway", [] { return MoveTo::create(2, {110, 220}); }, 60, [](Look& l) { l.position = {60, 120}; }, none},
        {"MoveTo at the end", [] { return MoveTo::create(2, {110, 220}); }, 120, [](Look& l) { l.position = {110, 220}; }, none},
        {"MoveBy at a quarter", [] { return MoveBy::create(2, {100, 200}); }, 30, [](Look& l) { l.position = {35, 70}; }, none},
        {"MoveBy past the end", [] { return MoveBy::create(2, {100, 200}); }, 150, [](Look& l) { l.position = {110, 220}; }, none},
        // Two hops over 2 s of 50 points: top of the first hop at 0.5 s, ground between hops at 1 s.
        {"JumpBy top of a hop", [] { return JumpBy::create(2, {100, 0}, 50, 2); }, 30, [](Look& l) { l.position = {35, 70}; }, none},
        {"JumpBy between hops", [] { return JumpBy::create(2, {100, 0}, 50, 2); }, 60, [](Look& l) { l.position = {60, 20}; }, none},
        {"JumpBy lands", [] { return JumpBy::create(2, {100, 10}, 50, 2); }, 120, [](Look& l) { l.position = {110, 30}; }, none},
        {"JumpTo top", [] { return JumpTo::create(1, {110, 20}, 40, 1); }, 30, [](Look& l) { l.position = {60, 60}; }, none},
        {"JumpTo lands", [] { return JumpTo::create(1, {-5, 7}, 40, 3); }, 60, [](Look& l) { l.position = {-5, 7}; }, none},
        {"ScaleTo halfway", [] { return ScaleTo::create(1, 3); }, 30, [](Look& l) { l.scaleX = l.scaleY = 2; }, none},
        {"ScaleTo per axis", [] { return ScaleTo::create(1, 2, 4); }, 60, [](Look& l) { l.scaleX = 2; l.scaleY = 4; }, none},
        {"ScaleBy multiplies the start", [] { return ScaleBy::create(1, 3); }, 60,
         [](Look& l) { l.scaleX = 1.5f; l.scaleY = 6; }, [](Look& l) { l.scaleX = 0.5f; l.scaleY = 2; }},
        {"RotateTo halfway", [] { return RotateTo::create(1, 90); }, 30, [](Look& l) { l.rotation = 45; }, none},
        // The short way round, and the given angle at the end.
        {"RotateTo 350 -> 10 turns +20", [] { return RotateTo::create(1, 10); }, 30, [](Look& l) { l.rotation = 360; },
         [](Look& l) { l.rotation = 350; }},
        {"RotateTo 350 -> 10 ends on 10", [] { return RotateTo::create(1, 10); }, 60, [](Look& l) { l.rotation = 10; },
         [](Look& l) { l.rotation = 350; }},
        {"RotateTo 10 -> 350 turns -20", [] { return RotateTo::create(1, 350); }, 30, [](Look& l) { l.rotation = 0; },
         [](Look& l) { l.rotation = 10; }},
        {"RotateTo 180 -> -90 turns +90", [] { return RotateTo::create(1, -90); }, 30, [](Look& l) { l.rotation = 225; },
         [](Look& l) { l.rotation = 180; }},
        {"RotateTo from 720", [] { return RotateTo::create(1, 90); }, 30, [](Look& l) { l.rotation = 765; },
         [](Look& l) { l.rotation = 720; }},
        {"RotateBy two turns", [] { return RotateBy::create(1, 720); }, 15, [](Look& l) { l.rotation = 180; }, none},
        {"FadeTo halfway", [] { return FadeTo::create(1, 55); }, 30, [](Look& l) { l.opacity = 155; }, none},
        {"FadeOut at a quarter", [] { return FadeOut::create(1); }, 15, [](Look& l) { l.opacity = 191; }, none},
        {"FadeOut ends at 0", [] { return FadeOut::create(1); }, 60, [](Look& l) { l.opacity = 0; }, none},
        {"FadeIn from 0", [] { return FadeIn::create(1); }, 15, [](Look& l) { l.opacity = 64; },
         [](Look& l) { l.opacity = 0; }},
        {"FadeIn ends opaque", [] { return FadeIn::create(1); }, 60, [](Look& l) { l.opacity = 255; },
         [](Look& l) { l.opacity = 100; }},
        {"TintTo at a quarter", [] { return TintTo::create(1, 0, 100, 255); }, 15, [](Look& l) { l.color = {191, 216, 255}; }, none},
        {"TintTo at the end", [] { return TintTo::create(1, Color3B(0, 100, 250)); }, 60, [](Look& l) { l.color = {0, 100, 250}; }, none},
        {"DelayTime changes nothing", [] { return DelayTime::create(1); }, 90, none, none},
        {"Show", [] { return Show::create(); }, 1, [](Look& l) { l.visible = true; }, [](Look& l) { l.visible = false; }},
        {"Hide", [] { return Hide::create(); }, 1, [](Look& l) { l.visible = false; }, none},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); }, 1, [](Look& l) { l.visible = false; }, none},
        {"Place", [] { return Place::create({-3, 4}); }, 1, [](Look& l) { l.position = {-3, 4}; }, none},
        // Easing: the progress bent by the curve, the ends exact.
        {"EaseIn rate 2 at half", [] { return EaseIn::create(MoveBy::create(1, {100, 0}), 2); }, 30,
         [](Look& l) { l.position.x = 35; }, none},
        {"EaseOut rate 2 at a quarter", [] { return EaseOut::create(MoveBy::create(1, {100, 0}), 2); }, 15,
         [](Look& l) { l.position.x = 60; }, none},
        {"EaseInOut rate 2 at a quarter", [] { return EaseInOut::create(MoveBy::create(1, {100, 0}), 2); }, 15,
         [](Look& l) { l.position.x = 22.5f; }, none},
        {"EaseInOut rate 2 at three quarters", [] { return EaseInOut::create(MoveBy::create(1, {100, 0}), 2); }, 45,
         [](Look& l) { l.position.x = 97.5f; }, none},
        {"EaseIn rate 3 at the end", [] { return EaseIn::create(MoveTo::create(1, {7, 9}), 3); }, 60,
         [](Look& l) { l.position = {7, 9}; }, none},
        {"EaseIn drives a sequence", [] {
             // The curve bends the time of the whole sequence, not of each step. 90 of 120 frames
             // give t = 0.75, squared 0.5625, which is 1.125 s into the 2 s: the first move is
             // complete and the second is at 0.125, so y = 20 + 12.5.
             return EaseIn::create(Sequence::create(MoveBy::create(1, {100, 0}), MoveBy::create(1, {0, 100})), 2);
         }, 90, [](Look& l) { l.position = {110, 32.5f}; }, none},
        // Composites.
        {"Sequence in its second step", [] { return Sequence::create(MoveBy::create(1, {100, 0}), MoveBy::create(1, {0, 100})); },
         90, [](Look& l) { l.position = {110, 70}; }, none},
        {"Spawn runs together", [] { return Spawn::create(MoveBy::create(1, {100, 0}), FadeOut::create(2)); }, 90,
         [](Look& l) { l.position.x = 110; l.opacity = 64; }, none},
        {"Repeat in its third run", [] { return Repeat::create(MoveBy::create(1, {10, 0}), 3); }, 150,
         [](Look& l) { l.position.x = 35; }, none},
        {"Repeat done", [] { return Repeat::create(MoveBy::create(1, {10, 0}), 3); }, 200,
         [](Look& l) { l.position.x = 40; }, none},
        {"RepeatForever", [] { return RepeatForever::create(RotateBy::create(1, 90)); }, 210,
         [](Look& l) { l.rotation = 315; }, none},
        // Reverses.
        {"MoveBy reversed", [] { return MoveBy::create(1, {100, 200})->reverse(); }, 60,
         [](Look& l) { l.position = {-90, -180}; }, none},
        {"JumpBy reversed", [] { return JumpBy::create(1, {100, 0}, 30, 1)->reverse(); }, 30,
         [](Look& l) { l.position = {-40, 50}; }, none},
        {"ScaleBy reversed", [] { return ScaleBy::create(1, 4)->reverse(); }, 60,
         [](Look& l) { l.scaleX = l.scaleY = 0.25f; }, none},
        {"RotateBy reversed", [] { return RotateBy::create(1, 90)->reverse(); }, 60, [](Look& l) { l.rotation = -90; }, none},
        {"FadeIn reversed fades out", [] { return FadeIn::create(1)->reverse(); }, 60, [](Look& l) { l.opacity = 0; }, none},
        {"FadeOut reversed fades in", [] { return FadeOut::create(1)->reverse(); }, 60, [](Look& l) { l.opacity = 255; },
         [](Look& l) { l.opacity = 0; }},
        {"Sequence reversed: steps reversed, in reverse order", [] {
             // After 1.5 s the reversed second move has run fully, taking y from 20 to -80, and
             // the reversed first move is halfway, taking x from 10 to -40. Reversing the steps
             // without their order would give (-90, -30) instead.
             return Sequence::create(MoveBy::create(1, {100, 0}), MoveBy::create(1, {0, 100}))->reverse();
         }, 90, [](Look& l) { l.position = {-40, -80}; }, none},
        {"Spawn reversed", [] { return Spawn::create(MoveBy::create(1, {100, 0}), RotateBy::create(2, 90))->reverse(); },
         60, [](Look& l) { l.position.x = -90; l.rotation = -45; }, none},
        {"DelayTime reversed is a delay",
         [] { return Sequence::create(DelayTime::create(1)->reverse(), Hide::create()); }, 59, none, none},
    };
    for (const Case& c : cases) {
        RefPtr<Node> node = Node::create();
        Look start;
        c.prepare(start);
        // The look has to be in place before runAction, because relative and "To" actions take
        // their starting values from the node when they start.
        start.applyTo(*node);
        scene_->addChild(node);
        node->runAction(c.make());
        frames(c.frames);
        // Starting from a copy of the start look means a case names just what should change, and
        // every other property in Look is still checked to have stayed the same.
        Look expected = start;
        c.expect(expected);
        // The tolerance absorbs float error but not a wrong frame: MoveBy of 100 points in 2 s
        // moves about 0.83 points a frame, far more than 0.02.
        expectLook(Look::of(*node), expected, c.name, 0.02f);
        // Some cases stop in mid-action and RepeatForever has no end of its own, so the node is
        // taken out before the next case runs its frames.
        scene_->removeChild(node);
    }
}

TEST_F(ActionTest, ToActionsEndExactlyOnTheirValues) {
    // Frame times do not add up to the duration exactly; the last step still lands on the value itself.
    node_->setPosition(0.1f, 0.7f);
    node_->runAction(Spawn::create(MoveTo::create(0.7f, {1000.3f, -77.7f}), ScaleTo::create(0.7f, 0.3f),
                                   RotateTo::create(0.7f, 33.3f)));
    // 0.7 s is 42 frames, and the 43rd leaves room for rounding at the boundary. It also shows
    // that a frame past the end does not push the values further.
    frames(43);
    // Exact equality is intended. Computing start + (end - start) in float can miss the end value
    // by a rounding step, so a tolerance here would hide what the test is about.
    EXPECT_EQ(node_->getPosition(), Vec2(1000.3f, -77.7f));
    EXPECT_EQ(node_->getScaleX(), 0.3f);
    EXPECT_EQ(node_->getRotation(), 33.3f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, TheLastUpdateIsExactlyOne) {
    RefPtr<ProbeAction> probe = ProbeAction::create(0.1f);
    node_->runAction(probe);
    frames(5);
    // Five frames are about 0.083 s of the 0.1 s, so progress has to be below 1 here; otherwise
    // the check after the next frame would prove nothing about when the end came.
    EXPECT_LT(probe->lastT, 1.0f);
    frames(1);  // 6 frames of 1/60 s are 0.1 s within float rounding
    EXPECT_EQ(probe->lastT, 1.0f);
    EXPECT_EQ(probe->stops, 1);
}

// A relative move must add its change for each step to wherever the node is now. If it set start
// plus progress instead, the second move would overwrite the first and the jump made halfway would
// be lost: x is 50 + 1000 + 50 = 1100.
TEST_F(ActionTest, MoveByAddsUpWithOtherMoves) {
    node_->setPosition(0, 0);
    node_->runAction(MoveBy::create(1, {100, 0}));
    node_->runAction(MoveBy::create(1, {0, 50}));
    frames(30);
    node_->setPosition(node_->getPosition() + Vec2(1000, 0));  // moved by the game meanwhile
    frames(30);
    EXPECT_NEAR(node_->getPositionX(), 1100.0f, 1e-3f);
    EXPECT_NEAR(node_->getPositionY(), 50.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------------
// Time handed on between steps
// ---------------------------------------------------------------------------------------------------
TEST_F(ActionTest, AThousandRepeatsOfASequenceFireEveryCallBackOnItsExactFrame) {
    // 0.25 + 0.125 + 0.3 s per run: 0.125 s is 7.5 frames, so any time lost at a step or a restart would
    // move the call-backs by a frame within a few runs, and by many frames over a thousand.
    const double steps[3] = {0.25, 0.125, 0.3};
    // The actions hold float durations, so the deadlines are built from the same floats widened to
    // double. Using 0.3 itself would differ from 0.3f by about 1.2e-8 s a run, which adds up to
    // about 1.2e-5 s over a thousand runs.
    const double period = static_cast<double>(0.25f) + static_cast<double>(0.125f) + static_cast<double>(0.3f);
    std::vector<std::pair<int, int>> fired;  // (frame, which)
    // The frame number is read when the call-back fires, not when it is made, and `which` is
    // copied so that each call-back keeps its own step index.
    auto record = [&](int which) { return CallFunc::create([&fired, this, which] { fired.push_back({frame_, which}); }); };
    node_->runAction(Repeat::create(Sequence::create(DelayTime::create(0.25f), record(0), DelayTime::create(0.125f), record(1),
                                                     DelayTime::create(0.3f), record(2)),
                                    1000));
    // Two spare frames let slightly late call-backs still arrive, so they are reported below with
    // their frame instead of just making the count too small.
    int total = frameReaching(period * 1000) + 2;
    frames(total);

    // The loop below indexes `fired` by run and step, so a wrong count has to end the test here
    // rather than read past the end.
    ASSERT_EQ(fired.size(), 3000u);
    size_t wrong = 0;
    for (int run = 0; run < 1000; ++run) {
        // Each run's start is multiplied out afresh, so rounding in the expectation does not grow
        // from run to run.
        double at = period * run;
        for (int k = 0; k < 3; ++k) {
            // Uses the value DelayTime was given. In run 0 the deadlines are 0.25, 0.375 and about
            // 0.675 s, which fall on frames 15, 23 and 41.
            at += static_cast<double>(static_cast<float>(steps[k]));
            auto [frame, which] = fired[static_cast<size_t>(run * 3 + k)];
            EXPECT_EQ(which, k);
            // The counter goes up on every mismatch, but just the first five are printed; one lost
            // frame early on would otherwise produce thousands of messages. The total is checked
            // after the loop.
            if (frame != frameReaching(at) && wrong++ < 5) {
                ADD_FAILURE() << "run " << run << " step " << k << " fired on frame " << frame << ", due on " << frameReaching(at);
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverLosesNoTimeAtItsRestart) {
    std::vector<int> fired;
    node_->setPosition(0, 0);
    node_->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.125f), CallFunc::create([&] { fired.push_back(frame_); }))));
    RefPtr<Node> mover = Node::create();
    scene_->addChild(mover);
    // The same period without a call-back: its position is a running total, so time dropped at any
    // restart shows up as missing distance.
    mover->runAction(RepeatForever::create(MoveBy::create(0.125f, {1, 0})));
    frames(600);
    // 10 s: 80 runs, the k-th ending on the frame that reaches k * 0.125 s (8, 15, 23, 30, ...).
    ASSERT_EQ(fired.size(), 80u);
    for (size_t k = 1; k <= fired.size(); ++k) EXPECT_EQ(fired[k - 1], frameReaching(0.125 * static_cast<double>(k))) << k;
    // One point per 0.125 s means the distance is the elapsed time divided by 0.125, about 80
    // after 600 frames. Dropping the overshoot of each run would leave it clearly short.
    EXPECT_NEAR(mover->getPositionX(), 600 * static_cast<double>(kFrame) / 0.125, 1e-3);
}

TEST_F(ActionTest, AFrameThatCrossesSeveralStepsRunsEachInOrder) {
    std::vector<std::string> log;
    // The log keeps the order of the calls as well as the fact that they happened, which a set of
    // flags could not show.
    auto note = [&](const char* what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    node_->setPosition(0, 0);
    node_->runAction(Sequence::create(note("a"), DelayTime::create(0.1f), note("b"), MoveBy::create(0.2f, {10, 0}),
                                      note("c"), Hide::create(), note("d"), MoveBy::create(1.0f, {0, 100})));
    // Steps the manager directly, so the delta arrives as one piece. The last move gets 0.2 of its
    // 1 s, which is why y is expected at 100 * 0.2 = 20.
    manager()->update(0.5f);  // one long frame: 0.1 + 0.2 are used, 0.2 s go to the last move
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(node_->isVisible());
    EXPECT_NEAR(node_->getPositionX(), 10.0f, 1e-4f);
    EXPECT_NEAR(node_->getPositionY(), 20.0f, 1e-3f);
}

TEST_F(ActionTest, ZeroLengthAndSingleStepActionsCompleteOnTheirFirstStep) {
    struct Case {
        const char* name;
        std::function<RefPtr<Action>()> make;
        Vec2 after;
    };
    // The expected positions start from (0, 0). The repeat has to do all four runs in a single
    // frame to reach 4, and the spawn has to apply its members in the order given: Place sets (2,
    // 2), then the move adds 1 to x.
    const Case cases[] = {
        {"MoveBy of no duration", [] { return MoveBy::create(0, {5, 0}); }, {5, 0}},
        {"negative duration taken as zero", [] { return MoveTo::create(-1, {3, 3}); }, {3, 3}},
        {"sequence of one", [] { return Sequence::create(MoveBy::create(0, {0, 5})); }, {0, 5}},
        {"empty sequence", [] { return Sequence::create(); }, {0, 0}},
        {"repeat of a zero-length step", [] { return Repeat::create(MoveBy::create(0, {1, 0}), 4); }, {4, 0}},
        {"repeat zero times", [] { return Repeat::create(MoveBy::create(1, {1, 0}), 0); }, {0, 0}},
        {"spawn of instants", [] { return Spawn::create(Place::create({2, 2}), MoveBy::create(0, {1, 0})); }, {3, 2}},
    };
    for (const Case& c : cases) {
        RefPtr<Node> n = Node::create();
        scene_->addChild(n);
        n->runAction(c.make());
        frames(1);
        EXPECT_EQ(n->getPosition(), c.after) << c.name;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
        scene_->removeChild(n);
    }
    // A zero-length step repeated forever runs once a frame instead of without end.
    int runs = 0;
    // The inner action uses up no time, so a loop that restarted it for as long as time was left
    // would not return. One run a frame is the expected limit, hence 3 runs in 3 frames.
    node_->runAction(RepeatForever::create(CallFunc::create([&] { ++runs; })));
    frames(3);
    EXPECT_EQ(runs, 3);
}

// ---------------------------------------------------------------------------------------------------
// Starting and stopping nested actions
// ---------------------------------------------------------------------------------------------------
TEST_F(ActionTest, CompositesStartEachInnerActionWhenReachedAndStopTheRunningOne) {
    // The probes are held by the test and also handed to the composites, so the counters read
    // below are those of the very objects that run.
    RefPtr<ProbeAction> a = ProbeAction::create(0.5f), b = ProbeAction::create(0.5f);
    Action* seq = node_->runAction(Sequence::create(a, b));
    // No frame has run yet: starting the sequence already starts its first step, inside runAction.
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(b->starts, 0) << "the second step starts when it is reached";
    // 30 frames are the 0.5 s of the first step, so the change to the second step happens within
    // this call.
    frames(30);
    EXPECT_EQ(a->stops, 1) << "a finished step is stopped before the next starts";
    EXPECT_EQ(b->starts, 1);
    frames(5);
    node_->stopAction(seq);
    EXPECT_EQ(b->stops, 1) << "stopping the sequence stops its running step";
    EXPECT_EQ(a->stops, 1);

    RefPtr<ProbeAction> r = ProbeAction::create(0.25f);
    node_->runAction(Repeat::create(r, 3));
    // Three runs of 0.25 s take 45 frames, and one more gives room for rounding. The same inner
    // action is started and stopped again for each run, so both counters reach 3.
    frames(46);
    EXPECT_EQ(r->starts, 3);
    EXPECT_EQ(r->stops, 3);

    RefPtr<ProbeAction> s1 = ProbeAction::create(0.25f), s2 = ProbeAction::create(1.0f);
    Action* spawn = node_->runAction(Spawn::create(s1, s2));
    EXPECT_EQ(s1->starts + s2->starts, 2) << "a spawn starts all at once";
    // 20 frames are about 0.33 s, past the end of the 0.25 s action but well inside the 1 s one,
    // so the spawn is stopped while one member is done and the other is running.
    frames(20);
    EXPECT_EQ(s1->stops, 1);
    EXPECT_EQ(s2->stops, 0);
    node_->stopAction(spawn);
    EXPECT_EQ(s2->stops, 1);
    EXPECT_EQ(s1->stops, 1) << "a finished inner action is not stopped twice";

    RefPtr<ProbeAction> f = ProbeAction::create(1.0f);
    RefPtr<ProbeAction> eased = ProbeAction::create(1.0f);
    node_->runAction(RepeatForever::create(f));
    node_->runAction(EaseIn::create(eased, 2));
    frames(10);
    // The probes are not known to the node directly, just through their wrappers, so a stop has to
    // be passed inwards by RepeatForever and EaseIn alike.
    node_->stopAllActions();
    EXPECT_EQ(f->stops, 1);
    EXPECT_EQ(eased->stops, 1);
}

TEST_F(ActionTest, ClonesRunIndependentlyOfTheirOriginal) {
    RefPtr<Sequence> original = Sequence::create(MoveBy::create(1, {10, 0}), RotateBy::create(1, 90));
    RefPtr<Node> other = Node::create();
    scene_->addChild(other);
    node_->setPosition(0, 0);
    node_->runAction(original);
    frames(30);
    // Cloned while the original is 0.5 s into its run, so a clone that copied elapsed time or the
    // current step would fail. After 60 more frames the original is at 1.5 s, half through its
    // turn, and the clone is at 1 s, with its move done and its turn about to begin.
    other->runAction(cloneAs(*original));
    frames(60);
    EXPECT_NEAR(node_->getPositionX(), 10.0f, 1e-4f);
    EXPECT_NEAR(node_->getRotation(), 45.0f, 0.01f);
    EXPECT_NEAR(other->getPositionX(), 10.0f, 1e-4f) << "the clone starts from the beginning";
    EXPECT_NEAR(other->getRotation(), 0.0f, 1e-3f);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    Action* move = node_->runAction(MoveBy::create(1, {10, 0}));
    move->setTag(7);
    Action* turn = node_->runAction(RotateBy::create(1, 10));
    turn->setTag(7);
    Action* fade = node_->runAction(FadeOut::create(1));
    fade->setTag(9);
    EXPECT_EQ(node_->getActionByTag(7), move) << "the first with the tag";
    EXPECT_EQ(node_->getActionByTag(9), fade);
    EXPECT_EQ(node_->getActionByTag(1), nullptr);

    // Stops a single action, the first one with the tag, so `turn` becomes the one found under 7
    // and two actions are left. The variant with All, used below, takes both actions tagged 9 and
    // leaves just the turn.
    node_->stopActionByTag(7);
    EXPECT_EQ(node_->getActionByTag(7), turn);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 2u);
    Action* again = node_->runAction(ScaleBy::create(1, 2));
    again->setTag(9);
    node_->stopAllActionsByTag(9);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    frames(60);
    // Exact zero is right here, as the move was stopped before any frame ran. The same goes for
    // the opacity of 255 after the stopped fade.
    EXPECT_EQ(node_->getPositionX(), 0.0f) << "the stopped move never ran";
    EXPECT_EQ(node_->getOpacity(), 255);
    EXPECT_NEAR(node_->getRotation(), 10.0f, 1e-4f);
}

TEST_F(ActionTest, TargetedActionMovesItsTargetAndKeepsItAlive) {
    struct Counted : Node {
        // Counts through a pointer to a variable of the test, since a member could not be read
        // once the node is gone. The pointer has to be set before the node can die.
        ~Counted() override { ++*deaths; }
        int* deaths = nullptr;
    };
    int deaths = 0;
    RefPtr<Counted> other(new Counted());
    other->deaths = &deaths;
    other->setPosition(0, 0);
    // Does not own the node: it may be used just while something else holds the node, here until
    // `deaths` becomes 1.
    Counted* raw = other.get();
    bool after = false;
    float xAtTheEnd = 0.0f;
    // The final position is taken inside the call-back, when the unfinished sequence still holds
    // the target. After the last frames the node is destroyed and `raw` can no longer be read.
    node_->runAction(Sequence::create(TargetedAction::create(other, MoveBy::create(0.5f, {40, 0})),
                                      CallFunc::create([&] { after = true; xAtTheEnd = raw->getPositionX(); })));
    other = nullptr;  // only the action holds it now
    frames(15);
    EXPECT_EQ(deaths, 0);
    EXPECT_NEAR(raw->getPositionX(), 20.0f, 1e-3f);
    EXPECT_EQ(node_->getPosition(), Vec2(0, 0)) << "the node running it does not move";
    frames(15);
    EXPECT_TRUE(after);
    EXPECT_EQ(xAtTheEnd, 40.0f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(deaths, 1) << "released with the finished action";
}

// ---------------------------------------------------------------------------------------------------
// Changes from inside a running action
// ---------------------------------------------------------------------------------------------------
TEST_F(ActionTest, ACallBackMayStopEverythingOrRemoveItsNode) {
    struct Case {
        const char* name;
        std::function<void(Node*)> inside;
        bool stillInScene;
    };
    const Case cases[] = {
        {"stop all actions", [](Node* n) { n->stopAllActions(); }, true},
        {"remove from the parent", [](Node* n) { n->removeFromParent(); }, false},
        {"remove without cleanup, then stop", [](Node* n) { n->removeFromParentAndCleanup(false); n->stopAllActions(); }, false},
        {"cleanup the whole scene", [](Node* n) { n->getParent()->cleanup(); }, true},
        {"stop then run a new action", [](Node* n) { n->stopAllActions(); n->runAction(MoveBy::create(1, {0, 1})); }, true},
    };
    for (const Case& c : cases) {
        int after = 0;
        size_t childrenBefore = scene_->getChildrenCount();
        RefPtr<Node> n = Node::create();
        Node* raw = n.get();
        scene_->addChild(n);
        // The call-back runs three levels deep, inside a sequence inside a repeat, so a stop made
        // there has to keep the sequence from its next step and the repeat from its next run. 0.05
        // s is 3 frames, and 30 frames leave time for all three runs if the stop failed.
        n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.05f), CallFuncN::create(c.inside),
                                                     CallFunc::create([&] { ++after; }), DelayTime::create(0.05f)),
                                    3));
        // A second action on the same node, due on the same frame but added later. It checks that
        // actions stopped by an earlier one are not stepped any more in the rest of that frame.
        n->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] { ++after; })));
        n = nullptr;  // owned by the scene (and the running actions): a removed node dies in the frame
        frames(30);
        EXPECT_EQ(after, 0) << c.name << ": nothing after the call-back runs";
        EXPECT_EQ(scene_->getChildrenCount(), childrenBefore + (c.stillInScene ? 1 : 0)) << c.name;
        // `raw` owns nothing, and in the removal cases the node may already be destroyed, so it is
        // used just where the scene still holds the node.
        if (c.stillInScene) scene_->removeChild(raw);
    }
    // Asked of the manager and not of a node, because the nodes are gone. It also covers the case
    // that started a new 1 s move, which is still unfinished after 30 frames and has to go with
    // its node.
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RemoveSelfTakesTheNodeOutAndEndsItsSequence) {
    bool after = false;
    node_->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })));
    // Leaves the fixture without a reference, so the removal inside the sequence takes away an
    // owner of the node whose action is being stepped at that moment.
    node_ = nullptr;
    frames(10);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_FALSE(after) << "cleanup stops the sequence the removal is part of";
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsAddedDuringTheFrameStartOnTheNext) {
    RefPtr<Node> other = Node::create();
    scene_->addChild(other);
    other->setPosition(0, 0);
    node_->setPosition(0, 0);
    // Started from a call-back in the middle of an update, once for the stepping node and once for
    // another. Had either been stepped in that same frame, its x would be 1 instead of 0, since 60
    // points a second is 1 point a frame.
    node_->runAction(CallFunc::create([&] {
        other->runAction(MoveBy::create(1, {60, 0}));
        node_->runAction(MoveBy::create(1, {60, 0}));
    }));
    frames(1);
    EXPECT_EQ(other->getPositionX(), 0.0f);
    EXPECT_EQ(node_->getPositionX(), 0.0f);
    frames(1);
    EXPECT_NEAR(other->getPositionX(), 1.0f, 1e-4f);
    EXPECT_NEAR(node_->getPositionX(), 1.0f, 1e-4f);
}

// The same whichever node gets the new action: the one whose action is stepping, one without
// actions, or one whose actions the frame steps before or after the stepping one.
TEST_F(ActionTest, AnActionAddedDuringTheUpdateFirstStepsInTheNextFrameOnAnyNode) {
    struct Case {
        const char* target;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // they just choose one of the four nodes passed in.
        Node* (*pick)(Node* stepping, Node* earlier, Node* later, Node* idle);
    };
    const Case cases[] = {
        {"the stepping node", [](Node* s, Node*, Node*, Node*) { return s; }},
        {"a node without actions", [](Node*, Node*, Node*, Node* i) { return i; }},
        {"a node stepped earlier in the frame", [](Node*, Node* e, Node*, Node*) { return e; }},
        {"a node stepped later in the frame", [](Node*, Node*, Node* l, Node*) { return l; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        RefPtr<Node> earlier = Node::create(), later = Node::create(), idle = Node::create();
        for (Node* n : {earlier.get(), later.get(), idle.get()}) scene_->addChild(n);
        // Actions run per node in the order the nodes first got one.
        earlier->runAction(DelayTime::create(10));
        // The order of these three calls makes `earlier` and `later` what their names say. The 10
        // s delays outlast the two frames of a case, so each node keeps its place in the order.
        node_->runAction(DelayTime::create(10));
        later->runAction(DelayTime::create(10));
        Node* target = c.pick(node_.get(), earlier.get(), later.get(), idle.get());
        target->setPosition(0, 0);
        node_->runAction(CallFunc::create([&] { target->runAction(MoveBy::create(1, {60, 0})); }));
        frames(1);
        EXPECT_EQ(target->getPositionX(), 0.0f) << "not stepped in the frame that added it";
        frames(1);
        EXPECT_NEAR(target->getPositionX(), 1.0f, 1e-4f) << "stepped from the next frame on, one frame's worth";
        // node_ is used again by the next case. With its delay still running it would stay ahead
        // of that case's new `earlier` node, and the stepping order would be wrong.
        for (Node* n : {node_.get(), earlier.get(), later.get(), idle.get()}) n->stopAllActions();
        for (Node* n : {earlier.get(), later.get(), idle.get()}) scene_->removeChild(n);
    }
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsOutOfTheRunningScene) {
    RefPtr<Node> n = Node::create();
    n->setPosition(0, 0);
    n->runAction(MoveBy::create(1, {60, 0}));
    frames(30);
    EXPECT_EQ(n->getPositionX(), 0.0f) << "not running yet";
    scene_->addChild(n);
    frames(30);
    // Passing false skips the cleanup, so the move is kept and merely waits. Its 60 frames of
    // running time are the 30 before this and the 30 after the node is added again; the 30 in
    // between must not count.
    scene_->removeChild(n, false);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3f);
    scene_->addChild(n);
    frames(30);
    EXPECT_EQ(n->getPositionX(), 60.0f);
}

// ---------------------------------------------------------------------------------------------------
// Frame animation
// ---------------------------------------------------------------------------------------------------
class AnimateTest : public ActionTest {
protected:
    // The base set-up comes first because the sprite is added to the scene it creates.
    void SetUp() override {
        ActionTest::SetUp();
        RefPtr<Texture2D> texture = tinyTexture();
        original_ = SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8));
        // The rectangles overlap and the picture is one colour, which does not matter: frames are
        // told apart as objects, not by what they show.
        for (int i = 0; i < 4; ++i) frames_.push_back(SpriteFrame::createWithTexture(texture, Rect(float(i), 0, 2, 2)));
        sprite_ = Sprite::createWithSpriteFrame(original_);
        ASSERT_TRUE(sprite_);
        scene_->addChild(sprite_);
    }
    void TearDown() override {
        sprite_ = nullptr;
        ActionTest::TearDown();
    }
    // Index of the shown frame in frames_, -1 for the original, -2 for anything else.
    int shown() const {
        RefPtr<SpriteFrame> f = sprite_->getSpriteFrame();
        if (f == original_) return -1;
        for (size_t i = 0; i < frames_.size(); ++i) {
            if (f == frames_[i]) return static_cast<int>(i);
        }
        return -2;
    }

    RefPtr<SpriteFrame> original_;
    std::vector<RefPtr<SpriteFrame>> frames_;
    RefPtr<Sprite> sprite_;
};

TEST_F(AnimateTest, ShowsFrameNAtNTimesTheDelayThroughEveryLoopThenRestores) {
    struct Case {
        const char* name;
        float delay;
        unsigned loops;
        bool restore;
    };
    const Case cases[] = {
        {"0.125 s a frame (7.5 frames), 2 loops, restore", 0.125f, 2, true},
        {"0.1 s a frame, once, keep the last frame", 0.1f, 1, false},
        {"a frame per frame, 3 loops", 1.0f / 60.0f, 3, true},
    };
    for (const Case& c : cases) {
        // The case that keeps its last frame leaves the sprite on frame 3, so the original is put
        // back before each run; otherwise a restoring animation would go back to the wrong frame.
        sprite_->setSpriteFrame(original_.get());
        RefPtr<Animation> animation = Animation::create(frames_, c.delay, c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        sprite_->runAction(Animate::create(animation));
        const size_t total = frames_.size() * c.loops;
        // The first frame on which the whole animation is over: 0.125 s * 8 = 1 s gives frame 60,
        // and 0.1 s * 4 gives frame 24.
        const int last = frameReaching(static_cast<double>(c.delay) * static_cast<double>(total));
        for (int f = 1; f <= last; ++f) {
            frames(1);
            double now = static_cast<double>(kFrame) * f;
            // Counts the delays passed so far over all loops, using the epsilon of the timing code
            // so that a boundary falls on the same frame. At 0.125 s, frame 8 is at 0.133 s and
            // gives 1; frame 45 is at 0.75 s and gives 6, which is frame 6 % 4 = 2 of the second
            // loop.
            size_t due = std::min(total - 1, static_cast<size_t>(std::floor((now + kTimeEpsilon) / c.delay)));
            // On the ending frame the restore has already happened within the step, so the
            // original is expected at once; without it the sprite stays on index 3.
            int expected = f == last ? (c.restore ? -1 : 3) : static_cast<int>(due % frames_.size());
            ASSERT_EQ(shown(), expected) << c.name << " on frame " << f;
        }
        EXPECT_EQ(sprite_->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(AnimateTest, AStoppedAnimationRestoresTheOriginalFrameOnlyWhenAsked) {
    RefPtr<Animation> animation = Animation::create(frames_, 0.1f, 1);
    animation->setRestoreOriginalFrame(true);
    Action* a = sprite_->runAction(Animate::create(animation));
    // 13 frames are about 0.217 s, so frame 2 is shown and the animation is stopped well before
    // its end at 0.4 s.
    frames(13);
    EXPECT_EQ(shown(), 2);
    sprite_->stopAction(a);
    EXPECT_EQ(shown(), -1);

    animation->setRestoreOriginalFrame(false);
    a = sprite_->runAction(Animate::create(animation));
    frames(13);
    sprite_->stopAction(a);
    EXPECT_EQ(shown(), 2);

    // Repeated forever, it loops without losing time and shows frame 0 again after the last.
    animation->setRestoreOriginalFrame(false);
    sprite_->runAction(RepeatForever::create(Animate::create(animation)));
    std::vector<int> seen;
    for (int f = 0; f < 47; ++f) {  // two loops of 24 frames; the 48th would start a third
        frames(1);
        // Records changes and not every frame. Time lost at the restart would still give this
        // list, but a wrong frame shown between the loops, or a skipped one, would not.
        if (seen.empty() || seen.back() != shown()) seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST_F(AnimateTest, OnANodeThatIsNotASpriteItOnlyTakesItsTime) {
    // The capture has to exist before the action is started, so that the message is caught whether
    // it is logged at the start or at a later step.
    ScopedLogCapture capture;
    node_->runAction(Animate::create(Animation::create(frames_, 0.1f, 1)));
    // Four frames of 0.1 s take 24 frames. The action must still use up that time on a plain node,
    // so that steps placed after it in a sequence keep their timing.
    frames(24);
    EXPECT_TRUE(capture.contains("not a sprite"));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(Animate::create(nullptr));
}
