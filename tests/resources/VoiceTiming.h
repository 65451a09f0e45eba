// What the tests that play an episode on the generated resources and time its voices share: the
// voice log, which follows the recording audio engine's calls frame by frame and notes every voice
// the game stops before its decoded length, and a fixture that launches the game on the headless host
// over the generated Resources/ and plays it frame by frame, touch by touch, feeding the log.
//
// A voice is stopped by a new registry voice (the registry stops every effect before it plays), by a
// stop or pause of all effects, or by its id or its name (an unload). A stop within a frame and a half
// of a voice's end is its end (the game waits whole frames); a voice stopped in the frame it started
// was never heard, which is how a game picks one line of two, and is no cut.
// Not here: how an episode is played (each test plays its own), whether the registry delays match
// the files (sound_length_test).
// Depends on: the game (zg_game) on the headless host with the recording audio engine, the generated
// Resources/, libmpg123 (SoundFiles.h).
#pragma once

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
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Strings.h"
#include "engine/host/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/resources/ResourceFiles.h"
#include "tests/resources/SoundFiles.h"

namespace restest {

// The voices heard so far, and the ones cut.
class VoiceLog {
public:
    // A stop this close to a voice's end is the end itself: the game waits whole frames.
    static constexpr double kEndTolerance = 1.5 * stage::HeadlessHost::kFrameSeconds;

    explicit VoiceLog(std::set<std::string> voiceFiles) : voiceFiles_(std::move(voiceFiles)) {}

    // Reads the calls recorded since the last read, as made at `now` (seconds), then ends the voices
    // that have run their length by `now`.
    void read(const std::vector<stage::AudioCall>& calls, double now) {
        using stage::AudioCall;
        for (; seen_ < calls.size(); ++seen_) {
            const AudioCall& c = calls[seen_];
            timeline_ += stage::formatString("\n  %7.3f s %s %s", now, stage::toString(c.kind), c.name.c_str());
            switch (c.kind) {
                case AudioCall::Kind::PlayEffect:
                    if (const double length = voiceLength(c.name); length > 0) {
                        live_[c.id] = {c.name, now, length};
                        heard_.push_back(c.name);
                    }
                    break;
                case AudioCall::Kind::StopEffect: stopped(c.id, "a stop of its id", now); break;
                case AudioCall::Kind::StopAllEffects:
                case AudioCall::Kind::PauseAllEffects:
                    for (auto it = live_.begin(); it != live_.end();) stopped((it++)->first, "a stop of every effect", now);
                    break;
                case AudioCall::Kind::UnloadEffect:
                    for (auto it = live_.begin(); it != live_.end();) {
                        const unsigned id = (it++)->first;
                        if (live_[id].name == c.name) stopped(id, "its unload", now);
                    }
                    break;
                default: break;
            }
        }
        for (auto it = live_.begin(); it != live_.end();) {
            it = now - it->second.startedAt >= it->second.length ? live_.erase(it) : std::next(it);
        }
    }

    // No voice is playing.
    bool quiet() const { return live_.empty(); }
    // The names of the voices played, in order, repeats included.
    const std::vector<std::string>& heard() const { return heard_; }
    long timesHeard(const std::string& name) const { return std::count(heard_.begin(), heard_.end(), name); }
    // "<voice> cut by <what> after <heard> s of its <length> s (at <time> s)", one per cut.
    const std::vector<std::string>& cuts() const { return cuts_; }
    // The cuts, then every audio call with its time: the failure message.
    std::string report() const {
        std::string all;
        for (const std::string& c : cuts_) all += "\n  " + c;
        return all + "\nwhat the game played and stopped:" + timeline_;
    }

    // The decoded length of a played name when it is a voice, else a negative number.
    double voiceLength(const std::string& name) {
        auto known = lengths_.find(name);
        if (known != lengths_.end()) return known->second;
        double length = -1;
        if (auto path = resolve(name)) {
            namespace fs = std::filesystem;
            const std::string relative = fs::relative(*path, resourcesRoot()).generic_string();
            if (voiceFiles_.count(relative)) {
                const auto sound = decodeSound(*path);
                EXPECT_TRUE(sound) << name << " could not be decoded";
                length = sound ? sound->seconds() : -1;
            }
        }
        return lengths_[name] = length;
    }

private:
    struct Voice {
        std::string name;
        double startedAt;
        double length;
    };

