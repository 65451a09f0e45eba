// Chameleon2: the garden as built; the long's visiting order (every plant once, plant 1 last) under a
// table of random draws; each tap's card, voices, landing place and the run to the next plant; the run
// times; taps ignored until the card lands; the card's plant found when the long's place is not exact;
// the ending with the boy, the guide and the way to Chameleon 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Classes/Chameleon2.h"
#include "Classes/SelectManager.h"
#include "engine/scene/Sprite.h"
#include "tests/game/ChameleonTestSupport.h"

namespace {

using stage::Vec2;

// Draw sources for the shuffle: each returns a fixed sequence.
int drawZero(int) { return 0; }
int drawFour(int bound) { return bound - 1; }
int drawCounting(int bound) {
    static int n = 0;
    return n++ % bound;
}
int drawScrambled(int bound) {
    static unsigned x = 12345u;
    x = x * 1103515245u + 12345u;
    return static_cast<int>((x >> 16) % static_cast<unsigned>(bound));
}

class Chameleon2Test : public chameleontest::ChameleonTest {
protected:
    Chameleon2* openPlay() {
        Chameleon2* e = showEpisode(Chameleon2::create());
        wait(2.0 + 1.05);
        EXPECT_TRUE(e->isMentorShown());
        tapNothing();
        wait(1.05);
        EXPECT_EQ(e->getState(), Chameleon2::PLAYING);
        effectsPlayed();
        voicesPlayed();
        return e;
    }
    void tapLong(Chameleon2* e) { tapAt(worldCentre(e->getLong())); }
    static long childIndex(stage::Node* parent, stage::Node* child) {
        const auto& children = parent->getChildren();
        return std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == child; }) - children.begin();
    }
};

}  // namespace

TEST_F(Chameleon2Test, BuildsTheGardenWithTheLongHiddenOnItsFirstPlant) {
    ChameleonLayer::setIndexDrawer(&drawFour);  // swaps entry 4 with itself: the order stays as it is
    stage::RefPtr<Chameleon2> e = Chameleon2::create();
    ASSERT_TRUE(e);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        stage::Sprite* plant = e->getPlant(n);
        EXPECT_EQ(plant->getResourceName(), stage::formatString("chameleon2_plant_%d.png", n));
        EXPECT_EQ(plant->getPosition(), Chameleon2::kPlantAt[static_cast<size_t>(n)]);
        EXPECT_EQ(plant->getAnchorPoint(), (Vec2{0.5f, 0.0f}));
        EXPECT_EQ(plant->getLocalZOrder(), 4);
        // Added after the long, at its z-order: drawn over it.
        EXPECT_GT(childIndex(e.get(), plant), childIndex(e.get(), e->getLong()));
    }
    EXPECT_EQ(e->getPlaceOrder(), (std::array<int, 6>{0, 5, 2, 3, 4, 1}));
    EXPECT_EQ(e->getLongPlace(), 0);
    EXPECT_EQ(e->getLong()->getPosition(), (Vec2{762.0f, 291.0f}));
    EXPECT_EQ(e->getLong()->getAnchorPoint(), (Vec2{0.5f, 0.0f}));
    EXPECT_EQ(e->getLong()->getResourceName(), "chameleon/2/long0_run_0.png");
    EXPECT_EQ(e->getMentor()->getPosition(), (Vec2{940.0f, 530.0f}));
    EXPECT_EQ(e->getState(), Chameleon2::OPENING);
    EXPECT_FALSE(e->canTap());
    const std::vector<std::string> lines = host().takeNewLogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "4  4"), 3) << "each swap logs its two indices";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "***********************Sound**:CHAMELEON2_BOY"), 1);
    EXPECT_EQ(SelectManager::getInstance()->current, 2);
}

// Whatever the draws, the long visits every plant once and plant 1 last; each tap shows the card of the
// plant it sat on, with that colour's voice, and the card lands at the plant's landing place.
TEST_F(Chameleon2Test, TheLongVisitsEveryPlantOnceAndPlantOneLast) {
    for (ChameleonLayer::IndexDrawer drawer : {&drawZero, &drawFour, &drawCounting, &drawScrambled}) {
        SCOPED_TRACE(drawer == &drawZero ? "zero" : drawer == &drawFour ? "four" : drawer == &drawCounting ? "counting" : "scrambled");
        ChameleonLayer::setIndexDrawer(drawer);
        Chameleon2* e = openPlay();
        std::vector<int> visited;
        for (int tap = 1; tap <= 6; ++tap) {
            SCOPED_TRACE(tap);
            const int place = e->getLongPlace();
            EXPECT_EQ(e->getLong()->getPosition(), Chameleon2::kPlantAt[static_cast<size_t>(place)] + Chameleon2::kLongOnPlant);
            EXPECT_EQ(e->getLong()->getResourceName(), stage::formatString("chameleon/2/long%d_run_0.png", place));
            tapLong(e);
            EXPECT_EQ(e->getCardPlant(), place);
            EXPECT_EQ(e->getStep(), tap);
            ASSERT_NE(e->getCard(), nullptr);
            stage::Sprite* card = e->getCard();
            EXPECT_EQ(card->getResourceName(), stage::formatString("chameleon_zi_%d.png", place));
            EXPECT_EQ(card->getLocalZOrder(), 2);
            EXPECT_FALSE(e->getPlant(place)->isVisible());
            EXPECT_EQ(only(effectsPlayed(), "y"), tap <= 5 ? (std::vector<std::string>{"y1.wav", "y3.wav"}) : std::vector<std::string>{});
            visited.push_back(place);
            wait(1.15);
            EXPECT_EQ(card->getPosition(), Chameleon2::kCardLandAt[static_cast<size_t>(place)]);
            const std::vector<std::string> voices = voicesPlayed();
            ASSERT_FALSE(voices.empty());
            EXPECT_EQ(voices.front(), stage::formatString("CHAMELEON_ZI%d", place + 1));
            if (tap <= 5) {
                EXPECT_EQ(voices.back(), stage::formatString("CHAMELEON2_BOY%d", tap));
                EXPECT_TRUE(e->canTap());
                EXPECT_EQ(e->getCard(), nullptr) << "a landed card is let go";
            }
        }
        EXPECT_EQ(std::set<int>(visited.begin(), visited.end()).size(), 6u);
        EXPECT_EQ(visited.back(), 1);
        EXPECT_EQ(e->getState(), Chameleon2::ENDING);
    }
}

