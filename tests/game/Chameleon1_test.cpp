// Chameleon1: the scene as built, the opening voice and the guide, a table of taps and drops through the
// six cards (steps, states, colours, cards, the bottle, the praise order, the error voices counted over
// the whole episode, the hint hand with the first card only, taps on the long that only squash it),
// the guide called while the sixth card is out (the episode does not end), a drag the system cancels
// (the card goes back), and the ending: the run, the guide, the boy, the go button and Chameleon 2.
#include <gtest/gtest.h>

#include "Classes/Chameleon1.h"
#include "Classes/SelectButton.h"
#include "Classes/SelectManager.h"
#include "engine/scene/Sprite.h"
#include "tests/game/ChameleonTestSupport.h"

namespace {

using stage::Vec2;

constexpr Vec2 kBottle{965.0f, 120.0f};
constexpr Vec2 kBeside{600.0f, 300.0f};

class Chameleon1Test : public chameleontest::ChameleonTest {
protected:
    // From the build to open play: the opening voice, the guide down, its talk cut, its leave.
    Chameleon1* openPlay() {
        Chameleon1* e = showEpisode(Chameleon1::create());
        wait(2.0 + 1.05);
        EXPECT_TRUE(e->isMentorShown());
        tapNothing();
        wait(1.05);
        EXPECT_EQ(e->getState(), Chameleon1::WAITING);
        EXPECT_TRUE(e->canTap());
        effectsPlayed();
        voicesPlayed();
        return e;
    }
    void tapLong(Chameleon1* e) { tapAt(worldCentre(e->getLong())); }
    // Throws the six cards and drops each into the bottle, the sixth only when `lastIn`; the guide that
    // the first card calls is cut short.
    void playCards(Chameleon1* e, bool lastIn) {
        for (int card = 1; card <= 6; ++card) {
            tapLong(e);
            wait(1.25);
            if (card == 1) {
                wait(1.05);
                tapNothing();
                wait(1.05);
            }
            if (card < 6 || lastIn) dropCard(e, kBottle);
        }
    }
    void dropCard(Chameleon1* e, Vec2 to) {
        host().drag(worldCentre(e->getZi()), to, 0.3);
        wait(0.6);
    }
};

enum class Act { TAP_LONG, DROP_IN, DROP_OUT };

struct Row {
    Act act;
    int state;
    int step;
    std::vector<std::string> voices;  // registry voices heard
    const char* praise;               // the praise file, or null
    bool hand;                        // the hint hand is up after the row
};

}  // namespace

TEST_F(Chameleon1Test, BuildsTheSleepingLongTheBottleTheCardAndTheGuide) {
    stage::RefPtr<Chameleon1> e = Chameleon1::create();
    ASSERT_TRUE(e);
    stage::Sprite* chameleon = e->getLong();
    EXPECT_EQ(chameleon->getResourceName(), "chameleon1_long_0.png");
    EXPECT_EQ(chameleon->getPosition(), (Vec2{483.0f, 122.0f}));
    EXPECT_EQ(chameleon->getAnchorPoint(), (Vec2{0.5f, 0.0f}));
    EXPECT_EQ(chameleon->getLocalZOrder(), 2);
    ASSERT_NE(chameleon->getChildByTag(123), nullptr);
    EXPECT_EQ(chameleon->getChildByTag(123)->getPosition(), (Vec2{405.0f, 146.0f}));
    EXPECT_EQ(chameleon->getChildByTag(123)->getAnchorPoint(), (Vec2{0.0f, 0.0f}));
    for (int tag : {234, 235, 236}) {
        ASSERT_NE(chameleon->getChildByTag(tag), nullptr) << tag;
        EXPECT_EQ(chameleon->getChildByTag(tag)->getLocalZOrder(), 2);
    }
    bool shadow = false;
    for (const auto& child : chameleon->getChildren()) {
        auto* s = dynamic_cast<stage::Sprite*>(child.get());
        if (s && s->getResourceName() == "chameleon1_ying.png") {
            shadow = true;
            EXPECT_EQ(s->getPosition(), (Vec2{242.0f, 17.0f}));
            EXPECT_EQ(s->getLocalZOrder(), -1);
        }
    }
    EXPECT_TRUE(shadow);
    EXPECT_EQ(e->getBottle()->getResourceName(), "chameleon1_bottle1.png");
    EXPECT_EQ(e->getBottle()->getPosition(), (Vec2{970.0f, 2.0f}));
    EXPECT_EQ(e->getBottle()->getAnchorPoint(), (Vec2{0.5f, 0.0f}));
    EXPECT_EQ(e->getBottle()->getLocalZOrder(), 4);
    EXPECT_FALSE(e->getZi()->isVisible());
    EXPECT_EQ(e->getZi()->getLocalZOrder(), 3);
    EXPECT_EQ(e->getMentor()->getResourceName(), "mentor.png");
    EXPECT_EQ(e->getMentor()->getPosition(), (Vec2{940.0f, 530.0f}));
    EXPECT_EQ(e->getMentor()->getLocalZOrder(), 10);
    EXPECT_EQ(e->getState(), Chameleon1::OPENING);
    EXPECT_EQ(e->getStep(), 1);
    EXPECT_FALSE(e->canTap());
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"CHAMELEON1_BEGIN"});
    EXPECT_TRUE(newLinesWith("FUNCTION:").empty());
    EXPECT_EQ(SelectManager::getInstance()->current, 1);
    EXPECT_EQ(SelectManager::getInstance()->scene2, SCENE_CHAMELEON2);
    EXPECT_NE(firstLayer<SelectButton>(e.get()), nullptr);
}

