// The opening scene: its pictures and the turning disc, the disc tap that slides the room in (once),
// the music switch and its saved flag, and the exit dialog on the back key with the short block of
// the disc after a touch that got past it.
#include "Classes/KaiChang.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "Classes/CAlertView.h"
#include "Classes/MainScene.h"
#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "tests/game/HubTestSupport.h"

namespace {

// Where the scene places main/main_yuan.png, so a touch here lands on the disc whatever its angle.
// The "JustLeftOfTheDisc" and "NearItsRightEdge" cases are measured from this x.
constexpr stage::Vec2 kDisc{522, 196};

class KaiChangTest : public hubtest::HubTest {
protected:
    // Counts only what was logged since the log was last read, so a line counted by one call is
    // not seen by the next. The tests rely on this to check one step at a time.
    size_t linesWith(const std::string& text) { return newLinesWith(text).size(); }
    size_t count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
};

// The expected angles assume 60 frames a second and 180 degrees in 2 s, which is 90 degrees a
// second.
TEST_F(KaiChangTest, ShowsTheTitleWithADiscTurningHalfARoundEveryTwoSeconds) {
    KaiChang* opening = showOpening();
    struct Picture {
        const char* file;
        stage::Vec2 at;
        int z;
    } pictures[] = {{"main/main_bg1.png", {512, 288}, 1},
                    {"main/main_yuan.png", {522, 196}, 2},
                    {"main/main_sanjue.png", {535, 197}, 3},
                    {"main/main_gaoguang.png", {529, 204}, 4}};
    for (const Picture& p : pictures) {
        std::vector<stage::Node*> found = showing(p.file);
        ASSERT_EQ(found.size(), 1u) << p.file;
        EXPECT_EQ(found[0]->getParent(), opening) << p.file;
        EXPECT_EQ(found[0]->getPosition(), p.at) << p.file;
        EXPECT_EQ(found[0]->getLocalZOrder(), p.z) << p.file;
    }
    ASSERT_EQ(opening->getDisc(), showing("main/main_yuan.png")[0]);
    // showOpening() has already run a frame, so the disc is no longer at its first angle and only
    // differences from this reading are compared.
    const float start = opening->getDisc()->getRotation();
    host().step(60);
    EXPECT_NEAR(opening->getDisc()->getRotation() - start, 90.0f, 0.01f);
    // 60 + 180 frames make 4 s, two half turns. The difference must read 360 and not 0, so the
    // angle has to keep growing instead of wrapping after a full round.
    host().step(180);
    EXPECT_NEAR(opening->getDisc()->getRotation() - start, 360.0f, 0.01f);  // and on, for ever

    stage::MenuItemToggle* toggle = opening->getMusicToggle();
    ASSERT_NE(toggle, nullptr);
    // The toggle sits at its menu's origin and the menu carries the place on screen, which is why
    // the music test taps (974, 536).
    EXPECT_EQ(toggle->getPosition(), stage::Vec2(0, 0));
    EXPECT_EQ(toggle->getParent()->getPosition(), stage::Vec2(974, 536));
    EXPECT_EQ(toggle->getParent()->getLocalZOrder(), KaiChang::kMusicZ);
}

struct DiscCase {
    const char* name;
    friend void PrintTo(const DiscCase& c, std::ostream* out) { *out << c.name; }
    std::vector<stage::Vec2> touches;  // began in one frame, one after another
    // Either 0 or 1. The test expects the same number of tap sounds and of "enterPage: 3" lines,
    // and a blocked disc when it is above 0.
    int transitions;
};

class KaiChangDiscTest : public KaiChangTest, public ::testing::WithParamInterface<DiscCase> {};

TEST_P(KaiChangDiscTest, ATapOnTheDiscSlidesTheRoomInFromTheBottomOnce) {
    const DiscCase& c = GetParam();
    KaiChang* opening = showOpening();
    audio().clear();
    // Drops the lines logged while the scene was being shown, so that the count below covers the
    // touches alone.
    host().takeNewLogLines();
    const SceneType before = game()->currentScene;

    int id = 1;
    // Only the beginning of each touch is sent, so the room must open on touch-down. No frame runs
    // between the touches: in "TwiceBeforeTheNextFrame" the second arrives while the new scene is
    // still waiting, and the tap block alone has to stop it.
    for (stage::Vec2 at : c.touches) host().eventDispatcher()->dispatchTouchBegan(id++, at);
    EXPECT_EQ(count(effectsPlayed(), "s1.wav"), static_cast<size_t>(c.transitions));
    EXPECT_EQ(linesWith("enterPage: 3"), static_cast<size_t>(c.transitions));
    EXPECT_EQ(opening->isTapBlocked(), c.transitions > 0);
    EXPECT_EQ(game()->currentScene, before) << "the room does not go through the loading scene";

    stage::TransitionScene* transition = pendingTransition();
    if (c.transitions == 0) {
        EXPECT_EQ(transition, nullptr);
        return;
    }
    ASSERT_NE(dynamic_cast<stage::TransitionSlideInB*>(transition), nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), KaiChang::kTransitionSeconds);
    EXPECT_NE(firstLayer<MainScene>(transition->getInScene()), nullptr);
    // Enough frames for the slide to finish. firstLayer() looks at direct children only, so the
    // room's own scene must be the running one by then.
    host().step(61);
    EXPECT_NE(firstLayer<MainScene>(host().director()->getRunningScene()), nullptr);
}

