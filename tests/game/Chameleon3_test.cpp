// Chameleon3: the scene as built and the shuffled scatter spots; a table of drops (a card only on its
// own place, a card only overlapping another's place sent back, praise by `placed`, error voices
// counted over the episode); the lowest-numbered card deciding where cards overlap; a second card
// dragged while one settles, each counted once; a cancelled drag and a second finger during a drag
// (no card left out of place); the walk home and the prop reward, stored at once; a later completion
// with the go button.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Classes/Chameleon3.h"
#include "Classes/SelectManager.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "tests/game/ChameleonTestSupport.h"

namespace {

using stage::Vec2;

int drawLast(int bound) { return bound - 1; }  // swaps the last entry with itself: no shuffle
int drawScrambled(int bound) {
    static unsigned x = 777u;
    x = x * 1103515245u + 12345u;
    return static_cast<int>((x >> 16) % static_cast<unsigned>(bound));
}

class Chameleon3Test : public chameleontest::ChameleonTest {
protected:
    Chameleon3* openPlay() {
        ChameleonLayer::setIndexDrawer(&drawLast);
        Chameleon3* e = showEpisode(Chameleon3::create());
        wait(2.0 + 1.05);
        EXPECT_TRUE(e->isMentorShown());
        tapNothing();
        wait(1.05);
        EXPECT_EQ(e->getState(), Chameleon3::PLAYING);
        effectsPlayed();
        voicesPlayed();
        return e;
    }
    // Taken a little below and right of its centre, clear of the episode selector's pull tab, which
    // hangs beside the top left spot and takes the touches there.
    void drop(Chameleon3* e, int card, Vec2 at) {
        host().drag(worldCentre(e->getCard(card)) + Vec2{15.0f, -25.0f}, at + Vec2{15.0f, -25.0f}, 0.3);
    }
    // Drops every card on its own place, one after the other, each heard out.
    void placeAll(Chameleon3* e) {
        for (int n = 0; n < 6; ++n) {
            drop(e, n, Chameleon3::kSettledAt[static_cast<size_t>(n)]);
            wait(0.81 + 0.85);
        }
    }
};

struct DropRow {
    int card;
    Vec2 at;
    bool accepted;
    int placedAfter;
    std::vector<std::string> voices;  // heard once the drop has played out
    std::vector<std::string> effects;
};

}  // namespace

TEST_F(Chameleon3Test, BuildsTheHouseTheBoyAndTheGlowingCardsOnTheirScatterSpots) {
    ChameleonLayer::setIndexDrawer(&drawLast);
    stage::RefPtr<Chameleon3> e = Chameleon3::create();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getBoy()->getResourceName(), "chameleon_boy_hug0.png");
    EXPECT_EQ(e->getBoy()->getPosition(), Chameleon3::kBoyAt);
    EXPECT_EQ(e->getBoy()->getLocalZOrder(), 6);
    bool house = false;
    for (const auto& child : e->getChildren()) {
        auto* s = dynamic_cast<stage::Sprite*>(child.get());
        if (s && s->getResourceName() == "chameleon3_house.png") {
            house = true;
            EXPECT_EQ(s->getPosition(), Chameleon3::kHouseAt);
            EXPECT_EQ(s->getLocalZOrder(), 1);
        }
    }
    EXPECT_TRUE(house);
    EXPECT_EQ(e->getZiOrder(), (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        stage::Sprite* card = e->getCard(n);
        EXPECT_EQ(card->getResourceName(), stage::formatString("chameleon_zi_%d.png", n));
        EXPECT_FLOAT_EQ(card->getScaleX(), 0.5f);
        EXPECT_EQ(card->getPosition(), Chameleon3::kSpots[static_cast<size_t>(n)].at);
        EXPECT_FLOAT_EQ(card->getRotation(), Chameleon3::kSpots[static_cast<size_t>(n)].rotation);
        EXPECT_EQ(card->getLocalZOrder(), 4);
        ASSERT_EQ(card->getChildren().size(), 1u);
        auto* glow = dynamic_cast<stage::Sprite*>(card->getChildren().front().get());
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->getResourceName(), "button/light.png");
        EXPECT_EQ(glow->getPosition(), (Vec2{76.0f, 82.0f}));
        EXPECT_EQ(glow->getLocalZOrder(), -1);
    }
    EXPECT_EQ(e->getState(), Chameleon3::OPENING);
    EXPECT_FALSE(e->canTap());
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"CHAMELEON3_BOY4"});
    EXPECT_EQ(SelectManager::getInstance()->current, 3);

    // Shuffled by other draws, the cards still take six different spots.
    ChameleonLayer::setIndexDrawer(&drawScrambled);
    stage::RefPtr<Chameleon3> shuffled = Chameleon3::create();
    std::set<std::pair<float, float>> spots;
    for (int n = 0; n < 6; ++n) {
        const Vec2 at = shuffled->getCard(n)->getPosition();
        const int spot = shuffled->getZiOrder()[static_cast<size_t>(n)];
        EXPECT_EQ(at, Chameleon3::kSpots[static_cast<size_t>(spot)].at);
        spots.insert({at.x, at.y});
    }
    EXPECT_EQ(spots.size(), 6u);
}

