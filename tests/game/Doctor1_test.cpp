// Doctor 1 on a layout read through the engine's reader: the member binding (right kind, wrong kind,
// unknown name, a member the layout lacks), the opening and the guide's second line, the parts in
// order with the two places of part 3, misses on parts found before and asked for later, and the end.
#include <gtest/gtest.h>

#include "Classes/Doctor1.h"
#include "engine/scene/Sprite.h"
#include "tests/game/DoctorTestSupport.h"

namespace {

using doctortest::Kind;
using doctortest::centreOf;
using stage::Vec2;

// BOY1, the guide down, MENTOR1, its second line 4 s in, the leave 2.5 s after it, BOY2: then play.
constexpr double kOpening = 1.0 + 1.0 + 4.0 + 2.5 + 1.0 + 1.0 + 0.2;
constexpr double kFound = 1.5 + 0.1;  // the hurt mark in, held, then the part is done

class Doctor1Test : public doctortest::DoctorTest {
protected:
    Doctor1* open(const std::map<std::string, Kind>& kinds = {}) {
        Doctor1* episode = showLayout<Doctor1, Doctor1Load>(layout(1, kinds));
        if (episode) wait(kOpening);
        return episode;
    }
    void find(int area) {
        tapAt(centreOf(area));
        wait(kFound);
    }
};

// --- binding -----------------------------------------------------------------------------------------

TEST_F(Doctor1Test, MembersAreBoundByNameAndKind) {
    stage::RefPtr<Doctor1> episode = Doctor1::create();
    ASSERT_TRUE(episode);
    struct Row {
        const char* name;
        bool giveSprite;  // a sprite, else a plain node
        bool handled;
        bool bound;
        bool asserted;
    };
    const Row rows[] = {
        {"s1", true, true, true, false},    {"s1", false, true, false, true},  // a picture member takes only sprites
        {"a6", true, true, true, false},    {"h7", false, true, false, true},
        {"k7", true, true, true, false},    {"d1", false, true, true, false},  // an area takes any node
        {"d7", true, true, true, false},    {"a7", true, false, false, false}, // Doctor 1's second ear is k7
        {"m1", true, false, false, false},  {"button", true, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        stage::RefPtr<stage::Node> node = r.giveSprite ? stage::RefPtr<stage::Node>(stage::Sprite::create()) : stage::Node::create();
        host().takeNewLogLines();
        EXPECT_EQ(episode->onAssignMember(episode.get(), r.name, node.get()), r.handled);
        EXPECT_EQ(episode->getMember(r.name) == node.get(), r.bound);
        const std::vector<std::string> asserts = newLinesWith("Assert failed");
        EXPECT_EQ(asserts.size(), r.asserted ? 1u : 0u);
        if (r.asserted && !asserts.empty()) {
            EXPECT_NE(asserts[0].find("Classes/DoctorLayer.cpp:"), std::string::npos) << asserts[0];
        }
        if (r.handled) episode->onAssignMember(episode.get(), r.name, nullptr);  // empty the slot again
    }
    // A member for another target is not this layer's.
    stage::RefPtr<stage::Sprite> other = stage::Sprite::create();
    EXPECT_FALSE(episode->onAssignMember(other.get(), "s1", stage::Sprite::create().get()));
    EXPECT_FALSE(episode->onResolveMenuItemSelector(episode.get(), "onBtn1"));
    EXPECT_FALSE(episode->onResolveControlSelector(episode.get(), "onBtn1"));
}

TEST_F(Doctor1Test, TheLayoutBindsEveryMemberAndTheGuideComesAfterTheRead) {
    Doctor1* episode = showLayout<Doctor1, Doctor1Load>(layout(1));
    ASSERT_TRUE(episode);
    for (const auto& [name, sprite] : episode->memberKinds()) EXPECT_TRUE(episode->getMember(name)) << name;
    EXPECT_EQ(episode->memberKinds().size(), 28u);
    EXPECT_FALSE(episode->getMentor());
    wait(0.15);
    ASSERT_TRUE(episode->getMentor());
    // The selector goes on the scene, beside the layer.
    EXPECT_TRUE(holdsSelector(episode->getParent()));
    EXPECT_FALSE(holdsSelector(episode));
}

TEST_F(Doctor1Test, AMissingOrWrongAreaIsAMissLoggedOnce) {
    for (Kind kind : {Kind::LEFT_OUT, Kind::PLAIN_NODE}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // d1 left out; or s1 given as a plain node (refused), which only dims the highlight.
        Doctor1* episode = open(kind == Kind::LEFT_OUT ? std::map<std::string, Kind>{{"d1", kind}}
                                                       : std::map<std::string, Kind>{{"s1", kind}});
        ASSERT_TRUE(episode);
        ASSERT_TRUE(episode->canTap());
        host().takeNewLogLines();
        tapAt(centreOf(0));
        wait(0.2);
        tapAt(centreOf(0));
        wait(kFound);
        if (kind == Kind::LEFT_OUT) {
            EXPECT_EQ(newLinesWith("no member d1").size(), 1u);
            EXPECT_EQ(episode->getErrors(), 2);
            EXPECT_EQ(episode->getOrganIndex(), 0);
        } else {
            EXPECT_EQ(episode->getOrganIndex(), 1);  // the area is there: the part is found
        }
    }
}

// --- the opening -------------------------------------------------------------------------------------

TEST_F(Doctor1Test, TheOpeningOpensTouchOnlyAfterTheBoysSecondLine) {
    Doctor1* episode = showLayout<Doctor1, Doctor1Load>(layout(1));
    ASSERT_TRUE(episode);
    wait(1.0 + 1.0 + 4.0 + 0.1);
    EXPECT_EQ(only(effectsPlayed(), "doctor1"), std::vector<std::string>{"doctor1_2_1.wav"});
    wait(2.5 + 1.0);
    EXPECT_TRUE(episode->isIntroDone());
    EXPECT_FALSE(episode->canTap());  // the boy speaks first
    wait(1.2);
    EXPECT_TRUE(episode->canTap());
    // Part 1's highlight blinks.
    stage::Node* light = episode->getOrgan(0).s->getParent()->getChildByTag(DoctorLayer::kHighlightTag);
    EXPECT_GT(light->getNumberOfRunningActions(), 0u);
}

TEST_F(Doctor1Test, AGuideSentUpWithinFourSecondsSaysNoSecondLine) {
    Doctor1* episode = showLayout<Doctor1, Doctor1Load>(layout(1));
    ASSERT_TRUE(episode);
    wait(1.0 + 1.0 + 1.0);
    ASSERT_TRUE(episode->isMentorShown());
    effectsPlayed();
    tapAt(doctortest::kNothing);
    EXPECT_FALSE(episode->isMentorShown());
    wait(6.0);
    EXPECT_TRUE(only(effectsPlayed(), "doctor1").empty());
    EXPECT_TRUE(episode->canTap());  // after BOY2
    // Called again with touch open, the guide repeats its line and its second line.
    voicesPlayed();
    tapAt({950, 500});
    wait(1.0 + 4.1);
    EXPECT_EQ(count(voicesPlayed(), "DOCTOR1_MENTOR1"), 1);
    EXPECT_EQ(only(effectsPlayed(), "doctor1"), std::vector<std::string>{"doctor1_2_1.wav"});
}

// --- play --------------------------------------------------------------------------------------------

TEST_F(Doctor1Test, PartThreeIsFoundOnEitherEar) {
    struct Row {
        int area;           // d3 or d7
        const char* line;   // said 0.8 s after the character
    };
    for (const Row& r : {Row{2, "d1_3"}, Row{6, "d1_7"}}) {
        SCOPED_TRACE(r.line);
        Doctor1* episode = open();
        ASSERT_TRUE(episode);
        find(0);
        find(1);
        voicesPlayed();
        tapAt(centreOf(r.area));
        EXPECT_FALSE(episode->canTap());
        wait(0.6);
        EXPECT_GT(episode->getOrgan(r.area).h->getOpacity(), 0);  // the hurt mark of the ear tapped
        EXPECT_EQ(episode->getOrgan(r.area == 2 ? 6 : 2).h->getOpacity(), 0);
        wait(kFound - 0.6);
        EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"d_zi3", r.line}));
        EXPECT_EQ(episode->getOrganIndex(), 3);
        EXPECT_EQ(episode->getOrgan(r.area).h->getOpacity(), 0);
        EXPECT_GT(episode->getOrgan(2).a->getOpacity(), 0);  // part 3 is marked done either way
        EXPECT_EQ(episode->getErrors(), 0);
    }
}

