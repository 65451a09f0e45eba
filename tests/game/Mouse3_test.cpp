// Mouse3: its layout and cheese, the guide's relative jumps and sounds, the selector added on enter,
// the order of parts with the last step below the cheese, the zoom and its end position, the eating,
// and the end: the prop reward (flags saved at once) on the first completion only, the go button on
// later ones, a cut last talk leading straight to it, and the way back to the main scene.
#include <gtest/gtest.h>

#include "Classes/Mouse3.h"
#include "Classes/SelectButton.h"
#include "Classes/SelectManager.h"
#include "engine/scene/LayerColor.h"
#include "tests/game/MouseTestSupport.h"

namespace {

using mousetest::Outcome;
using stage::Vec2;

constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kBelowTheCheese{521.0f, 485.3f};

class Mouse3Test : public mousetest::MouseTest {
protected:
    // From the start to the mouse's last step below the cheese, one wrong tap on the way.
    Mouse3* playToTheCheese() {
        Mouse3* e = showEpisode(Mouse3::create());
        openPlay(e);
        const auto& walk = Mouse1::kMouse1WalkTargets;
        playParts(e, {
            {Mouse1::PART_ALARM, Outcome::RIGHT, Mouse1::DOOR, 1, 2, walk[0]},
            {Mouse1::PART_DOOR, Outcome::RIGHT, Mouse1::RIGHT_PIT, 2, 3, walk[1]},
            {Mouse1::PART_RIGHT_PIT, Outcome::RIGHT, Mouse1::LEFT_PIT, 2, 3, walk[1]},
            {Mouse1::PART_LEFT_PIT, Outcome::RIGHT, Mouse1::STONE, 3, 4, walk[2]},
            {Mouse1::PART_BARRICADE, Outcome::WRONG, Mouse1::STONE, 3, 0, walk[2]},
            {Mouse1::PART_STONE, Outcome::RIGHT, Mouse1::BARRICADE, 4, 5, walk[3]},
            {Mouse1::PART_BARRICADE, Outcome::RIGHT, Mouse1::FINISHED, 5, 1, kBelowTheCheese},
        });
        return e;
    }
    // The zoom (1.0 s and 0.5 s), the eating (0.5 s and 0.3 s), the guide's last talk heard out.
    void watchTheEnd() { wait(1.5 + 0.8 + 1.0 + 2.5 + 1.0 + 0.1); }
};

}  // namespace

TEST_F(Mouse3Test, BuildsItsLayoutWithTheCheeseAndAddsTheSelectorOnEnter) {
    stage::RefPtr<Mouse3> e = Mouse3::create();
    ASSERT_TRUE(e);
    expectBuilt(e.get(), {
        {"realcheese", "mouse3_cheese.png", {509.3f, 537.9f}, kMiddle, 15, 1.0f, false},
        {"rightdoor", "mouse3_rightdoor.png", {548.4f, 64.1f}, kMiddle, 5, 1.0f, false},
        {"leftdoor", "mouse3_leftdoor.png", {473.0f, 64.2f}, kMiddle, 6, 1.0f, false},
        {"left", "mouse3_left.png", {80.6f, 128.1f}, kBottom, 10, 1.0f, false},
        {"right", "mouse3_right.png", {959.2f, 128.8f}, kBottom, 1, 1.0f, false},
        {"stoneSwitch", "mouse3_stoneSwitch.png", {95.6f, 279.4f}, kBottom, 4, 1.0f, false},
        {"barricadeSwitch", "mouse3_barricadeSwitch.png", {872.4f, 410.4f}, kBottom, 2, 1.0f, false},
        {"stone", "mouse_stone.png", {512.0f, 183.0f}, kMiddle, 2, 1.0f, true},
        {"barricade", "mouse_barricade.png", {509.0f, 452.1f}, kMiddle, 1, 1.0f, true},
    });
    EXPECT_EQ(e->getSprite("barricade")->getLocalZOrder(), 0);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"zhiyinchu.mp3"});
    EXPECT_FALSE(e->canTap());
    EXPECT_TRUE(newLinesWith("FUNCTION:").empty()) << "the guide's own lock is the only one";

    // Not while it is built: once it is on screen, as episode 3.
    SelectManager::getInstance()->current = 0;
    EXPECT_EQ(firstLayer<SelectButton>(e.get()), nullptr);
    showEpisode(e);
    EXPECT_NE(firstLayer<SelectButton>(e->getParent()), nullptr) << "on the scene";
    EXPECT_EQ(firstLayer<SelectButton>(e.get()), nullptr) << "not on the layer, which the zoom scales";
    EXPECT_EQ(SelectManager::getInstance()->current, 3);
    EXPECT_EQ(SelectManager::getInstance()->scene2, SCENE_MOUSE2);
}

