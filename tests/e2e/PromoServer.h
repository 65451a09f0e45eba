// PromoServer: a promotion service on 127.0.0.1 for the end-to-end tests, and runSim() to play the
// game against it through zigarden-sim in a child process.
//
//     promotest::PromoServer server;                       // listens on a free port at once
//     server.setAppList(promotest::Reply::ok(xml));        // GET /api/qlbapi/getapplist?type=xml
//     server.set("/pic/a.png", promotest::Reply::ok(png)); // any other path
//     promotest::SimRun run = promotest::runSim(sim, {"--promotion-host", server.host(), ...}, script);
//
// Each path answers with a Reply: a status and a body, or one of the faults a real network shows: a
// stall (the answer never comes, until the server stops), a body cut short of its Content-Length, a
// redirect to itself. A path without a reply answers 404. The server records every path asked for.
// Not here: what the game does with the answers (the tests check that).
// Depends on: cpp-httplib (header only), ChildProcess.h.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/ChildProcess.h"

namespace promotest {

inline constexpr const char* kAppListPath = "/api/qlbapi/getapplist";

struct Reply {
    enum class Kind { Answer, Stall, CutShort, RedirectLoop };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";

    static Reply make(Kind kind, int status, std::string body = "", std::string type = "application/octet-stream") {
        Reply reply;
        reply.kind = kind;
        reply.status = status;
        reply.body = std::move(body);
        reply.contentType = std::move(type);
        return reply;
    }
    static Reply ok(std::string body, std::string type = "application/octet-stream") {
        return make(Kind::Answer, 200, std::move(body), std::move(type));
    }
    static Reply withStatus(int code, std::string body = "error") { return make(Kind::Answer, code, std::move(body)); }
    static Reply stall() { return make(Kind::Stall, 0); }
    // Announces the whole body, sends the first half, then closes the connection.
    static Reply cutShort(std::string body) { return make(Kind::CutShort, 200, std::move(body)); }
    static Reply redirectLoop() { return make(Kind::RedirectLoop, 302); }
};

class PromoServer {
public:
    PromoServer() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) { answer(request, response); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PromoServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:PORT", as --promotion-host takes it.
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }

    void set(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[path] = std::move(reply);
    }
    void setAppList(Reply reply) { set(kAppListPath, std::move(reply)); }

    // Every path asked for, in order (the list's query string left off).
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    size_t countRequests(const std::string& path) const {
        std::vector<std::string> all = requests();
        return static_cast<size_t>(std::count(all.begin(), all.end(), path));
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request.path);
            auto found = replies_.find(request.path);
            if (found == replies_.end()) {
                response.status = 404;
                response.set_content("not found", "text/plain");
                return;
            }
            reply = found->second;
        }
        switch (reply.kind) {
        case Reply::Kind::Answer:
            response.status = reply.status;
            response.set_content(reply.body, reply.contentType);
            return;
        case Reply::Kind::Stall: {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_; });
            response.status = 503;
            return;
        }
        case Reply::Kind::CutShort: {
            const std::string body = reply.body;
            response.status = 200;
            response.set_content_provider(body.size(), reply.contentType,
                                          [body](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0) sink.write(body.data(), body.size() / 2);
                                              return offset == 0;  // false on the next call: the connection closes
                                          });
            return;
        }
        case Reply::Kind::RedirectLoop:
            response.status = 302;
            response.set_header("Location", url(request.path));
            return;
        }
    }

    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
};

// --- files --------------------------------------------------------------------------------------

// The whole file ("" when it cannot be read).
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- running the game ---------------------------------------------------------------------------

struct SimRun {
    int status = -1;     // the exit status, -1 when it could not run or was killed
    std::string output;  // stdout and stderr, interleaved
    bool has(const std::string& text) const { return output.find(text) != std::string::npos; }
};

// Runs `sim` with `args` on the script text, waits for it (killing it after `timeoutSeconds`).
inline SimRun runSim(const std::string& sim, const std::vector<std::string>& args, const std::string& script,
                     const std::string& scriptPath, double timeoutSeconds = 120) {
    SimRun run;
    {
        std::ofstream out(scriptPath, std::ios::trunc);
        out << script;
    }
    std::vector<std::string> argv{sim};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--script");
    argv.push_back(scriptPath);
    run.status = e2e::run(argv, {}, &run.output, timeoutSeconds);
    return run;
}

}  // namespace promotest
