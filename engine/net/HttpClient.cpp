// HttpClient on libcurl. One worker thread owns a multi handle and runs one easy handle at a time; it
// waits in curl_multi_poll(), which shutdown() interrupts with curl_multi_wakeup(), so a stalled
// transfer is abandoned at once rather than at its time-out.
//
// Every completion is posted to the main-thread queue with the generation it was sent in; shutdown()
// ends the generation, and a completion of an ended generation is dropped when the queue runs it, so
// nothing is delivered after shutdown() returns. A send() after it starts a new generation: its own
// worker, multi handle and count, untouched by what the old worker still does on its way out.
//
// libcurl's global state is set up when a worker starts and cleaned up after it is joined, so none is
// left behind once the client is shut down.
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"

namespace stage {

namespace {

constexpr long kMaxRedirects = 3;

// One worker's life, from the send() that starts it to the shutdown() that ends it. A completion
// carries its generation and is dropped when that has ended; the worker polls its own multi handle.
struct Generation {
    std::atomic<bool> live{true};
    std::atomic<size_t> pending{0};  // sent and not yet delivered
    CURLM* multi = nullptr;
};

// What one transfer collects while it runs.
struct Transfer {
    std::string body;
    size_t maxBodyBytes = 0;
    bool oversized = false;
};

size_t receive(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->oversized = true;
        return 0;  // aborts the transfer (CURLE_WRITE_ERROR)
    }
    transfer->body.append(data, bytes);
    return bytes;
}

}  // namespace

struct HttpClient::Impl {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<HttpRequest> queue;
    std::thread worker;
    std::shared_ptr<Generation> generation;  // the running worker's, or null

    void start();
    void stop();
    void run(const std::shared_ptr<Generation>& gen);
    HttpResponse perform(const HttpRequest& request, Generation& gen);
};

// Called with the mutex held.
void HttpClient::Impl::start() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    generation = std::make_shared<Generation>();
    generation->multi = curl_multi_init();
    worker = std::thread([this, gen = generation] { run(gen); });
}

void HttpClient::Impl::stop() {
    std::thread joining;
    std::shared_ptr<Generation> ended;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!generation) return;
        ended = std::move(generation);
        ended->live = false;
        queue.clear();
        curl_multi_wakeup(ended->multi);
        joining = std::move(worker);
    }
    wake.notify_all();
    joining.join();
    curl_multi_cleanup(ended->multi);
    ended->multi = nullptr;
    curl_global_cleanup();
}

void HttpClient::Impl::run(const std::shared_ptr<Generation>& gen) {
    for (;;) {
        HttpRequest request;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return !gen->live || !queue.empty(); });
            if (!gen->live) return;
            request = std::move(queue.front());
            queue.pop_front();
        }
        HttpResponse response = perform(request, *gen);
        if (!gen->live) return;
        mainThreadTasks().post([gen, done = std::move(request.onComplete), response = std::move(response)] {
            if (!gen->live) return;
            --gen->pending;
            if (done) done(response);
        });
    }
}

HttpResponse HttpClient::Impl::perform(const HttpRequest& request, Generation& gen) {
    HttpResponse response;
    response.tag = request.tag;
    CURL* easy = curl_easy_init();
    if (!easy) {
        response.error = "the transfer could not be set up";
        return response;
    }
    Transfer transfer;
    transfer.maxBodyBytes = request.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);

    CURLcode result = CURLE_OK;
    bool finished = false, abandoned = false;
    CURLM* multi = gen.multi;
    curl_multi_add_handle(multi, easy);
    while (!finished) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            response.error = curl_multi_strerror(mc);
            abandoned = true;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                finished = true;
            }
        }
        if (finished) break;
        if (!gen.live) {
            abandoned = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);

    if (abandoned) {
        if (response.error.empty()) response.error = "stopped";
    } else if (result == CURLE_OK) {
        response.succeeded = true;
        response.body = std::move(transfer.body);
    } else if (transfer.oversized || result == CURLE_FILESIZE_EXCEEDED) {
        response.error = "the body is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else {
        response.error = errorText[0] ? errorText : curl_easy_strerror(result);
    }
    return response;
}

HttpClient& HttpClient::getInstance() {
    // The client itself is never destroyed, so a host torn down at exit after it (a host held by a
    // static made before the client) can still call shutdown(). Its worker stops at the point where a
    // plain static client would have been destroyed.
    static HttpClient* const client = new HttpClient();
    static const struct StopAtExit {
        ~StopAtExit() { client->shutdown(); }
    } stopAtExit;
    return *client;
}

// The task queue is made first so that it outlives the client at exit.
HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) { mainThreadTasks(); }

HttpClient::~HttpClient() { impl_->stop(); }

void HttpClient::send(HttpRequest request) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (!impl_->generation) impl_->start();
        impl_->queue.push_back(std::move(request));
        ++impl_->generation->pending;
    }
    impl_->wake.notify_one();
}

void HttpClient::shutdown() { impl_->stop(); }

size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->generation ? impl_->generation->pending.load() : 0;
}

}  // namespace stage