// The edge cases follow from the one frame showOpening() runs. At 90 degrees a second the 200 x
// 200 picture has turned 1.5 degrees, and its upright bounding box reaches 100 * (cos 1.5 + sin
// 1.5) = 102.6 to each side of x 522. So 418 misses by 1.4, while 623 hits although the unturned
// picture would end at 622. Another picture size, turning speed or number of frames moves these
// limits.
INSTANTIATE_TEST_SUITE_P(Taps, KaiChangDiscTest,
                         ::testing::Values(DiscCase{"Outside", {{100, 500}}, 0},
                                           // The disc's box, turned a little: x 419.4..624.6.
                                           DiscCase{"JustLeftOfTheDisc", {{418, 196}}, 0},
                                           DiscCase{"OnTheDisc", {kDisc}, 1},
                                           DiscCase{"NearItsRightEdge", {{623, 196}}, 1},
                                           DiscCase{"TwiceBeforeTheNextFrame", {kDisc, kDisc}, 1},
                                           DiscCase{"OutsideThenOnTheDisc", {{100, 500}, kDisc}, 1}),
                         [](const ::testing::TestParamInfo<DiscCase>& info) { return std::string(info.param.name); });

TEST_F(KaiChangTest, TheMusicSwitchStartsAndStopsTheMusicAndSavesIt) {
    struct Case {
        bool musicAtStart;
        size_t shownItem;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        // Set before the scene is shown, because the scene takes the toggle's first item and
        // whether to play from this flag.
        game()->music = c.musicAtStart;
        audio().clear();
        KaiChang* opening = showOpening();
        stage::MenuItemToggle* toggle = opening->getMusicToggle();
        EXPECT_EQ(toggle->getSelectedIndex(), c.shownItem) << c.musicAtStart;
        EXPECT_EQ(audio().isMusicPlaying(), c.musicAtStart);
        if (c.musicAtStart) {
            EXPECT_EQ(audio().lastMusic(), KaiChang::kMusic);
        }
        // The grey item is the "off" one.
        EXPECT_EQ(toggle->getSubItems()[1]->getColor(), stage::Color3B(150, 150, 150));

        host().tap(974, 536);  // the switch
        EXPECT_EQ(game()->music, !c.musicAtStart);
        // The index flips between 0 (on) and 1 (off): 1 - 0 = 1 after switching off, 1 - 1 = 0
        // after switching on.
        EXPECT_EQ(toggle->getSelectedIndex(), 1 - c.shownItem);
        EXPECT_EQ(audio().isMusicPlaying(), !c.musicAtStart);
        if (!c.musicAtStart) {
            EXPECT_EQ(audio().lastMusic(), KaiChang::kMusic);
        }
        std::vector<uint8_t> bytes = saved();
        // Has to stop the test on a short or absent save, since the next line reads byte 20. That
        // byte holds the new state: starting with music on, the tap leaves 0 there.
        ASSERT_EQ(bytes.size(), Game::kSaveDataSize);
        EXPECT_EQ(bytes[20], c.musicAtStart ? 0 : 1);
    }
}

