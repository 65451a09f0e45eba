// Mouse1: the trap as built, the order of the six parts (right, wrong and done taps), the alarm's
// light and ring, the door tapped out of turn, the guide's two voices, the closing talk and the go
// button to Mouse 2, the music and the selector.
#include <gtest/gtest.h>

#include "Classes/Mouse1.h"
#include "Classes/SelectButton.h"
#include "Classes/SelectManager.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "tests/game/MouseTestSupport.h"

namespace {

using mousetest::Outcome;
using stage::Vec2;

// Anchors are fractions of a sprite's own size: kMiddle puts its position at the centre, kBottom
// at the middle of its lower edge. With kBottom the 80-point-high "right" built at y 128.8 reaches
// up to 208.8, so changing an anchor moves the picture although its position still matches.
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kBottom{0.5f, 0.0f};

// Nothing is added here, but the base constructor writes the voices, animations and frames, and
// gtest makes a new fixture for each test, so no test depends on files another one left.
class Mouse1Test : public mousetest::MouseTest {};

}  // namespace

TEST_F(Mouse1Test, BuildsTheTrapTheMouseAndTheGuide) {
    stage::RefPtr<Mouse1> e = Mouse1::create();
    ASSERT_TRUE(e);
    // The episode is only created, never shown, so these are the values before any frame has run.
    // The last column marks sprites held by a clipping node; their z is that of the node, as the
    // node is what the layer sorts.
    expectBuilt(e.get(), {
        {"guang1", "mouse_dian.png", {508.4f, 88.5f}, kMiddle, 7, 1.0f, false},
        {"guang2", "mouse_dian.png", {512.6f, 23.7f}, kMiddle, 7, 1.0f, false},
        {"alarm", "mouse_diankai.png", {1034.0f, 46.5f}, {1.0f, 0.0f}, 11, 1.0f, false},
        {"rightdoor", "mouse1_rightdoor.png", {548.4f, 64.1f}, kMiddle, 5, 1.0f, false},
        {"leftdoor", "mouse1_leftdoor.png", {473.0f, 64.2f}, kMiddle, 6, 1.0f, false},
        {"mouth", "mouse_mouth0.png", {511.7f, 197.8f}, kMiddle, 3, 1.0f, false},
        {"left", "mouse1_left.png", {80.6f, 128.1f}, kBottom, 2, 1.0f, false},
        {"right", "mouse1_right.png", {959.2f, 128.8f}, kBottom, 1, 1.0f, false},
        {"stoneSwitch", "mouse1_stoneSwitch.png", {899.0f, 338.5f}, kMiddle, 1, 1.0f, false},
        {"stone", "mouse_stone.png", {512.0f, 183.0f}, kMiddle, 2, 1.0f, true},
        {"barricadeSwitch", "mouse1_barricadeSwitch.png", {176.8f, 458.1f}, kMiddle, 2, 1.0f, false},
        {"barricade", "mouse_barricade.png", {509.0f, 452.1f}, kMiddle, 1, 1.0f, true},
        {"mouse", "mouse.png", {792.0f, 60.4f}, kMiddle, 12, 1.0f, false},
    });
    // The table has 13 rows, so a newly named sprite fails here until it gets a row of its own.
    EXPECT_EQ(e->getNamedSprites().size(), 13u);
    EXPECT_EQ(e->getSprite("barricade")->getLocalZOrder(), 1) << "inside its clipping node";
    auto* stoneClip = dynamic_cast<stage::ClippingNode*>(e->getSprite("stone")->getParent());
    auto* barricadeClip = dynamic_cast<stage::ClippingNode*>(e->getSprite("barricade")->getParent());
    // The clips are inverted: a sprite is hidden where the stencil covers it. The stone's stencil
    // lies 28.1 below the stone (183.0 - 154.9), the barricade's 67 below the barricade (452.1 -
    // 385.1).
    EXPECT_EQ(stoneClip->getStencil()->getPosition(), (Vec2{512.0f, 154.9f}));
    EXPECT_EQ(barricadeClip->getStencil()->getPosition(), (Vec2{509.0f, 385.1f}));
    // The four wire ends (two mirrored) and the alarm base are not named.
    int ends = 0, mirrored = 0;
    // Without names these can only be found by walking the layer's children and comparing frame
    // names; children that are not sprites are skipped by the cast.
    for (const auto& child : e->getChildren()) {
        auto* s = dynamic_cast<stage::Sprite*>(child.get());
        if (!s || s->getResourceName() != "mouse_dianmen.png") continue;
        ++ends;
        EXPECT_EQ(s->getLocalZOrder(), 9);
        if (s->getScaleX() == -1.0f) ++mirrored;
    }
    EXPECT_EQ(ends, 4);
    EXPECT_EQ(mirrored, 2);
    EXPECT_EQ(e->getMentor()->getPosition(), (Vec2{950.0f, 530.0f}));
    EXPECT_EQ(e->getMentor()->getLocalZOrder(), 10);
    EXPECT_EQ(e->getState(), Mouse1::OPENING);
    EXPECT_FALSE(e->canTap());
    EXPECT_TRUE(newLinesWith("FUNCTION:").empty()) << "the build locks touch once";

    // The selector comes with the build, as episode 1 of the Mouse story.
    SelectManager* selector = SelectManager::getInstance();
    // This already holds before the episode is on screen, unlike Mouse3, which adds its selector
    // on entering. The manager is a singleton, so these values outlive the layer.
    EXPECT_EQ(selector->current, 1);
    EXPECT_EQ(selector->scene1, SCENE_MOUSE1);
    EXPECT_EQ(selector->scene3, SCENE_MOUSE3);
    EXPECT_NE(firstLayer<SelectButton>(e.get()), nullptr);
}