TEST_F(Chameleon1Test, TheGuideComesAfterTheOpeningVoiceAndPlayBeginsWhenItLeaves) {
    Chameleon1* e = showEpisode(Chameleon1::create());
    voicesPlayed();
    effectsPlayed();
    wait(1.9);
    EXPECT_TRUE(effectsPlayed().empty()) << "the guide waits for the opening voice";
    tapAt(worldCentre(e->getLong()));
    EXPECT_EQ(e->getStep(), 1) << "touch is locked during the opening voice";
    wait(0.2);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s9.wav"});
    wait(1.0);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"CHAMELEON1_MENTOR"});
    EXPECT_EQ(e->getState(), Chameleon1::OPENING);
    wait(2.0 + 1.05);
    EXPECT_EQ(e->getState(), Chameleon1::WAITING);
    EXPECT_TRUE(e->canTap());
    EXPECT_EQ(e->getMentor()->getResourceName(), "mentor.png");
    // The guide rectangle calls it again, with the voice of play.
    voicesPlayed();
    tapAt({960.0f, 500.0f});
    wait(1.05);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"CHAMELEON1_MENTOR"});
}

TEST_F(Chameleon1Test, SixCardsIntoTheBottleWithPraiseErrorsAndTheHint) {
    Chameleon1* e = openPlay();
    const std::vector<Row> rows = {
        {Act::TAP_LONG, Chameleon1::CARD_OUT, 2, {"CHAMELEON_ZI1", "CHAMELEON1_MENTOR2", "KDNULLSOUND"}, nullptr, true},
        {Act::TAP_LONG, Chameleon1::CARD_OUT, 2, {}, nullptr, true},  // the card is out: the long only squashes
        {Act::DROP_OUT, Chameleon1::CARD_OUT, 2, {"c1_error1"}, nullptr, false},
        {Act::DROP_IN, Chameleon1::WAITING, 2, {}, "nizhencongming.mp3", false},
        {Act::TAP_LONG, Chameleon1::CARD_OUT, 3, {"CHAMELEON_ZI2"}, nullptr, false},
        {Act::DROP_OUT, Chameleon1::CARD_OUT, 3, {"c1_error2"}, nullptr, false},
        {Act::DROP_OUT, Chameleon1::CARD_OUT, 3, {"c1_error3"}, nullptr, false},
        {Act::DROP_IN, Chameleon1::WAITING, 3, {}, "nizuodehenhao.mp3", false},
        {Act::TAP_LONG, Chameleon1::CARD_OUT, 4, {"CHAMELEON_ZI3"}, nullptr, false},
        {Act::DROP_OUT, Chameleon1::CARD_OUT, 4, {"c1_error4"}, nullptr, false},
        {Act::DROP_IN, Chameleon1::WAITING, 4, {}, "zaijiezailio.mp3", false},
        {Act::TAP_LONG, Chameleon1::CARD_OUT, 5, {"CHAMELEON_ZI4"}, nullptr, false},
        {Act::DROP_OUT, Chameleon1::CARD_OUT, 5, {"c1_error5"}, nullptr, false},
        {Act::DROP_IN, Chameleon1::WAITING, 5, {}, "nitailihaile.mp3", false},
        {Act::TAP_LONG, Chameleon1::CARD_OUT, 6, {"CHAMELEON_ZI5"}, nullptr, false},
        {Act::DROP_OUT, Chameleon1::CARD_OUT, 6, {"c1_error1"}, nullptr, false},  // counted over the episode
        {Act::DROP_IN, Chameleon1::WAITING, 6, {}, "nihaobango.mp3", false},
        {Act::TAP_LONG, Chameleon1::CARD_OUT, 7, {"CHAMELEON_ZI6"}, nullptr, false},
        {Act::DROP_IN, Chameleon1::ENDING, 7, {}, "nizhencongming.mp3", false},
    };
    int row = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(stage::formatString("row %d", row++));
        const int stepBefore = e->getStep();
        switch (r.act) {
            case Act::TAP_LONG:
                tapLong(e);
                EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"y1.wav"});
                wait(1.25);
                if (r.step > stepBefore && r.hand) {
                    // The first card calls the guide: cut its talk.
                    wait(1.05);
                    EXPECT_TRUE(e->isMentorShown());
                    tapNothing();
                    wait(1.05);
                }
                break;
            case Act::DROP_IN: dropCard(e, kBottle); break;
            case Act::DROP_OUT: dropCard(e, kBeside); break;
        }
        const std::vector<std::string> effects = effectsPlayed();
        EXPECT_EQ(voicesPlayed(), r.voices);
        EXPECT_EQ(e->getState(), r.state);
        EXPECT_EQ(e->getStep(), r.step);
        EXPECT_EQ(e->getChildByTag(Chameleon1::kHandTag) != nullptr, r.hand);
        if (r.state != Chameleon1::ENDING) {  // the long then shows its run
            EXPECT_EQ(e->getLong()->getResourceName(), stage::formatString("chameleon1_long_%d.png", r.step - 1));
        }
        if (r.act == Act::TAP_LONG && r.step > stepBefore) {
            EXPECT_TRUE(e->getZi()->isVisible());
            EXPECT_EQ(e->getZi()->getResourceName(), stage::formatString("chameleon_zi_%d.png", r.step - 2));
            EXPECT_NEAR(e->getZi()->getPositionX(), 843.0f, 0.01f);
        }
        if (r.act == Act::DROP_OUT) {
            EXPECT_NEAR(e->getZi()->getPositionX(), 843.0f, 0.01f) << "the card is back where it bobs";
            EXPECT_TRUE(e->getZi()->isVisible());
        }
        if (r.act == Act::DROP_IN) {
            EXPECT_FALSE(e->getZi()->isVisible());
            EXPECT_EQ(e->getBottle()->getResourceName(), stage::formatString("chameleon1_bottle%d.png", r.step));
            const std::vector<std::string> expected =
                r.step == 7 ? std::vector<std::string>{"y2.wav", "y7.wav", r.praise} : std::vector<std::string>{"y2.wav", r.praise};
            EXPECT_EQ(effects, expected);
        }
    }
    EXPECT_EQ(e->getOwnErrorCount(), 6);
    EXPECT_TRUE(newLinesWith("FUNCTION:").empty());
}

