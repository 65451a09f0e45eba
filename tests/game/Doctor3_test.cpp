// Doctor 3 on a layout read through the engine's reader: cures in any order, part 3 on either ear, a
// wrong drop sent home, a bottle that has cured never taken again (six drops with repeats do not end
// the episode), the closing guide with its second line or cut short, and the prop reward only on the
// first completion (stored at once), once, also when the child calls the guide during the last cure.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Classes/Doctor3.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "tests/game/DoctorTestSupport.h"

namespace {

using doctortest::centreOf;
using stage::Vec2;

// BOY1, the guide down, MENTOR1, the guide up: then play.
constexpr double kOpening = 1.0 + 1.0 + 1.0 + 1.0 + 0.2;
constexpr double kCured = 0.2 + 1.5 + 0.1;  // the drag, the cure mark in and held, the part done
// "ren" out and "good" in (2 s), the guide down, MENTOR2, its second line 2.5 s in, the leave 4 s later.
constexpr double kClosing = 2.0 + 1.0 + 2.5 + 4.0 + 1.0 + 0.6;

struct Drop {
    int bottle;  // 0 to 5
    int area;    // 0 to 6
};

class Doctor3Test : public doctortest::DoctorTest {
protected:
    Doctor3* open() {
        Doctor3* episode = showLayout<Doctor3, Doctor3Load>(layout(3));
        if (episode) wait(kOpening);
        return episode;
    }
    void drop(Doctor3* episode, Drop d, double settle = kCured) {
        host().drag(worldCentre(episode->getOrgan(d.bottle).m), centreOf(d.area), 0.2);
        wait(settle);
    }
    void cureAll(Doctor3* episode) {
        for (int part = 0; part < 6; ++part) drop(episode, {part, part});
    }
};

TEST_F(Doctor3Test, PartsAreCuredInAnyOrderAndPartThreeOnEitherEar) {
    const std::vector<std::vector<Drop>> orders = {
        {{5, 5}, {0, 0}, {3, 3}, {1, 1}, {4, 4}, {2, 2}},
        {{2, 6}, {4, 4}, {1, 1}, {5, 5}, {3, 3}, {0, 0}},
    };
    for (const auto& order : orders) {
        Doctor3* episode = open();
        ASSERT_TRUE(episode);
        EXPECT_EQ(episode->memberKinds().size(), 37u);
        voicesPlayed();
        int cured = 0;
        for (const Drop& d : order) {
            drop(episode, d, 0.6);
            // The cure mark of the place dropped on (the second ear's own for d7), and the voices.
            EXPECT_GT(episode->getOrgan(d.area).h->getOpacity(), 0) << d.area;
            EXPECT_EQ(episode->getOrgan(d.bottle).m->getOpacity(), 0) << d.bottle;
            wait(kCured - 0.6);
            EXPECT_EQ(episode->getCured(), ++cured);
            EXPECT_TRUE(episode->isPartCured(d.bottle));
            EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{stage::formatString("d_zi%d", d.bottle + 1),
                                                                 stage::formatString("d2_%d", d.area + 1)}));
        }
        EXPECT_EQ(episode->getOwnErrorCount(), 0);
        wait(2.1);
        EXPECT_EQ(episode->getRen()->getOpacity(), 0);
        EXPECT_EQ(episode->getGood()->getOpacity(), 255);
    }
}

TEST_F(Doctor3Test, AWrongDropGoesHome) {
    Doctor3* episode = open();
    ASSERT_TRUE(episode);
    const Vec2 home = episode->getOrgan(0).home;
    voicesPlayed();
    drop(episode, {0, 1}, 0.3);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"c1_error1"});
    EXPECT_LT(episode->getOrgan(0).m->getPosition().distance(home), 10.5f);  // home, still floating
    EXPECT_EQ(episode->getCured(), 0);
    // Part 3's bottle on a place that is neither ear.
    drop(episode, {2, 0}, 0.3);
    EXPECT_EQ(episode->getOwnErrorCount(), 2);
}

TEST_F(Doctor3Test, ABottleThatHasCuredIsNotTakenAgain) {
    Doctor3* episode = open();
    ASSERT_TRUE(episode);
    drop(episode, {0, 0});
    drop(episode, {2, 6});
    ASSERT_EQ(episode->getCured(), 2);
    voicesPlayed();
    // The invisible bottles rest on their places: dragging them there again, and part 3's to the other
    // ear, takes nothing, however often.
    for (int i = 0; i < 3; ++i) {
        host().drag(centreOf(0), centreOf(0), 0.2);
        host().drag(centreOf(6), centreOf(2), 0.2);
        wait(kCured);
    }
    EXPECT_EQ(episode->getCured(), 2);
    EXPECT_TRUE(only(voicesPlayed(), "d_zi").empty());
    EXPECT_FALSE(episode->isPartCured(1));
    EXPECT_TRUE(episode->canTap());
    EXPECT_FALSE(episode->getRewardLayer());
}