TEST_F(Chameleon3Test, EachCardIsTakenOnlyByItsOwnPlace) {
    Chameleon3* e = openPlay();
    // Between places 0 and 5, nearer 5's rectangle only: card 0 dropped there overlaps place 5 alone.
    const Vec2 onPlaceFive{472.0f, 340.0f};
    const std::vector<DropRow> rows = {
        {0, Chameleon3::kSettledAt[1], false, 0, {"c1_error1"}, {"y6.mp3"}},
        {0, onPlaceFive, false, 0, {"c1_error2"}, {"y6.mp3"}},
        {0, Chameleon3::kSettledAt[0], true, 1, {"CHAMELEON_ZI1", "c1_right2"}, {"y5.wav"}},
        {1, Chameleon3::kSettledAt[1], true, 2, {"CHAMELEON_ZI2", "c1_right3"}, {"y5.wav"}},
        {2, Chameleon3::kSettledAt[3], false, 2, {"c1_error3"}, {"y6.mp3"}},
        {2, Chameleon3::kSettledAt[2], true, 3, {"CHAMELEON_ZI3", "c1_right4"}, {"y5.wav"}},
        {3, {100.0f, 100.0f}, false, 3, {"c1_error4"}, {"y6.mp3"}},
        {3, Chameleon3::kSettledAt[3], true, 4, {"CHAMELEON_ZI4", "c1_right5"}, {"y5.wav"}},
        {4, Chameleon3::kSettledAt[5], false, 4, {"c1_error5"}, {"y6.mp3"}},
        {4, Chameleon3::kSettledAt[0], false, 4, {"c1_error1"}, {"y6.mp3"}},  // counted over the episode
        {4, Chameleon3::kSettledAt[4], true, 5, {"CHAMELEON_ZI5", "c1_right1"}, {"y5.wav"}},
        {5, Chameleon3::kSettledAt[5], true, 6, {"CHAMELEON_ZI6", "c1_right2"}, {"y5.wav"}},
    };
    int row = 0;
    for (const DropRow& r : rows) {
        SCOPED_TRACE(stage::formatString("row %d", row++));
        const Chameleon3::Spot spot = Chameleon3::kSpots[static_cast<size_t>(e->getZiOrder()[static_cast<size_t>(r.card)])];
        drop(e, r.card, r.at);
        EXPECT_EQ(only(effectsPlayed(), "y"), r.effects);
        EXPECT_EQ(e->isCardDone(r.card), r.accepted);
        EXPECT_TRUE(e->canTap() || r.placedAfter == 6) << "touch stays open";
        wait(r.accepted ? 0.81 + 0.85 : 0.25);
        EXPECT_EQ(voicesPlayed(), r.voices);
        EXPECT_EQ(e->getPlaced(), r.placedAfter);
        stage::Sprite* card = e->getCard(r.card);
        if (r.accepted) {
            EXPECT_EQ(card->getPosition(), Chameleon3::kSettledAt[static_cast<size_t>(r.card)]);
            EXPECT_FLOAT_EQ(card->getRotation(), 0.0f);
            EXPECT_FLOAT_EQ(card->getScaleX(), 0.61f);
            for (const auto& child : card->getChildren()) {
                auto* glow = dynamic_cast<stage::Sprite*>(child.get());
                EXPECT_FALSE(glow && glow->getResourceName() == "button/light.png") << "the glow goes";
            }
        } else {
            EXPECT_EQ(card->getPosition(), spot.at) << "back to its scatter spot";
            EXPECT_FLOAT_EQ(card->getRotation(), spot.rotation);
        }
    }
    EXPECT_EQ(e->getState(), Chameleon3::ENDING);
    EXPECT_EQ(e->getOwnErrorCount(), 6);
}

