// The desktop host's parts that need no window: where it looks for resources and writes progress,
// its arguments, and how SDL2 events become touches and keys (fed synthetic SDL events).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "platform/linux/DesktopHost.h"
#include "platform/linux/DesktopInput.h"
#include "tests/support/TempDir.h"

using namespace stage;
namespace fs = std::filesystem;

// Checks path choice, argument parsing and input translation by calling the functions directly.
// The path tests use a table of environment values and real temporary folders; the argument test
// builds an argv from strings. The input tests share a fixture that runs a scene on a freshly
// reset Director, feeds hand-built SDL events through DesktopInput, and has listeners write each
// touch or key into a list of strings. Tests compare that list, so both the content and the order
// of dispatches are checked.
TEST(DesktopPaths, WritableDirectoryFollowsXdg) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    for (const Case& c : {Case{"/data", "/home/kid", "/data/zigarden/"}, Case{nullptr, "/home/kid", "/home/kid/.local/share/zigarden/"},
                          Case{"", "/home/kid", "/home/kid/.local/share/zigarden/"},
                          Case{"relative/dir", "/home/kid", "/home/kid/.local/share/zigarden/"},  // ignored, as XDG says
                          Case{nullptr, nullptr, ""}, Case{nullptr, "not-absolute", ""}}) {
        EXPECT_EQ(xdgWritableDirectory(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "(null)");
    }
}

// Folders are added from the lowest priority to the highest, so each check shows the new folder
// winning while the earlier ones still exist.
TEST(DesktopPaths, ResourcesNextToTheExecutableThenTheDataDirectory) {
    stage::test::TempDir tmp("zg_desktop_paths");
    fs::path root = tmp.path();
    fs::create_directories(root / "build" / "platform" / "linux");
    fs::create_directories(root / "installed");
    std::string exeDir = (root / "build" / "platform" / "linux").string() + "/";
    EXPECT_EQ(findResourceRoot(exeDir, (root / "installed").string()), (root / "installed").string());
    fs::create_directories(root / "build" / "Resources");  // a build tree: two folders up
    // Comparing as fs::path evens out doubled separators but does not resolve "..", so the result
    // has to come back with the parent steps already folded away.
    EXPECT_EQ(fs::path(findResourceRoot(exeDir, (root / "installed").string())), root / "build" / "Resources");
    fs::create_directories(root / "build" / "platform" / "linux" / "Resources");  // right beside wins
    EXPECT_EQ(fs::path(findResourceRoot(exeDir, "")), root / "build" / "platform" / "linux" / "Resources");
    EXPECT_EQ(findResourceRoot("/nonexistent/dir/", "/nonexistent/too"), "");
}

TEST(DesktopArguments, OptionsAndMistakes) {
    auto parse = [](std::vector<std::string> args, DesktopOptions& o, std::string& error) {
        args.insert(args.begin(), "zigarden");
        std::vector<char*> argv;
        // The pointers are taken after the program name is inserted, because the insertion can
        // move the strings. args is the lambda's own copy, so they stay valid through the call.
        for (std::string& a : args) argv.push_back(a.data());
        return parseDesktopArguments(int(argv.size()), argv.data(), o, error);
    };
    DesktopOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--resources", "/r", "--writable", "/w", "--size", "1280x720", "--mute"}, o, error)) << error;
    EXPECT_EQ(o.resourceRoot, "/r");
    EXPECT_EQ(o.writablePath, "/w");
    EXPECT_EQ(o.windowWidth, 1280);
    EXPECT_EQ(o.windowHeight, 720);
    EXPECT_FALSE(o.openAudio);
    // In order: a missing value, a size that is no number, trailing text after a valid size, a
    // well-formed size that is refused for being too small, and an unknown option.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--resources"}, {"--size", "big"}, {"--size", "1280x720x3"}, {"--size", "10x10"}, {"--fast"}}) {
        DesktopOptions d;
        EXPECT_FALSE(parse(bad, d, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

namespace {

// Listeners that write down what reaches the game.
class DesktopInputTest : public ::testing::Test {
protected:
    // The Director is a singleton, so it is reset first to drop what an earlier test left. The
    // scene is run and stepped one frame before listeners are attached to it.
    void SetUp() override {
        Director::resetInstance();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(0.0f);
        view = GLView::createWithFrameSize("test", Size{2048, 1152});  // a high-density window
        // The drawable is twice the window in each direction and equals the view's frame, so mouse
        // points are doubled here and halved again by the view.
        input.setWindowGeometry(Size{1024, 576}, Size{2048, 1152});
        auto touches = EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](Touch* t, Event*) { record("began", t); return true; };
        touches->onTouchMoved = [this](Touch* t, Event*) { record("moved", t); };
        touches->onTouchEnded = [this](Touch* t, Event*) { record("ended", t); };
        touches->onTouchCancelled = [this](Touch* t, Event*) { record("cancelled", t); };
        dispatcher().addEventListenerWithSceneGraphPriority(touches, scene);
        auto keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode k, Event*) { events.push_back("key " + std::to_string(int(k))); };
        dispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    }
    void TearDown() override {
        // The fixture gives up its own reference first, so it does not hold the scene while the
        // Director is reset.
        scene = nullptr;
        Director::resetInstance();
    }
    EventDispatcher& dispatcher() { return *Director::getInstance()->getEventDispatcher(); }
    // Writes "phase id x y", for example "began 0 256 432". The casts cut off fractions, so the
    // tests use positions that land on whole design points.
    void record(const char* phase, Touch* t) {
        events.push_back(std::string(phase) + " " + std::to_string(t->getId()) + " " + std::to_string(int(t->getLocation().x)) +
                         " " + std::to_string(int(t->getLocation().y)));
    }
    DesktopInput::Command feed(SDL_Event e) { return input.handle(e, *view, dispatcher()); }
    // The defaults describe a real left button; passing SDL_TOUCH_MOUSEID as which imitates the
    // mouse event SDL makes from a touch.
    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
        return e;
    }
    static SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
        return e;
    }
    // x and y are fractions of the window from 0 to 1, unlike the mouse helpers, which take window
    // points.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }

    RefPtr<Scene> scene;
    RefPtr<GLView> view;
    DesktopInput input;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(DesktopInputTest, TheLeftMouseButtonIsFingerZeroInDesignPoints) {
    // Window points (256, 144) are drawable pixels (512, 288): design (256, 432).
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 256, 144));
    // Pixels (1024, 576) halve to (512, 288) from the top; y is flipped in the 576-high design,
    // and 576 - 288 is 288 again.
    feed(mouseMotion(512, 288));
    // The bottom right corner of the window is design (1024, 0), since design y grows upwards.
    feed(mouseButton(SDL_MOUSEBUTTONUP, 1024, 576));
    feed(mouseMotion(10, 10));  // no button held: nothing
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // made from a touch
    // Comparing the whole list also proves that the last three events added nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"began 0 256 432", "moved 0 512 288", "ended 0 1024 0"}));
}

