// TextureCache: synchronous loads and look-ups, and the one worker thread behind addImageAsync(). The
// contract (completion order, ownership, threads) is in TextureCache.h. Every async request, whether it
// needs decoding or not, joins one main-thread FIFO (requests_); a drain delivers from its front and
// stops at the first request not yet ready, which keeps completions in request order. The worker,
// started on the first decode, writes only a request's result fields, under workerMutex_; the texture
// is made on the main thread at completion, and a file another load cached in the meantime is shared,
// not made twice. The instance is a function-local static so that it (and the join of its worker) goes
// before the main-thread queue at exit.
#include "engine/assets/TextureCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/base/TaskQueue.h"

#include <vector>

namespace stage {

namespace {

// The instance lives in a function-local static that is first touched only after mainThreadTasks()
// exists. Statics die in the reverse order of their construction, so at exit the cache (and the join
// of its worker) goes first and the queue the worker posts to goes after it. A namespace-scope
// unique_ptr would be constant-initialised before main() and so outlive the queue.
std::unique_ptr<TextureCache>& instanceSlot() {
    mainThreadTasks();
    static std::unique_ptr<TextureCache> slot;
    return slot;
}

}  // namespace

// One addImageAsync() call. `ready`, `image` and `error` are written by the worker under
// workerMutex_; everything else is set on the main thread before the request is queued.
struct TextureCache::AsyncRequest {
    std::string name;
    std::string fullPath;             // "" when the name did not resolve
    AsyncCompletion done;
    RefPtr<Texture2D> cachedTexture;  // set when the picture was already cached at request time
    bool keepInCache = true;          // false for prepareImageAsync()
    bool ready = false;
    Image image;
    std::string error;
};

TextureCache& TextureCache::getInstance() {
    std::unique_ptr<TextureCache>& slot = instanceSlot();
    if (!slot) slot.reset(new TextureCache());
    return *slot;
}

void TextureCache::destroyInstance() { instanceSlot().reset(); }

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        stopping_ = true;
    }
    workAvailable_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::string TextureCache::keyFor(const std::string& name) const {
    return FileUtils::getInstance().fullPathForFilename(name);
}

// ---------------------------------------------------------------------------------------------------
// Synchronous loading and look-up
// ---------------------------------------------------------------------------------------------------

RefPtr<Texture2D> TextureCache::addImage(const std::string& name) {
    std::string fullPath = keyFor(name);
    if (fullPath.empty()) {
        log("TextureCache: image not found: %s", name.c_str());
        return nullptr;
    }
    auto found = textures_.find(fullPath);
    if (found != textures_.end()) return found->second;

    std::vector<uint8_t> bytes;
    if (!FileUtils::readFile(fullPath, bytes)) {
        log("TextureCache: cannot read %s", fullPath.c_str());
        return nullptr;
    }
    Image image = Image::decodePng(bytes.data(), bytes.size(), fullPath);  // logs when it fails
    if (image.empty()) return nullptr;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(image), fullPath);
    textures_[fullPath] = texture;
    return texture;
}

RefPtr<Texture2D> TextureCache::getTextureForKey(const std::string& name) const {
    std::string fullPath = keyFor(name);
    auto found = textures_.find(fullPath.empty() ? name : fullPath);
    return found == textures_.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second.get() == texture ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    std::string fullPath = keyFor(name);
    textures_.erase(fullPath.empty() ? name : fullPath);
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second->getReferenceCount() == 1 ? textures_.erase(it) : std::next(it);
    }
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    size_t totalBytes = 0;
    for (const auto& [path, texture] : textures_) {
        info += formatString("\"%s\" %dx%d rc=%u %zu bytes\n", path.c_str(), texture->getPixelsWide(),
                             texture->getPixelsHigh(), texture->getReferenceCount(), texture->getByteSize());
        totalBytes += texture->getByteSize();
    }
    info += formatString("%zu textures, %zu bytes (%.2f MB)", textures_.size(), totalBytes,
                         static_cast<double>(totalBytes) / (1024.0 * 1024.0));
    return info;
}

// ---------------------------------------------------------------------------------------------------
// Asynchronous loading
// ---------------------------------------------------------------------------------------------------

void TextureCache::addImageAsync(const std::string& name, AsyncCompletion done) { queueAsync(name, std::move(done), true); }

void TextureCache::prepareImageAsync(const std::string& name, AsyncCompletion done) {
    queueAsync(name, std::move(done), false);
}

