// Doctor 2 on a layout read through the engine's reader: the floating bottles, only the bottle of the
// blinking part taken (another bottle, or one on the tray, is a miss), the praise numbers, the
// highlight restarted by the guide while part 1 is asked for, a missing bottle, and the end.
#include <gtest/gtest.h>

#include "Classes/Doctor2.h"
#include "engine/scene/Sprite.h"
#include "tests/game/DoctorTestSupport.h"

namespace {

using doctortest::Kind;
using stage::Vec2;

// BOY1, the guide down, MENTOR1, the guide up: then play.
constexpr double kOpening = 1.0 + 1.0 + 1.0 + 1.0 + 0.2;
constexpr double kTaken = 0.3 + 0.6;  // the flight to the tray, and the praise 0.8 s after the tap

class Doctor2Test : public doctortest::DoctorTest {
protected:
    Doctor2* open(const std::map<std::string, Kind>& kinds = {}) {
        Doctor2* episode = showLayout<Doctor2, Doctor2Load>(layout(2, kinds));
        if (episode) wait(kOpening);
        return episode;
    }
    void take(Doctor2* episode, int bottle) {
        tapAt(worldCentre(episode->getOrgan(bottle).m));
        wait(kTaken);
    }
};

TEST_F(Doctor2Test, TheBottlesFloatOnceTheLayoutIsRead) {
    Doctor2* episode = showLayout<Doctor2, Doctor2Load>(layout(2));
    ASSERT_TRUE(episode);
    EXPECT_EQ(episode->memberKinds().size(), 18u);
    const float start = episode->getOrgan(0).m->getPositionY();
    wait(0.1 + 0.5);
    EXPECT_NEAR(episode->getOrgan(0).m->getPositionY(), start + 10.0f, 1.0f);  // within a frame
    EXPECT_TRUE(holdsSelector(episode->getParent()));
}

TEST_F(Doctor2Test, ThePraiseFollowsThePartsTwoThreeFourFiveOneTwo) {
    Doctor2* episode = open();
    ASSERT_TRUE(episode);
    ASSERT_TRUE(episode->canTap());
    voicesPlayed();
    for (int bottle = 0; bottle < 6; ++bottle) {
        take(episode, bottle);
        EXPECT_EQ(episode->getOrganIndex(), bottle + 1);
        // On its tray place, shrunk.
        EXPECT_NEAR(episode->getOrgan(bottle).m->getPositionX(), Doctor2::kTray[static_cast<size_t>(bottle)].x, 0.5f);
        EXPECT_NEAR(episode->getOrgan(bottle).m->getScale(), 0.6f, 0.01f);
    }
    EXPECT_EQ(only(voicesPlayed(), "d1_right"),
              (std::vector<std::string>{"d1_right2", "d1_right3", "d1_right4", "d1_right5", "d1_right1", "d1_right2"}));
    // The sixth praise is heard whole (1.0 s): only then BOY2, then the go button.
    EXPECT_TRUE(episode->canTap());
    wait(0.8);
    EXPECT_TRUE(voicesPlayed().empty());
    wait(0.3);
    EXPECT_EQ(voicesPlayed(), std::vector<std::string>{"DOCTOR2_BOY2"});
    EXPECT_FALSE(episode->canTap());
    wait(1.0);
    ASSERT_TRUE(episode->getGoButton());
    tapAt({512, 150});
    EXPECT_EQ(game()->currentScene, SCENE_DOCTOR3);
}

TEST_F(Doctor2Test, OnlyTheBlinkingPartsBottleIsTaken) {
    Doctor2* episode = open();
    ASSERT_TRUE(episode);
    take(episode, 0);
    voicesPlayed();
    take(episode, 2);  // part 2 is asked for
    take(episode, 0);  // already on the tray
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"c1_error1", "c1_error2"}));
    EXPECT_EQ(episode->getOrganIndex(), 1);
    take(episode, 1);
    EXPECT_EQ(episode->getOrganIndex(), 2);
}

TEST_F(Doctor2Test, TheGuideRestartsPartOnesHighlight) {
    Doctor2* episode = open();
    ASSERT_TRUE(episode);
    stage::Node* light = episode->getOrgan(0).s->getParent()->getChildByTag(DoctorLayer::kHighlightTag);
    ASSERT_TRUE(light);
    EXPECT_GT(light->getNumberOfRunningActions(), 0u);
    light->stopAllActions();
    tapAt({950, 500});
    wait(1.0 + 1.0 + 1.0 + 0.2);
    EXPECT_GT(light->getNumberOfRunningActions(), 0u);
    // Part 1 done: its highlight stops grey, part 2's blinks.
    take(episode, 0);
    EXPECT_EQ(light->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(light->getColor(), DoctorLayer::kHighlightGrey);
    stage::Node* next = episode->getOrgan(1).s->getParent()->getChildByTag(DoctorLayer::kHighlightTag);
    EXPECT_GT(next->getNumberOfRunningActions(), 0u);
}

TEST_F(Doctor2Test, AMissingBottleIsAMissLoggedOnce) {
    Doctor2* episode = open({{"m1", Kind::LEFT_OUT}});
    ASSERT_TRUE(episode);
    host().takeNewLogLines();
    tapAt(doctortest::kBottles[0]);
    tapAt(doctortest::kBottles[1]);
    EXPECT_EQ(newLinesWith("no member m1").size(), 1u);
    EXPECT_EQ(episode->getOwnErrorCount(), 2);
    EXPECT_EQ(episode->getOrganIndex(), 0);
}

}  // namespace
