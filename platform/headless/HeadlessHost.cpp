// HeadlessHost: engine reset, the virtual clock, input injection, settling of async loads, log capture
// and the lifecycle; what it offers is in HeadlessHost.h. resetEngine() tears down in dependency order:
// the scenes first, while the caches and services their cleanup uses still exist, then the texture
// cache (joining its worker) before the file look-up it resolves names with. Injected input is
// dispatched at once, between frames; tap() and drag() put whole frames between their events. Captured
// lines are kept under a mutex of their own, since log() may be called from any thread.
#include "platform/headless/HeadlessHost.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Animation.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/host/Frame.h"
#include "engine/host/HostBridge.h"
#include "engine/input/EventDispatcher.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "platform/headless/HeadlessBridge.h"

namespace stage {

int64_t HeadlessHost::framesIn(double seconds) {
    if (!(seconds > 0.0)) return 0;
    return static_cast<int64_t>(std::llround(seconds / kFrameSeconds));
}

void HeadlessHost::resetEngine() {
    // The scenes first, while the caches and services their cleanup talks to still exist; then the
    // texture cache (which joins its worker) before the file look-up it resolves names with. The HTTP
    // client stops before anything, so no completion of this run reaches the next one.
    HttpClient::getInstance().shutdown();
    Director::resetInstance();
    TextureCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    AnimationCache::destroyInstance();
    FileUtils::destroyInstance();
}

HeadlessHost::HeadlessHost(HeadlessHostOptions options) : options_(std::move(options)) {
    if (options_.captureLog) {
        previousSink_ = setLogSink([this](std::string_view line) { captureLine(line); });
        capturing_ = true;
    }
    resetEngine();
    bridge_ = std::make_unique<HeadlessBridge>();
    HostBridge::setCurrent(bridge_.get());
    if (options_.recordAudio) audio_ = RecordingAudioEngine::install();
    if (!options_.resourceRoot.empty()) setResourceRoot(options_.resourceRoot);
    if (!options_.writablePath.empty()) setWritablePath(options_.writablePath);

    Director* d = Director::getInstance();
    d->setOpenGLView(GLView::createWithFrameSize("headless", options_.framePixels));
    d->setRenderer(options_.renderer);
}

HeadlessHost::~HeadlessHost() {
    resetEngine();
    HostBridge::setCurrent(nullptr);
    if (audio_) AudioEngine::setInstance(nullptr);
    if (capturing_) setLogSink(std::move(previousSink_));
}

Director* HeadlessHost::director() const { return Director::getInstance(); }
EventDispatcher* HeadlessHost::eventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

// ---------------------------------------------------------------------------------------------------
// Clock
// ---------------------------------------------------------------------------------------------------
void HeadlessHost::step(int64_t frames) {
    const float dt = static_cast<float>(kFrameSeconds);
    for (int64_t i = 0; i < frames; ++i) {
        Director* d = Director::getInstance();
        if (d->isAnimating()) {
            if (options_.completeAsyncLoadsEachFrame) waitForAsyncLoads();
            // Each frame is framed for the renderer, so its statistics are the frame's own and the last
            // batch is submitted before anyone reads them.
            if (Renderer* renderer = d->getRenderer()) runFrame(*renderer, options_.framePixels, dt);
            else d->mainLoop(dt);
            AudioEngine::getInstance()->update();
        }
        ++frames_;
    }
}

int64_t HeadlessHost::advance(double seconds) {
    int64_t frames = framesIn(seconds);
    step(frames);
    return frames;
}

// ---------------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------------
void HeadlessHost::touchDown(float x, float y, int id) { eventDispatcher()->dispatchTouchBegan(id, Vec2{x, y}); }
void HeadlessHost::touchMove(float x, float y, int id) { eventDispatcher()->dispatchTouchMoved(id, Vec2{x, y}); }
void HeadlessHost::touchUp(float x, float y, int id) { eventDispatcher()->dispatchTouchEnded(id, Vec2{x, y}); }
void HeadlessHost::touchCancel(float x, float y, int id) {
    eventDispatcher()->dispatchTouchCancelled(id, Vec2{x, y});
}

void HeadlessHost::tap(float x, float y, int id) {
    touchDown(x, y, id);
    step(1);
    touchUp(x, y, id);
}

void HeadlessHost::drag(Vec2 from, Vec2 to, double seconds, int id) {
    int64_t moves = std::max<int64_t>(1, framesIn(seconds));
    touchDown(from.x, from.y, id);
    for (int64_t k = 1; k <= moves; ++k) {
        step(1);
        Vec2 at = k == moves ? to : from.lerp(to, static_cast<float>(k) / static_cast<float>(moves));
        touchMove(at.x, at.y, id);
    }
    touchUp(to.x, to.y, id);
}

void HeadlessHost::keyPressed(KeyCode key) { eventDispatcher()->dispatchKeyPressed(key); }
void HeadlessHost::keyReleased(KeyCode key) { eventDispatcher()->dispatchKeyReleased(key); }

// ---------------------------------------------------------------------------------------------------
// Asynchronous loads
// ---------------------------------------------------------------------------------------------------
void HeadlessHost::waitForAsyncLoads() {
    TextureCache& cache = TextureCache::getInstance();
    if (cache.pendingAsyncCount() > 0) cache.waitForAsyncLoads();
}

bool HeadlessHost::settleAsyncLoads(int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames && TextureCache::getInstance().pendingAsyncCount() > 0; ++i) {
        waitForAsyncLoads();
        step(1);
    }
    return TextureCache::getInstance().pendingAsyncCount() == 0;
}