TEST_F(KaiChangTest, TheBackKeyOpensAndClosesTheExitDialogAndTheMenuKeyNeverOpensIt) {
    using stage::KeyCode;
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        bool open;
    } cases[] = {
        {"back", {KeyCode::BACK}, true},
        {"back twice", {KeyCode::BACK, KeyCode::BACK}, false},
        {"menu", {KeyCode::MENU}, false},
        {"another key counts as back", {KeyCode::SPACE}, true},
        // Any key closes an open dialog, the menu key too.
        {"back, then menu", {KeyCode::BACK, KeyCode::MENU}, false},
    };
    for (const Case& c : cases) {
        // Each case gets a new scene, so a dialog left open by the one before cannot count as this
        // one's.
        KaiChang* opening = showOpening();
        // All keys of a case are released within one frame, so "back twice" also shows that the
        // second press finds the dialog the first one opened without waiting for a frame.
        for (KeyCode key : c.keys) host().keyReleased(key);
        host().step(1);
        stage::Node* dialog = opening->getChildByTag(KaiChang::kAlertTag);
        EXPECT_EQ(dialog != nullptr, c.open) << c.name;
        if (!dialog) continue;
        EXPECT_NE(dynamic_cast<CAlertView*>(dialog), nullptr) << c.name;
        EXPECT_EQ(dialog->getLocalZOrder(), KaiChang::kAlertZ) << c.name;
        EXPECT_EQ(dialog->getPosition(), stage::Vec2(0, 0)) << c.name;
    }
}

TEST_F(KaiChangTest, WhileTheDialogIsOpenTheDiscNeverOpensTheRoom) {
    KaiChang* opening = showOpening();
    host().keyReleased(stage::KeyCode::BACK);
    host().takeNewLogLines();
    host().tap(kDisc.x, kDisc.y);  // the dialog keeps the touch from the scene
    host().step(60);
    EXPECT_EQ(linesWith("enterPage: 3"), 0u);
    EXPECT_EQ(pendingTransition(), nullptr);

    // A touch that does reach the layer while the dialog is up (the dialog lets none through itself).
    stage::RefPtr<stage::Touch> touch = stage::makeRef<stage::Touch>(7, kDisc);
    stage::EventTouch event(stage::EventTouch::EventCode::Began, touch.get());
    // Calling the layer directly goes round the dispatcher, and so round the dialog. The layer
    // must refuse the touch, yet still start the short block; no frame has run since, so the 0.1 s
    // count from here.
    EXPECT_FALSE(opening->touchBegan(touch.get(), &event));
    EXPECT_TRUE(opening->isTapBlocked());
    EXPECT_EQ(linesWith("enterPage: 3"), 0u);

    // The dialog closes; for the rest of the 0.1 s the disc still does nothing.
    host().keyReleased(stage::KeyCode::BACK);
    // 4 frames are about 0.067 s, still inside the block, though the dialog is already gone:
    // closing it does not lift the block early.
    host().step(4);
    // Sent straight to the dispatcher, so no frame passes and the block's remaining time stays
    // exact.
    host().eventDispatcher()->dispatchTouchBegan(1, kDisc);
    host().eventDispatcher()->dispatchTouchEnded(1, kDisc);
    EXPECT_EQ(linesWith("enterPage: 3"), 0u);
    // 4 + 2 frames make the full 0.1 s. This also shows that the touch made during the block did
    // not start it again, or the disc would still be blocked here.
    host().step(2);
    EXPECT_FALSE(opening->isTapBlocked());
    host().tap(kDisc.x, kDisc.y);
    EXPECT_EQ(linesWith("enterPage: 3"), 1u);
}

}  // namespace