TEST_F(Mouse1Test, TheEpisodeRunsWithoutMusic) {
    audio().playBackgroundMusic("youxi.wav", true);
    // Clearing the record after the start leaves the episode as the only source of a StopMusic
    // call found below.
    audio().clear();
    showEpisode(Mouse1::create());
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_FALSE(audio().callsOf(stage::AudioCall::Kind::StopMusic).empty());
}

TEST_F(Mouse1Test, ThePartsGiveWayInTheirOrderOnly) {
    Mouse1* e = showEpisode(Mouse1::create());
    openPlay(e);
    const auto& walk = Mouse1::kMouse1WalkTargets;
    // Each row starts from what the row above left, so rows cannot be moved alone. After a right
    // tap the praise number is progress % 5 + 1: progress 1 gives 2, progress 4 gives 5, and
    // progress 5 wraps to 1. The mouse stands at walk[progress - 1], which is why the right pit,
    // leaving progress at 2, keeps it at walk[1].
    playParts(e, {
        {Mouse1::PART_DOOR, Outcome::WRONG, Mouse1::ALARM, 0, 0, mousetest::kMouseStart},
        {Mouse1::PART_ALARM, Outcome::RIGHT, Mouse1::DOOR, 1, 2, walk[0]},
        {Mouse1::PART_ALARM, Outcome::IGNORED, Mouse1::DOOR, 1, 0, walk[0]},
        {Mouse1::PART_LEFT_PIT, Outcome::WRONG, Mouse1::DOOR, 1, 0, walk[0]},
        {Mouse1::PART_DOOR, Outcome::RIGHT, Mouse1::RIGHT_PIT, 2, 3, walk[1]},
        {Mouse1::PART_STONE, Outcome::WRONG, Mouse1::RIGHT_PIT, 2, 0, walk[1]},
        {Mouse1::PART_RIGHT_PIT, Outcome::RIGHT, Mouse1::LEFT_PIT, 2, 3, walk[1]},  // no step: the mouse only cheers
        {Mouse1::PART_BARRICADE, Outcome::WRONG, Mouse1::LEFT_PIT, 2, 0, walk[1]},
        {Mouse1::PART_LEFT_PIT, Outcome::RIGHT, Mouse1::STONE, 3, 4, walk[2]},
        {Mouse1::PART_STONE, Outcome::RIGHT, Mouse1::BARRICADE, 4, 5, walk[3]},
        {Mouse1::PART_BARRICADE, Outcome::RIGHT, Mouse1::FINISHED, 5, 1, walk[4]},
    });

    // What the right taps left behind.
    EXPECT_EQ(e->getNamedSprites().count("guang1"), 0u) << "the wires went with the alarm";
    EXPECT_FLOAT_EQ(e->getSprite("alarm")->getRotation(), -60.0f);
    EXPECT_FALSE(e->getSprite("right")->isVisible());
    EXPECT_EQ(e->getSprite("mouth")->getResourceName(), "mouse_mouth2.png");
    EXPECT_EQ(showing("mouse1_rightdown.png").size(), 1u);
    EXPECT_EQ(showing("mouse_kk.png").size(), 1u);
    EXPECT_NEAR(e->getSprite("stone")->getPositionY(), 270.5f, 0.01f);
    // The barricade has dropped 67 points, from 452.1 to the centre of its own stencil, where the
    // inverted clip hides it.
    EXPECT_NEAR(e->getSprite("barricade")->getPositionY(), 385.1f, 0.01f);

    // The closing talk, then the go button; any touch leads to Mouse 2.
    EXPECT_FALSE(e->canTap());
    // playParts returned once the last character had gone and the mouse was at rest, so the guide
    // needs this second to come down before the voice is heard.
    wait(1.0);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"MOUSE1_MENTOR2"});
    EXPECT_EQ(e->getGoButton(), nullptr);
    wait(2.0 + 1.0);  // the voice, then the leave
    ASSERT_NE(e->getGoButton(), nullptr);
    EXPECT_EQ(e->getGoButton()->getLocalZOrder(), 15);
    EXPECT_TRUE(e->canTap());
    effectsPlayed();
    tapAt({100, 100});
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s1.wav"});
    EXPECT_EQ(game()->currentScene, SCENE_MOUSE2);
}

