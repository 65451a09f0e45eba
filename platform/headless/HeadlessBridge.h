// HeadlessBridge: a scripted host bridge for the scripted driver and the tests.
//
// Its answers are set by whoever runs the game, and every call is recorded in order:
//   setPackage(p), setVersion(v)   what getPackage / getVersion answer
//                                  (defaults "org.zigarden.ZiGarden" and "1.0");
//   setInstalled(pkg, yes)         isAppExist(pkg) answers "1" for an installed package, else "0"
//                                  (nothing is installed at first);
//   setWifi(on)                    isWifiConnected answers "true" or "false" (on at first);
//   setMissing(method, yes)        the host lacks that method (a name of the bridge table, e.g.
//                                  "isAppExist"): a query then answers nullopt, an action false;
//   calls(), clearCalls()          each call as "method" or "method argument" ("openApp org.x",
//                                  "isWifiConnected"), in the order they were made.
// The headless host owns one, sets it current while it lives, and gives it to its user through
// HeadlessHost::bridge(); it starts with the defaults above for every host. Main thread only.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"

namespace stage {

class HeadlessBridge : public HostBridge {
public:
    bool openApp(const std::string& package) override;
    bool openUrl(const std::string& text) override;
    std::optional<std::string> isWifiConnected() override;
    std::optional<std::string> isAppExist(const std::string& package) override;
    std::optional<std::string> getPackage() override;
    std::optional<std::string> getVersion() override;

    void setPackage(std::string package) { package_ = std::move(package); }
    void setVersion(std::string version) { version_ = std::move(version); }
    void setInstalled(const std::string& package, bool installed = true);
    void setWifi(bool on) { wifi_ = on; }
    void setMissing(const std::string& method, bool missing = true);

    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    // Records the call; false when the method is set missing.
    bool record(const char* method, const std::string* argument = nullptr);

    std::string package_ = "org.zigarden.ZiGarden";
    std::string version_ = "1.0";
    std::set<std::string> installed_;
    std::set<std::string> missing_;
    bool wifi_ = true;
    std::vector<std::string> calls_;
};

}  // namespace stage