// Where cards overlap, the lowest-numbered card under the touch decides, placed or not.
TEST_F(Chameleon3Test, TheLowestNumberedCardUnderTheTouchDecides) {
    Chameleon3* e = openPlay();
    e->getCard(4)->setPosition(e->getCard(1)->getPosition());
    drop(e, 4, Chameleon3::kSettledAt[1]);
    EXPECT_TRUE(e->isCardDone(1)) << "card 1 lay under the touch: it is the one dragged";
    EXPECT_FALSE(e->isCardDone(4));
    wait(2.0);
    // Card 1 is placed; card 3 put on top of it cannot be taken there.
    e->getCard(3)->setPosition(Chameleon3::kSettledAt[1]);
    voicesPlayed();
    drop(e, 3, Chameleon3::kSettledAt[3]);
    wait(1.0);
    EXPECT_FALSE(e->isCardDone(3));
    EXPECT_EQ(e->getCard(3)->getPosition(), Chameleon3::kSettledAt[1]) << "not dragged";
    EXPECT_TRUE(voicesPlayed().empty());
    EXPECT_EQ(e->getPlaced(), 1);
}

// Touch stays open while a card settles (0.81 s): a second card dragged meanwhile settles too, and
// each counts once.
TEST_F(Chameleon3Test, ASecondCardDraggedWhileOneSettlesCountsOnceEach) {
    Chameleon3* e = openPlay();
    drop(e, 2, Chameleon3::kSettledAt[2]);
    EXPECT_EQ(e->getPlaced(), 0);
    drop(e, 5, Chameleon3::kSettledAt[5]);
    // The first card settled during the second drag; dragging it again does nothing.
    drop(e, 2, {100.0f, 100.0f});
    wait(2.5);
    EXPECT_EQ(e->getPlaced(), 2);
    const std::vector<std::string> voices = voicesPlayed();
    EXPECT_EQ(std::count(voices.begin(), voices.end(), "CHAMELEON_ZI3"), 1);
    EXPECT_EQ(std::count(voices.begin(), voices.end(), "CHAMELEON_ZI6"), 1);
    EXPECT_EQ(std::count(voices.begin(), voices.end(), "c1_error1"), 0);
    EXPECT_EQ(e->getCard(2)->getPosition(), Chameleon3::kSettledAt[2]);
}

// The boy walks home, the guide speaks, and the first completion earns the prop: the progress is on
// disk at once, before any room is built. A touch once the prop has come in goes to the room.
TEST_F(Chameleon3Test, TheWalkHomeThenThePropRewardStoredAtOnce) {
    Chameleon3* e = openPlay();
    placeAll(e);
    ASSERT_EQ(e->getState(), Chameleon3::ENDING);
    EXPECT_FALSE(e->canTap());
    EXPECT_EQ(only(effectsPlayed(), "y4"), std::vector<std::string>{"y4.wav"});
    voicesPlayed();
    wait(3.05 - 0.85);
    EXPECT_EQ(e->getBoy()->getPosition(), Chameleon3::kBoyHomeAt);
    EXPECT_EQ(e->getBoy()->getResourceName(), "chameleon_boy_hug5.png");
    wait(1.05);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"CHAMELEON3_MENTOR2"});
    EXPECT_EQ(e->getRewardLayer(), nullptr);
    effectsPlayed();
    wait(2.0 + 1.05);
    ASSERT_NE(e->getRewardLayer(), nullptr);
    EXPECT_EQ(e->getRewardLayer()->getLocalZOrder(), 7);
    EXPECT_EQ(only(effectsPlayed(), "s7"), std::vector<std::string>{"s7.wav"});
    EXPECT_FALSE(game()->lock[0]);
    EXPECT_TRUE(game()->pass[0]);
    EXPECT_TRUE(game()->light[0]);
    EXPECT_TRUE(game()->newPropFlag);
    // Stored at once: the story's lock, pass and light bytes are on disk already.
    const std::vector<uint8_t> bytes = saved();
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(bytes[10], 1);
    EXPECT_FALSE(e->canTap()) << "the prop is still coming in";
    wait(0.55);
    EXPECT_TRUE(e->canTap());
    effectsPlayed();
    tapAt({100.0f, 100.0f});
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s1.wav"});
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);
}

