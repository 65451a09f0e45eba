// HttpClient: asynchronous HTTP GET for the game, one request at a time on one worker thread.
//
// send() queues a request and returns at once. The worker runs the requests one after another, in the
// order they were sent, and posts each completion to mainThreadTasks(), so onComplete always runs on the
// main thread (when the Director drains the queue). Only http and https addresses are fetched, a
// redirect is followed at most 3 times and only to http or https, and every request has both a connect
// time-out and an overall time-out, so a server that accepts and then stalls fails the request.
//
// A response whose status is not 200 (404, 500, ...) still "succeeded": the transfer completed, its
// status is in `status` and its body in `body`. Callers that want the document check status == 200.
// A failed transfer (network error, time-out, refused scheme, too many redirects, a body cut short of
// its Content-Length, a body over maxBodyBytes) has succeeded == false and an empty body: nothing
// partial is ever handed on.
//
// shutdown() stops the worker: the request in flight is aborted, the queued ones are dropped, and no
// completion is delivered after it returns (not even one already posted to the task queue). The hosts
// call it when the application ends (the headless host also between runs): a send() after it starts
// a fresh worker, and only that request's completion is delivered.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace stage {

struct HttpResponse {
    std::string tag;
    bool succeeded = false;  // the transfer completed: no network error, time-out, cut-short or
                             // oversized body, refused scheme or too many redirects
    long status = 0;         // the HTTP status when a response arrived, else 0
    std::string body;        // empty unless succeeded
    std::string error;       // what went wrong, for the log
};

struct HttpRequest {
    std::string url;
    std::string tag;
    long connectTimeoutSeconds = 30;
    long timeoutSeconds = 10;          // the whole request, however the server behaves
    size_t maxBodyBytes = 4u << 20;    // a larger body fails the request (nothing partial is handed on)
    std::function<void(const HttpResponse&)> onComplete;  // called on the main thread
};

class HttpClient {
public:
    static HttpClient& getInstance();

    void send(HttpRequest request);     // asynchronous; requests run one after another on one worker
    void shutdown();                    // stops the worker; no completion is delivered after it

    // How many requests are sent and not yet delivered (for tests and the scripted driver's waits).
    size_t pendingCount() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient();
    ~HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace stage
