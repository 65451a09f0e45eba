// Every voice of the Mouse story is heard to its end: each episode is played on the generated resources
// by a patient child (the guide's talk is never cut, each part is tapped only once every voice has
// ended), and no voice the game starts may be stopped before its decoded length by the game itself.
//
// A voice is stopped by a new registry voice (the registry stops every effect before it plays), by
// the episode's own stop of all effects, or by its id or name. The game's timings come from the
// episodes as built (the praise 1.3 s after a character starts flying, the guide's leave after its
// voice's registry delay, ...), the lengths from the files as the audio engine decodes them. Not here:
// whether the registry delays match the files (sound_length_test).
// Depends on: the game (zg_game) on the headless host with the recording audio engine, the generated
// Resources/, libmpg123 (SoundFiles.h).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/Game.h"
#include "Classes/KdAnimation.h"
#include "Classes/KdSound.h"
#include "Classes/KdText.h"
#include "Classes/Loading.h"
#include "Classes/Mouse1.h"
#include "Classes/Apple1.h"
#include "Classes/Apple2.h"
#include "Classes/Apple3.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Strings.h"
#include "engine/host/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/resources/ResourceFiles.h"
#include "tests/resources/SoundFiles.h"

namespace {

namespace fs = std::filesystem;
using stage::AudioCall;

// A stop this close to a voice's end is the end itself: the game waits whole frames.
constexpr double kEndTolerance = 1.5 * stage::HeadlessHost::kFrameSeconds;
constexpr double kLongestStepSeconds = 30.0;
constexpr double kPatienceSeconds = 1.0;
constexpr double kClosingSeconds = 25.0;

void resetGameSingletons() {
    Loading::destroyInstance();
    Game::destroyInstance();
    KdSound::destroyInstance();
    KdAnimation::destroyInstance();
    KdText::destroyInstance();
}

// The application object may exist once per process; each test launches it on a fresh host.
stage::Application* application() {
    static stage::Application* app = stage::createApplication();
    return app;
}

// The sprite a child taps to undo each part of the trap, by TrapPart (the names the episodes give them;
// the Mouse tests' support has the same list, which this test does not include so that it depends on
// the episodes' own API alone).
constexpr const char* kPartSprites[Mouse1::kPartCount] = {"alarm", "leftdoor", "right", "left", "stoneSwitch", "barricadeSwitch"};
const char* spriteOf(Mouse1::TrapPart part) { return kPartSprites[static_cast<int>(part)]; }

class VoiceTimingTest : public ::testing::TestWithParam<SceneType> {
protected:
    void SetUp() override {
        if (!fs::exists(restest::resourcesRoot() + "/sound.xml")) GTEST_SKIP() << "the generated resources are not built";
        voiceFiles_ = restest::voiceFiles();
        ASSERT_FALSE(voiceFiles_.empty());
        home_ = fs::temp_directory_path() / ("zg_voice_timing_" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_);
        resetGameSingletons();
        host_ = std::make_unique<stage::HeadlessHost>(
            stage::HeadlessHostOptions{.resourceRoot = restest::resourcesRoot(), .writablePath = home_.string() + "/"});
        application()->initGLContextAttrs();
        ASSERT_TRUE(application()->applicationDidFinishLaunching());
    }
    void TearDown() override {
        host_.reset();
        resetGameSingletons();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    // --- the voices heard ----------------------------------------------------------------------------
    struct Voice {
        std::string name;
        double startedAt;
        double length;
    };

    double now() const { return host_->elapsedSeconds(); }

    // The length of a played name when it is a voice, else a negative number.
    double voiceLength(const std::string& name) {
        auto known = lengths_.find(name);
        if (known != lengths_.end()) return known->second;
        double length = -1;
        if (auto path = restest::resolve(name)) {
            const std::string relative = fs::relative(*path, restest::resourcesRoot()).generic_string();
            if (voiceFiles_.count(relative)) {
                const auto sound = restest::decodeSound(*path);
                EXPECT_TRUE(sound) << name << " could not be decoded";
                length = sound ? sound->seconds() : -1;
            }
        }
        return lengths_[name] = length;
    }

    void stopped(unsigned id, const char* how) {
        auto found = live_.find(id);
        if (found == live_.end()) return;
        const Voice& v = found->second;
        const double heard = now() - v.startedAt;
        // A voice stopped in the frame it started was never heard: that is how the game picks one
        // line of two (Mouse 2's closing talk).
        if (heard > 0 && heard < v.length - kEndTolerance) {
            cuts_.push_back(stage::formatString("%s cut by %s after %.2f s of its %.2f s (at %.2f s)", v.name.c_str(), how,
                                                heard, v.length, now()));
        }
        live_.erase(found);
    }

    // Reads the audio calls of the frame just run.
    void collectCalls() {
        const std::vector<AudioCall>& calls = host_->audio()->calls();
        for (; seen_ < calls.size(); ++seen_) {
            const AudioCall& c = calls[seen_];
            timeline_ += stage::formatString("\n  %7.3f s %s %s", now(), stage::toString(c.kind), c.name.c_str());
            switch (c.kind) {
                case AudioCall::Kind::PlayEffect:
                    if (const double length = voiceLength(c.name); length > 0) {
                        live_[c.id] = {c.name, now(), length};
                        heardNames_.push_back(c.name);
                    }
                    break;
                case AudioCall::Kind::StopEffect: stopped(c.id, "a stop of its id"); break;
                case AudioCall::Kind::StopAllEffects:
                case AudioCall::Kind::PauseAllEffects:
                    for (auto it = live_.begin(); it != live_.end();) stopped((it++)->first, "a stop of every effect");
                    break;
                case AudioCall::Kind::UnloadEffect:
                    for (auto it = live_.begin(); it != live_.end();) {
                        const unsigned id = (it++)->first;
                        if (live_[id].name == c.name) stopped(id, "its unload");
                    }
                    break;
                default: break;
            }
        }
        // Voices that have run their length are over.
        for (auto it = live_.begin(); it != live_.end();) {
            it = now() - it->second.startedAt >= it->second.length ? live_.erase(it) : std::next(it);
        }
    }

    void step() {
        host_->step(1);
        collectCalls();
    }
    // Runs frames until `done` holds (checked before each frame), at most kLongestStepSeconds.
    template <class Done>
    bool runUntil(Done done) {
        for (int64_t frame = 0; frame < stage::HeadlessHost::framesIn(kLongestStepSeconds); ++frame) {
            if (done()) return true;
            step();
        }
        return done();
    }

    // --- the episode ---------------------------------------------------------------------------------
    Mouse1* runningEpisode() const {
        stage::Scene* scene = host_->director()->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren()) {
            if (auto* episode = dynamic_cast<Mouse1*>(child.get())) return episode;
        }
        return nullptr;
    }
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
    void tapCentreOf(const stage::Node* node) {
        const stage::Vec2 c = node->getBoundingBox().center();
        const stage::Vec2 at = node->getParent() ? node->getParent()->convertToWorldSpace(c) : c;
        host_->tap(at.x, at.y);
        collectCalls();
    }

