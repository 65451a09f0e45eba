// HuaHua: the angle, where the dots go, tracing with a finger through the real touch dispatch, the
// win, refresh, the demonstrating hand, and strokes that cannot be traced.
#include "Classes/HuaHua.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Menu.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/game/PageModeTestSupport.h"

namespace {

using pagemodetest::character;
using pagemodetest::stroke;
using stage::Vec2;
using Strings = std::vector<std::string>;

class HuaHuaTest : public pagemodetest::PageModeTest {
protected:
    HuaHua* open(const config_zi& zi = character()) {
        stage::RefPtr<HuaHua> layer = HuaHua::create();
        layer->init(zi, 0);
        layer_ = show(layer);
        return layer_;
    }
    // World location of a point of the tracing picture.
    Vec2 world(Vec2 inPicture) const { return layer_->getZiSprite()->convertToWorldSpace(inPicture); }
    void down(Vec2 p) { host().touchDown(world(p).x, world(p).y); }
    void moveTo(Vec2 p) { host().touchMove(world(p).x, world(p).y); }
    void up(Vec2 p) { host().touchUp(world(p).x, world(p).y); }
    Vec2 dotAt(int stroke, int dot) const { return layer_->getDots()[stroke][dot]->getPosition(); }
    int hiddenDots(int stroke) const {
        int n = 0;
        for (const stage::Sprite* dot : layer_->getDots()[stroke]) n += !dot->isVisible();
        return n;
    }
    // Traces a whole stroke in one touch, one move per dot, and lifts the finger at its end.
    void traceStroke(int stroke) {
        down(dotAt(stroke, 0));
        for (size_t i = 0; i < layer_->getDots()[stroke].size(); ++i) moveTo(dotAt(stroke, static_cast<int>(i)));
        up(layer_->getDots()[stroke].back()->getPosition());
        frames(1);
    }

    HuaHua* layer_ = nullptr;
};

TEST_F(HuaHuaTest, AngleIsTheCompassDirectionClockwiseFromUp) {
    const struct {
        Vec2 to;
        float degrees;
    } table[] = {
        {{0, 5}, 0},     {{5, 0}, 90},     {{0, -5}, 180},   {{-5, 0}, -90},  {{0, 0}, 180},
        {{3, 3}, 45},    {{3, -3}, 135},   {{-3, -3}, 225},  {{-3, 3}, 315},
        {{1, std::sqrt(3.0f)}, 30},  // 60 degrees above the x axis
    };
    for (const auto& row : table) {
        EXPECT_NEAR(HuaHua::getAngle({10, 10}, Vec2(10 + row.to.x, 10 + row.to.y)), row.degrees, 1e-3)
            << row.to.x << "," << row.to.y;
    }
}

TEST_F(HuaHuaTest, DotsAreAtMostTenApartAlongEachSegmentPlusTheLastPoint) {
    const struct {
        std::vector<Vec2> points;
        std::vector<Vec2> dots;
    } table[] = {
        {{{0, 0}, {25, 0}}, {{0, 0}, {12.5f, 0}, {25, 0}}},  // 25 apart: two dots, then the end
        {{{0, 0}, {0, 5}}, {{0, 0}, {0, 5}}},                // 5 apart: one
        {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},                // no length: still one
        {{{0, 0}, {20, 0}, {20, 10}}, {{0, 0}, {10, 0}, {20, 0}, {20, 10}}},
    };
    for (const auto& row : table) {
        config_zi zi = character();
        zi.stroke_count = 1;
        zi.strokes[0] = stroke(row.points);
        HuaHua* layer = open(zi);
        ASSERT_EQ(layer->getDots().size(), 1u);
        std::vector<Vec2> placed;
        for (const stage::Sprite* dot : layer->getDots()[0]) {
            placed.push_back(dot->getPosition());
            EXPECT_FLOAT_EQ(dot->getScale(), 0.65f);
            EXPECT_TRUE(dot->isVisible());
        }
        EXPECT_EQ(placed, row.dots) << "stroke from " << row.points.front().x << "," << row.points.front().y;
    }
    // The dots are one batch of "yun.png" inside the tracing picture.
    auto* batch = dynamic_cast<stage::SpriteBatchNode*>(layer_->getZiSprite()->getChildByTag(HuaHua::kTagDots));
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getChildren().size(), 4u);
}