    void stopped(unsigned id, const char* how, double now) {
        auto found = live_.find(id);
        if (found == live_.end()) return;
        const Voice& v = found->second;
        const double heard = now - v.startedAt;
        if (heard > 0 && heard < v.length - kEndTolerance) {
            cuts_.push_back(stage::formatString("%s cut by %s after %.2f s of its %.2f s (at %.2f s)", v.name.c_str(), how, heard,
                                                v.length, now));
        }
        live_.erase(found);
    }

    std::set<std::string> voiceFiles_;
    std::map<std::string, double> lengths_;
    std::map<unsigned, Voice> live_;
    std::vector<std::string> heard_;
    std::vector<std::string> cuts_;
    std::string timeline_;
    size_t seen_ = 0;
};

// The game launched on the headless host over the generated resources, with a fresh writable
// directory (so a first run: no story passed yet), every frame and touch fed to `voices`.
class PlayedEpisodeTest : public ::testing::Test {
protected:
    static constexpr double kLongestStepSeconds = 30.0;

    void SetUp() override {
        namespace fs = std::filesystem;
        if (!fs::exists(resourcesRoot() + "/sound.xml")) GTEST_SKIP() << "the generated resources are not built";
        std::set<std::string> files = voiceFiles();
        ASSERT_FALSE(files.empty());
        voices = std::make_unique<VoiceLog>(std::move(files));
        home_ = fs::temp_directory_path() / ("zg_voice_timing_" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_);
        resetGameSingletons();
        host_ = std::make_unique<stage::HeadlessHost>(
            stage::HeadlessHostOptions{.resourceRoot = resourcesRoot(), .writablePath = home_.string() + "/"});
        application()->initGLContextAttrs();
        ASSERT_TRUE(application()->applicationDidFinishLaunching());
    }
    void TearDown() override {
        host_.reset();
        resetGameSingletons();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    double now() const { return host_->elapsedSeconds(); }
    void collectCalls() { voices->read(host_->audio()->calls(), now()); }
    void step() {
        host_->step(1);
        collectCalls();
    }
    void stepFor(double seconds) {
        for (int64_t frame = 0; frame < stage::HeadlessHost::framesIn(seconds); ++frame) step();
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

    // The running scene's layer of type T (the episode), or null.
    template <class T>
    T* runningLayer() const {
        stage::Scene* scene = host_->director()->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
        }
        return nullptr;
    }

    // The centre of a node's bounding box, in world points.
    static stage::Vec2 worldCentreOf(const stage::Node* node) {
        const stage::Vec2 c = node->getBoundingBox().center();
        return node->getParent() ? node->getParent()->convertToWorldSpace(c) : c;
    }
    void tapCentreOf(const stage::Node* node) {
        const stage::Vec2 at = worldCentreOf(node);
        host_->tap(at.x, at.y);
        collectCalls();
    }
    // A finger put down at `from`, moved there in a straight line one step a frame over `seconds`,
    // and lifted: the calls of every frame are read in that frame.
    void drag(stage::Vec2 from, stage::Vec2 to, double seconds = 0.4) {
        const int64_t moves = std::max<int64_t>(1, stage::HeadlessHost::framesIn(seconds));
        host_->touchDown(from.x, from.y);
        collectCalls();
        for (int64_t k = 1; k <= moves; ++k) {
            step();
            const stage::Vec2 at = k == moves ? to : from.lerp(to, static_cast<float>(k) / static_cast<float>(moves));
            host_->touchMove(at.x, at.y);
            collectCalls();
        }
        host_->touchUp(to.x, to.y);
        collectCalls();
    }

    std::unique_ptr<VoiceLog> voices;
    std::unique_ptr<stage::HeadlessHost> host_;

private:
    static void resetGameSingletons() {
        Loading::destroyInstance();
        Game::destroyInstance();
        KdSound::destroyInstance();
        KdAnimation::destroyInstance();
        KdText::destroyInstance();
    }
    // The application object may exist once per process; each test launches it on a fresh host.
    static stage::Application* application() {
        static stage::Application* app = stage::createApplication();
        return app;
    }

    std::filesystem::path home_;
};

}  // namespace restest