TEST_F(DesktopInputTest, FingersGetTheirOwnIdsAndCancelOnFocusLoss) {
    // At the centre, 0.5 of 2048 by 1152 is pixel (1024, 576), which is design (512, 288). SDL's
    // id 7001 is replaced by 1, as 0 belongs to the mouse.
    feed(finger(SDL_FINGERDOWN, 7001, 0.5f, 0.5f));
    feed(finger(SDL_FINGERDOWN, 7002, 0.25f, 0.0f));
    feed(finger(SDL_FINGERMOTION, 7001, 0.75f, 0.5f));
    feed(finger(SDL_FINGERUP, 7001, 0.75f, 0.5f));
    feed(finger(SDL_FINGERDOWN, 7003, 1.0f, 1.0f));  // takes the freed id 1 again
    // The mouse is pressed while fingers 7002 and 7003 are down, which makes three touches under
    // the ids 0, 2 and 1.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0));
    EXPECT_EQ(input.touchesDown(), 3u);
    input.cancelAll(*view, dispatcher());
    EXPECT_EQ(input.touchesDown(), 0u);
    // The dispatcher keeps its own count of open touches, so both sides are checked for leftovers.
    EXPECT_EQ(dispatcher().activeTouchCount(), 0u);
    std::vector<std::string> expected = {"began 1 512 288", "began 2 256 576", "moved 1 768 288", "ended 1 768 288",
                                         "began 1 1024 0", "began 0 0 576", "cancelled 0 0 576"};
    // Seven fixed entries plus two finger cancels make nine. This is an ASSERT because the range
    // below would run past the end of a shorter list.
    ASSERT_GE(events.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + long(expected.size())), expected);
    // The mouse is cancelled first, but the two finger cancels are counted without regard to their
    // order.
    EXPECT_EQ(std::count(events.begin(), events.end(), "cancelled 2 256 576"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "cancelled 1 1024 0"), 1);
}

TEST_F(DesktopInputTest, KeysBecomeBackAndMenuAndF11TogglesFullScreen) {
    struct Case {
        SDL_Keycode sym;
        const char* expected;  // nullptr: nothing reaches the game
    };
    for (Case c : {Case{SDLK_ESCAPE, "key 1"}, Case{SDLK_BACKSPACE, "key 1"}, Case{SDLK_AC_BACK, "key 1"}, Case{SDLK_F1, "key 18"},
                   Case{SDLK_MENU, "key 18"}, Case{SDLK_a, nullptr}, Case{SDLK_F11, nullptr}, Case{SDLK_RETURN, nullptr}}) {
        events.clear();
        // The returned command is ignored in this loop: for F11 the press yields a command for the
        // host and still records no key.
        feed(key(SDL_KEYDOWN, c.sym));
        EXPECT_TRUE(events.empty()) << "presses are not the game's business";
        feed(key(SDL_KEYUP, c.sym));
        if (c.expected) EXPECT_EQ(events, std::vector<std::string>{c.expected}) << c.sym;
        else EXPECT_TRUE(events.empty()) << c.sym;
    }
    EXPECT_EQ(feed(key(SDL_KEYDOWN, SDLK_F11)), DesktopInput::Command::ToggleFullscreen);
    EXPECT_EQ(feed(key(SDL_KEYDOWN, SDLK_F11, 1)), DesktopInput::Command::None) << "a held key toggles once";
}
