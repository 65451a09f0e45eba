// The stone tablets: the shovel's drops (on a tablet, between tablets, on a dug place), each tablet
// dug once, the reward voice that first stops every effect, the bear's routine again without a second
// shovel, the go sign's time after the departure and the direct slide-in to going home, which leaves
// the train's rumble behind.
#include <gtest/gtest.h>

#include "engine/scene/Transition.h"
#include "tests/game/TrainTestSupport.h"

namespace {

using traintest::Vec2;

const Vec2 kTablet[5] = {{340, 280}, {480, 270}, {620, 280}, {760, 270}, {900, 280}};
const char* const kVoice[5] = {"ma1.mp3", "niu1.mp3", "yang1.mp3", "quan1.mp3", "tu1.mp3"};
const char* const kDig[5] = {"digshibei1.mp3", "digshibei2.mp3", "digshibei3.mp3", "digshibei4.mp3", "digshibei5.mp3"};
const Vec2 kStand = Czashibei::kStandAt;

class CzashibeiTest : public traintest::TrainTest {
protected:
    // The scene once the shovel stands ready (no touch is handled before).
    Czashibei* digging() {
        Czashibei* scene = showEpisode(Czashibei::create());
        wait(9.7);
        EXPECT_EQ(scene->phase, 1);
        EXPECT_NE(scene->shovel, nullptr);
        effectsAndStops();
        return scene;
    }
};

TEST_F(CzashibeiTest, ShovelDropsDigTheTabletUnderItsCentreOnly) {
    struct Case {
        Vec2 to;
        int dug;  // -1: nothing
    } const cases[] = {
        {kTablet[0], 0}, {kTablet[1], 1}, {kTablet[2], 2}, {kTablet[3], 3}, {kTablet[4], 4},
        {{410, 150}, -1},  // between and below the tablets
        {{550, 275}, -1},  // in the gap between the cow's and the sheep's tablets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y);
        Czashibei* scene = digging();
        drag(kStand, c.to);
        std::vector<std::string> effects = effectsAndStops();
        EXPECT_TRUE(has(effects, "t4.wav")) << "the shovel taken";
        if (c.dug < 0) {
            EXPECT_FALSE(has(effects, "t5.wav"));
            EXPECT_EQ(scene->shovel->getPosition(), c.to) << "left where it was let go";
            for (bool dug : scene->tabletDug) EXPECT_FALSE(dug);
            // It can be taken again from there.
            drag(c.to, kTablet[2]);
            EXPECT_TRUE(scene->tabletDug[2]);
            continue;
        }
        EXPECT_TRUE(has(effects, "t5.wav"));
        EXPECT_TRUE(scene->tabletDug[c.dug]);
        EXPECT_FALSE(scene->shovel->isVisible());
        wait(0.65);
        EXPECT_EQ(scene->tablet[c.dug], nullptr) << "broken";
        EXPECT_TRUE(scene->shovel->isVisible());
        EXPECT_EQ(scene->shovel->getPosition(), kStand);
        effects = effectsAndStops();
        ASSERT_GE(effects.size(), 3u);
        EXPECT_EQ(effects[0], "stopall");
        EXPECT_EQ(effects[1], kVoice[c.dug]);
        EXPECT_EQ(effects[2], kDig[c.dug]);
        // Only the first tablet lets go of the shovel.
        EXPECT_EQ(scene->shovelHeld, c.dug != 0);
        wait(1.0);
        effects = effectsAndStops();
        ASSERT_GE(effects.size(), 2u);
        EXPECT_EQ(effects[0], "stopall") << "the reward voice first stops every effect";
        wait(1.0);
        EXPECT_EQ(scene->freedCount, 1);
    }
}

TEST_F(CzashibeiTest, ATabletIsDugOnce) {
    Czashibei* scene = digging();
    drag(kStand, kTablet[1]);
    wait(2.0);
    effectsAndStops();
    drag(kStand, kTablet[1]);
    EXPECT_FALSE(has(effectsAndStops(), "t5.wav")) << "the empty place digs nothing";
    wait(2.0);
    EXPECT_EQ(scene->freedCount, 1);
}

TEST_F(CzashibeiTest, TheBearAgainBringsNoSecondShovel) {
    Czashibei* scene = digging();
    tapAt({940, 530});
    EXPECT_TRUE(scene->guideBusy);
    EXPECT_TRUE(has(effectsAndStops(), "s9.wav"));
    wait(1.3);
    ASSERT_TRUE(scene->guideTalking);
    tapNothing();  // cuts the talk
    wait(2.0);
    EXPECT_FALSE(scene->guideBusy);
    EXPECT_EQ(childrenShowing(scene, "chanzi.png"), 1);
    EXPECT_EQ(childrenShowing(scene, "chanzidi.png"), 1);
    EXPECT_EQ(scene->veil, nullptr);
}

TEST_F(CzashibeiTest, TheGoSignComesAboutElevenSecondsAfterTheDepartureAndATouchSlidesInGoingHome) {
    Czashibei* scene = digging();
    for (int i = 0; i < 5; ++i) {
        drag(kStand, kTablet[i]);
        wait(0.7);
    }
    int frame = 0;
    while (scene->phase != 2 && frame++ < 300) frames(1);
    ASSERT_EQ(scene->phase, 2);
    std::vector<std::string> effects = effectsAndStops();
    EXPECT_TRUE(has(effects, "quillobin4.mp3"));
    EXPECT_TRUE(has(effects, "huoche.mp3"));
    EXPECT_TRUE(scene->whistleOn);
    frame = 0;
    while (!scene->goSign && frame < 1200) frames(1), ++frame;
    ASSERT_NE(scene->goSign, nullptr);
    EXPECT_NEAR(frame / 60.0, 1689.0 / 150.0, 0.05);
    EXPECT_FALSE(scene->whistleOn);
    tapAt({100, 100});
    EXPECT_TRUE(has(effectsAndStops(), "s1.wav"));
    ASSERT_NE(dynamic_cast<stage::TransitionSlideInB*>(pendingTransition()), nullptr);
    wait(0.6);
    EXPECT_NE(firstLayer<Cbackhome>(shownScene()), nullptr);
    // The looped rumble belongs to the departure: it does not go on under going home's opening (no
    // loading scene comes between to stop it).
    wait(8.0);
    for (unsigned id : audio().liveEffectIds()) EXPECT_NE(audio().effectName(id), "huoche.mp3");
}

TEST_F(CzashibeiTest, PuffsCountFramesBeforeTheCounterIsIncreased) {
    Czashibei* scene = showEpisode(Czashibei::create());  // one frame: the counter was 0
    frames(28);
    EXPECT_EQ(childrenShowing(scene, "yan.png"), 0);
    frames(1);  // the thirtieth frame: the counter was 29
    EXPECT_EQ(childrenShowing(scene, "yan.png"), 1);
    frames(30);
    EXPECT_EQ(childrenShowing(scene, "yan.png"), 2);
}

}  // namespace
