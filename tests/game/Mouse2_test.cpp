// Mouse2: its layout, its order of parts (alarm, door, stone, right pit, left pit, barricade), the
// closing talk that cuts its first voice at once, the go button to Mouse 3, the music going on.
#include <gtest/gtest.h>

#include "Classes/Mouse2.h"
#include "Classes/SelectManager.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "tests/game/MouseTestSupport.h"

namespace {

using mousetest::Outcome;
using stage::Vec2;

constexpr Vec2 kMiddle{0.5f, 0.5f};
// This anchor is the middle of a sprite's lower edge, so a part listed with it has the y of its
// foot in the table, not of its centre.
constexpr Vec2 kBottom{0.5f, 0.0f};

class Mouse2Test : public mousetest::MouseTest {};

}  // namespace

TEST_F(Mouse2Test, BuildsItsOwnLayout) {
    // No loading scene runs here, so the test starts the music itself; without this the
    // isMusicPlaying check below would fail.
    audio().playBackgroundMusic("youxi.wav", true);
    stage::RefPtr<Mouse2> e = Mouse2::create();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getDescription(), "Mouse2");
    expectBuilt(e.get(), {
        {"rightdoor", "mouse2_rightdoor.png", {548.4f, 64.1f}, kMiddle, 5, 1.0f, false},
        {"leftdoor", "mouse2_leftdoor.png", {473.0f, 64.2f}, kMiddle, 6, 1.0f, false},
        {"mouth", "mouse_mouth0.png", {511.7f, 339.1f}, kMiddle, 3, 0.85f, false},
        {"left", "mouse2_left.png", {124.5f, 268.4f}, kBottom, 1, 1.0f, false},
        {"right", "mouse2_right.png", {893.1f, 268.8f}, kBottom, 1, 1.0f, false},
        {"stoneSwitch", "mouse2_stoneSwitch.png", {63.7f, 147.0f}, kBottom, 4, 1.0f, false},
        {"stone", "mouse_stone.png", {512.0f, 43.8f}, kMiddle, 4, 1.0f, true},
        {"barricadeSwitch", "mouse2_barricadeSwitch.png", {846.9f, 416.3f}, kBottom, 2, 1.0f, false},
        {"barricade", "mouse_barricade.png", {509.0f, 452.1f}, kMiddle, 1, 1.0f, true},
        {"alarm", "mouse_diankai.png", {1034.0f, 46.5f}, {1.0f, 0.0f}, 11, 1.0f, false},
        {"mouse", "mouse.png", {792.0f, 60.4f}, kMiddle, 12, 1.0f, false},
    });
    EXPECT_EQ(e->getSprite("barricade")->getLocalZOrder(), 0) << "added to its clipping node without a z-order";
    auto* stoneClip = dynamic_cast<stage::ClippingNode*>(e->getSprite("stone")->getParent());
    EXPECT_EQ(stoneClip->getStencil()->getPosition(), (Vec2{512.0f, 16.0f}));
    EXPECT_TRUE(audio().isMusicPlaying()) << "the loading scene's music goes on";
    // Read before showEpisode, so the number has to be set while the episode is built, not when it
    // comes on screen.
    EXPECT_EQ(SelectManager::getInstance()->current, 2);

    // The switches pulse (scale to 0.9 in 0.4 s and back) instead of rocking.
    showEpisode(e);
    // The pulse turns back at 0.4 s, where the scale is smallest; the tolerance of 0.01 allows for
    // rounding to whole frames.
    wait(0.4);
    EXPECT_NEAR(e->getSprite("stoneSwitch")->getScale(), 0.9f, 0.01f);
    EXPECT_FLOAT_EQ(e->getSprite("stoneSwitch")->getRotation(), 0.0f);
    EXPECT_NEAR(e->getSprite("barricadeSwitch")->getScale(), 0.9f, 0.01f);
}

