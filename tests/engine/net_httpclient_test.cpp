// HttpClient against a real HTTP server on 127.0.0.1: bodies, tags and statuses; each way a transfer
// fails (refused connection, a stall past the overall time-out, a body cut short of its length, an
// oversized body, a redirect loop, other schemes directly or by redirect); requests one after
// another in order; completions only when the main-thread queue runs; shutdown with a request in
// flight or a completion already posted.
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine/base/TaskQueue.h"
#include "engine/net/HttpClient.h"

using namespace stage;
using namespace std::chrono_literals;

namespace {

// The test's server: started on a free port in its own thread. /stall holds its answer until the
// test ends (or release()), so a transfer to it can only end by a time-out or a shutdown.
class LocalServer {
public:
    LocalServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello body", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        server_.Get(R"(/n/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                arrivals_.push_back(req.matches[1]);
            }
            res.set_content("n" + std::string(req.matches[1]), "text/plain");
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            ++stalled_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        // Promises 1000 bytes, sends 10, then closes the connection.
        server_.Get("/short", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("0123456789", 10);
                return false;
            });
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        // The same size without a Content-Length, so the cap has to act while receiving.
        server_.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 5000) {
                    sink.done();
                    return true;
                }
                std::string part(500, 'y');
                return sink.write(part.data(), part.size());
            });
        });
        server_.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1000, 'z'), "text/plain");
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server_.Get("/twice", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/once"); });
        server_.Get("/once", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server_.Get("/tofile", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LocalServer() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool waitForStalled(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return stalled_ >= count; });
    }
    std::vector<std::string> arrivals() {
        std::lock_guard<std::mutex> lock(mutex_);
        return arrivals_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int stalled_ = 0;
    std::vector<std::string> arrivals_;
};

// A port on 127.0.0.1 that nothing listens on: bound, then closed again.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { mainThreadTasks().runPending(); }
    void TearDown() override {
        HttpClient::getInstance().shutdown();
        mainThreadTasks().runPending();
    }

    // Runs the main-thread queue until `done` holds (at most 20 s, far past every time-out used here).
    static bool drainUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            mainThreadTasks().runPending();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Sends one request and waits for its completion.
    HttpResponse fetch(HttpRequest request) {
        std::optional<HttpResponse> result;
        request.onComplete = [&](const HttpResponse& r) { result = r; };
        HttpClient::getInstance().send(std::move(request));
        EXPECT_TRUE(drainUntil([&] { return result.has_value(); })) << "no completion";
        return result.value_or(HttpResponse{});
    }
    HttpResponse fetch(const std::string& url, const std::string& tag = "t") {
        HttpRequest request;
        request.url = url;
        request.tag = tag;
        return fetch(std::move(request));
    }

    LocalServer server_;
};

}  // namespace

TEST_F(HttpClientTest, AnswersCarryTheirStatusBodyAndTag) {
    // Any status that arrives with a whole body is a completed transfer; the caller reads `status`.
    struct Case {
        const char* path;
        long status;
        const char* body;
    } cases[] = {
        {"/hello", 200, "hello body"},
        {"/missing", 404, "not here"},
        {"/broken", 500, "broken"},
        {"/twice", 200, "hello body"},  // two redirects are followed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResponse r = fetch(server_.url(c.path), std::string("tag") + c.path);
        EXPECT_TRUE(r.succeeded) << r.error;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.tag, std::string("tag") + c.path);
    }
}

TEST_F(HttpClientTest, FailedTransfersHandOnNothing) {
    struct Case {
        std::string url;
        const char* why;
        long status;        // the status when a response did arrive before it failed
        const char* error;  // a part of the log text, which names the cause
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/x", "connection refused", 0, "connect"},
        {server_.url("/short"), "body cut short of its Content-Length", 200, "remaining"},
        {server_.url("/big"), "Content-Length over the cap", 200, "larger than 1000 bytes"},
        {server_.url("/bigchunked"), "chunked body over the cap", 200, "larger than 1000 bytes"},
        {server_.url("/loop"), "redirect loop", 302, "redirects"},
        {"file:///etc/hostname", "file address", 0, "\"file\" not supported"},
        {server_.url("/tofile"), "redirect to a file address", 302, "\"file\" not supported"},
        {"ftp://127.0.0.1/x", "another scheme", 0, "\"ftp\" not supported"},
        {"not an address", "no address at all", 0, "URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        HttpRequest request;
        request.url = c.url;
        request.tag = c.why;
        request.maxBodyBytes = 1000;
        HttpResponse r = fetch(std::move(request));
        EXPECT_FALSE(r.succeeded);
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.tag, c.why);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}

TEST_F(HttpClientTest, ABodyOfExactlyTheCapPasses) {
    HttpRequest request;
    request.url = server_.url("/exact");
    request.maxBodyBytes = 1000;
    HttpResponse r = fetch(std::move(request));
    EXPECT_TRUE(r.succeeded) << r.error;
    EXPECT_EQ(r.body.size(), 1000u);
}

TEST_F(HttpClientTest, AStalledServerFailsAtTheOverallTimeOut) {
    HttpRequest request;
    request.url = server_.url("/stall");
    request.timeoutSeconds = 1;
    HttpResponse r = fetch(std::move(request));
    EXPECT_FALSE(r.succeeded);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("imed out"), std::string::npos) << r.error;
    // The worker is free again afterwards.
    EXPECT_TRUE(fetch(server_.url("/hello")).succeeded);
}

