// DesktopBridge: the host bridge of the desktop game.
//
//   getPackage, getVersion: the build's settings (ZG_PACKAGE_NAME, ZG_VERSION), or what the caller gives;
//   openUrl: an http or https address is handed to the desktop's browser through `xdg-open`, started
//            with an argument vector (never through a shell) and reaped by a waiting thread; any other
//            text (another scheme, no host, spaces or control characters) is refused and logged;
//   openApp: there are no phone apps to start on the desktop: it logs the package and does nothing;
//   isAppExist: "0" (nothing of the phone is installed here);
//   isWifiConnected: "true" when any network interface other than loopback is up, else "false". The
//            game asks so that it downloads pictures only over an unmetered link; on a desktop a wired
//            link is as good as Wi-Fi, so any interface counts, not only wireless ones. Read from
//            /sys/class/net/<name>/operstate ("up"; the root is a parameter for the tests).
// Both actions answer true: the desktop has the methods, whatever they then do with the text.
// The desktop host sets one as the current bridge while it runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"

namespace stage {

class DesktopBridge : public HostBridge {
public:
    DesktopBridge();  // the build's package name and version
    DesktopBridge(std::string package, std::string version);

    bool openApp(const std::string& package) override;
    bool openUrl(const std::string& text) override;
    std::optional<std::string> isWifiConnected() override;
    std::optional<std::string> isAppExist(const std::string& package) override;
    std::optional<std::string> getPackage() override;
    std::optional<std::string> getVersion() override;

    // The program and arguments openUrl runs for `text` ({"xdg-open", text}), or nullopt when the
    // text is not an http or https address it may hand on.
    static std::optional<std::vector<std::string>> browserCommand(const std::string& text);
    // Whether an interface other than "lo" under `sysClassNet` has operstate "up".
    static bool anyInterfaceUp(const std::string& sysClassNet = "/sys/class/net");

private:
    std::string package_;
    std::string version_;
};

}  // namespace stage
