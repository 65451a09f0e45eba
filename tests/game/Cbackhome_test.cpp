// Going home: the drags to the heads (right, wrong, a character gliding back not taken, a plain tap
// saying no name), the car taps, and the end: the prop of a first finish, shown with the story
// recorded and saved with the new-prop flag, the closing talk that a tap on the bear cannot stop, and
// on a second finish the go button that leaves the flags.
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/Game.h"
#include "Classes/Loading.h"
#include "tests/game/TrainTestSupport.h"

namespace {

using traintest::Vec2;

const Vec2 kRide[5] = {{100, 270}, {250, 270}, {415, 270}, {570, 290}, {730, 290}};
const Vec2 kHead[5] = {{410, 450}, {560, 450}, {720, 450}, {250, 450}, {100, 450}};  // each slot's own
const float kBelowHead[5] = {70, 70, 70, 60, 60};
const char* const kName[5] = {"ma.mp3", "niu.mp3", "yang.mp3", "quan.mp3", "tu.mp3"};
const char* const kRight[5] = {"ma1.mp3", "niu1.mp3", "yang1.mp3", "quan1.mp3", "tu1.mp3"};
const char* const kReward[5] = {"jiang4.mp3", "jiang5.mp3", "jiang6.mp3", "jiang4.mp3", "jiang5.mp3"};
const char* const kWrong[5] = {"fa4.mp3", "fa5.mp3", "fa6.mp3", "fa4.mp3", "fa5.mp3"};

class CbackhomeTest : public traintest::TrainTest {
protected:
    // The scene once its touch listener is there (the end of the opening).
    Cbackhome* matching() {
        Cbackhome* scene = showEpisode(Cbackhome::create());
        wait(10.0);
        EXPECT_EQ(scene->listenerPhase, 2);
        effectsAndStops();
        return scene;
    }
    // All five seated, the large pictures faded and the bear's last talk over.
    void finish(Cbackhome* scene) {
        for (int i = 0; i < 5; ++i) {
            drag(kRide[i], kHead[i]);
            wait(0.2);
        }
        wait(1.6);
        EXPECT_EQ(scene->fadeCount, 5);
        wait(8.0);
    }
};

TEST_F(CbackhomeTest, DropsSeatACharacterUnderItsOwnHeadAndSendEveryOtherBack) {
    struct Case {
        int slot;
        Vec2 to;
        bool right;
    } const cases[] = {
        {0, kHead[0], true}, {1, kHead[1], true}, {2, kHead[2], true}, {3, kHead[3], true}, {4, kHead[4], true},
        {0, kHead[4], false}, {3, kHead[0], false}, {4, {900, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot + 1 << " to " << c.to.x << "," << c.to.y);
        Cbackhome* scene = matching();
        stage::Sprite* zi = scene->ziSprite[c.slot];
        drag(kRide[c.slot], c.to);
        std::vector<std::string> effects = effectsAndStops();
        EXPECT_TRUE(has(effects, kName[c.slot])) << "the name voice with the first movement";
        EXPECT_TRUE(scene->ziBusy[c.slot]);
        EXPECT_FALSE(scene->dragging[c.slot]);
        if (c.right) {
            EXPECT_EQ(zi->getPosition(), (Vec2{kHead[c.slot].x, kHead[c.slot].y - kBelowHead[c.slot]}));
            EXPECT_EQ(effects.back(), kRight[c.slot]);
            EXPECT_EQ(childrenShowing(scene, "mazizi.png") + childrenShowing(scene, "niuzizi.png") +
                          childrenShowing(scene, "yangzizi.png") + childrenShowing(scene, "gouzizi.png") +
                          childrenShowing(scene, "tuzizi.png"),
                      1);
            wait(1.05);
            effects = effectsAndStops();
            ASSERT_EQ(effects.size(), 2u);
            EXPECT_EQ(effects[0], "stopall");
            EXPECT_EQ(effects[1], kReward[c.slot]);
            wait(0.5);
            EXPECT_EQ(scene->fadeCount, 1);
            EXPECT_TRUE(scene->ziBusy[c.slot]) << "seated for good";
            host().touchDown(zi->getPositionX(), zi->getPositionY());
            EXPECT_FALSE(scene->dragging[c.slot]);
            host().touchUp(zi->getPositionX(), zi->getPositionY());
        } else {
            EXPECT_EQ(effects.back(), kWrong[c.slot]);
            // Gliding back it cannot be taken.
            wait(0.2);
            host().touchDown(zi->getPositionX(), zi->getPositionY());
            EXPECT_FALSE(scene->dragging[c.slot]);
            host().touchUp(zi->getPositionX(), zi->getPositionY());
            wait(0.4);
            EXPECT_EQ(zi->getPosition(), kRide[c.slot]);
            EXPECT_FALSE(scene->ziBusy[c.slot]);
            EXPECT_EQ(scene->fadeCount, 0);
        }
    }
}

TEST_F(CbackhomeTest, APlainTapOnACharacterSaysNoNameAndACarTapDoesNotBounceItsRider) {
    Cbackhome* scene = matching();
    tapAt(kRide[1]);
    std::vector<std::string> effects = effectsAndStops();
    EXPECT_FALSE(has(effects, "niu.mp3"));
    EXPECT_FALSE(scene->pulled[1]);
    wait(0.6);
    // The cow's car bounces; its character rides 210 above it, past the 200 limit, and stays still.
    tapAt({250, 120});
    EXPECT_TRUE(has(effectsAndStops(), "t1.wav"));
    EXPECT_GT(scene->animal[1]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(scene->ziSprite[1]->getNumberOfRunningActions(), 0u);
}

TEST_F(CbackhomeTest, AFirstFinishSavesTheStoryWithThePropAndEveryWayOutKeepsIt) {
    // Saved with the prop, before any touch: a child who leaves by the back key (or the selector),
    // or whose game is closed there, still has the story.
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "the back key" : "a touch");
        std::filesystem::remove(saveDataFile());
        Game* game = Game::getInstance();
        game->lock[1] = true;
        game->pass[1] = false;
        game->light[1] = false;
        game->newPropFlag = 0;
        Cbackhome* scene = matching();
        finish(scene);
        ASSERT_NE(scene->prop, nullptr);
        EXPECT_EQ(scene->goButton, nullptr);
        EXPECT_NE(scene->rewardVeil, nullptr);
        EXPECT_TRUE(has(effectsAndStops(), "s7.wav"));
        EXPECT_FALSE(scene->whistleOn);
        // The train's flags at bytes 1, 6 and 11.
        std::vector<uint8_t> bytes = saved();
        ASSERT_EQ(bytes.size(), 28u);
        EXPECT_EQ(bytes[1], 0);
        EXPECT_EQ(bytes[6], 1);
        EXPECT_EQ(bytes[11], 1);
        if (byBackKey) {
            scene->keyReleased(6, nullptr);
        } else {
            tapNothing();
        }
        EXPECT_FALSE(game->lock[1]);
        EXPECT_TRUE(game->pass[1]);
        EXPECT_TRUE(game->light[1]);
        EXPECT_EQ(game->newPropFlag, 1);
        EXPECT_EQ(game->currentScene, SCENE_MAIN);
    }
}

TEST_F(CbackhomeTest, ASecondFinishShowsTheGoButtonAndLeavesTheFlags) {
    Game* game = Game::getInstance();
    game->lock[1] = false;
    game->pass[1] = true;
    game->light[1] = false;
    game->newPropFlag = 0;
    Cbackhome* scene = matching();
    finish(scene);
    EXPECT_EQ(scene->prop, nullptr);
    ASSERT_NE(scene->goButton, nullptr);
    EXPECT_FALSE(has(effectsAndStops(), "s7.wav"));
    tapNothing();
    EXPECT_FALSE(game->lock[1]);
    EXPECT_TRUE(game->pass[1]);
    EXPECT_FALSE(game->light[1]);
    EXPECT_EQ(game->newPropFlag, 0);
    EXPECT_EQ(game->currentScene, SCENE_MAIN);
}

TEST_F(CbackhomeTest, TheBearTappedAroundItsLastTalkStillLeadsToTheEnd) {
    // Seconds after the fifth right drop: its large picture fades out at 1.5, the bear comes down
    // and talks from 2.45 and goes back up from 7.45. A routine started by a tap on the bear, or a
    // touch that cuts its talk, must not stop the closing steps.
    struct Case {
        const char* what;
        double bearTapAt;  // after the fifth drop
        double cutTalkAt;  // a touch elsewhere, 0 for none
    } const cases[] = {
        {"the bear tapped during the last talk", 3.0, 0},
        {"and its talk cut while it goes back up", 3.0, 7.6},
        {"the bear tapped before the last fade, its talk cut as it comes down", 0.8, 2.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game* game = Game::getInstance();
        game->pass[1] = false;
        Cbackhome* scene = matching();
        for (int i = 0; i < 5; ++i) {
            drag(kRide[i], kHead[i]);
            if (i < 4) wait(0.2);
        }
        wait(c.bearTapAt);
        tapAt({940, 500});
        if (c.cutTalkAt > 0) {
            wait(c.cutTalkAt - c.bearTapAt);
            tapNothing();
        }
        wait(14.0);
        EXPECT_EQ(scene->fadeCount, 5);
        EXPECT_NE(scene->prop, nullptr) << "the end never came: only the back key leaves";
    }
}

TEST_F(CbackhomeTest, TheBearsTalkIsCutByATouchOnceTheListenerIsThere) {
    Cbackhome* scene = matching();
    tapAt({940, 530});
    wait(1.0);
    ASSERT_TRUE(scene->guideTalking);
    effectsAndStops();
    tapNothing();
    EXPECT_FALSE(scene->guideTalking);
    std::vector<std::string> effects = effectsAndStops();
    ASSERT_GE(effects.size(), 2u);
    EXPECT_EQ(effects[0], "stopall");
    EXPECT_EQ(effects[1], "s10.mp3");
    wait(4.0);  // the 4 s timer finds the talk over
    EXPECT_FALSE(has(effectsAndStops(), "s10.mp3"));
    EXPECT_EQ(scene->listenerPhase, 2);
}

}  // namespace