TEST_F(Mouse3Test, TheGuideHopsByRelativeJumpsWithItsOwnSounds) {
    Mouse3* e = showEpisode(Mouse3::create());
    stage::Sprite* guide = e->getMentor();
    wait(1.0);
    EXPECT_NEAR(guide->getPositionX(), 930.0f, 0.01f);
    EXPECT_NEAR(guide->getPositionY(), 495.0f, 0.01f);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"MOUSE3_MENTOR1"});
    effectsPlayed();
    wait(3.0);
    EXPECT_EQ(count(effectsPlayed(), "zhiyinru.mp3"), 1);
    wait(1.0);
    EXPECT_NEAR(guide->getPositionX(), 950.0f, 0.01f);
    EXPECT_NEAR(guide->getPositionY(), 530.0f, 0.01f);
    EXPECT_TRUE(e->canTap());
    EXPECT_EQ(e->getState(), Mouse1::ALARM);
}

TEST_F(Mouse3Test, TheViewZoomsOnTheCheeseAndTheMouseEatsIt) {
    Mouse3* e = playToTheCheese();
    EXPECT_FALSE(e->canTap());
    wait(1.0);
    // The layer: down by 288 and twice the size; the guide keeps its corner and its size on screen.
    EXPECT_NEAR(e->getPositionY(), -288.0f, 0.01f);
    EXPECT_NEAR(e->getPositionX(), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(e->getScale(), 2.0f);
    EXPECT_NEAR(e->getMentor()->getPositionX(), 950.0f - 225.0f, 0.01f);
    EXPECT_NEAR(e->getMentor()->getPositionY(), 530.0f + 28.0f, 0.01f);
    EXPECT_FLOAT_EQ(e->getMentor()->getScale(), 0.5f);
    // Layer x 256..768, y 288..576 fill the screen.
    const Vec2 lowerLeft = e->convertToWorldSpace({256, 288});
    const Vec2 upperRight = e->convertToWorldSpace({768, 576});
    EXPECT_NEAR(lowerLeft.x, 0.0f, 0.01f);
    EXPECT_NEAR(lowerLeft.y, 0.0f, 0.01f);
    EXPECT_NEAR(upperRight.x, 1024.0f, 0.01f);
    EXPECT_NEAR(upperRight.y, 576.0f, 0.01f);
    EXPECT_NE(e->getNamedSprites().count("mouse"), 0u) << "the mouse waits for the 0.5 s pause";

    wait(0.5);
    EXPECT_EQ(e->getNamedSprites().count("mouse"), 0u);
    EXPECT_EQ(e->getNamedSprites().count("realcheese"), 0u);
    EXPECT_TRUE(showing("mouse3_cheese.png").empty());
    stage::Sprite* eating = e->getSprite("s");
    ASSERT_NE(eating, nullptr);
    EXPECT_EQ(eating->getPosition(), (Vec2{515.0f, 502.6f}));
    EXPECT_EQ(eating->getLocalZOrder(), 12);
    EXPECT_FALSE(e->canTap()) << "locked while the mouse eats";
    voicesPlayed();

    // "mouse_chi" then "mouse_chi2" (0.8 s), then the chewing goes on and the guide comes down.
    wait(0.8);
    EXPECT_EQ(effectsPlayed().back(), "zhiyinchu.mp3");
    wait(1.0);
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"MOUSE3_MENTOR1", "MOUSE3_MENTOR2"}));
    EXPECT_GT(eating->getNumberOfRunningActions(), 0u);
}