TEST_F(Doctor1Test, EarlierAndLaterPartsAndTheSecondEarOutOfTurnAreMisses) {
    Doctor1* episode = open();
    ASSERT_TRUE(episode);
    tapAt(centreOf(6));  // the second ear while part 1 is asked for
    find(0);
    find(1);
    voicesPlayed();
    for (int area : {0, 1, 3, 4, 5}) {
        tapAt(centreOf(area));
        wait(0.1);
    }
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"c1_error2", "c1_error3", "c1_error4", "c1_error5", "c1_error1"}));
    EXPECT_EQ(episode->getErrors(), 6);
    EXPECT_EQ(episode->getOrganIndex(), 2);
}

TEST_F(Doctor1Test, SixPartsEndWithTheBoyTheGuideAndTheGoButton) {
    Doctor1* episode = open();
    ASSERT_TRUE(episode);
    for (int area : {0, 1, 2, 3, 4, 5}) find(area);
    EXPECT_EQ(episode->getOrganIndex(), 6);
    voicesPlayed();
    // BOY3 0.5 s after the sixth, the guide (1.0 s down, MENTOR2, 1.0 s up), BOY4, then the go button.
    wait(0.5 + 1.0 + 1.0 + 1.0 + 1.0 + 1.0 + 0.2);
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"DOCTOR1_BOY3", "DOCTOR1_MENTOR2", "KDNULLSOUND", "DOCTOR1_BOY4"}));
    ASSERT_TRUE(episode->getGoButton());
    EXPECT_TRUE(episode->canTap());
    tapAt({512, 150});
    EXPECT_EQ(game()->currentScene, SCENE_DOCTOR2);
}

}  // namespace
