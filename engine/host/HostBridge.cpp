#include "engine/host/HostBridge.h"

#include <mutex>
#include <utility>

namespace stage {

namespace {
MissingHostBridge& missingBridge() {
    static MissingHostBridge bridge;
    return bridge;
}
HostBridge* currentBridge = nullptr;

// The handler may be set on the main thread while a phone's UI thread reports a change: the handler is
// copied under the lock and called outside it, so it may itself set a new handler.
std::mutex handlerMutex;
std::function<void(int)>& screenHandler() {
    static std::function<void(int)> handler;
    return handler;
}
}  // namespace

HostBridge* HostBridge::current() { return currentBridge ? currentBridge : &missingBridge(); }

void HostBridge::setCurrent(HostBridge* bridge) { currentBridge = bridge; }

void HostBridge::setScreenChangeHandler(std::function<void(int)> handler) {
    std::lock_guard<std::mutex> lock(handlerMutex);
    screenHandler() = std::move(handler);
}

void HostBridge::screenChanged(int value) {
    std::function<void(int)> handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        handler = screenHandler();
    }
    if (handler) handler(value);
}

}  // namespace stage