TEST_F(HuaHuaTest, OpensWithThePlaneAtTheFirstStrokeAndTheHandDemonstrating) {
    HuaHua* layer = open();
    EXPECT_EQ(layer->getContentSize(), stage::Size(500, 250));
    EXPECT_EQ(layer->getZiSprite()->getPosition(), Vec2(265, 115));
    EXPECT_EQ(shown(layer->getZiSprite()), "trace.png");
    EXPECT_EQ(layer->getZiSprite()->getContentSize(), stage::Size(200, 200));
    const std::vector<size_t> perStroke = {3, 4, 7};
    ASSERT_EQ(layer->getDots().size(), perStroke.size());
    for (size_t s = 0; s < perStroke.size(); ++s) EXPECT_EQ(layer->getDots()[s].size(), perStroke[s]) << s;

    stage::Sprite* plane = layer->getPlane();
    EXPECT_EQ(plane->getPosition(), Vec2(20, 100));
    EXPECT_FLOAT_EQ(plane->getRotation(), 90.0f);
    EXPECT_FLOAT_EQ(plane->getScale(), 0.4f);
    EXPECT_EQ(plane->getLocalZOrder(), HuaHua::kPlaneZ);
    // The plane flies through "1.png" to "6.png", 0.1 s each, over and over.
    Strings seen;
    for (int i = 0; i < 8; ++i) {
        seen.push_back(shown(plane));
        wait(0.1);
    }
    EXPECT_EQ(seen, (Strings{"1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "1.png", "2.png"}));

    EXPECT_EQ(layer->getHand()->getOpacity(), 127);
    EXPECT_EQ(layer->getHand()->getLocalZOrder(), HuaHua::kHandZ);
    EXPECT_EQ(layer->getTraceState(), STATE_DEMO);
    auto* refresh = layer->getChildren().empty() ? nullptr : dynamic_cast<stage::Menu*>(layer->getChildren()[0].get());
    ASSERT_NE(refresh, nullptr);
    ASSERT_NE(refresh->getChildByTag(HuaHua::kTagRefresh), nullptr);
    EXPECT_EQ(refresh->getChildByTag(HuaHua::kTagRefresh)->getPosition(), Vec2(560, 230));
}

TEST_F(HuaHuaTest, TheHandFliesAlongTheStrokeAtAHundredPointsASecondAgainAndAgain) {
    HuaHua* layer = open();
    stage::Sprite* hand = layer->getHand();
    // Stroke 0 is 25 long: 0.25 s a run. Over a second the hand starts from the stroke's start again
    // and again, and in between it moves 100 points a second.
    std::vector<float> xs;
    for (int i = 0; i < 60; ++i) {
        xs.push_back(hand->getPositionX());
        EXPECT_TRUE(hand->isVisible() || layer->getTraceState() == STATE_NORMAL);
        frames(1);
    }
    // A run restarts from the stroke's start (moving on in the frame it starts); between restarts
    // there are 0.25 s of frames, give or take the frame in which one run hands over to the next.
    std::vector<size_t> restarts;
    std::vector<float> speeds;
    for (size_t i = 1; i < xs.size(); ++i) {
        const float dx = xs[i] - xs[i - 1];
        if (dx < 0) {
            restarts.push_back(i);
            EXPECT_LE(xs[i], 20.0f + 100.0f / 60.0f + 1e-3f) << "frame " << i;
        } else if (dx > 0) {
            speeds.push_back(dx * 60.0f);
        }
    }
    ASSERT_GE(restarts.size(), 3u);
    for (size_t r = 1; r < restarts.size(); ++r) {
        EXPECT_NEAR(static_cast<double>(restarts[r] - restarts[r - 1]), 0.25 * 60, 2.0) << "run " << r;
    }
    std::sort(speeds.begin(), speeds.end());
    EXPECT_NEAR(speeds[speeds.size() / 2], 100.0f, 0.5f) << "points per second";
    EXPECT_FLOAT_EQ(*std::max_element(xs.begin(), xs.end()), 45.0f);

    // A finger on the plane stops it; lifting the finger lets it start again.
    down({20, 100});
    frames(3);
    EXPECT_EQ(layer->getTraceState(), STATE_TRACING);
    EXPECT_FALSE(hand->isVisible());
    up({20, 100});
    frames(1);
    EXPECT_EQ(layer->getTraceState(), STATE_DEMO);
    EXPECT_TRUE(hand->isVisible());
}

TEST_F(HuaHuaTest, ATouchFarFromThePlaneDoesNothing) {
    HuaHua* layer = open();
    down({20 + 51, 100});
    moveTo({32.5f, 100});
    moveTo({45, 100});
    up({45, 100});
    EXPECT_EQ(layer->getPlane()->getPosition(), Vec2(20, 100));
    EXPECT_EQ(hiddenDots(0), 0);
    EXPECT_EQ(newLinesWith("HuaHua::").size(), 0u);
    // Just inside the reach the touch is taken.
    down({20 + 49, 100});
    EXPECT_EQ(layer->getTraceState(), STATE_TRACING);
    up({20 + 49, 100});
}

TEST_F(HuaHuaTest, EachMoveCollectsOneDotAndAFinishedStrokeWaitsForTheFingerToLift) {
    HuaHua* layer = open();
    down({20, 100});
    // Every dot of stroke 0 is within reach of (30, 100): each move still takes only the next one.
    for (int collected = 1; collected <= 2; ++collected) {
        moveTo({30, 100});
        EXPECT_EQ(layer->getCurrentDot(), collected);
        EXPECT_EQ(hiddenDots(0), collected);
        EXPECT_EQ(layer->getPlane()->getPosition(), Vec2(30, 100)) << "the plane follows the finger";
    }
    moveTo({30, 100});
    EXPECT_EQ(hiddenDots(0), 3);
    EXPECT_EQ(layer->getTraceState(), STATE_STROKE_DONE);
    EXPECT_EQ(layer->getCurrentStroke(), 1);
    EXPECT_FLOAT_EQ(layer->getPlane()->getRotation(), 180.0f) << "turned along the next stroke";
    // The same touch now collects nothing, even on the next stroke's dots.
    moveTo(dotAt(1, 0));
    moveTo(dotAt(1, 1));
    EXPECT_EQ(hiddenDots(1), 0);
    EXPECT_EQ(layer->getPlane()->getPosition(), dotAt(1, 1));
    up(dotAt(1, 1));
    EXPECT_EQ(layer->getPlane()->getPosition(), Vec2(100, 180)) << "at the next stroke's start once lifted";
    EXPECT_EQ(layer->getTraceState(), STATE_NORMAL);
    EXPECT_EQ(effects(), Strings{});
}

TEST_F(HuaHuaTest, LiftingInTheMiddleOfAStrokeStartsThatStrokeOver) {
    HuaHua* layer = open();
    traceStroke(0);
    down(dotAt(1, 0));
    moveTo(dotAt(1, 0));
    moveTo(dotAt(1, 1));
    EXPECT_EQ(hiddenDots(1), 2);
    up(dotAt(1, 2));
    EXPECT_EQ(hiddenDots(1), 0);
    EXPECT_EQ(hiddenDots(0), 3) << "a completed stroke stays completed";
    EXPECT_EQ(layer->getCurrentStroke(), 1);
    EXPECT_EQ(layer->getCurrentDot(), 0);
    EXPECT_EQ(layer->getPlane()->getPosition(), Vec2(100, 180));

    // A touch the system cancels ends the same way.
    down(dotAt(1, 0));
    moveTo(dotAt(1, 0));
    host().touchCancel(world(dotAt(1, 1)).x, world(dotAt(1, 1)).y);
    EXPECT_EQ(hiddenDots(1), 0);
    EXPECT_EQ(layer->getTraceState(), STATE_NORMAL);
}

TEST_F(HuaHuaTest, TheLastStrokeWinsOnceAndRefreshStartsOver) {
    HuaHua* layer = open();
    traceStroke(0);
    traceStroke(1);
    EXPECT_EQ(effects(), Strings{});
    traceStroke(2);
    EXPECT_EQ(effects(), Strings{"nitaibangle.mp3"});
    EXPECT_EQ(newLinesWith("WINSOUND").size(), 1u);
    EXPECT_TRUE(layer->isFinished());
    EXPECT_FALSE(layer->getPlane()->isVisible());
    EXPECT_EQ(layer->getCurrentStroke(), 0);
    // Finished: no demonstration, and more tracing wins nothing more.
    frames(30);
    EXPECT_FALSE(layer->getHand()->isVisible());
    down({20, 100});
    moveTo({20, 100});
    up({20, 100});
    EXPECT_EQ(effects(), Strings{});

    tapButton(layer->getChildren()[0].get(), HuaHua::kTagRefresh);
    EXPECT_EQ(effects(), Strings{"s1.wav"});
    EXPECT_FALSE(layer->isFinished());
    EXPECT_TRUE(layer->getPlane()->isVisible());
    EXPECT_EQ(layer->getPlane()->getPosition(), Vec2(20, 100));
    for (int s = 0; s < 3; ++s) EXPECT_EQ(hiddenDots(s), 0) << s;
    frames(1);
    EXPECT_EQ(layer->getTraceState(), STATE_DEMO);
    traceStroke(0);
    traceStroke(1);
    traceStroke(2);
    EXPECT_EQ(effects(), Strings{"nitaibangle.mp3"});
}

TEST_F(HuaHuaTest, StrokesThatCannotBeTracedAreLeftOut) {
    config_zi zi = character();
    zi.strokes[0].count = 0;  // refused by the reader
    HuaHua* layer = open(zi);
    EXPECT_TRUE(layer->getDots()[0].empty());
    EXPECT_EQ(layer->getCurrentStroke(), 1);
    EXPECT_EQ(layer->getPlane()->getPosition(), Vec2(100, 180));
    EXPECT_FLOAT_EQ(layer->getHand()->getPositionX(), 100.0f);
    EXPECT_NEAR(layer->getHand()->getPositionY(), 180.0f, 2.0f) << "demonstrating stroke 1 from its start";
    traceStroke(1);
    traceStroke(2);
    EXPECT_EQ(effects(), Strings{"nitaibangle.mp3"});
    EXPECT_EQ(layer->getCurrentStroke(), 1);
    tapButton(layer->getChildren()[0].get(), HuaHua::kTagRefresh);
    EXPECT_EQ(layer->getPlane()->getPosition(), Vec2(100, 180));
}

TEST_F(HuaHuaTest, ACharacterWithNothingToTraceIsDoneAtOnceWithoutAWin) {
    for (int strokes : {0, 2}) {
        config_zi zi = character();
        zi.stroke_count = strokes;
        for (int s = 0; s < strokes; ++s) zi.strokes[s].count = 1;
        HuaHua* layer = open(zi);
        frames(10);
        EXPECT_TRUE(layer->isFinished()) << strokes;
        EXPECT_FALSE(layer->getPlane()->isVisible()) << strokes;
        EXPECT_FALSE(layer->getHand()->isVisible()) << strokes;
        down({0, 0});
        moveTo({0, 0});
        up({0, 0});
        tapButton(layer->getChildren()[0].get(), HuaHua::kTagRefresh);
        EXPECT_TRUE(layer->isFinished()) << strokes;
        EXPECT_EQ(effects(), Strings{"s1.wav"}) << strokes;
    }
}

}  // namespace