TEST_F(Mouse2Test, ThePartsGiveWayInItsOrder) {
    Mouse2* e = showEpisode(Mouse2::create());
    openPlay(e);
    const auto& walk = Mouse1::kMouse1WalkTargets;
    // The rows act on one episode, each starting from the state the row before left, so they can't
    // be reordered. The praise heard is progress % 5 + 1: progress 1 gives 2, progress 4 gives 5,
    // and progress 5 wraps round to 1. The right pit moves the state on but not the progress, so
    // praise 4 is heard twice and the mouse stays at walk[2].
    playParts(e, {
        {Mouse1::PART_LEFT_PIT, Outcome::WRONG, Mouse1::ALARM, 0, 0, mousetest::kMouseStart},
        {Mouse1::PART_ALARM, Outcome::RIGHT, Mouse1::DOOR, 1, 2, walk[0]},
        {Mouse1::PART_DOOR, Outcome::RIGHT, Mouse1::STONE, 2, 3, walk[1]},
        {Mouse1::PART_RIGHT_PIT, Outcome::WRONG, Mouse1::STONE, 2, 0, walk[1]},  // the stone comes first here
        {Mouse1::PART_STONE, Outcome::RIGHT, Mouse1::RIGHT_PIT, 3, 4, walk[2]},
        {Mouse1::PART_RIGHT_PIT, Outcome::RIGHT, Mouse1::LEFT_PIT, 3, 4, walk[2]},
        {Mouse1::PART_LEFT_PIT, Outcome::RIGHT, Mouse1::BARRICADE, 4, 5, walk[3]},
        {Mouse1::PART_STONE, Outcome::IGNORED, Mouse1::BARRICADE, 4, 0, walk[3]},
        {Mouse1::PART_BARRICADE, Outcome::RIGHT, Mouse1::FINISHED, 5, 1, walk[4]},
    });
    // The stone has gone up by 97 from its built y of 43.8, and the left part has moved 42.7 to
    // the left from x 124.5.
    EXPECT_NEAR(e->getSprite("stone")->getPositionY(), 140.8f, 0.01f);
    EXPECT_NEAR(e->getSprite("left")->getPositionX(), 81.8f, 0.01f);
    EXPECT_EQ(showing("mouse2_rightdown.png").size(), 1u);
    std::vector<stage::Node*> kk = showing("mouse_kk.png");
    ASSERT_EQ(kk.size(), 1u);
    EXPECT_EQ(kk[0]->getPosition(), (Vec2{514.8f, 378.6f}));
    EXPECT_FLOAT_EQ(kk[0]->getScale(), 0.85f);

    // The closing talk: the first voice, cut at once by the second, whose length times the leave.
    wait(1.0);
    // playParts empties the voice list after each row, so these two are the closing talk's alone.
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"MOUSE2_MENTOR1", "MOUSE2_MENTOR2"}));
    effectsPlayed();
    // The second voice lasts 2.5 s and started within the wait above: after 2.45 s the guide still
    // shows, 0.1 s later it has gone. Timed by the first voice's 3.0 s, it would still be there.
    wait(2.45);
    EXPECT_TRUE(e->isMentorShown());
    wait(0.1);
    EXPECT_FALSE(e->isMentorShown());
    EXPECT_TRUE(count(effectsPlayed(), "mouse1_1.wav") == 0) << "no second voice in this episode";
    wait(1.0);
    ASSERT_NE(e->getGoButton(), nullptr);
    tapAt({900, 60});
    EXPECT_EQ(game()->currentScene, SCENE_MOUSE3);
}

TEST_F(Mouse2Test, TheOpeningTalkHasOneVoiceOnly) {
    Mouse2* e = showEpisode(Mouse2::create());
    // Drops the sounds of the scene's start, so the count at the end covers the talk only.
    effectsPlayed();
    wait(1.0);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"MOUSE2_MENTOR1"});
    wait(3.0);  // the voice's length
    EXPECT_FALSE(e->isMentorShown());
    EXPECT_EQ(count(effectsPlayed(), "mouse1_1.wav"), 0);
}
