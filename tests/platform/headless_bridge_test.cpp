// HeadlessBridge and its host: the scripted answers, the missing methods, the record of calls, and
// the host setting it current for as long as it lives.
#include <gtest/gtest.h>

#include "engine/host/HostBridge.h"
#include "platform/headless/HeadlessBridge.h"
#include "platform/headless/HeadlessHost.h"

using namespace stage;

TEST(HeadlessBridgeTest, AnswersAsScriptedAndRecordsEveryCall) {
    HeadlessBridge bridge;
    // A fresh bridge starts with these defaults. The four queries also become the first four
    // entries of the record checked below.
    EXPECT_EQ(bridge.getPackage(), "org.zigarden.ZiGarden");
    EXPECT_EQ(bridge.getVersion(), "1.0");
    EXPECT_EQ(bridge.isWifiConnected(), "true");
    EXPECT_EQ(bridge.isAppExist("org.a"), "0");

    // The setters leave no entry in calls(): the list below holds only the queries and the two
    // opens.
    bridge.setPackage("org.test");
    bridge.setVersion("1.9");
    bridge.setWifi(false);
    bridge.setInstalled("org.a");
    EXPECT_EQ(bridge.getPackage(), "org.test");
    EXPECT_EQ(bridge.getVersion(), "1.9");
    EXPECT_EQ(bridge.isWifiConnected(), "false");
    EXPECT_EQ(bridge.isAppExist("org.a"), "1");
    EXPECT_EQ(bridge.isAppExist("org.b"), "0");
    bridge.setInstalled("org.a", false);
    EXPECT_EQ(bridge.isAppExist("org.a"), "0");
    // org.a was just marked as not installed, yet openApp answers true: the mark does not bear on
    // it.
    EXPECT_TRUE(bridge.openApp("org.a"));
    EXPECT_TRUE(bridge.openUrl("http://x.org/"));

    // An entry is the method's name, then a space and the argument if it takes one, in the order
    // of the calls.
    EXPECT_EQ(bridge.calls(), (std::vector<std::string>{
                                  "getPackage", "getVersion", "isWifiConnected", "isAppExist org.a", "getPackage",
                                  "getVersion", "isWifiConnected", "isAppExist org.a", "isAppExist org.b",
                                  "isAppExist org.a", "openApp org.a", "openUrl http://x.org/"}));
    bridge.clearCalls();
    EXPECT_TRUE(bridge.calls().empty());
}

TEST(HeadlessBridgeTest, MissingMethodsAnswerNothingButAreStillRecorded) {
    HeadlessBridge bridge;
    for (const char* method : {"openApp", "openUrl", "isWifiConnected", "isAppExist", "getPackage", "getVersion"})
        bridge.setMissing(method);
    EXPECT_FALSE(bridge.openApp("org.a"));
    EXPECT_FALSE(bridge.openUrl("http://x.org/"));
    EXPECT_EQ(bridge.isWifiConnected(), std::nullopt);
    EXPECT_EQ(bridge.isAppExist("org.a"), std::nullopt);
    EXPECT_EQ(bridge.getPackage(), std::nullopt);
    EXPECT_EQ(bridge.getVersion(), std::nullopt);
    EXPECT_EQ(bridge.calls().size(), 6u);
    // Passing false brings the method back, with the default answer it had.
    bridge.setMissing("getVersion", false);
    EXPECT_EQ(bridge.getVersion(), "1.0");
}

TEST(HeadlessBridgeTest, TheHostSetsItsBridgeCurrentWhileItLives) {
    // current() can be called through even with no host alive. The check needs any host made
    // earlier in the process to be gone.
    EXPECT_EQ(HostBridge::current()->getPackage(), std::nullopt) << "no host: the bridge that lacks every method";
    {
        HeadlessHost host;
        EXPECT_EQ(HostBridge::current(), &host.bridge());
        host.bridge().setInstalled("org.a");
        EXPECT_EQ(HostBridge::current()->isAppExist("org.a"), "1");
    }
    // The host was destroyed at the brace above, so current() must no longer lead to its bridge.
    EXPECT_EQ(HostBridge::current()->isAppExist("org.a"), std::nullopt);
    EXPECT_FALSE(HostBridge::current()->openUrl("http://x.org/"));
    // A second host starts from the defaults again.
    HeadlessHost again;
    // "0" and not nullopt shows that a host is current; "0" and not "1" shows that the first
    // host's install went with it.
    EXPECT_EQ(HostBridge::current()->isAppExist("org.a"), "0");
}

TEST(HostBridgeTest, ScreenChangesGoToTheHandlerWhileOneIsSet) {
    std::vector<int> seen;
    HostBridge::screenChanged(5);  // no handler: nothing happens
    HostBridge::setScreenChangeHandler([&](int v) { seen.push_back(v); });
    HostBridge::screenChanged(1);
    HostBridge::screenChanged(2);
    // The handler is static state that holds `seen` by reference, so it is cleared before `seen`
    // goes away.
    HostBridge::setScreenChangeHandler({});
    HostBridge::screenChanged(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}