TEST_F(Mouse3Test, ThePropComesOnTheFirstCompletionOnlyAndIsSavedAtOnce) {
    game()->newPropFlag = 0;
    ASSERT_FALSE(game()->pass[4]);
    ASSERT_TRUE(game()->lock[4]);
    Mouse3* e = playToTheCheese();
    SelectButton* selector = firstLayer<SelectButton>(e->getParent());
    ASSERT_NE(selector, nullptr);
    watchTheEnd();
    stage::LayerColor* shade = e->getRewardLayer();
    ASSERT_NE(shade, nullptr);
    // The zoom left the selector as it was; under the reward it is gone, so nothing stays bright.
    EXPECT_EQ(selector->getNodeToWorldTransform().a, 1.0f);
    EXPECT_FALSE(selector->isVisible());
    EXPECT_EQ(e->getGoButton(), nullptr);
    EXPECT_EQ(shade->getPosition(), (Vec2{0.0f, 144.0f}));
    EXPECT_FLOAT_EQ(shade->getScale(), 0.5f);
    EXPECT_EQ(shade->getLocalZOrder(), 49);
    // On the zoomed screen the dark layer covers the whole screen and the prop sits in its middle.
    const Vec2 shadeLowerLeft = shade->convertToWorldSpace({0, 0});
    const Vec2 shadeUpperRight = shade->convertToWorldSpace({1024, 576});
    EXPECT_NEAR(shadeLowerLeft.x, 0.0f, 0.01f);
    EXPECT_NEAR(shadeLowerLeft.y, 0.0f, 0.01f);
    EXPECT_NEAR(shadeUpperRight.x, 1024.0f, 0.01f);
    EXPECT_NEAR(shadeUpperRight.y, 576.0f, 0.01f);
    std::vector<stage::Node*> prop = showing("main/main_daoju4_1.png");
    ASSERT_EQ(prop.size(), 1u);
    EXPECT_EQ(prop[0]->getParent()->convertToWorldSpace(prop[0]->getPosition()), (Vec2{512.0f, 288.0f}));
    EXPECT_EQ(count(effectsPlayed(), "s7.wav"), 1);
    EXPECT_FALSE(e->canTap());

    // The flags, in memory and on disk.
    EXPECT_TRUE(game()->pass[4]);
    EXPECT_TRUE(game()->light[4]);
    EXPECT_FALSE(game()->lock[4]);
    EXPECT_EQ(game()->newPropFlag, 1);
    std::vector<uint8_t> bytes = saved();
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[9], 1);
    EXPECT_EQ(bytes[14], 1);

    wait(0.5);
    EXPECT_TRUE(e->canTap());
    effectsPlayed();
    tapAt({700, 500});
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s1.wav"});
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);

    // A second completion: the go button, and the flags stay as the room left them.
    game()->light[4] = false;
    game()->newPropFlag = 0;
    const std::vector<uint8_t> before = saved();
    addStoryFrames();  // the loading scene asked for above has emptied the caches
    Mouse3* again = playToTheCheese();
    watchTheEnd();
    EXPECT_EQ(again->getRewardLayer(), nullptr);
    stage::Sprite* go = again->getGoButton();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->getPosition(), (Vec2{512.0f, 432.0f}));
    EXPECT_EQ(go->getLocalZOrder(), 50);
    EXPECT_NEAR(again->convertToWorldSpace(go->getPosition()).y, 288.0f, 0.01f) << "the screen centre";
    float largest = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        host().step(1);
        largest = std::max(largest, go->getScale());
    }
    EXPECT_NEAR(largest, 0.7f, 0.01f);
    EXPECT_TRUE(again->canTap());
    EXPECT_FALSE(game()->light[4]);
    EXPECT_EQ(game()->newPropFlag, 0);
    EXPECT_EQ(saved(), before);
    tapAt({200, 400});
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);
}

TEST_F(Mouse3Test, ACutLastTalkLeadsStraightToTheEnd) {
    game()->pass[4] = true;
    Mouse3* e = playToTheCheese();
    wait(1.5 + 0.8 + 1.05);  // zoom, eating, the guide down and talking
    ASSERT_TRUE(e->isMentorShown());
    tapAt({100, 100});
    EXPECT_FALSE(e->isMentorShown());
    EXPECT_EQ(game()->currentScene, SCENE_NONE) << "the cutting tap does nothing else";
    wait(1.0);
    EXPECT_NE(e->getGoButton(), nullptr);
    EXPECT_TRUE(e->canTap());
}