    std::set<std::string> voiceFiles_;
    std::map<std::string, double> lengths_;
    std::map<unsigned, Voice> live_;
    std::vector<std::string> heardNames_;
    std::vector<std::string> cuts_;
    std::string timeline_;  // every audio call with its time, for the failure message
    size_t seen_ = 0;
    fs::path home_;
    std::unique_ptr<stage::HeadlessHost> host_;
};

TEST_P(VoiceTimingTest, APatientChildHearsEveryVoiceToItsEnd) {
    Game::getInstance()->loadingScene(GetParam());
    Mouse1* episode = nullptr;
    ASSERT_TRUE(runUntil([&] { return (episode = runningEpisode()) != nullptr; })) << "the episode never showed";

    // The opening talk runs out by itself; then each part in its turn, once the step before has played
    // out: touch open, the mouse at rest and a whole second without a voice (the praise comes 1.3 s
    // after a character starts flying, which can be after touch opens again).
    int64_t quietFrames = 0;
    auto playedOut = [&] {
        const bool quiet = live_.empty() && episode->canTap() && !episode->isMouseBusy();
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
    for (int64_t frame = 0; frame < stage::HeadlessHost::framesIn(kClosingSeconds); ++frame) step();
    EXPECT_TRUE(live_.empty()) << "a voice still talks " << kClosingSeconds << " s after the last part";

    EXPECT_EQ(parts, Mouse1::kPartCount);
    for (const char* zi : {"guan1.mp3", "kai1.mp3", "li1.mp3", "zuo1.mp3", "chu1.mp3", "ru1.mp3"}) {
        EXPECT_EQ(std::count(heardNames_.begin(), heardNames_.end(), zi), 1) << zi;
    }
    EXPECT_TRUE(cuts_.empty()) << [&] {
        std::string all;
        for (const std::string& c : cuts_) all += "\n  " + c;
        return all + "\nwhat the game played and stopped:" + timeline_;
    }();
}

INSTANTIATE_TEST_SUITE_P(MouseStory, VoiceTimingTest,
                         ::testing::Values(SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3),
                         [](const ::testing::TestParamInfo<SceneType>& info) {
                             return stage::formatString("Mouse%d", static_cast<int>(info.param) - SCENE_MOUSE1 + 1);
                         });

// --- The Apple story ---------------------------------------------------------------------------------
// The same patient child in the three Apple episodes: each apple dragged (Apple 1: the first one dropped
// on the ground once, for the error voice), lifted into the hopper (Apple 2), each cup filled and one
// monster pressed (Apple 3), every step only once the one before has played out. The number voices
// must end before the praise that follows them (0.6 s in Apple 2, 0.8 s in Apple 1 and 3).
class AppleVoiceTimingTest : public VoiceTimingTest {
protected:
    AppleLayer* runningApple() const {
        stage::Scene* scene = host_->director()->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren()) {
            if (auto* episode = dynamic_cast<AppleLayer*>(child.get())) return episode;
        }
        return nullptr;
    }
    static stage::Vec2 centreOf(const stage::Node* node) {
        const stage::Vec2 c = node->getBoundingBox().center();
        return node->getParent() ? node->getParent()->convertToWorldSpace(c) : c;
    }
    // A finger path: down, the moves in order, up; a frame between each.
    void trace(std::initializer_list<stage::Vec2> path) {
        auto it = path.begin();
        host_->touchDown(it->x, it->y);
        step();
        stage::Vec2 last = *it;
        for (++it; it != path.end(); ++it) {
            host_->touchMove(it->x, it->y);
            step();
            last = *it;
        }
        host_->touchUp(last.x, last.y);
        step();
    }
};

TEST_P(AppleVoiceTimingTest, APatientChildHearsEveryVoiceToItsEnd) {
    const SceneType scene = GetParam();
    Game::getInstance()->loadingScene(scene);
    AppleLayer* episode = nullptr;
    ASSERT_TRUE(runUntil([&] { return (episode = runningApple()) != nullptr; })) << "the episode never showed";
    int64_t quietFrames = 0;
    auto playedOut = [&] {
        const bool quiet = live_.empty() && episode->canTap() && !episode->isMentorShown();
        quietFrames = quiet ? quietFrames + 1 : 0;
        return quietFrames > stage::HeadlessHost::framesIn(kPatienceSeconds);
    };
    auto waitPlayedOut = [&] {
        quietFrames = 0;
        return runUntil(playedOut);
    };
    // The opening talk runs out by itself (Apple 2's touch is open meanwhile: wait for the guide).
    ASSERT_TRUE(runUntil([&] { return episode->getState() == 1 && playedOut(); })) << "the opening talk did not end";

    if (scene == SCENE_APPLE1) {
        trace({centreOf(episode->getApple(0)), {300.0f, 100.0f}, {400.0f, 100.0f}});
        ASSERT_TRUE(waitPlayedOut());
        for (int i = 0; i < 10; ++i) {
            const stage::Vec2 from = centreOf(episode->getApple(i));
            trace({from, {700.0f, 300.0f}, {760.0f, 300.0f}, {800.0f, 300.0f}});
            ASSERT_TRUE(runUntil([&] { return episode->getProgress() == i + 1; })) << "apple " << i;
            if (i < 9) {
                ASSERT_TRUE(waitPlayedOut());
            }
        }
    } else if (scene == SCENE_APPLE2) {
        // Top of the pyramid first; four on the hopper's bottom, four on them, two on top.
        const float xs[10] = {536, 602, 668, 735, 536, 602, 668, 735, 569, 702};
        const float ys[10] = {262, 262, 262, 262, 334, 334, 334, 334, 404, 404};
        for (int k = 0; k < 10; ++k) {
            const stage::Vec2 from = centreOf(episode->getApple(9 - k));
            trace({from, {400.0f, 520.0f}, {xs[k], 520.0f}, {xs[k], ys[k]}});
            ASSERT_TRUE(runUntil([&] { return episode->getProgress() == k + 1; })) << "drop " << k;
            if (k < 9) {
                ASSERT_TRUE(waitPlayedOut());
            }
        }
    } else {
        auto* apple3 = static_cast<Apple3*>(episode);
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
            quietFrames = 0;
            step();
        }
        EXPECT_TRUE(monsterPressed);
    }
    for (int64_t frame = 0; frame < stage::HeadlessHost::framesIn(kClosingSeconds); ++frame) step();
    EXPECT_TRUE(live_.empty()) << "a voice still talks " << kClosingSeconds << " s after the last step";
    for (int n = 1; n <= 10; ++n) {
        const std::string number = stage::formatString("number%d.mp3", n);
        EXPECT_EQ(std::count(heardNames_.begin(), heardNames_.end(), number), 1) << number;
    }
    EXPECT_TRUE(cuts_.empty()) << [&] {
        std::string all;
        for (const std::string& c : cuts_) all += "\n  " + c;
        return all + "\nwhat the game played and stopped:" + timeline_;
    }();
}

INSTANTIATE_TEST_SUITE_P(AppleStory, AppleVoiceTimingTest,
                         ::testing::Values(SCENE_APPLE1, SCENE_APPLE2, SCENE_APPLE3),
                         [](const ::testing::TestParamInfo<SceneType>& info) {
                             return stage::formatString("Apple%d", static_cast<int>(info.param) - SCENE_APPLE1 + 1);
                         });

}  // namespace
