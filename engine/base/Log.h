// The engine's log: printf-style lines through one replaceable sink.
//
// Every line goes to the sink without its trailing newline. The default sink writes to stderr; tests and
// the scripted driver install their own to capture what the game says. log() may be called from any
// thread; the sink is called under a lock, one line at a time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

using LogSink = std::function<void(std::string_view line)>;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the sink; an empty function restores the stderr sink. Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Installs a capturing sink for as long as it lives, then puts the previous one back.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace stage