TEST_F(Mouse1Test, TheAlarmIsSilentDuringTheOpeningAndRingsEverySecondAfter) {
    Mouse1* e = showEpisode(Mouse1::create());
    wait(1.5);
    tapNothing();  // cut the talk
    // Stepping single frames stops exactly on the frame that changes the state, which the check of
    // the very next frame relies on. The limit of 120 frames, 2 s, keeps a stuck opening from
    // hanging the test.
    int frames = 0;
    while (e->isState(Mouse1::OPENING) && frames++ < 120) host().step(1);
    ASSERT_EQ(e->getState(), Mouse1::ALARM);
    // Reading the effects also empties the list, so the next check sees one frame's sounds only.
    EXPECT_EQ(count(effectsPlayed(), "jingbao.wav"), 0) << "silent while the guide talked";

    host().step(1);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"jingbao.wav"}) << "the first frame after the guide left";
    stage::Sprite* wire = e->getSprite("guang1");
    ASSERT_EQ(wire->getChildrenCount(), 1u);
    // The reference keeps the light alive after the wire drops it, so its parent can still be read
    // below.
    stage::RefPtr<stage::Node> light = wire->getChildren()[0];
    EXPECT_EQ(light->getResourceName(), "mouse_dianguang.png");
    EXPECT_EQ(light->getLocalZOrder(), 7);
    EXPECT_NEAR(light->getPositionX(), 1311.0f, 13.0f);  // one frame along its 1551-point run
    EXPECT_FLOAT_EQ(light->getPositionY(), 10.5f);
    EXPECT_EQ(e->getSprite("guang2")->getChildrenCount(), 1u);

    wait(3.1);
    // The first ring was read above, so these are the ones at about 1, 2 and 3 s; the extra 0.1 s
    // keeps the third clear of the limit.
    EXPECT_EQ(count(effectsPlayed(), "jingbao.wav"), 3);
    EXPECT_EQ(light->getParent(), nullptr) << "a light removes itself at the end of the wire";

    // The alarm off: no more ringing, the wires are gone.
    tapPart(e, Mouse1::PART_ALARM);
    // The ringing ends with the tap itself, before the step has played out.
    EXPECT_FALSE(e->isAlarmRinging());
    settle(e);
    effectsPlayed();
    wait(3.0);
    EXPECT_EQ(count(effectsPlayed(), "jingbao.wav"), 0);
    EXPECT_TRUE(showing("mouse_dian.png").empty());
}

TEST_F(Mouse1Test, TheDoorTappedWhileTheAlarmRingsOpensAndClosesAgain) {
    Mouse1* e = showEpisode(Mouse1::create());
    openPlay(e);
    stage::Sprite* left = e->getSprite("leftdoor");
    stage::Sprite* right = e->getSprite("rightdoor");
    tapPart(e, Mouse1::PART_DOOR);
    EXPECT_FALSE(e->canTap());
    EXPECT_EQ(count(effectsPlayed(), "m3.wav"), 1);
    wait(1.0);
    // Open by 63, give or take the shaking (5 points).
    EXPECT_NEAR(left->getPositionX(), 473.0f - 63.0f, 5.5f);
    EXPECT_NEAR(right->getPositionX(), 548.4f + 63.0f, 5.5f);
    wait(0.2);
    EXPECT_TRUE(e->canTap()) << "touch comes back with the disappointed mouse";
    EXPECT_EQ(e->getState(), Mouse1::ALARM);
    // Now 1.45 s after the tap: touch came back by 1.2 s, and the doors are shut again only by
    // this point.
    wait(0.25);
    EXPECT_NEAR(left->getPositionX(), 473.0f, 5.5f);
    EXPECT_NEAR(right->getPositionX(), 548.4f, 5.5f);
    EXPECT_GT(left->getNumberOfRunningActions(), 0u) << "the doors go on shaking";
}

