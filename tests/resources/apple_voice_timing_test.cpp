// Every voice of the Apple story is heard to its end: a patient child plays the three Apple episodes on
// the generated resources, each step only once the one before has played out (no voice, touch open, the
// guide back up, a whole second of quiet): Apple 1's apples dragged to the basket (the first one dropped
// on the ground once, for the error voice), Apple 2's apples lifted over the hopper's wall and let go
// inside, Apple 3's cups filled with one monster pressed. The number voices must end before the praise
// that follows them (0.6 s later in Apple 2, 0.8 s in Apple 1 and 3); no voice the game starts may be
// stopped before its decoded length by the game itself.
// Not here: taps during a talk (a child who does not wait cuts voices by design), whether the registry
// delays match the files (sound_length_test).
// Depends on: VoiceTiming.h (the voice log and the played game), the Apple episodes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Classes/Apple1.h"
#include "Classes/Apple2.h"
#include "Classes/Apple3.h"
#include "engine/base/Strings.h"
#include "tests/resources/VoiceTiming.h"

namespace {

using stage::Vec2;

constexpr double kPatienceSeconds = 1.0;
constexpr double kClosingSeconds = 25.0;

class AppleVoiceTimingTest : public restest::PlayedEpisodeTest, public ::testing::WithParamInterface<SceneType> {
protected:
    // The step before has played out: touch open, the guide up and a whole second without a voice.
    bool playedOut() {
        const bool quiet = voices->quiet() && episode_->canTap() && !episode_->isMentorShown();
        quietFrames_ = quiet ? quietFrames_ + 1 : 0;
        return quietFrames_ > stage::HeadlessHost::framesIn(kPatienceSeconds);
    }
    bool waitPlayedOut() {
        quietFrames_ = 0;
        return runUntil([&] { return playedOut(); });
    }
    // A finger path: down, the moves in order, up; a frame between each.
    void trace(std::initializer_list<Vec2> path) {
        auto it = path.begin();
        host_->touchDown(it->x, it->y);
        step();
        Vec2 last = *it;
        for (++it; it != path.end(); ++it) {
            host_->touchMove(it->x, it->y);
            step();
            last = *it;
        }
        host_->touchUp(last.x, last.y);
        step();
    }

    AppleLayer* episode_ = nullptr;
    int64_t quietFrames_ = 0;
};

TEST_P(AppleVoiceTimingTest, APatientChildHearsEveryVoiceToItsEnd) {
    const SceneType scene = GetParam();
    Game::getInstance()->loadingScene(scene);
    ASSERT_TRUE(runUntil([&] { return (episode_ = runningLayer<AppleLayer>()) != nullptr; })) << "the episode never showed";
    // The opening talk runs out by itself (Apple 2's touch is open meanwhile: wait for the guide).
    quietFrames_ = 0;
    ASSERT_TRUE(runUntil([&] { return episode_->getState() == 1 && playedOut(); })) << "the opening talk did not end";

    if (scene == SCENE_APPLE1) {
        trace({worldCentreOf(episode_->getApple(0)), {300.0f, 100.0f}, {400.0f, 100.0f}});
        ASSERT_TRUE(waitPlayedOut());
        for (int i = 0; i < 10; ++i) {
            trace({worldCentreOf(episode_->getApple(i)), {700.0f, 300.0f}, {760.0f, 300.0f}, {800.0f, 300.0f}});
            ASSERT_TRUE(runUntil([&] { return episode_->getProgress() == i + 1; })) << "apple " << i;
            if (i < 9) {
                ASSERT_TRUE(waitPlayedOut());
            }
        }
    } else if (scene == SCENE_APPLE2) {
        // Top of the pyramid first; four on the hopper's bottom, four on them, two on top.
        const float xs[10] = {536, 602, 668, 735, 536, 602, 668, 735, 569, 702};
        const float ys[10] = {262, 262, 262, 262, 334, 334, 334, 334, 404, 404};
        for (int k = 0; k < 10; ++k) {
            trace({worldCentreOf(episode_->getApple(9 - k)), {400.0f, 520.0f}, {xs[k], 520.0f}, {xs[k], ys[k]}});
            ASSERT_TRUE(runUntil([&] { return episode_->getProgress() == k + 1; })) << "drop " << k;
            if (k < 9) {
                ASSERT_TRUE(waitPlayedOut());
            }
        }
    } else {
        auto* apple3 = static_cast<Apple3*>(episode_);
        bool monsterPressed = false;
        while (apple3->getProgress() < 10) {
            ASSERT_TRUE(runUntil([&] {
                if (!playedOut() || apple3->isConveyorRunning()) return false;
                const bool cup = apple3->getConveyorQueue().front().isCup;
                return cup || !monsterPressed;
            })) << "no cup came";
            monsterPressed = monsterPressed || !apple3->getConveyorQueue().front().isCup;
            host_->tap(Apple3::kButtonAt.x, Apple3::kButtonAt.y);
            collectCalls();
            quietFrames_ = 0;
            step();
        }
        EXPECT_TRUE(monsterPressed);
    }
    stepFor(kClosingSeconds);
    EXPECT_TRUE(voices->quiet()) << "a voice still talks " << kClosingSeconds << " s after the last step";
    for (int n = 1; n <= 10; ++n) {
        const std::string number = stage::formatString("number%d.mp3", n);
        EXPECT_EQ(voices->timesHeard(number), 1) << number;
    }
    EXPECT_TRUE(voices->cuts().empty()) << voices->report();
}

INSTANTIATE_TEST_SUITE_P(AppleStory, AppleVoiceTimingTest, ::testing::Values(SCENE_APPLE1, SCENE_APPLE2, SCENE_APPLE3),
                         [](const ::testing::TestParamInfo<SceneType>& info) {
                             return stage::formatString("Apple%d", static_cast<int>(info.param) - SCENE_APPLE1 + 1);
                         });

}  // namespace
