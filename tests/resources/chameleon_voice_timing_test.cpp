// Every voice of the Chameleon story is heard to its end: each episode is played on the generated
// resources by a patient child, who does only right actions and each only once every voice has ended,
// the guide has gone back up and touch is open again: Chameleon 1's six taps on the long, each card
// dragged into the bottle; Chameleon 2's six taps on the long wherever it hides; Chameleon 3's six
// cards dragged onto their own places. No voice the game starts may be stopped before its decoded
// length by the game itself — by the card's own steps (the guide called with the first card of
// Chameleon 1, the boy's line when a card of Chameleon 2 lands, the praise 0.8 s after a card of
// Chameleon 3 settles), by the guide's talks and leaves, or by the closing (the long's run, the boy's
// walks, their stops of every effect, the go button, the prop reward).
//
// Each test also checks that every line of its episode was heard, once: the opening, the guide's
// talks (the first and the second, and the closing one), the boy's lines and the six colours.
// Not here: taps during a talk or wrong drops (a child who does not wait cuts voices by design), whether
// the registry delays match the files (sound_length_test).
// Depends on: VoiceTiming.h (the voice log and the played game), the Chameleon episodes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/Chameleon1.h"
#include "Classes/Chameleon2.h"
#include "Classes/Chameleon3.h"
#include "engine/scene/Sprite.h"
#include "tests/resources/VoiceTiming.h"

namespace {

using stage::Vec2;

constexpr double kPatienceSeconds = 1.0;
constexpr double kClosingSeconds = 25.0;
// The files of CHAMELEON_ZI1 to 6 (the story's colours, in order).
const std::vector<std::string> kColourVoices = {"hong1.mp3", "cheng1.mp3", "huang1.mp3", "lv1.mp3", "lan1.mp3", "zi1.mp3"};

class ChameleonVoiceTimingTest : public restest::PlayedEpisodeTest {
protected:
    // Loads the episode and waits for it to show.
    template <class T>
    T* open(SceneType scene) {
        Game::getInstance()->loadingScene(scene);
        T* episode = nullptr;
        EXPECT_TRUE(runUntil([&] { return (episode = runningLayer<T>()) != nullptr; })) << "the episode never showed";
        episode_ = episode;
        quietFrames_ = 0;
        return episode;
    }
    // The step before has played out: touch open, the guide up and a whole second without a voice.
    bool playedOut() {
        const bool quiet = voices->quiet() && episode_->canTap() && !episode_->isMentorShown();
        quietFrames_ = quiet ? quietFrames_ + 1 : 0;
        return quietFrames_ > stage::HeadlessHost::framesIn(kPatienceSeconds);
    }
    // Runs frames until `done` holds and the step has played out.
    bool waitFor(const std::function<bool()>& done) {
        quietFrames_ = 0;
        return runUntil([&] { return done() && playedOut(); });
    }
    // The closing, frame by frame, then what every test asks: no voice still talks, each of `once`
    // was heard exactly once, the six colours too, and no voice was cut.
    void closeAndCheck(const std::vector<std::string>& once) {
        stepFor(kClosingSeconds);
        EXPECT_TRUE(voices->quiet()) << "a voice still talks " << kClosingSeconds << " s after the last card";
        for (const std::vector<std::string>* names : {&once, &kColourVoices}) {
            for (const std::string& name : *names) EXPECT_EQ(voices->timesHeard(name), 1) << name;
        }
        EXPECT_TRUE(voices->cuts().empty()) << voices->report();
    }
    long timesHeardAny(const std::vector<std::string>& names) const {
        long n = 0;
        for (const std::string& name : names) n += voices->timesHeard(name);
        return n;
    }

