// HttpClient on 127.0.0.1: a small GET from send() to its completion on the main thread (the worker,
// libcurl and the task queue together, against a local server), and how long shutdown() takes with
// a transfer in flight against a server that never answers.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/base/TaskQueue.h"
#include "engine/net/HttpClient.h"

using namespace stage;

namespace {

struct Server {
    httplib::Server http;
    std::thread thread;
    std::atomic<bool> released{false};
    int port = 0;
    Server() {
        http.Get("/small", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1 << 20, 'x'), "application/octet-stream");
        });
        http.Get("/stall", [this](const httplib::Request&, httplib::Response&) {
            while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        http.set_tcp_nodelay(true);  // headers and body go out as two writes: no wait for an ACK between
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        released = true;
        http.stop();
        thread.join();
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

Server& server() {
    static Server s;
    return s;
}

void fetch(const std::string& url) {
    bool done = false;
    HttpRequest request;
    request.url = url;
    request.onComplete = [&](const HttpResponse& r) {
        done = true;
        if (!r.succeeded) std::abort();
    };
    HttpClient::getInstance().send(std::move(request));
    while (!done) mainThreadTasks().runPending();
}

void BM_GetSmall(benchmark::State& state) {
    std::string url = server().url("/small");
    for (auto _ : state) fetch(url);
}
BENCHMARK(BM_GetSmall)->Unit(benchmark::kMicrosecond);

void BM_GetOneMegabyte(benchmark::State& state) {
    std::string url = server().url("/big");
    for (auto _ : state) fetch(url);
    state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_GetOneMegabyte)->Unit(benchmark::kMicrosecond);

void BM_ShutdownWithATransferInFlight(benchmark::State& state) {
    std::string url = server().url("/stall");
    for (auto _ : state) {
        state.PauseTiming();
        HttpRequest request;
        request.url = url;
        HttpClient::getInstance().send(std::move(request));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the transfer is under way
        state.ResumeTiming();
        HttpClient::getInstance().shutdown();
    }
}
BENCHMARK(BM_ShutdownWithATransferInFlight)->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
