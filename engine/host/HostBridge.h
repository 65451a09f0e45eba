// HostBridge: what the game may ask of the application that hosts it (on a phone, its Java side).
//
// Each host sets its own bridge as current: the desktop answers from the build settings and the
// desktop, the headless host from a script, the phone through JNI. A bridge only answers: each query
// gives std::nullopt (each action false) when the host lacks that method, and the game decides what a
// missing method means (its fallbacks and log lines are its own).
//
// The host also reports screen changes (the phone's native onScreenChange(int)); the game installs the
// handler with setScreenChangeHandler(). screenChanged() calls it on the calling thread (a phone
// reports from its UI thread: a handler that touches the scene posts to mainThreadTasks()).
// current() and setCurrent() belong to the main thread; the hosts set their bridge before the game
// launches and put the default back after it has ended.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace stage {

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // Each answers std::nullopt (or false for the two actions) when the host lacks the method.
    virtual bool openApp(const std::string& package) = 0;
    virtual bool openUrl(const std::string& text) = 0;
    virtual std::optional<std::string> isWifiConnected() = 0;
    virtual std::optional<std::string> isAppExist(const std::string& package) = 0;
    virtual std::optional<std::string> getPackage() = 0;
    virtual std::optional<std::string> getVersion() = 0;

    // The host's bridge: never null (a bridge that lacks every method until a host sets its own).
    static HostBridge* current();
    // Sets the host's bridge; null puts back the one that lacks every method. The caller keeps
    // ownership and keeps the bridge alive while it is current.
    static void setCurrent(HostBridge* bridge);

    // The host reports a screen change; the game sets the handler (an empty one removes it).
    static void setScreenChangeHandler(std::function<void(int)> handler);
    static void screenChanged(int value);
};

// The bridge of a host that has none of the methods: every query nullopt, every action false.
class MissingHostBridge : public HostBridge {
public:
    bool openApp(const std::string&) override { return false; }
    bool openUrl(const std::string&) override { return false; }
    std::optional<std::string> isWifiConnected() override { return std::nullopt; }
    std::optional<std::string> isAppExist(const std::string&) override { return std::nullopt; }
    std::optional<std::string> getPackage() override { return std::nullopt; }
    std::optional<std::string> getVersion() override { return std::nullopt; }
};

}  // namespace stage
