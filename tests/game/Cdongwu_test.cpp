// The animal train: the drags (right and wrong drops, two characters picked up together, a seated one
// not picked again), the animal taps, the bear's talk cut by a touch (its timer then ending no later
// talk), the frame-counted puffs and the whistle, the departure's go sign and the direct slide-in to
// the stone tablets.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "tests/game/TrainTestSupport.h"

namespace {

using traintest::Vec2;

const Vec2 kHome[5] = {{250, 400}, {550, 400}, {100, 400}, {700, 400}, {400, 400}};
const Vec2 kAnimalCentre[5] = {{100, 155}, {250, 155}, {415, 155}, {570, 155}, {730, 155}};
const float kSeat[5] = {220, 220, 220, 220, 230};
const char* const kRight[5] = {"ma1.mp3", "niu1.mp3", "yang1.mp3", "quan1.mp3", "tu1.mp3"};
const char* const kReward[5] = {"jiang1.mp3", "jiang2.mp3", "jiang3.mp3", "jiang1.mp3", "jiang2.mp3"};
const char* const kWrong[5] = {"fa1.mp3", "fa2.mp3", "fa3.mp3", "fa1.mp3", "fa2.mp3"};

class CdongwuTest : public traintest::TrainTest {
protected:
    // The scene with the bear's talk cut short: the characters float and can be dragged.
    Cdongwu* playing() {
        Cdongwu* scene = showEpisode(Cdongwu::create());
        wait(5.4);
        EXPECT_TRUE(scene->guideTalking);
        tapNothing();
        wait(0.7);
        EXPECT_EQ(scene->state, 2);
        effectsAndStops();
        return scene;
    }
    Vec2 at(const Cdongwu* scene, int slot) { return scene->ziSprite[slot]->getPosition(); }
};

TEST_F(CdongwuTest, DropsSeatTheirOwnAnimalAndSendEveryOtherHome) {
    struct Case {
        int slot;
        Vec2 to;
        bool right;
    } const cases[] = {
        {0, kAnimalCentre[0], true},  {1, kAnimalCentre[1], true}, {2, kAnimalCentre[2], true}, {3, kAnimalCentre[3], true},
        {4, kAnimalCentre[4], true},  {0, kAnimalCentre[1], false}, {2, kAnimalCentre[4], false}, {4, kAnimalCentre[0], false},
        {3, {600, 300}, false},       {1, {250, 260}, false},  // just above the cow: only the character's centre counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot + 1 << " to " << c.to.x << "," << c.to.y);
        Cdongwu* scene = playing();
        drag(at(scene, c.slot), c.to);
        std::vector<std::string> effects = effectsAndStops();
        if (c.right) {
            wait(0.3);
            EXPECT_TRUE(scene->ziDone[c.slot]);
            EXPECT_EQ(scene->placedCount, 1);
            const Vec2 seat{kAnimalCentre[c.slot].x, 80 + kSeat[c.slot]};
            EXPECT_NEAR(at(scene, c.slot).x, seat.x, 0.5);
            EXPECT_NEAR(at(scene, c.slot).y, seat.y, 0.5);
            EXPECT_TRUE(has(effects, kRight[c.slot]));
            EXPECT_FALSE(has(effects, kWrong[c.slot]));
            wait(0.8);
            EXPECT_TRUE(has(effectsAndStops(), kReward[c.slot])) << "the reward voice 1 s after the drop";
        } else {
            wait(0.6);
            EXPECT_FALSE(scene->ziDone[c.slot]);
            EXPECT_EQ(scene->placedCount, 0);
            EXPECT_NEAR(at(scene, c.slot).x, kHome[c.slot].x, 0.5);
            EXPECT_NEAR(at(scene, c.slot).y, kHome[c.slot].y, 26.0) << "home, floating again";
            effects = effectsAndStops();
            ASSERT_GE(effects.size(), 2u);
            EXPECT_EQ(effects[effects.size() - 2], "stopall");
            EXPECT_EQ(effects.back(), kWrong[c.slot]);
        }
        EXPECT_FALSE(scene->dragging[c.slot]);
    }
}

TEST_F(CdongwuTest, TwoOverlappingCharactersArePickedUpTogetherAndJudgedEach) {
    Cdongwu* scene = playing();
    // 马 floats over 兔: one touch takes both, they move together; on the horse only 马 is right.
    scene->ziSprite[0]->stopAllActions();
    scene->ziSprite[4]->stopAllActions();
    scene->ziSprite[0]->setPosition(Vec2{400, 400});
    scene->ziSprite[4]->setPosition(Vec2{400, 400});
    host().touchDown(400, 400);
    EXPECT_TRUE(scene->dragging[0]);
    EXPECT_TRUE(scene->dragging[4]);
    std::vector<std::string> effects = effectsAndStops();
    EXPECT_TRUE(has(effects, "ma.mp3"));
    EXPECT_TRUE(has(effects, "tu.mp3"));
    host().touchMove(200, 200);
    EXPECT_EQ(at(scene, 0), (Vec2{200, 200}));
    EXPECT_EQ(at(scene, 4), (Vec2{200, 200}));
    host().touchMove(100, 155);
    host().touchUp(100, 155);
    wait(0.6);
    EXPECT_TRUE(scene->ziDone[0]);
    EXPECT_FALSE(scene->ziDone[4]);
    EXPECT_NEAR(at(scene, 4).x, kHome[4].x, 0.5);
    EXPECT_TRUE(has(effectsAndStops(), "fa2.mp3"));
}

TEST_F(CdongwuTest, ASeatedCharacterIsNotPickedAgainAndNothingIsPickedBeforePlay) {
    Cdongwu* scene = showEpisode(Cdongwu::create());
    host().touchDown(kHome[0].x, kHome[0].y);
    EXPECT_FALSE(scene->dragging[0]) << "the introduction";
    host().touchUp(kHome[0].x, kHome[0].y);
    wait(5.4);
    tapNothing();
    wait(0.7);
    drag(at(scene, 0), kAnimalCentre[0]);
    wait(0.3);
    ASSERT_TRUE(scene->ziDone[0]);
    const Vec2 seat = at(scene, 0);
    host().touchDown(seat.x, seat.y);
    EXPECT_FALSE(scene->dragging[0]);
    host().touchMove(600, 300);
    host().touchUp(600, 300);
    EXPECT_EQ(at(scene, 0), seat);
}

TEST_F(CdongwuTest, AnAnimalTapBouncesItsCharacterOnlyWhenSeated) {
    Cdongwu* scene = playing();
    drag(at(scene, 0), kAnimalCentre[0]);
    wait(0.5);
    effectsAndStops();
    // The horse's character is seated: both bounce. The cow's is at home: only the cow.
    const size_t floating = scene->ziSprite[1]->getNumberOfRunningActions();
    tapAt(kAnimalCentre[0]);
    EXPECT_TRUE(has(effectsAndStops(), "t1.wav"));
    wait(0.3);
    EXPECT_NEAR(at(scene, 0).y, 300 - 10, 0.5) << "the seated character dips with its horse";
    EXPECT_NEAR(scene->animal[0]->getScaleX(), 1.1f, 0.01);
    tapAt(kAnimalCentre[1]);
    EXPECT_EQ(scene->ziSprite[1]->getNumberOfRunningActions(), floating) << "the character at home only floats";
    EXPECT_GT(scene->animal[1]->getNumberOfRunningActions(), 0u);
}

TEST_F(CdongwuTest, ATouchCutsTheBearsTalkAndTheLaterTimerDoesNothing) {
    Cdongwu* scene = showEpisode(Cdongwu::create());
    // The talk's second line (6 s in) has begun and set its 5 s timer; a touch cuts the talk.
    wait(5.2 + 6.5);
    ASSERT_TRUE(scene->guideTalking);
    EXPECT_TRUE(has(effectsAndStops(), "zhiyin2.mp3"));
    tapNothing();
    EXPECT_FALSE(scene->guideTalking);
    std::vector<std::string> effects = effectsAndStops();
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[0], "stopall");
    EXPECT_EQ(effects[1], "s10.mp3");
    wait(2.5);
    EXPECT_EQ(scene->state, 2);
    EXPECT_FALSE(scene->guideBusy);
    effectsAndStops();
    // The 5 s timer fires now: the bear stays home, no second return.
    wait(3.0);
    EXPECT_FALSE(has(effectsAndStops(), "s10.mp3"));
    EXPECT_EQ(scene->guide->getPosition(), (Vec2{940, 530}));
    // While its routine runs, a touch on the bear does nothing; after it, the routine plays again.
    tapAt({940, 530});
    EXPECT_TRUE(scene->guideBusy);
    effectsAndStops();
    wait(0.3);
    tapAt(scene->guide->getPosition());
    EXPECT_FALSE(has(effectsAndStops(), "s9.wav"));
}

