// The desktop window for real, on a private Xvfb display: it starts, shows the splash picture, turns a
// synthetic mouse click and drag into touches at the right design points (also after a resize), turns
// Escape, Backspace and F1 into the back and menu keys, runs the background and foreground callbacks
// when hidden and shown, and quits when told (the game ending, or SIGTERM).
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "tests/e2e/desktop_support.h"
#include "tests/support/TempDir.h"

using namespace desktop_test;
namespace fs = std::filesystem;

namespace {

// The splash picture's centre as it shows over black, or the demo's orange when there is none.
void expectedSplashCentre(int rgb[3]) {
    std::vector<uint8_t> bytes;
    std::string path = std::string(ZG_BUILD_DIR) + "/Resources/denglu.png";
    if (stage::FileUtils::readFile(path, bytes)) {
        stage::Image image = stage::Image::decodePng(bytes.data(), bytes.size(), "denglu.png");
        if (!image.empty()) {
            const uint8_t* p = &image.getPixels()[(size_t(image.getHeight() / 2) * size_t(image.getWidth()) + size_t(image.getWidth() / 2)) * 4];
            rgb[0] = p[0];
            rgb[1] = p[1];
            rgb[2] = p[2];
            return;
        }
    }
    rgb[0] = 255;
    rgb[1] = 140;
    rgb[2] = 0;
}

bool near(const int a[3], const int b[3], int tolerance);

// The splash checks compare against a window cleared to black: they need a centre that is not.
void expectVisibleAgainstBlack(const int rgb[3]) {
    const int black[3] = {0, 0, 0};
    ASSERT_FALSE(near(rgb, black, 40)) << "the splash picture's centre is black: the check would prove nothing";
}

bool near(const int a[3], const int b[3], int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// Polls a window pixel until it is near `want` (frames keep coming) or the time is up.
bool pixelBecomes(const VirtualDisplay& d, unsigned long w, int x, int y, const int want[3], double seconds, int got[3]) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        if (d.pixel(w, x, y, got) && near(got, want, 12)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return false;
}

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ok()) << display.error();
        ASSERT_FALSE(findProgram("xdotool").empty()) << "xdotool is not installed (package xdotool)";
    }

    std::unique_ptr<Child> start(const std::string& exe) {
        auto child = std::make_unique<Child>(std::vector<std::string>{exe},
                                             std::vector<std::string>{display.env(), "SDL_AUDIODRIVER=dummy",
                                                                      "XDG_DATA_HOME=" + dataHome.string()});
        EXPECT_TRUE(child->started()) << exe;
        return child;
    }

    VirtualDisplay display;
    stage::test::TempDir dataDir{"zg_desktop"};
    fs::path dataHome = dataDir.path();
};

}  // namespace