TEST_F(Chameleon3Test, ALaterCompletionShowsTheGoButtonAndLeavesTheFlags) {
    game()->pass[0] = true;
    game()->lock[0] = false;
    game()->light[0] = false;
    Chameleon3* e = openPlay();
    placeAll(e);
    wait(3.0 + 1.05 + 2.0 + 1.05);
    EXPECT_EQ(e->getRewardLayer(), nullptr);
    ASSERT_NE(e->getGoButton(), nullptr);
    EXPECT_EQ(e->getGoButton()->getLocalZOrder(), 10);
    EXPECT_TRUE(e->canTap());
    EXPECT_FALSE(game()->light[0]);
    EXPECT_FALSE(game()->newPropFlag);
    tapAt({100.0f, 100.0f});
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);
}

// A drag the system cancels (the app sent to the background, a call coming in) is no drop: the card
// goes back to its scatter spot, without an error voice, and can be placed again. Left where the
// finger was, in the guide's corner (tested first), it could never be picked up again.
TEST_F(Chameleon3Test, ACancelledDragSendsTheCardBackToItsSpot) {
    Chameleon3* e = openPlay();
    const Vec2 inTheGuideCorner{960.0f, 510.0f};
    const Vec2 from = worldCentre(e->getCard(3)) + Vec2{15.0f, -25.0f};
    host().touchDown(from.x, from.y);
    host().step(1);
    host().touchMove(inTheGuideCorner.x, inTheGuideCorner.y);
    host().step(1);
    host().touchCancel(inTheGuideCorner.x, inTheGuideCorner.y);
    wait(0.3);
    EXPECT_EQ(e->getCard(3)->getPosition(), Chameleon3::kSpots[3].at);
    EXPECT_EQ(e->getOwnErrorCount(), 0) << "a cancel is no wrong drop";
    EXPECT_TRUE(only(voicesPlayed(), "c1_error").empty());
    EXPECT_FALSE(e->isMentorShown());
    drop(e, 3, Chameleon3::kSettledAt[3]);
    EXPECT_TRUE(e->isCardDone(3));
}

// A second finger on another card while one is dragged takes nothing: the first finger goes on
// with its card, and the card under the second stays on its spot. (Taking it switched the drag to
// it and left the first card wherever the first finger was, out of place and maybe out of reach.)
TEST_F(Chameleon3Test, ASecondFingerOnAnotherCardDuringADragTakesNothing) {
    Chameleon3* e = openPlay();
    const Vec2 first = worldCentre(e->getCard(3)) + Vec2{15.0f, -25.0f};
    const Vec2 second = worldCentre(e->getCard(4)) + Vec2{15.0f, -25.0f};
    const Vec2 place = Chameleon3::kSettledAt[3] + Vec2{15.0f, -25.0f};
    host().touchDown(first.x, first.y, 0);
    host().step(1);
    host().touchMove(first.x - 40.0f, first.y - 40.0f, 0);
    host().step(1);
    host().touchDown(second.x, second.y, 1);
    host().step(1);
    host().touchMove(place.x, place.y, 0);
    host().step(1);
    host().touchUp(place.x, place.y, 0);
    host().step(1);
    host().touchMove(100.0f, 100.0f, 1);
    host().touchUp(100.0f, 100.0f, 1);
    wait(1.0);
    EXPECT_TRUE(e->isCardDone(3));
    EXPECT_FALSE(e->isCardDone(4));
    EXPECT_EQ(e->getCard(4)->getPosition(), Chameleon3::kSpots[4].at);
    EXPECT_EQ(e->getCard(3)->getPosition(), Chameleon3::kSettledAt[3]);
    EXPECT_EQ(e->getOwnErrorCount(), 0);
}