TEST_F(Mouse1Test, TheGuideAddsASecondVoiceAndLeavesFiveSecondsLater) {
    Mouse1* e = showEpisode(Mouse1::create());
    effectsPlayed();
    wait(1.0);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"MOUSE1_MENTOR1"});
    wait(4.45);
    EXPECT_EQ(count(effectsPlayed(), "mouse1_1.wav"), 0);
    // The second voice is bracketed between 5.45 and 5.55 s after the start, and the leave below
    // between 10.45 and 10.55 s, which gives the five seconds between them.
    wait(0.1);
    EXPECT_EQ(count(effectsPlayed(), "mouse1_1.wav"), 1);
    wait(4.9);
    EXPECT_TRUE(e->isMentorShown());
    wait(0.1);
    EXPECT_FALSE(e->isMentorShown());
    EXPECT_EQ(count(effectsPlayed(), "s10.mp3"), 1);

    // Called again and cut before the second voice: no second voice comes later.
    wait(1.0);
    tapAt({960, 520});
    wait(1.1);
    tapNothing();
    effectsPlayed();
    // The second voice would come about 5.5 s after the call; 1.1 + 6.0 s goes well past that.
    wait(6.0);
    EXPECT_EQ(count(effectsPlayed(), "mouse1_1.wav"), 0);
}

TEST_F(Mouse1Test, TheLoadingSceneBuildsTheThreeMouseEpisodes) {
    struct Case {
        SceneType type;
        const char* layer;
    } const cases[] = {{SCENE_MOUSE1, "Mouse1"}, {SCENE_MOUSE2, "Mouse2"}, {SCENE_MOUSE3, "Mouse3"}};
    for (const Case& c : cases) {
        stage::RefPtr<stage::Scene> scene = Loading::getScene(c.type);
        ASSERT_TRUE(scene);
        ASSERT_FALSE(scene->getChildren().empty()) << c.layer;
        // The episode must be the scene's first child; a layer added before it would fail this.
        EXPECT_EQ(scene->getChildren()[0]->getDescription(), c.layer);
    }
}

// The end of the mouse's walk stops its steps, and only them: a guide called while the mouse cheers
// and walks goes on talking when the mouse arrives (stopping every effect cut its instruction off
// mid-sentence while it stood there talking silently).
TEST_F(Mouse1Test, TheMouseArrivingStopsItsStepsButNotTheGuidesVoice) {
    Mouse1* e = showEpisode(Mouse1::create());
    openPlay(e);
    tapPart(e, Mouse1::PART_ALARM);
    for (int frame = 0; frame < 60 * 5 && !e->canTap(); ++frame) host().step(1);
    ASSERT_TRUE(e->canTap());
    // Touch returns while the mouse is still moving. Without this check the guide could be called
    // after the walk, and the test would prove nothing.
    ASSERT_TRUE(e->isMouseBusy()) << "the mouse cheers, then walks";
    tapAt({960.0f, 500.0f});  // the guide
    wait(1.05);
    ASSERT_TRUE(e->isMentorShown());
    for (int frame = 0; frame < 60 * 3 && e->isMouseBusy(); ++frame) host().step(1);
    ASSERT_FALSE(e->isMouseBusy()) << "the walk did not end";
    ASSERT_TRUE(e->isMentorShown()) << "the guide still talks when the mouse arrives";
    std::vector<std::string> live;
    // Only effects still playing are listed, by file name, hence the ".mp3" that voicesPlayed
    // leaves off.
    for (unsigned id : audio().liveEffectIds()) live.push_back(audio().effectName(id));
    EXPECT_EQ(count(live, "MOUSE1_MENTOR1.mp3"), 1) << "the guide's voice goes on";
    EXPECT_EQ(count(live, "laoshuzou.wav"), 0) << "the steps end with the walk";
}