TEST_F(DesktopWindowTest, DemoShowsTheSplashTakesAClickADragAndKeysAndEndsOnTheMenuKey) {
    auto demo = start(ZG_DESKTOP_DEMO);
    ASSERT_TRUE(demo->waitFor("demo: launched", 30)) << demo->output();
    ASSERT_TRUE(demo->waitFor("DesktopHost: window \"Zi Garden desktop demo\" 1024x576", 5)) << demo->output();
    unsigned long w = display.findWindow("Zi Garden desktop demo", 10);
    ASSERT_NE(w, 0u) << "no window with the view's name as its title";
    EXPECT_EQ(display.windowName(w), "Zi Garden desktop demo") << "without a title of its own the window takes the view's name";
    EXPECT_TRUE(fs::is_directory(dataHome / "zigarden")) << "the writable directory is made under XDG_DATA_HOME";

    int want[3], got[3] = {};
    expectedSplashCentre(want);
    expectVisibleAgainstBlack(want);
    EXPECT_TRUE(pixelBecomes(display, w, 512, 288, want, 10, got))
        << "splash centre " << got[0] << "," << got[1] << "," << got[2] << " want " << want[0] << "," << want[1] << "," << want[2];

    // A click at window pixel (256, 144) is a touch at design point (256, 432): y flips.
    ASSERT_EQ(display.xdotool({"mousemove", "--window", std::to_string(w), "256", "144", "click", "1"}), 0);
    EXPECT_TRUE(demo->waitFor("demo: touch began 256 432", 5)) << demo->output();
    EXPECT_TRUE(demo->waitFor("demo: touch ended 256 432", 5)) << demo->output();
    const int green[3] = {0, 255, 0};
    EXPECT_TRUE(pixelBecomes(display, w, 256, 144, green, 5, got)) << "the demo marks where the touch ended";

    // A drag: down, motion while held, up.
    ASSERT_EQ(display.xdotool({"mousemove", "--window", std::to_string(w), "100", "100", "mousedown", "1"}), 0);
    ASSERT_EQ(display.xdotool({"mousemove", "--window", std::to_string(w), "300", "100"}), 0);
    ASSERT_EQ(display.xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(demo->waitFor("demo: touch began 100 476", 5)) << demo->output();
    EXPECT_TRUE(demo->waitFor("demo: touch moved", 5)) << demo->output();
    EXPECT_TRUE(demo->waitFor("demo: touch ended 300 476", 5)) << demo->output();

    ASSERT_EQ(display.xdotool({"key", "Escape"}), 0);
    EXPECT_TRUE(demo->waitFor("demo: key released 1", 5)) << "Escape is the back key\n" << demo->output();
    ASSERT_EQ(display.xdotool({"key", "BackSpace"}), 0);
    EXPECT_TRUE(demo->waitFor("demo: key released 1", 5)) << "Backspace is the back key\n" << demo->output();
    ASSERT_EQ(display.xdotool({"key", "a"}), 0);
    ASSERT_EQ(display.xdotool({"key", "F1"}), 0);
    EXPECT_TRUE(demo->waitFor("demo: key released 18", 5)) << "F1 is the menu key, and 'a' is no key at all\n" << demo->output();
    // The demo ends the game on the menu key: the host leaves its loop and exits cleanly.
    EXPECT_EQ(demo->waitExit(10), std::optional<int>(0)) << demo->output();
    EXPECT_NE(demo->output().find("DesktopHost: quit"), std::string::npos);
    EXPECT_EQ(demo->output().find("key released 97"), std::string::npos);
}

TEST_F(DesktopWindowTest, DemoFollowsResizesHidingAndQuitsOnSigterm) {
    auto demo = start(ZG_DESKTOP_DEMO);
    ASSERT_TRUE(demo->waitFor("demo: launched", 30)) << demo->output();
    unsigned long w = display.findWindow("Zi Garden desktop demo", 10);
    ASSERT_NE(w, 0u);

    // Half the size: the design space is stretched onto 512 x 288 pixels.
    ASSERT_EQ(display.xdotool({"windowsize", std::to_string(w), "512", "288"}), 0);
    int width = 0, height = 0;
    for (int i = 0; i < 50 && !(width == 512 && height == 288); ++i) {
        display.windowSize(w, width, height);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(width, 512);
    int want[3], got[3] = {};
    expectedSplashCentre(want);
    expectVisibleAgainstBlack(want);
    EXPECT_TRUE(pixelBecomes(display, w, 256, 144, want, 10, got)) << got[0] << "," << got[1] << "," << got[2];
    ASSERT_EQ(display.xdotool({"mousemove", "--window", std::to_string(w), "128", "72", "click", "1"}), 0);
    EXPECT_TRUE(demo->waitFor("demo: touch began 256 432", 5)) << demo->output();

    // Hidden: the background callback; shown again: the foreground callback.
    ASSERT_EQ(display.xdotool({"windowunmap", std::to_string(w)}), 0);
    EXPECT_TRUE(demo->waitFor("demo: background", 5)) << demo->output();
    ASSERT_EQ(display.xdotool({"windowmap", std::to_string(w)}), 0);
    EXPECT_TRUE(demo->waitFor("demo: foreground", 5)) << demo->output();

    kill(demo->pid(), SIGTERM);
    EXPECT_EQ(demo->waitExit(10), std::optional<int>(0)) << demo->output();
}

TEST_F(DesktopWindowTest, TheGameStartsWithItsSplashTakesInputAndQuitsOnSigterm) {
    std::string game = ZG_GAME;
    if (game.empty()) GTEST_SKIP() << "zigarden is not built yet (no game library)";
    auto child = start(game);
    unsigned long w = display.findWindow("Zi Garden", 30);
    ASSERT_NE(w, 0u) << child->output();
    EXPECT_EQ(display.windowName(w), "字花园 Zi Garden") << "the window shows the game's name, not its GL view's";
    int want[3], got[3] = {};
    expectedSplashCentre(want);
    expectVisibleAgainstBlack(want);
    EXPECT_TRUE(pixelBecomes(display, w, 512, 288, want, 10, got)) << got[0] << "," << got[1] << "," << got[2];
    ASSERT_EQ(display.xdotool({"mousemove", "--window", std::to_string(w), "500", "300", "click", "1"}), 0);
    ASSERT_EQ(display.xdotool({"key", "Escape"}), 0);
    EXPECT_FALSE(child->waitExit(0.5).has_value()) << "still running after the click and the key\n" << child->output();
    kill(child->pid(), SIGTERM);
    EXPECT_EQ(child->waitExit(10), std::optional<int>(0)) << child->output();
}