TEST_F(CdongwuTest, ACutTalksTimerDoesNotEndTheNextTalk) {
    Cdongwu* scene = showEpisode(Cdongwu::create());
    wait(5.2 + 6.5);  // the second line has begun and set its 5 s timer
    ASSERT_TRUE(scene->guideTalking);
    tapNothing();
    wait(2.0);
    ASSERT_FALSE(scene->guideBusy);
    // Asked again at once, the bear talks again; the cut talk's timer is due 1.3 s into it.
    tapAt({940, 530});
    wait(1.5);
    ASSERT_TRUE(scene->guideTalking);
    effectsAndStops();
    wait(1.5);
    EXPECT_TRUE(scene->guideTalking) << "the new talk was ended by the timer of the one cut before";
    EXPECT_FALSE(has(effectsAndStops(), "s10.mp3"));
    wait(4.5);  // 6 s into the new talk
    EXPECT_TRUE(has(effectsAndStops(), "zhiyin2.mp3")) << "the new talk says its second line";
}

TEST_F(CdongwuTest, PuffsAndWhistleCountFramesOfTheClock) {
    Cdongwu::puffCounter() = 0;
    Cdongwu* scene = showEpisode(Cdongwu::create());  // one frame
    // Introduction: a puff every 30 frames (each lives 2 s, so all are still there).
    frames(119);
    EXPECT_EQ(childrenShowing(scene, "yan.png"), 4);
    // The whistle: while on, on the first frame after 2 s of the clock, then every 2 s.
    effectsAndStops();
    scene->whistleOn = 1;
    scene->whistleTimer = 0.0f;
    frames(300);
    EXPECT_EQ(count(effectsAndStops(), "t2.WAV"), 2);
    scene->whistleOn = 0;
    frames(300);
    EXPECT_EQ(count(effectsAndStops(), "t2.WAV"), 0);
    // The departure: a puff every 10 frames, each gone after 1 s (the introduction's puffs taken away).
    std::vector<stage::Node*> old;
    for (const auto& child : scene->getChildren()) {
        auto* sprite = dynamic_cast<stage::Sprite*>(child.get());
        if (sprite && sprite->getResourceName() == "yan.png") old.push_back(sprite);
    }
    for (stage::Node* puff : old) puff->removeFromParent();
    scene->playEndAnimation();
    frames(60);
    EXPECT_EQ(childrenShowing(scene, "yan.png"), 6);
    frames(60);
    EXPECT_EQ(childrenShowing(scene, "yan.png"), 6);
}