// ---------------------------------------------------------------------------------------------------
// Log
// ---------------------------------------------------------------------------------------------------
void HeadlessHost::captureLine(std::string_view line) {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.emplace_back(line);
    if (logListener_) logListener_(log_.back());
}

std::vector<std::string> HeadlessHost::logLines() const {
    std::lock_guard<std::mutex> lock(logMutex_);
    return log_;
}

std::vector<std::string> HeadlessHost::takeNewLogLines() {
    std::lock_guard<std::mutex> lock(logMutex_);
    if (!options_.keepTakenLogLines) {
        // Hands the lines over and holds none: logTaken_ stays 0.
        std::vector<std::string> fresh = std::move(log_);
        log_.clear();
        return fresh;
    }
    std::vector<std::string> fresh(log_.begin() + static_cast<std::ptrdiff_t>(logTaken_), log_.end());
    logTaken_ = log_.size();
    return fresh;
}

bool HeadlessHost::logContains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(logMutex_);
    for (const auto& line : log_) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

void HeadlessHost::setLogListener(std::function<void(const std::string& line)> listener) {
    std::lock_guard<std::mutex> lock(logMutex_);
    logListener_ = std::move(listener);
}

// ---------------------------------------------------------------------------------------------------
// Files, lifecycle, drawing
// ---------------------------------------------------------------------------------------------------
void HeadlessHost::setResourceRoot(const std::string& path) { FileUtils::getInstance().setResourceRoot(path); }
void HeadlessHost::setWritablePath(const std::string& path) { FileUtils::getInstance().setWritablePath(path); }

void HeadlessHost::setLifecycleCallbacks(std::function<void()> didEnterBackground,
                                         std::function<void()> willEnterForeground) {
    didEnterBackground_ = std::move(didEnterBackground);
    willEnterForeground_ = std::move(willEnterForeground);
}

void HeadlessHost::enterBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    if (didEnterBackground_) didEnterBackground_();
}

void HeadlessHost::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (willEnterForeground_) willEnterForeground_();
}

void HeadlessHost::setRenderer(Renderer* renderer) {
    options_.renderer = renderer;
    Director::getInstance()->setRenderer(renderer);
}

void HeadlessHost::drawFrame() {
    if (Renderer* renderer = Director::getInstance()->getRenderer()) stage::drawFrame(*renderer, options_.framePixels);
}

}  // namespace stage