TEST_F(Chameleon2Test, ARunTakesTheDistanceOverFortyPointsAtMostOneSecond) {
    EXPECT_FLOAT_EQ(Chameleon2::runSeconds(20.0f), 0.5f);
    EXPECT_FLOAT_EQ(Chameleon2::runSeconds(40.0f), 1.0f);
    EXPECT_FLOAT_EQ(Chameleon2::runSeconds(300.0f), 1.0f);

    // Between plants the run takes 1 s; the long is mirrored running left and faces right again there.
    ChameleonLayer::setIndexDrawer(&drawFour);
    Chameleon2* e = openPlay();
    tapLong(e);  // from plant 0 to plant 5, to the right
    EXPECT_FALSE(e->getLong()->isFlippedX());
    wait(0.95);
    EXPECT_NE(e->getLong()->getPosition(), Chameleon2::kPlantAt[5] + Chameleon2::kLongOnPlant);
    wait(0.1);
    EXPECT_EQ(e->getLong()->getPosition(), Chameleon2::kPlantAt[5] + Chameleon2::kLongOnPlant);
    EXPECT_EQ(e->getLong()->getResourceName(), "chameleon/2/long5_run_0.png");
    wait(0.2);
    tapLong(e);  // from plant 5 to plant 2, to the left
    EXPECT_TRUE(e->getLong()->isFlippedX());
    wait(1.05);
    EXPECT_FALSE(e->getLong()->isFlippedX());
}

// Touch comes back when the card lands (1.1 s), not when its voice ends; before that, and in the
// opening and the ending, a tap on the long does nothing.
TEST_F(Chameleon2Test, TapsOnTheLongCountOnlyInPlayOnceTheCardHasLanded) {
    ChameleonLayer::setIndexDrawer(&drawFour);
    Chameleon2* e = showEpisode(Chameleon2::create());
    wait(0.5);
    tapLong(e);
    EXPECT_EQ(e->getStep(), 0) << "opening";
    wait(1.5 + 1.05);
    tapNothing();
    wait(1.05);
    tapLong(e);
    EXPECT_EQ(e->getStep(), 1);
    wait(1.0);
    tapLong(e);
    EXPECT_EQ(e->getStep(), 1) << "the card is still flying";
    wait(0.15);
    EXPECT_TRUE(e->canTap());
    tapLong(e);
    EXPECT_EQ(e->getStep(), 2) << "the card's voice is still playing, touch is open";
}

// The card's plant is the plant the long sits on, also when its place is a fraction off the plant's.
TEST_F(Chameleon2Test, TheCardsPlantIsFoundWhenTheLongsPlaceIsNotExact) {
    ChameleonLayer::setIndexDrawer(&drawFour);
    Chameleon2* e = openPlay();
    e->getLong()->setPosition(e->getLong()->getPosition() + Vec2{0.25f, -0.5f});
    tapLong(e);
    EXPECT_EQ(e->getCardPlant(), 0);
    ASSERT_NE(e->getCard(), nullptr);
    EXPECT_EQ(e->getCard()->getResourceName(), "chameleon_zi_0.png");
    EXPECT_FALSE(e->getPlant(0)->isVisible());
}

TEST_F(Chameleon2Test, TheBoyWalksInHugsTheLongAndRunsOffThenTheGoButton) {
    ChameleonLayer::setIndexDrawer(&drawFour);
    Chameleon2* e = openPlay();
    for (int tap = 1; tap <= 6; ++tap) {
        tapLong(e);
        wait(1.15);
    }
    auto* boy = dynamic_cast<stage::Sprite*>(e->getChildByTag(Chameleon2::kBoyTag));
    ASSERT_NE(boy, nullptr);
    EXPECT_EQ(boy->getLocalZOrder(), 3);
    EXPECT_LT(boy->getPositionX(), 544.0f);
    EXPECT_NEAR(boy->getPositionY(), 313.0f, 0.01f);
    EXPECT_FALSE(e->canTap());
    const std::vector<std::string> walk = only(effectsPlayed(), "y4");
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "y4.wav"), 1);
    voicesPlayed();
    wait(3.0);
    EXPECT_EQ(boy->getPosition(), Chameleon2::kBoyTo);
    EXPECT_FALSE(e->getLong()->isVisible());
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"CHAMELEON2_BOY6"});
    wait(2.0 + 1.05);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"CHAMELEON2_MENTOR1"});
    wait(2.0 + 1.05);
    // The guide has left: the boy runs off, and a touch already leads on.
    EXPECT_GT(boy->getPositionX(), 544.0f);
    EXPECT_EQ(e->getGoButton(), nullptr);
    wait(3.0);
    ASSERT_NE(e->getGoButton(), nullptr);
    EXPECT_EQ(e->getGoButton()->getLocalZOrder(), 10);
    EXPECT_EQ(boy->getPosition(), Chameleon2::kBoyTo + Chameleon2::kBoyRunBy);
    effectsPlayed();
    tapAt({100.0f, 100.0f});
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s1.wav"});
    EXPECT_EQ(game()->currentScene, SCENE_CHAMELEON3);
}