TEST_F(CdongwuTest, TheGoSignShowsSixSecondsAfterTheDepartureAndATouchSlidesInTheTablets) {
    Cdongwu* scene = playing();
    for (int i = 0; i < 4; ++i) {
        drag(at(scene, i), kAnimalCentre[i]);
        wait(0.3);
    }
    drag(at(scene, 4), kAnimalCentre[4]);
    effectsAndStops();
    // The fifth character seated: "end.mp3" at once, the departure 1 s later.
    int frame = 0;
    while (scene->placedCount != 6 && frame++ < 120) frames(1);
    EXPECT_TRUE(has(effectsAndStops(), "end.mp3"));
    frame = 0;
    while (scene->state != 3 && frame < 600) frames(1), ++frame;
    EXPECT_NEAR(frame, 60, 2);
    EXPECT_TRUE(has(effectsAndStops(), "quillobin2.mp3"));
    // Drops and animal taps are ignored now.
    tapAt({570, 155});
    EXPECT_FALSE(has(effectsAndStops(), "t1.wav"));
    // The horse reaches x 1000 at 150 points a second: 6 s.
    frame = 0;
    while (!scene->goSign && frame < 900) frames(1), ++frame;
    ASSERT_NE(scene->goSign, nullptr);
    EXPECT_NEAR(frame, 360, 3);
    EXPECT_EQ(scene->animal[0], nullptr);
    EXPECT_EQ(scene->whistleOn, 0);
    tapAt({100, 100});
    EXPECT_TRUE(has(effectsAndStops(), "s1.wav"));
    auto* slide = dynamic_cast<stage::TransitionSlideInB*>(pendingTransition());
    ASSERT_NE(slide, nullptr) << "a slide-in from the bottom, not the loading scene";
    wait(0.7);
    EXPECT_NE(firstLayer<Czashibei>(shownScene()), nullptr);
}

TEST_F(CdongwuTest, TheBackKeyReturnsToTheMainSceneButTheMenuKeyDoesNot) {
    Cdongwu* scene = playing();
    scene->keyReleased(18, nullptr);
    EXPECT_EQ(Game::getInstance()->currentScene, SCENE_NONE);
    scene->keyReleased(6, nullptr);
    EXPECT_EQ(Game::getInstance()->currentScene, SCENE_MAIN);
}

}  // namespace