TEST_F(HttpClientTest, RequestsRunInOrderAndCompleteOnlyOnTheMainThreadQueue) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> completed;
    bool offMainThread = false;
    for (int i = 0; i < 8; ++i) {
        HttpRequest request;
        request.url = server_.url("/n/" + std::to_string(i));
        request.tag = std::to_string(i);
        request.onComplete = [&](const HttpResponse& r) {
            offMainThread |= std::this_thread::get_id() != mainThread;
            completed.push_back(r.tag + ":" + r.body);
        };
        HttpClient::getInstance().send(std::move(request));
    }
    EXPECT_EQ(HttpClient::getInstance().pendingCount(), 8u);
    // Nothing completes until the queue runs, however long the worker has had.
    while (server_.arrivals().size() < 8) std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(completed.empty());
    ASSERT_TRUE(drainUntil([&] { return completed.size() == 8; }));
    EXPECT_FALSE(offMainThread);
    EXPECT_EQ(server_.arrivals(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(completed[size_t(i)], std::to_string(i) + ":n" + std::to_string(i));
    EXPECT_EQ(HttpClient::getInstance().pendingCount(), 0u);
}

TEST_F(HttpClientTest, ShutdownWithARequestInFlightDeliversNothing) {
    int completions = 0;
    auto count = [&](const HttpResponse&) { ++completions; };
    HttpClient::getInstance().send(HttpRequest{server_.url("/stall"), "stall", 600, 600, 4u << 20, count});
    HttpClient::getInstance().send(HttpRequest{server_.url("/hello"), "queued", 600, 600, 4u << 20, count});
    ASSERT_TRUE(server_.waitForStalled(1));
    // The server holds its answer and the time-outs are far off: shutdown can only return by
    // abandoning the transfer. (Released after 10 s all the same, so a fault fails rather than hangs.)
    auto stopped = std::async(std::launch::async, [] { HttpClient::getInstance().shutdown(); });
    EXPECT_EQ(stopped.wait_for(10s), std::future_status::ready) << "shutdown waits for the transfer";
    server_.release();
    stopped.wait();
    EXPECT_EQ(HttpClient::getInstance().pendingCount(), 0u);
    std::this_thread::sleep_for(50ms);
    mainThreadTasks().runPending();
    EXPECT_EQ(completions, 0);

    // A later request starts a fresh worker; only its own completion arrives.
    EXPECT_EQ(fetch(server_.url("/hello")).body, "hello body");
    EXPECT_EQ(completions, 0);
}

TEST_F(HttpClientTest, ShutdownDropsACompletionAlreadyPosted) {
    bool completed = false;
    HttpClient::getInstance().send(
        HttpRequest{server_.url("/hello"), "t", 30, 10, 4u << 20, [&](const HttpResponse&) { completed = true; }});
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (mainThreadTasks().pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(mainThreadTasks().pendingCount(), 1u);
    HttpClient::getInstance().shutdown();
    mainThreadTasks().runPending();
    EXPECT_FALSE(completed);
}

// A host held by a static that was made before the client is torn down at exit after the client's
// own exit step, and stops the client from its destructor: that must still be a safe call.
TEST(HttpClientExitTest, AHostTornDownAfterTheClientAtExitCanStillStopIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the client is not made yet
    EXPECT_EXIT(
        {
            struct Host {
                ~Host() {
                    stage::HttpClient::getInstance().shutdown();
                    std::fputs("host stopped the client\n", stderr);
                }
            };
            static std::unique_ptr<Host> host;  // made first, so destroyed last
            host = std::make_unique<Host>();
            stage::HttpRequest late;
            late.url = "http://127.0.0.1:9/";
            late.tag = "late";
            stage::HttpClient::getInstance().send(std::move(late));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "host stopped the client");
}
