/*
 * Answers the host's queries from stored fields and sets, with each action or query passing
 * through record first, which logs it and decides whether it is answered.
 */
#include "platform/headless/HeadlessBridge.h"

namespace stage {

// The call is logged before the missing test, so a call to a missing method still appears in
// calls().
bool HeadlessBridge::record(const char* method, const std::string* argument) {
    calls_.push_back(argument ? std::string(method) + " " + *argument : std::string(method));
    return missing_.count(method) == 0;
}

void HeadlessBridge::setInstalled(const std::string& package, bool installed) {
    if (installed) installed_.insert(package);
    else installed_.erase(package);
}

void HeadlessBridge::setMissing(const std::string& method, bool missing) {
    if (missing) missing_.insert(method);
    else missing_.erase(method);
}

bool HeadlessBridge::openApp(const std::string& package) { return record("openApp", &package); }

bool HeadlessBridge::openUrl(const std::string& text) { return record("openUrl", &text); }

std::optional<std::string> HeadlessBridge::isWifiConnected() {
    // record must run even though the answer needs nothing from it, or the call would go unlogged.
    if (!record("isWifiConnected")) return std::nullopt;
    return wifi_ ? "true" : "false";
}

std::optional<std::string> HeadlessBridge::isAppExist(const std::string& package) {
    if (!record("isAppExist", &package)) return std::nullopt;
    // "1" and "0" here, while isWifiConnected answers in words.
    return installed_.count(package) ? "1" : "0";
}

std::optional<std::string> HeadlessBridge::getPackage() {
    if (!record("getPackage")) return std::nullopt;
    return package_;
}

std::optional<std::string> HeadlessBridge::getVersion() {
    if (!record("getVersion")) return std::nullopt;
    return version_;
}

}  // namespace stage
