// SimRunner: the real game on the headless host, driven one command at a time.
//
// start() builds the headless engine (virtual 1/60 s clock, recorded audio, captured log), with
// --render an offscreen GLES2 target that draws every frame and the system text rasteriser, seeds the
// game's random source (and prints "seed: N"), writes the savedata a script gave, then creates the
// game's application object and runs its launch callback, exactly as a device would.
// The background and foreground commands call the application's lifecycle callbacks.
//
// Everything the game logs is printed as "log: LINE", in order with the commands' own output. The
// printed lines are kept from the one after the line the last expect matched (all that expect may
// still search), and the sound lines since the last sounds command; the host's log capture and the
// recorded audio calls are taken off as they come, so a long script's memory stays flat as long as it
// checks its progress with expect now and then. When the game asks to end (Director::end(), the
// exit dialog's confirm), "ended" is printed once and no frame runs after it; the remaining commands
// still run against the last state (expect, scene, dump, save, shot...).
// Not here: reading the script (SimScript) or the command line (main.cpp).
// Depends on: platform/headless, engine (scene, assets, audio, render, host), the game's
// createApplication().
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "tools/sim/FrameTimes.h"
#include "tools/sim/SimScript.h"
#include "tools/sim/SoundLines.h"

namespace stage {
class Application;
class HeadlessHost;
class Node;
class OffscreenTarget;
}  // namespace stage

namespace sim {

// Process exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;     // an expect or tapnode (or a shot that could not be written) failed
inline constexpr int kExitBadScript = 2;  // a bad script or bad arguments (or --render without a GL context)

// The seed of the game's random source without --seed: every run draws the same.
inline constexpr uint32_t kDefaultSeed = 1;

struct SimOptions {
    std::string resourceRoot;  // the generated Resources folder
    std::string writablePath;  // the game's writable directory (must exist)
    bool render = false;       // draw every frame offscreen; needed by shot
    uint32_t seed = kDefaultSeed;
    std::optional<std::vector<uint8_t>> progress;  // written as the savedata before the game starts
    std::optional<std::string> promotionHost;  // the promotion service's host for the run
    std::vector<std::string> installed;        // packages the host bridge reports as installed
    std::optional<bool> wifi;                  // what the host bridge reports for Wi-Fi
};

class SimRunner {
public:
    SimRunner(SimOptions options, std::FILE* out);
    ~SimRunner();
    SimRunner(const SimRunner&) = delete;
    SimRunner& operator=(const SimRunner&) = delete;

    // Starts the engine and launches the game. false with `error` when it cannot start.
    bool start(std::string& error);
    // Runs one command: kExitOk to go on, kExitFailed when it failed (a line says which).
    int run(const Command& command);

    // The lines printed since the line the last expect matched (from the start before any), in order.
    const std::vector<std::string>& printedLines() const { return printed_; }

private:
    void print(const std::string& line);
    void drainLog();
    void runFrames(int64_t frames);
    void runFor(double seconds);
    // Began at `from`, one move per frame over `seconds` (at least one), ended at `to`.
    void dragAlong(stage::Vec2 from, stage::Vec2 to, double seconds);
    // The first visible node showing `name`, as find lists them; null (and a "NAME failed" line).
    stage::Node* firstNodeShowing(const std::string& name, const char* command);

    void printScene();
    void printFound(const std::string& name);
    int tapNode(const std::string& name);
    int dragNode(const std::string& name, stage::Vec2 to, double seconds);
    void printDump();
    void printSave();
    void printSounds();
    // Turns the audio calls recorded since the last time into sound lines for the next sounds.
    void collectSounds();
    // The class of the running scene's first layer, as the scene command prints it.
    std::string sceneName() const;
    int expect(const std::string& text, bool wholeLine);
    int shot(const std::string& file);

    SimOptions options_;
    std::FILE* out_;
    std::unique_ptr<stage::OffscreenTarget> target_;
    std::unique_ptr<stage::HeadlessHost> host_;
    stage::Application* app_ = nullptr;
    std::vector<std::string> printed_;  // what expect searches: the lines after its last match
    SoundLines sounds_;       // turns the recorded audio calls into sound lines
    std::vector<std::string> soundLines_;  // not yet listed by sounds
    std::string frameTimesFile_;           // ZG_SIM_FRAME_TIMES, or "" when frames are not timed
    FrameTimes frameTimes_;
    int64_t framesDrawn_ = 0;
    bool ended_ = false;
};

}  // namespace sim
