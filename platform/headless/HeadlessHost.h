// HeadlessHost: runs the engine without a window, for the tests and the scripted driver.
//
// What it does:
//   - a virtual clock: each frame is exactly 1/60 s, and frames run as fast as the machine allows;
//   - touch and key injection in design points, dispatched between frames like a real host does;
//   - asynchronous texture loads made deterministic: before each frame it waits until the texture
//     cache's worker has finished every queued decode, so a load requested in one frame completes in
//     the next, however slow the machine (can be turned off);
//   - captures every log line, in order, and installs the recording audio engine;
//   - sets the resources root and the writable directory, and gives the engine a pixel-less surface;
//   - a scripted host bridge (HeadlessBridge), current while the host lives: bridge() sets its answers;
//   - the application's lifecycle: the background and foreground callbacks are supplied by whoever
//     runs the game (the host knows nothing about it).
// What it does not: create the application, open a window, draw by itself (pass a Renderer to draw),
// or know anything about the game.
//
// One host at a time. It starts from a fresh engine (Director, texture, sprite-frame and animation
// caches, file look-up, the HTTP client's worker stopped with nothing of an earlier run delivered)
// and leaves a fresh one behind when it is destroyed, so tests do not leak state into each other.
// Depends on engine/scene, engine/input, engine/assets, engine/audio, engine/host (the frame).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Types.h"
#include "engine/input/KeyCode.h"

namespace stage {

class Director;
class EventDispatcher;
class HeadlessBridge;
class RecordingAudioEngine;
class Renderer;

struct HeadlessHostOptions {
    std::string resourceRoot;         // "" leaves the resources root unset (current directory)
    std::string writablePath;         // "" leaves the writable directory unset
    Size framePixels = kDefaultDesignSize;  // the pretend surface, in pixels
    Renderer* renderer = nullptr;     // draws each frame, framed with beginFrame/endFrame (not owned)
    bool completeAsyncLoadsEachFrame = true;
    bool recordAudio = true;          // install a RecordingAudioEngine (the silent one comes back after)
    bool captureLog = true;           // capture log lines (the previous sink comes back after)
    // Keep the lines takeNewLogLines() has handed out (logLines() and logContains() see them). A
    // long-running reader that only takes new lines sets it false, so the capture holds only the
    // lines not taken yet.
    bool keepTakenLogLines = true;
};

class HeadlessHost {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // Whole frames in `seconds`, rounded to the nearest: 2.0 s is 120 frames, 0.3 s is 18.
    static int64_t framesIn(double seconds);

    explicit HeadlessHost(HeadlessHostOptions options = {});
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    Director* director() const;
    EventDispatcher* eventDispatcher() const;

    // --- clock -----------------------------------------------------------------------------------
    // Runs frames of 1/60 s. While the Director's animation is stopped (the game does that when it
    // goes to the background) the clock still moves but no frame runs.
    void step(int64_t frames = 1);
    // Runs framesIn(seconds) frames; returns how many.
    int64_t advance(double seconds);
    // Frames the clock has moved since the host started, and the same in seconds.
    int64_t frameCount() const { return frames_; }
    double elapsedSeconds() const { return static_cast<double>(frames_) * kFrameSeconds; }

    // --- input (design points) -----------------------------------------------------------------------
    void touchDown(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchUp(float x, float y, int id = 0);
    void touchCancel(float x, float y, int id = 0);
    // Began, one frame, ended: all at (x, y).
    void tap(float x, float y, int id = 0);
    // Began at `from`, then one move per frame along the straight line for framesIn(seconds) frames
    // (at least one), the last move reaching `to`, then ended at `to`.
    void drag(Vec2 from, Vec2 to, double seconds = 0.3, int id = 0);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // --- asynchronous loads ------------------------------------------------------------------------
    // Blocks until the texture cache's worker has finished every queued decode; their completions run
    // at the start of the next frame.
    void waitForAsyncLoads();
    // Runs frames until no texture load is outstanding, at most maxFrames. True when none is left.
    bool settleAsyncLoads(int64_t maxFrames = 600);

    // --- log -------------------------------------------------------------------------------------
    // Every line logged since the host started, in order (without keepTakenLogLines: those not taken yet).
    std::vector<std::string> logLines() const;
    // The lines logged since the previous call (or since the host started).
    std::vector<std::string> takeNewLogLines();
    bool logContains(std::string_view text) const;
    // Called with each line as it is logged (on the logging thread, under the log's lock and the
    // host's: it must neither log nor call the host's log functions).
    void setLogListener(std::function<void(const std::string& line)> listener);

    // --- audio -----------------------------------------------------------------------------------
    // The recording engine installed by the host, or null when recordAudio was off.
    RecordingAudioEngine* audio() const { return audio_; }

    // --- files -----------------------------------------------------------------------------------
    void setResourceRoot(const std::string& path);
    void setWritablePath(const std::string& path);

    // --- lifecycle -------------------------------------------------------------------------------
    void setLifecycleCallbacks(std::function<void()> didEnterBackground, std::function<void()> willEnterForeground);
    // Calls the background callback once per stay in the background; enterForeground likewise.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

    // --- host bridge ------------------------------------------------------------------------------
    // The scripted bridge the game talks to (HostBridge::current() while the host lives).
    HeadlessBridge& bridge() const { return *bridge_; }

    // --- drawing ---------------------------------------------------------------------------------
    // Draws every frame from now on (framed with beginFrame/endFrame); null draws nothing.
    void setRenderer(Renderer* renderer);
    // Draws the running scene as it stands into the renderer, framed; the clock does not move and
    // nothing runs (a screenshot before the first frame).
    void drawFrame();

private:
    static void resetEngine();
    void captureLine(std::string_view line);

    HeadlessHostOptions options_;
    int64_t frames_ = 0;
    RecordingAudioEngine* audio_ = nullptr;
    bool capturing_ = false;
    LogSink previousSink_;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
    size_t logTaken_ = 0;
    std::function<void(const std::string&)> logListener_;
    std::function<void()> didEnterBackground_;
    std::function<void()> willEnterForeground_;
    bool inBackground_ = false;
    std::unique_ptr<HeadlessBridge> bridge_;
};

}  // namespace stage
