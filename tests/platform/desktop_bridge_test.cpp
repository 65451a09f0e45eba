// DesktopBridge: which texts openUrl hands to the browser and with which argument vector, the
// network state read from a stand-in of /sys/class/net, and the build's package and version.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "platform/linux/DesktopBridge.h"
#include "tests/support/TempDir.h"

using namespace stage;

TEST(DesktopBridgeTest, OnlyHttpAndHttpsAddressesGoToTheBrowserAsOneArgument) {
    struct Case {
        std::string text;
        bool opened;
    } cases[] = {
        {"http://example.org/app", true},
        {"https://example.org/a?b=c&d=e", true},
        {"HTTPS://Example.org/", true},
        {"https://example.org/$(reboot);`id`|x", true},  // no shell: these are just bytes of one argument
        {"", false},
        {"org.zigarden.ZiGarden", false},          // a package name is not an address
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"http://", false},
        {"https:///path", false},
        {"--help", false},
        {"http://example.org/a b", false},         // a space
        {"http://example.org/\n--new-window", false},
        {std::string("http://example.org/\0x", 20), false},
        {"http://example.org/\x7f", false},
        {"http://例子.org/", false},               // raw non-ASCII (a real address is escaped)
        {"http://" + std::string(5000, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // browserCommand only builds the argument vector, so the test starts no browser. The
        // address must come back unchanged, capitals included, as the single argument after the
        // program name.
        std::optional<std::vector<std::string>> command = DesktopBridge::browserCommand(c.text);
        if (c.opened) EXPECT_EQ(command, (std::vector<std::string>{"xdg-open", c.text}));
        else EXPECT_EQ(command, std::nullopt);
    }
}

TEST(DesktopBridgeTest, ARefusedTextIsLoggedAndOpensNothing) {
    DesktopBridge bridge("org.test.Game", "3.2");
    ScopedLogCapture capture;
    // True does not mean that something was opened: a refused text returns it as well. The log is
    // the only sign of the refusal here.
    EXPECT_TRUE(bridge.openUrl("file:///etc/passwd"));
    EXPECT_TRUE(capture.contains("openUrl refused \"file:///etc/passwd\"")) << "logged";
    EXPECT_TRUE(bridge.openApp("org.other"));
    EXPECT_TRUE(capture.contains("openApp org.other"));
    EXPECT_EQ(bridge.isAppExist("org.other"), "0");
    EXPECT_EQ(bridge.getPackage(), "org.test.Game");
    EXPECT_EQ(bridge.getVersion(), "3.2");
}

TEST(DesktopBridgeTest, TheBuildSettingsNameThePackageAndVersion) {
    DesktopBridge bridge;
    EXPECT_EQ(bridge.getPackage(), ZG_PACKAGE_NAME);
    EXPECT_EQ(bridge.getVersion(), ZG_VERSION);
    // The comparison above would also pass if both sides were empty, so the setting itself is
    // checked.
    EXPECT_FALSE(std::string(ZG_VERSION).empty());
}

TEST(DesktopBridgeTest, AnyInterfaceUpButLoopbackCountsAsConnected) {
    // Loopback is left out by name, even when its state is "up". Any other interface needs exactly
    // that state; "dormant" does not count. The newline in "up\n" is tolerated, as sysfs files end
    // with one.
    struct Case {
        std::vector<std::pair<std::string, std::string>> interfaces;  // name, operstate
        bool connected;
    } cases[] = {
        {{}, false},
        {{{"lo", "unknown"}}, false},
        {{{"lo", "up"}}, false},
        {{{"lo", "unknown"}, {"eth0", "down"}, {"wlan0", "dormant"}}, false},
        {{{"lo", "unknown"}, {"eth0", "up"}}, true},
        {{{"eth0", "down"}, {"wlp2s0", "up\n"}}, true},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so that an interface that was up earlier cannot make a
        // later case pass.
        test::TempDir dir("zg_sysnet");
        std::string names;
        for (const auto& [name, state] : c.interfaces) {
            dir.write(name + "/operstate", std::vector<uint8_t>(state.begin(), state.end()));
            names += name + "=" + state + " ";
        }
        SCOPED_TRACE(names);
        EXPECT_EQ(DesktopBridge::anyInterfaceUp(dir.path()), c.connected);
    }
    // A directory that does not exist counts as not connected and must not throw.
    EXPECT_FALSE(DesktopBridge::anyInterfaceUp("/nonexistent/sys/class/net"));
}