// A guide called while the sixth card is out speaks of the card and leaves; the episode ends only once
// that card is in the bottle.
TEST_F(Chameleon1Test, TheGuideCalledWithTheSixthCardOutDoesNotEndTheEpisode) {
    Chameleon1* e = openPlay();
    playCards(e, false);
    ASSERT_EQ(e->getStep(), 7);
    ASSERT_EQ(e->getState(), Chameleon1::CARD_OUT);
    voicesPlayed();
    tapAt({960.0f, 500.0f});
    wait(1.0 + 2.0 + 1.1 + 3.0);
    const std::vector<std::string> voices = voicesPlayed();
    EXPECT_EQ(voices, (std::vector<std::string>{"CHAMELEON1_MENTOR2", "KDNULLSOUND"}));
    EXPECT_EQ(e->getGoButton(), nullptr);
    EXPECT_EQ(e->getState(), Chameleon1::CARD_OUT);
    EXPECT_TRUE(e->canTap());
    EXPECT_TRUE(e->getZi()->isVisible());

    // The card goes in: now the long runs off and the ending follows.
    dropCard(e, kBottle);
    EXPECT_EQ(e->getState(), Chameleon1::ENDING);
}

TEST_F(Chameleon1Test, TheLongRunsOffThenTheGuideAndTheBoySpeakAndTheGoButtonLeadsOn) {
    Chameleon1* e = openPlay();
    playCards(e, true);
    // Moved by (-14, -44) at once, then on its way 850 to the right in 2 s.
    stage::Sprite* chameleon = e->getLong();
    EXPECT_NEAR(chameleon->getPositionY(), 78.0f, 0.01f);
    EXPECT_GT(chameleon->getPositionX(), 469.0f);
    EXPECT_LT(chameleon->getPositionX(), 1319.0f);
    EXPECT_TRUE(chameleon->getChildren().empty()) << "the run takes the marks off";
    EXPECT_FALSE(e->canTap());
    voicesPlayed();
    wait(1.45 + 1.0);  // the rest of the run, the guide down
    EXPECT_NEAR(chameleon->getPositionX(), 1319.0f, 0.01f);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"CHAMELEON1_MENTOR3"});
    wait(2.0 + 1.05);
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"KDNULLSOUND", "CHAMELEON1_BOY"}));
    EXPECT_FALSE(e->canTap()) << "touch stays shut while the boy speaks";
    EXPECT_EQ(e->getGoButton(), nullptr);
    wait(2.05);
    ASSERT_NE(e->getGoButton(), nullptr);
    EXPECT_EQ(e->getGoButton()->getResourceName(), "button/button_go.png");
    EXPECT_EQ(e->getGoButton()->getPosition(), (Vec2{512.0f, 288.0f}));
    EXPECT_EQ(e->getGoButton()->getLocalZOrder(), 10);
    EXPECT_EQ(e->getStep(), 8);
    EXPECT_TRUE(e->canTap());
    effectsPlayed();
    tapAt({100.0f, 100.0f});
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"s1.wav"});
    EXPECT_EQ(game()->currentScene, SCENE_CHAMELEON2);
}