void TextureCache::queueAsync(const std::string& name, AsyncCompletion done, bool keepInCache) {
    auto request = std::make_shared<AsyncRequest>();
    request->name = name;
    request->keepInCache = keepInCache;
    request->fullPath = keyFor(name);
    request->done = std::move(done);
    requests_.push_back(request);

    if (request->fullPath.empty()) {
        log("TextureCache: image not found: %s", name.c_str());
    } else if (auto found = textures_.find(request->fullPath); found != textures_.end()) {
        request->cachedTexture = found->second;
    } else {
        startWorkerIfNeeded();
        {
            std::lock_guard<std::mutex> lock(workerMutex_);
            jobs_.push_back(request);
        }
        workAvailable_.notify_one();
        return;
    }
    // Nothing to decode: ready now, delivered at the next drain (behind any earlier request).
    request->ready = true;
    mainThreadTasks().post(&TextureCache::deliverOnMainThread);
}

void TextureCache::startWorkerIfNeeded() {
    if (!worker_.joinable()) worker_ = std::thread(&TextureCache::workerLoop, this);
}

void TextureCache::workerLoop() {
    for (;;) {
        std::shared_ptr<AsyncRequest> job;
        {
            std::unique_lock<std::mutex> lock(workerMutex_);
            workAvailable_.wait(lock, [this] { return stopping_ || (!paused_ && !jobs_.empty()); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            workerBusy_ = true;
        }

        std::vector<uint8_t> bytes;
        std::string error;
        Image image;
        if (!FileUtils::readFile(job->fullPath, bytes)) {
            error = "cannot read the file";
        } else {
            image = Image::decodePng(bytes.data(), bytes.size(), &error);
        }

        {
            std::lock_guard<std::mutex> lock(workerMutex_);
            job->image = std::move(image);
            job->error = std::move(error);
            job->ready = true;
            // Let go of the request before the main thread can see it ready: otherwise a delivery
            // that finishes first leaves this thread the last owner, and the completion (with the
            // node references it holds, whose counts are not atomic) would be destroyed here.
            job.reset();
        }
        // Posted before the worker reports itself idle, so waitForAsyncLoads() returning means every
        // decode it waited for is in the main-thread queue.
        mainThreadTasks().post(&TextureCache::deliverOnMainThread);
        {
            std::lock_guard<std::mutex> lock(workerMutex_);
            workerBusy_ = false;
        }
        workerIdle_.notify_all();
    }
}

void TextureCache::waitForAsyncLoads() {
    std::unique_lock<std::mutex> lock(workerMutex_);
    workerIdle_.wait(lock, [this] { return (jobs_.empty() || paused_) && !workerBusy_; });
}

void TextureCache::setDecodingPaused(bool paused) {
    {
        std::lock_guard<std::mutex> lock(workerMutex_);
        paused_ = paused;
    }
    workAvailable_.notify_all();
    workerIdle_.notify_all();
}

// Runs as a main-thread task. It does not hold `this`: a task posted by a worker of an instance that
// has since been destroyed simply finds the current instance (or none) and delivers what is ready.
void TextureCache::deliverOnMainThread() {
    if (std::unique_ptr<TextureCache>& slot = instanceSlot()) slot->deliverReadyCompletions();
}

void TextureCache::deliverReadyCompletions() {
    // Only requests that existed when the drain began: a completion that asks for a cached picture
    // gets its answer at the next drain, like every other cached request.
    size_t budget = requests_.size();
    while (budget-- > 0 && !requests_.empty()) {
        std::shared_ptr<AsyncRequest> request = requests_.front();
        {
            std::lock_guard<std::mutex> lock(workerMutex_);
            if (!request->ready) break;  // later requests wait: completions keep request order
        }
        requests_.pop_front();
        // Held across the completion so that the texture survives it even if the completion empties
        // the cache.
        RefPtr<Texture2D> texture = finishRequest(*request);
        if (request->done) request->done(texture.get());
    }
}

RefPtr<Texture2D> TextureCache::finishRequest(AsyncRequest& request) {
    if (request.cachedTexture) return std::move(request.cachedTexture);
    if (request.fullPath.empty()) return nullptr;  // logged when requested
    if (request.image.empty()) {
        log("TextureCache: cannot load %s: %s", request.fullPath.c_str(), request.error.c_str());
        return nullptr;
    }
    // A synchronous load or an earlier request may have cached the same file meanwhile: keep one copy.
    auto found = textures_.find(request.fullPath);
    if (found != textures_.end()) return found->second;
    RefPtr<Texture2D> texture = Texture2D::createWithImage(std::move(request.image), request.fullPath);
    if (request.keepInCache) textures_[request.fullPath] = texture;
    return texture;
}

}  // namespace stage