    StoryLayer* episode_ = nullptr;
    int64_t quietFrames_ = 0;
};

TEST_F(ChameleonVoiceTimingTest, Chameleon1APatientChildHearsEveryVoiceToItsEnd) {
    auto* episode = open<Chameleon1>(SCENE_CHAMELEON1);
    ASSERT_NE(episode, nullptr);
    // The opening voice, then the guide's first talk.
    ASSERT_TRUE(waitFor([&] { return episode->isState(Chameleon1::WAITING); })) << "the opening did not end";
    const Vec2 intoBottle = episode->convertToWorldSpace(Chameleon1::kDropRect.center());
    for (int card = 1; card <= 6; ++card) {
        // A tap on the long: a new colour and its card (with the first card the guide's second talk).
        tapCentreOf(episode->getLong());
        ASSERT_TRUE(waitFor([&] { return episode->isState(Chameleon1::CARD_OUT); })) << "card " << card << " did not come out";
        ASSERT_EQ(episode->getStep(), card + 1);
        drag(worldCentreOf(episode->getZi()), intoBottle);
        if (card < 6) {
            ASSERT_TRUE(waitFor([&] { return episode->isState(Chameleon1::WAITING); })) << "card " << card << " did not go in";
        }
    }
    ASSERT_TRUE(episode->isState(Chameleon1::ENDING));
    // The run, the guide's closing talk, the boy's line and the go button.
    closeAndCheck({"chamele1_1.mp3", "chamele1_2.mp3", "chamele1_3.mp3", "chamele1_4.mp3", "chamele1_5.mp3"});
    EXPECT_EQ(episode->getStep(), Chameleon1::kLastStep + 1) << "the go button did not come";
    EXPECT_EQ(timesHeardAny({std::begin(Chameleon1::kPraiseFiles), std::end(Chameleon1::kPraiseFiles)}), 6)
        << "one praise file per card";
}

TEST_F(ChameleonVoiceTimingTest, Chameleon2APatientChildHearsEveryVoiceToItsEnd) {
    auto* episode = open<Chameleon2>(SCENE_CHAMELEON2);
    ASSERT_NE(episode, nullptr);
    ASSERT_TRUE(waitFor([&] { return episode->isState(Chameleon2::PLAYING); })) << "the opening did not end";
    for (int card = 1; card <= 5; ++card) {
        // A tap on the long where it hides: its plant's card flies out, and when it lands the boy speaks.
        tapCentreOf(episode->getLong());
        ASSERT_EQ(episode->getStep(), card) << "the tap missed the long";
        ASSERT_TRUE(waitFor([&] { return episode->getCard() == nullptr; })) << "card " << card << " did not land";
    }
    tapCentreOf(episode->getLong());
    ASSERT_EQ(episode->getStep(), Chameleon2::kLastStep) << "the last tap missed the long";
    // The last card, the boy's walk and hug, the guide's closing talk, the boy's run and the go button.
    closeAndCheck({"chamele1_6.mp3", "chamele1_7.mp3", "chamele1_8.mp3", "chamele1_9.mp3", "chameleon2_boy1.mp3",
                   "chameleon2_boy2.mp3", "chameleon2_boy3.mp3", "chameleon2_boy4.mp3", "chameleon2_boy5.mp3"});
    EXPECT_TRUE(episode->isState(Chameleon2::ENDING));
    EXPECT_NE(episode->getGoButton(), nullptr) << "the go button did not come";
}

TEST_F(ChameleonVoiceTimingTest, Chameleon3APatientChildHearsEveryVoiceToItsEnd) {
    auto* episode = open<Chameleon3>(SCENE_CHAMELEON3);
    ASSERT_NE(episode, nullptr);
    ASSERT_TRUE(waitFor([&] { return episode->isState(Chameleon3::PLAYING); })) << "the opening did not end";
    // A card a touch at its centre picks: the lowest-numbered card under a point decides.
    auto pickable = [&](int n) {
        const Vec2 at = episode->getCard(n)->getBoundingBox().center();
        for (int lower = 0; lower < n; ++lower) {
            if (episode->getCard(lower)->getBoundingBox().containsPoint(at)) return false;
        }
        return true;
    };
    for (int card = 1; card <= 6; ++card) {
        int n = 0;
        while (n < ChameleonLayer::kCardCount && (episode->isCardDone(n) || !pickable(n))) ++n;
        ASSERT_LT(n, ChameleonLayer::kCardCount) << "no card left to pick";
        const int placed = episode->getPlaced();
        const Vec2 place = episode->convertToWorldSpace(Chameleon3::kPlaces[static_cast<size_t>(n)].center());
        drag(worldCentreOf(episode->getCard(n)), place);
        ASSERT_TRUE(episode->isCardDone(n)) << "card " << n << " was not taken by its place";
        if (card < 6) {
            ASSERT_TRUE(waitFor([&] { return episode->getPlaced() > placed; })) << "card " << n << " did not settle";
        }
    }
    // The last card's voice and praise, the walk home, the guide's closing talk and the prop reward.
    closeAndCheck({"chamele1_10.mp3", "chamele1_11.mp3", "chamele1_12.mp3"});
    EXPECT_EQ(episode->getPlaced(), ChameleonLayer::kCardCount);
    EXPECT_NE(episode->getRewardLayer(), nullptr) << "the prop reward did not come";
    EXPECT_EQ(timesHeardAny({"c1_right1.mp3", "c1_right2.mp3", "c1_right3.mp3", "c1_right4.mp3", "c1_right5.mp3"}), 6)
        << "one praise per card";
}

}  // namespace