TEST_F(Doctor3Test, TheRewardComesOnlyOnTheFirstCompletionAndIsStoredAtOnce) {
    for (bool passedBefore : {false, true}) {
        SCOPED_TRACE(passedBefore);
        game()->setFirstRunProgress();
        game()->pass[DoctorLayer::kDoctorStory] = passedBefore;
        std::error_code ignored;
        std::filesystem::remove(saveDataFile(), ignored);
        Doctor3* episode = open();
        ASSERT_TRUE(episode);
        cureAll(episode);
        // A touch while the faces change does not leave before the reward.
        game()->currentScene = SCENE_DOCTOR3;
        tapAt(doctortest::kNothing);
        EXPECT_EQ(game()->currentScene, SCENE_DOCTOR3);
        effectsPlayed();
        wait(kClosing);
        EXPECT_EQ(only(effectsPlayed(), "doctor3"), std::vector<std::string>{"doctor3_2_1.wav"});
        EXPECT_TRUE(episode->canTap());
        if (passedBefore) {
            EXPECT_TRUE(episode->getGoButton());
            EXPECT_FALSE(episode->getRewardLayer());
            EXPECT_FALSE(std::filesystem::exists(saveDataFile()));
        } else {
            EXPECT_TRUE(episode->getRewardLayer());
            EXPECT_FALSE(game()->lock[DoctorLayer::kDoctorStory]);
            EXPECT_TRUE(game()->light[DoctorLayer::kDoctorStory]);
            EXPECT_TRUE(game()->pass[DoctorLayer::kDoctorStory]);
            const std::vector<uint8_t> bytes = saved();
            ASSERT_EQ(bytes.size(), 28u);
            EXPECT_EQ(bytes[0 + 2], 0);   // lock
            EXPECT_EQ(bytes[5 + 2], 1);   // pass
            EXPECT_EQ(bytes[10 + 2], 1);  // light
        }
        tapAt({512, 100});
        EXPECT_EQ(game()->currentScene, SCENE_MAIN);
    }
}

TEST_F(Doctor3Test, AClosingGuideSentUpEarlySaysNoSecondLine) {
    Doctor3* episode = open();
    ASSERT_TRUE(episode);
    cureAll(episode);
    wait(2.0 + 1.0 + 0.5);  // the guide is down, speaking MENTOR2
    ASSERT_TRUE(episode->isMentorShown());
    effectsPlayed();
    tapAt(doctortest::kNothing);
    wait(1.2);
    EXPECT_TRUE(only(effectsPlayed(), "doctor3").empty());
    EXPECT_TRUE(episode->getRewardLayer());  // the reward at once
    wait(4.0);
    EXPECT_TRUE(only(effectsPlayed(), "doctor3").empty());
}

TEST_F(Doctor3Test, AGuideCalledDuringTheLastCureLeavesTheClosingTalkWholeAndTheRewardComesOnce) {
    struct Case {
        float mentorLine;  // DOCTOR3_MENTOR1's delay
        double tapAfter;   // the guide called this long after the last drop
    };
    // Back up before the faces have changed; or still talking then, its leave due while the closing
    // guide comes down.
    for (const Case c : {Case{1.0f, 0.1}, Case{2.3f, 0.6}}) {
        SCOPED_TRACE(c.mentorLine);
        game()->setFirstRunProgress();
        std::map<std::string, float> voices = doctortest::doctorVoices();
        voices["DOCTOR3_MENTOR1"] = c.mentorLine;
        writeSounds(voices);
        Doctor3* episode = open();
        ASSERT_TRUE(episode);
        for (int part = 0; part < 5; ++part) drop(episode, {part, part});
        drop(episode, {5, 5}, c.tapAfter);
        tapAt({950.0f, 500.0f});
        ASSERT_EQ(episode->getCured(), 5) << "the last cure is still showing";
        voicesPlayed();
        effectsPlayed();
        bool openedEarly = false, rewardBeforeTalk = false, talked = false;
        for (int frame = 0; frame < static_cast<int>(60 * (1.5 + kClosing + 4.0)); ++frame) {
            host().step(1);
            for (const std::string& v : voicesPlayed()) talked = talked || v == "DOCTOR3_MENTOR2";
            if (episode->getCured() == 6 && !episode->getRewardLayer()) openedEarly = openedEarly || episode->canTap();
            rewardBeforeTalk = rewardBeforeTalk || (episode->getRewardLayer() && !talked);
        }
        EXPECT_FALSE(openedEarly) << "a touch could have left for the room before the reward";
        EXPECT_FALSE(rewardBeforeTalk) << "the closing talk was skipped";
        EXPECT_TRUE(talked);
        EXPECT_EQ(only(effectsPlayed(), "doctor3"), std::vector<std::string>{"doctor3_2_1.wav"});
        EXPECT_TRUE(episode->getRewardLayer());
        EXPECT_FALSE(episode->getGoButton()) << "a second ending over the reward";
        EXPECT_TRUE(game()->pass[DoctorLayer::kDoctorStory]);
    }
}

}  // namespace