TEST_F(Chameleon1Test, TheMenuKeyDoesNothingAndAnyOtherKeyLeavesForTheRoom) {
    Chameleon1* e = showEpisode(Chameleon1::create());
    releaseKey(18);
    EXPECT_EQ(game()->currentScene, SCENE_NONE);
    EXPECT_EQ(e->getState(), Chameleon1::OPENING);
    host().keyReleased(stage::KeyCode::BACK);
    EXPECT_EQ(game()->currentScene, SCENE_MAIN);
}

// A drag the system cancels (the app sent to the background, a call coming in) ends no drop: the card
// goes back to where it waits, without an error voice, and can be dragged into the bottle again. Left
// where the finger was, over the long (whose box is tested first), it could never be picked up again.
TEST_F(Chameleon1Test, ACancelledDragSendsTheCardBackWhereItCanBeTakenAgain) {
    Chameleon1* e = openPlay();
    tapLong(e);
    wait(1.25 + 1.05);
    tapNothing();  // the guide the first card calls
    wait(1.05);
    ASSERT_EQ(e->getState(), Chameleon1::CARD_OUT);
    voicesPlayed();
    const Vec2 overTheLong{483.0f, 270.0f};
    host().touchDown(worldCentre(e->getZi()).x, worldCentre(e->getZi()).y);
    host().step(1);
    host().touchMove(overTheLong.x, overTheLong.y);
    host().step(1);
    host().touchCancel(overTheLong.x, overTheLong.y);
    wait(0.6);
    EXPECT_NEAR(e->getZi()->getPositionX(), Chameleon1::kCardRestAt.x, 0.01f);
    EXPECT_EQ(e->getState(), Chameleon1::CARD_OUT);
    EXPECT_TRUE(e->canTap());
    EXPECT_EQ(e->getOwnErrorCount(), 0) << "a cancel is no wrong drop";
    EXPECT_TRUE(only(voicesPlayed(), "c1_error").empty());
    dropCard(e, kBottle);
    EXPECT_EQ(e->getState(), Chameleon1::WAITING);
    EXPECT_EQ(e->getBottle()->getResourceName(), "chameleon1_bottle2.png");
}
