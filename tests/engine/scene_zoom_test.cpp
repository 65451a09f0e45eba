// Actions on a whole layer and the moves the story episodes chain: a layer moving and scaling about
// its centre at once (a zoom onto a part of the screen), what its children and touches see then, a
// jump followed by a steep eased rise, and a sinking move with a shake running beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace stage;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::resetInstance();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        layer_ = Layer::create();
        scene_->addChild(layer_);
    }
    void TearDown() override {
        layer_ = nullptr;
        scene_ = nullptr;
        Director::resetInstance();
    }
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kFrame)); i < n; ++i) Director::getInstance()->mainLoop(kFrame);
    }
    static void expectNear(Vec2 actual, Vec2 expected, float tolerance = 0.01f) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
    }

    RefPtr<Scene> scene_;
    RefPtr<Layer> layer_;
};

}  // namespace

TEST_F(ZoomTest, ALayerMovingAndScalingAboutItsCentreShowsTheChosenPart) {
    bool done = false;
    RefPtr<Node> corner = Node::create();
    corner->setPosition(950, 530);
    layer_->addChild(corner);
    // The layer down by 288 while it doubles; its corner child moves back and halves meanwhile.
    layer_->runAction(Spawn::create(Sequence::create(MoveBy::create(1.0f, {0, -288}), DelayTime::create(0.5f),
                                                     CallFunc::create([&done] { done = true; })),
                                    ScaleTo::create(1.0f, 2.0f)));
    corner->runAction(MoveBy::create(1.0f, {-225, 28}));
    corner->runAction(ScaleTo::create(1.0f, 0.5f));

    seconds(0.5f);
    EXPECT_NEAR(layer_->getScale(), 1.5f, 1e-4f);
    expectNear(layer_->getPosition(), {0, -144});
    seconds(0.5f);
    EXPECT_FLOAT_EQ(layer_->getScale(), 2.0f);
    EXPECT_EQ(layer_->getPosition(), (Vec2{0, -288}));
    EXPECT_FALSE(done) << "the pause follows the move";

    // Layer x 256..768, y 288..576 now cover the screen; its centre stays where it was on the x axis.
    expectNear(layer_->convertToWorldSpace({256, 288}), {0, 0});
    expectNear(layer_->convertToWorldSpace({768, 576}), {1024, 576});
    expectNear(layer_->convertToWorldSpace({512, 432}), {512, 288});
    expectNear(layer_->convertToNodeSpace({512, 288}), {512, 432});  // touches map back
    // The corner child: near the screen's corner, at its former size on screen.
    expectNear(corner->getPosition(), {725, 558});
    expectNear(layer_->convertToWorldSpace(corner->getPosition()), {938, 540});
    EXPECT_FLOAT_EQ(corner->getScale() * layer_->getScale(), 1.0f);

    // A full-screen colour layer placed at (0, 144) at half size covers the zoomed screen exactly.
    RefPtr<LayerColor> shade = LayerColor::create(Color4B{0, 0, 0, 100}, 1024, 576);
    shade->setPosition(0, 144);
    shade->setScale(0.5f);
    layer_->addChild(shade);
    expectNear(shade->convertToWorldSpace({0, 0}), {0, 0});
    expectNear(shade->convertToWorldSpace({1024, 576}), {1024, 576});

    seconds(0.5f);
    EXPECT_TRUE(done);
}

TEST_F(ZoomTest, AJumpThenASteepEasedRiseLandEachOnItsPoint) {
    RefPtr<Sprite> stone = Sprite::create();
    stone->setPosition(512, 183);
    layer_->addChild(stone);
    bool settled = false;
    stone->runAction(Sequence::create(JumpTo::create(1.0f, {512, 213.5f}, 200, 1),
                                      EaseIn::create(MoveTo::create(0.2f, {512, 270.5f}), 0.2f), DelayTime::create(0.2f),
                                      CallFunc::create([&settled] { settled = true; })));
    seconds(0.5f);
    EXPECT_NEAR(stone->getPositionY(), 183 + 15.25f + 200, 0.5f) << "the top of the hop";
    // NOTE: no check at exactly 1.0 s: a rate of 0.2 turns the few nanoseconds a frame hands on past
    // the jump into a visible first step of the rise.
    seconds(0.6f);
    // Rate 0.2 rises fast at first: half the time is 0.5^0.2 = 87 % of the way.
    EXPECT_NEAR(stone->getPositionY(), 213.5f + 57.0f * std::pow(0.5f, 0.2f), 0.05f);
    seconds(0.1f);
    expectNear(stone->getPosition(), {512, 270.5f});
    EXPECT_FALSE(settled);
    seconds(0.2f);
    EXPECT_TRUE(settled);
}

TEST_F(ZoomTest, ASinkAndAShakeTogetherAddUp) {
    RefPtr<Sprite> plank = Sprite::create();
    plank->setPosition(509, 452.1f);
    layer_->addChild(plank);
    plank->runAction(MoveBy::create(3.0f, {0, -67}));
    plank->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.08f, {-2, 0}), MoveBy::create(0.08f, {2, 0}))));
    float leftmost = 509, rightmost = 509;
    for (int i = 0; i < 180; ++i) {
        Director::getInstance()->mainLoop(kFrame);
        leftmost = std::min(leftmost, plank->getPositionX());
        rightmost = std::max(rightmost, plank->getPositionX());
    }
    EXPECT_NEAR(plank->getPositionY(), 385.1f, 1e-3f) << "the sink ends on its point, shaking or not";
    EXPECT_NEAR(leftmost, 507.0f, 0.3f);
    EXPECT_NEAR(rightmost, 509.0f, 0.01f);
}
