// TextureCache: every picture the game shows, decoded once and shared, keyed by its full path.
//
// addImage() loads synchronously. addImageAsync() reads and decodes on one worker thread and hands
// the texture back on the main thread: the worker posts to stage::mainThreadTasks(), and completions
// run only when that queue is drained (the Director does it at the start of each frame). Completions
// always run in request order, even when a later request is ready first (a cached or missing name is
// ready at once but still waits behind earlier decodes); the loading code pairs the k-th completion
// with the k-th frame list and relies on this. A failed load completes with nullptr.
//
// Ownership: the cache holds one reference per texture. removeAllTextures() and
// removeUnusedTextures() only drop the cache's reference; a texture a sprite or a sprite frame still
// holds stays alive (and is simply no longer found by name).
//
// Threads: all public functions are main-thread only. The worker touches nothing but its own job
// queue and the request it decodes; it never logs (decode errors are logged on the main thread when
// the request completes, so the log order is deterministic). The destructor stops and joins the
// worker; queued requests that never completed are dropped without their completion running.
// Depends on: FileUtils, Image, Texture2D, engine/base (log, task queue).
#pragma once

#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace stage {

class TextureCache {
public:
    using AsyncCompletion = std::function<void(Texture2D* texture)>;

    static TextureCache& getInstance();
    // Tests and shutdown: stops the worker, drops every texture reference and pending request; the next
    // getInstance() starts afresh. References taken earlier become invalid.
    static void destroyInstance();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads (or finds) the picture; null and a log line when it is missing or cannot be decoded.
    RefPtr<Texture2D> addImage(const std::string& name);
    // Loads the picture in the background; `done` runs on the main thread (see above).
    void addImageAsync(const std::string& name, AsyncCompletion done);
    // The same background load, but the texture goes only to `done` and is not kept in the cache (a
    // picture the cache already holds is shared): for pictures their user holds itself, decoded ahead
    // of need, which the cache's emptying must not drop nor be kept alive by. Same completion order.
    void prepareImageAsync(const std::string& name, AsyncCompletion done);
    // Requests whose completion has not run yet on the main thread.
    size_t pendingAsyncCount() const { return requests_.size(); }
    // Blocks until every queued decode has finished and posted its completion to the main-thread
    // queue. It does not run the completions: drain mainThreadTasks() for that. For tests and the
    // headless host. While decoding is paused it returns once the decode in progress is done; the held
    // requests stay queued.
    void waitForAsyncLoads();
    // Tests only: holds the worker before its next decode (the one in progress finishes).
    void setDecodingPaused(bool paused);

    // The cached texture for a name (resolved like addImage, or a full path), or null. Never loads.
    RefPtr<Texture2D> getTextureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();
    // Drops the textures nobody but the cache holds (reference count 1).
    void removeUnusedTextures();
    size_t getTextureCount() const { return textures_.size(); }

    // For the log: one line per texture, `"PATH" WxH rc=N BYTES bytes` (rc counts the cache's own
    // reference), then `N textures, BYTES bytes (X.XX MB)`. Lines are separated by '\n'.
    std::string getCachedTextureInfo() const;

private:
    struct AsyncRequest;

    TextureCache();
    std::string keyFor(const std::string& name) const;
    void queueAsync(const std::string& name, AsyncCompletion done, bool keepInCache);
    void startWorkerIfNeeded();
    void workerLoop();
    void deliverReadyCompletions();
    RefPtr<Texture2D> finishRequest(AsyncRequest& request);
    static void deliverOnMainThread();

    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::deque<std::shared_ptr<AsyncRequest>> requests_;  // in request order; main thread only

    // Shared with the worker.
    std::mutex workerMutex_;
    std::condition_variable workAvailable_;
    std::condition_variable workerIdle_;
    std::deque<std::shared_ptr<AsyncRequest>> jobs_;
    bool workerBusy_ = false;
    bool paused_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace stage
