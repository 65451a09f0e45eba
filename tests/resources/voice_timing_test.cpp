// Every voice of the Mouse story is heard to its end: each episode is played on the generated resources
// by a patient child (the guide's talk is never cut, each part is tapped only once every voice has
// ended), and no voice the game starts may be stopped before its decoded length by the game itself.
//
// A voice is stopped by a new registry voice (the registry stops every effect before it plays), by
// the episode's own stop of all effects, or by its id or name. The game's timings come from the
// episodes as built (the praise 1.3 s after a character starts flying, the guide's leave after its
// voice's registry delay, ...), the lengths from the files as the audio engine decodes them. Not here:
// whether the registry delays match the files (sound_length_test).
// Depends on: VoiceTiming.h (the voice log and the played game), the Mouse episodes.
#include <gtest/gtest.h>

#include <string>

#include "Classes/Mouse1.h"
#include "engine/base/Strings.h"
#include "engine/scene/Sprite.h"
#include "tests/resources/VoiceTiming.h"

namespace {

constexpr double kPatienceSeconds = 1.0;
constexpr double kClosingSeconds = 25.0;

// The sprite a child taps to undo each part of the trap, by TrapPart (the names the episodes give them;
// the Mouse tests' support has the same list, which this test does not include so that it depends on
// the episodes' own API alone).
constexpr const char* kPartSprites[Mouse1::kPartCount] = {"alarm", "leftdoor", "right", "left", "stoneSwitch", "barricadeSwitch"};
const char* spriteOf(Mouse1::TrapPart part) { return kPartSprites[static_cast<int>(part)]; }

class VoiceTimingTest : public restest::PlayedEpisodeTest, public ::testing::WithParamInterface<SceneType> {
protected:
    // The part whose turn it is in the episode's state.
    static bool partInTurn(const Mouse1* e, Mouse1::TrapPart* part) {
        for (int p = 0; p < Mouse1::kPartCount; ++p) {
            if (e->getLayout().rules[static_cast<size_t>(p)].succeedsIn == e->getState()) {
                *part = static_cast<Mouse1::TrapPart>(p);
                return true;
            }
        }
        return false;
    }
};

TEST_P(VoiceTimingTest, APatientChildHearsEveryVoiceToItsEnd) {
    Game::getInstance()->loadingScene(GetParam());
    Mouse1* episode = nullptr;
    ASSERT_TRUE(runUntil([&] { return (episode = runningLayer<Mouse1>()) != nullptr; })) << "the episode never showed";

    // The opening talk runs out by itself; then each part in its turn, once the step before has played
    // out: touch open, the mouse at rest and a whole second without a voice (the praise comes 1.3 s
    // after a character starts flying, which can be after touch opens again).
    int64_t quietFrames = 0;
    auto playedOut = [&] {
        const bool quiet = voices->quiet() && episode->canTap() && !episode->isMouseBusy();
        quietFrames = quiet ? quietFrames + 1 : 0;
        return quietFrames > stage::HeadlessHost::framesIn(kPatienceSeconds);
    };
    ASSERT_TRUE(runUntil([&] { return !episode->isState(Mouse1::OPENING) && playedOut(); }))
        << "the opening talk did not end";
    int parts = 0;
    while (!episode->isState(Mouse1::FINISHED)) {
        Mouse1::TrapPart part{};
        ASSERT_TRUE(partInTurn(episode, &part)) << "no part succeeds in state " << episode->getState();
        stage::Sprite* sprite = episode->getSprite(spriteOf(part));
        ASSERT_NE(sprite, nullptr) << spriteOf(part);
        const int state = episode->getState();
        tapCentreOf(sprite);
        quietFrames = 0;
        ASSERT_TRUE(runUntil([&] { return episode->getState() != state && (episode->isState(Mouse1::FINISHED) || playedOut()); }))
            << "the tap on " << spriteOf(part) << " did not end its step";
        ASSERT_LE(++parts, Mouse1::kPartCount);
    }
    // The closing, frame by frame: the last character, the mouse's climb, the guide's closing line (and
    // Mouse 3's zoom, cheese and reward).
    stepFor(kClosingSeconds);
    EXPECT_TRUE(voices->quiet()) << "a voice still talks " << kClosingSeconds << " s after the last part";

    EXPECT_EQ(parts, Mouse1::kPartCount);
    for (const char* zi : {"guan1.mp3", "kai1.mp3", "li1.mp3", "zuo1.mp3", "chu1.mp3", "ru1.mp3"}) {
        EXPECT_EQ(voices->timesHeard(zi), 1) << zi;
    }
    EXPECT_TRUE(voices->cuts().empty()) << voices->report();
}

INSTANTIATE_TEST_SUITE_P(MouseStory, VoiceTimingTest,
                         ::testing::Values(SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3),
                         [](const ::testing::TestParamInfo<SceneType>& info) {
                             return stage::formatString("Mouse%d", static_cast<int>(info.param) - SCENE_MOUSE1 + 1);
                         });

}  // namespace
