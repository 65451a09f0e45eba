// The headless host: the virtual clock runs timers to the exact frame, injected touches and keys reach
// listeners between frames, texture loads complete on the next frame, the log is captured in order,
// the lifecycle callbacks run, and the node-tree helpers find and print what is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/NodeTree.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPictures.h"

using namespace stage;

namespace {

// A node that shows a named picture, as a sprite does.
class Picture : public Node {
public:
    // The anchor is the middle of the node, so the position given is also the node's centre in its
    // parent's space, whatever the size. That lets a test work out the world centre by adding
    // offsets: (10, 20) under a layer at (100, 50) is (110, 70).
    static RefPtr<Picture> create(const std::string& name, Vec2 position, Size size) {
        RefPtr<Picture> p = makeRef<Picture>();
        p->name_ = name;
        p->setAnchorPoint({0.5f, 0.5f});
        p->setContentSize(size);
        p->setPosition(position);
        return p;
    }
    // This is the name findVisibleNodesShowing matches and dumpNodeTree prints as res="...". A
    // plain Node prints an empty one.
    std::string getResourceName() const override { return name_; }
    std::string getDescription() const override { return "Picture"; }

private:
    std::string name_;
};

// Callers construct their HeadlessHost first, so that the scene is started on the Director that
// host drives.
RefPtr<Scene> runEmptyScene() {
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    return scene;
}

// Time becomes frames at 60 a second, rounded to the nearest whole frame: 0.009 s is 0.54 of a
// frame and counts as 1, while 0.008 s is 0.48 and counts as 0. Rounding also keeps a product such
// as 0.3 * 60 from losing a frame to floating-point error. Negative time gives 0 frames.
TEST(HeadlessClock, FramesInRoundsToWholeFrames) {
    struct Case {
        double seconds;
        int64_t frames;
    };
    for (Case c : {Case{2.0, 120}, Case{0.3, 18}, Case{1.0 / 60.0, 1}, Case{0.5, 30}, Case{0.009, 1},
                   Case{0.008, 0}, Case{0.0, 0}, Case{-1.0, 0}, Case{100.0, 6000}}) {
        EXPECT_EQ(HeadlessHost::framesIn(c.seconds), c.frames) << c.seconds << " s";
    }
}

TEST(HeadlessClock, TimersFireOnTheirExactFrame) {
    // Each one-shot timer records the host's frame count when it fires; frame n is the n-th frame run.
    struct Case {
        float delay;
        int64_t frame;
    };
    // The longest delay, 3.25 s, is due on frame 195, inside the 200 frames the test runs in two
    // parts.
    const std::vector<Case> cases = {{2.0f, 120}, {0.5f, 30}, {1.0f / 60.0f, 1}, {1.0f, 60}, {3.25f, 195}};
    HeadlessHost host;
    RefPtr<Scene> scene = runEmptyScene();
    // A timer that does not fire leaves -1 here, which matches no expected frame.
    std::vector<int64_t> firedOn(cases.size(), -1);
    // While a frame runs its callbacks, frameCount() still holds the number of finished frames, so
    // the callback adds 1 to get the number of the frame it is in. The timers get separate keys,
    // t0 to t4.
    for (size_t i = 0; i < cases.size(); ++i) {
        // Appended, not "literal" + string: GCC 12 at -O3 reports a false -Wrestrict on that form.
        scene->scheduleOnce([&, i](float) { firedOn[i] = host.frameCount() + 1; }, cases[i].delay,
                            std::string("t").append(std::to_string(i)));
    }
    // advance() returns the number of frames it ran. The 2 s timer must already have fired on the
    // last of these 120, not one frame later.
    EXPECT_EQ(host.advance(2.0), 120);
    EXPECT_EQ(firedOn[0], 120);
    EXPECT_NEAR(host.elapsedSeconds(), 2.0, 1e-9);
    // 120 + 80 = 200 frames, which takes the clock past the last timer at 195.
    host.step(80);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(firedOn[i], cases[i].frame) << "delay " << cases[i].delay;
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 200u);
}

// The frame number in each line shows how input and frames interleave. A tap runs one frame
// between down and up (3, then 4). A drag of 3/60 s begins at once, then runs a frame before each
// of its three equal moves of (10, 20), and ends at the last point without a further frame.
TEST(HeadlessInput, TapsDragsAndKeysReachListenersBetweenFrames) {
    HeadlessHost host;
    RefPtr<Scene> scene = runEmptyScene();
    std::vector<std::string> seen;
    auto listener = EventListenerTouchOneByOne::create();
    auto at = [&](const char* what, Touch* t) {
        seen.push_back(formatString("%s %.0f,%.0f frame %lld", what, t->getLocation().x, t->getLocation().y,
                                    static_cast<long long>(host.frameCount())));
    };
    // Returning true claims the touch; without the claim the moved and ended callbacks below would
    // not be called.
    listener->onTouchBegan = [&](Touch* t, Event*) { at("began", t); return true; };
    listener->onTouchMoved = [&](Touch* t, Event*) { at("moved", t); };
    listener->onTouchEnded = [&](Touch* t, Event*) { at("ended", t); };
    host.eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene.get());
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k, Event*) { seen.push_back(formatString("key %d", static_cast<int>(k))); };
    host.eventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene.get());

    host.step(3);
    host.tap(100, 200);
    host.drag({0, 0}, {30, 60}, 3.0 / 60.0);
    host.keyReleased(KeyCode::MENU);
    // Translating ESCAPE first gives the device's BACK key, which is recorded as "key 1"; MENU
    // above is recorded as "key 18".
    host.keyReleased(toDeviceKey(KeyCode::ESCAPE));
    EXPECT_EQ(seen, (std::vector<std::string>{"began 100,200 frame 3", "ended 100,200 frame 4", "began 0,0 frame 4",
                                              "moved 10,20 frame 5", "moved 20,40 frame 6", "moved 30,60 frame 7",
                                              "ended 30,60 frame 7", "key 18", "key 1"}));
    EXPECT_EQ(host.eventDispatcher()->activeTouchCount(), 0u);
}

// The host takes over the log sink while it lives and hands it back when destroyed. So the outer
// capture stays empty inside the block and receives "after" once the block has closed.
TEST(HeadlessLog, CapturesEveryLineInOrderAndHandsOutOnlyNewOnes) {
    ScopedLogCapture outer;  // the sink in place before the host
    {
        HeadlessHost host;
        std::vector<std::string> heard;
        // The listener hears a line when it is logged, whether or not anyone takes it, so at the
        // end its list equals the full log.
        host.setLogListener([&](const std::string& line) { heard.push_back(line); });
        log("one %d", 1);
        log("two");
        EXPECT_EQ(host.takeNewLogLines(), (std::vector<std::string>{"one 1", "two"}));
        log("three");
        EXPECT_EQ(host.takeNewLogLines(), (std::vector<std::string>{"three"}));
        EXPECT_TRUE(host.takeNewLogLines().empty());
        // Taking lines moves on what counts as new but, with the default options, does not remove
        // them from the full log.
        EXPECT_EQ(host.logLines(), (std::vector<std::string>{"one 1", "two", "three"}));
        EXPECT_EQ(heard, host.logLines());
        // The search looks inside lines: "hre" is part of "three".
        EXPECT_TRUE(host.logContains("hre"));
        EXPECT_FALSE(host.logContains("four"));
        EXPECT_TRUE(outer.lines().empty());
    }
    log("after");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"after"}));
}

// The host puts its recording engine in place as the global AudioEngine, so game code that plays
// through getInstance() is recorded. After the host has gone, the global engine must no longer be
// a recorder.
TEST(HeadlessAudio, RecordsWhileTheHostLivesAndFallsSilentAfter) {
    {
        HeadlessHost host;
        // The lines below dereference this pointer, so a null has to end the test here.
        ASSERT_NE(host.audio(), nullptr);
        EXPECT_EQ(AudioEngine::getInstance(), host.audio());
        AudioEngine::getInstance()->playEffect("s1.wav");
        EXPECT_EQ(host.audio()->effectNamesPlayed(), std::vector<std::string>{"s1.wav"});
    }
    EXPECT_EQ(dynamic_cast<RecordingAudioEngine*>(AudioEngine::getInstance()), nullptr);
}

class HeadlessFiles : public ::testing::Test {
protected:
    // An ASSERT in a helper leaves only the helper, not the test that called it. The size is
    // computed as size_t so that the product is not formed in int.
    void writePng(const std::string& name, int width, int height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);  // not compressible
        std::vector<uint8_t> png = stage::test::rgbaPng(width, height, pixels);
        ASSERT_FALSE(png.empty());
        tmp.write(name, png);
    }

    // Members are initialised in the order they are declared, so the directory has to come before
    // the path taken from it.
    stage::test::TempDir tmp{"zg_headless"};
    std::filesystem::path dir = tmp.path();
};

// With the default options a frame waits for the loads pending in it, so the result does not
// depend on decoding speed. Pictures of 512 x 512, about a megabyte of pixels each, give the
// decoder real work.
TEST_F(HeadlessFiles, AnAsyncLoadCompletesOnTheNextFrameHoweverLongItsDecodeTakes) {
    for (int i = 0; i < 3; ++i) writePng("big" + std::to_string(i) + ".png", 512, 512);
    HeadlessHostOptions options;
    options.resourceRoot = dir.string();
    HeadlessHost host(options);
    runEmptyScene();
    std::vector<std::string> done;
    // Chained like the loading scene: each completion asks for the next picture.
    std::function<void(int)> load = [&](int i) {
        TextureCache::getInstance().addImageAsync("big" + std::to_string(i) + ".png", [&, i](Texture2D* texture) {
            done.push_back(formatString("big%d %s frame %lld", i, texture ? "ok" : "null",
                                        static_cast<long long>(host.frameCount())));
            // The next request is made from inside a completion and must wait for the following
            // frame; if it completed in the same one, big1 would report frame 0 as well.
            if (i < 2) load(i + 1);
        });
    };
    // The first request is made before any frame has run. A completion sees the count of finished
    // frames, so the three steps report 0, 1 and 2.
    load(0);
    host.step(1);
    host.step(1);
    host.step(1);
    EXPECT_EQ(done, (std::vector<std::string>{"big0 ok frame 0", "big1 ok frame 1", "big2 ok frame 2"}));
    EXPECT_EQ(TextureCache::getInstance().pendingAsyncCount(), 0u);
}

TEST_F(HeadlessFiles, SettlingRunsFramesUntilNoLoadIsLeft) {
    writePng("a.png", 64, 64);
    HeadlessHostOptions options;
    options.resourceRoot = dir.string();
    // Frames no longer wait for loads, so how many it takes depends on the decoder; hence the test
    // asks for at least one frame and not an exact number.
    options.completeAsyncLoadsEachFrame = false;
    HeadlessHost host(options);
    runEmptyScene();
    // A right outcome adds 1 and a wrong one 100, so a total of 2 means both were right: the
    // picture loaded, and the missing file called back with null. One wrong outcome would give
    // 101.
    int completions = 0;
    TextureCache::getInstance().addImageAsync("a.png", [&](Texture2D* t) { completions += t ? 1 : 100; });
    TextureCache::getInstance().addImageAsync("missing.png", [&](Texture2D* t) { completions += t ? 100 : 1; });
    EXPECT_TRUE(host.settleAsyncLoads());
    EXPECT_EQ(completions, 2);
    EXPECT_GE(host.frameCount(), 1);
    EXPECT_TRUE(host.logContains("missing.png"));
}

// A repeated enterBackground or enterForeground is ignored, so each callback runs once. The host
// still counts the steps made in the background, 2 + 5 + 1 = 8, but the scene's timer ticks in
// just 2 + 1 = 3 of them, because the background callback stopped the Director.
TEST(HeadlessLifecycle, BackgroundCallbacksRunOnceAndAStoppedAnimationRunsNoFrames) {
    HeadlessHost host;
    RefPtr<Scene> scene = runEmptyScene();
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "tick");
    std::vector<std::string> calls;
    host.setLifecycleCallbacks(
        [&] {
            calls.push_back("background");
            Director::getInstance()->stopAnimation();
        },
        [&] {
            calls.push_back("foreground");
            Director::getInstance()->startAnimation();
        });
    host.step(2);
    host.enterBackground();
    host.enterBackground();
    host.step(5);
    EXPECT_TRUE(host.isInBackground());
    host.enterForeground();
    host.enterForeground();
    host.step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(host.frameCount(), 8);
}

// Counts what one frame submits; a frame is what lies between beginFrame() and endFrame().
class FrameCounter : public Renderer {
public:
    // Resetting the count here is what makes the number stored by endFrame() belong to one frame.
    void beginFrame(Size surfacePixels, Size) override {
        ++begun;
        surface = surfacePixels;
        quadsInFrame = 0;
    }
    void endFrame() override { quadsPerFrame.push_back(quadsInFrame); }
    void drawQuads(const Texture2D*, const Quad*, size_t count, BlendFunc) override { quadsInFrame += count; }
    void beginClipStencil(float) override {}
    void beginClipContent(bool) override {}
    void endClip() override {}

    int begun = 0;
    Size surface;
    size_t quadsInFrame = 0;
    std::vector<size_t> quadsPerFrame;
};

// A node that submits one quad each time it is drawn.
class OneQuad : public Node {
public:
    // The quad's contents and the null texture do not matter, since FrameCounter looks at the
    // count alone.
    void draw(Renderer& renderer, const AffineTransform&) override {
        Quad quad;
        renderer.drawQuads(nullptr, &quad, 1, kBlendPremultiplied);
    }
};

TEST(HeadlessRendering, EachFrameIsFramedForTheRendererAndNoFrameRunsInTheBackground) {
    // The host is given this object's address, so the renderer is declared first and is destroyed
    // after the host.
    FrameCounter renderer;
    HeadlessHostOptions options;
    options.framePixels = Size{1280.0f, 720.0f};
    options.renderer = &renderer;
    HeadlessHost host(options);
    RefPtr<Scene> scene = runEmptyScene();
    scene->addChild(makeRef<OneQuad>());
    scene->addChild(makeRef<OneQuad>());
    host.step(3);
    // One frame's statistics are its own: two quads each, not a running total.
    EXPECT_EQ(renderer.quadsPerFrame, (std::vector<size_t>{2, 2, 2}));
    EXPECT_EQ(renderer.surface, (Size{1280.0f, 720.0f}));
    // With the animation stopped, the two steps must not open a frame on the renderer, so begun
    // stays at 3.
    Director::getInstance()->stopAnimation();
    host.step(2);
    EXPECT_EQ(renderer.begun, 3);
}

// The tree covers what decides a match: draw order, a hidden ancestor and partial opacity. Both
// helpers go in draw order, so backApple at z -1 comes before the layer, and within the layer
// hiddenParent at z 1 comes before apple at z 2.
TEST(HeadlessNodeTree, FindsVisibleNodesShowingAPictureAndDumpsTheTree) {
    HeadlessHost host;
    RefPtr<Scene> scene = runEmptyScene();
    RefPtr<Node> layer = Node::create();
    layer->setPosition(100, 50);
    scene->addChild(layer, 0, 7);
    RefPtr<Picture> apple = Picture::create("fruit/apple.png", {10, 20}, {40, 30});
    layer->addChild(apple, 2, 3);
    RefPtr<Picture> hiddenApple = Picture::create("fruit/apple.png", {0, 0}, {2, 2});
    RefPtr<Node> hiddenParent = Node::create();
    // hiddenApple keeps its own visible flag, and the dump prints visible=1 for it, but the search
    // leaves it out because its parent is hidden.
    hiddenParent->setVisible(false);
    hiddenParent->addChild(hiddenApple);
    layer->addChild(hiddenParent, 1);
    RefPtr<Picture> backApple = Picture::create("fruit/apple.png", {500, 300}, {10, 10});
    backApple->setOpacity(128);
    scene->addChild(backApple, -1);

    EXPECT_EQ(sceneRootForTools(), scene.get());
    std::vector<Node*> found = findVisibleNodesShowing(sceneRootForTools(), "fruit/apple.png");
    EXPECT_EQ(found, (std::vector<Node*>{backApple.get(), apple.get()}));
    EXPECT_EQ(worldCentreOf(apple.get()), (Vec2{110, 70}));
    EXPECT_TRUE(findVisibleNodesShowing(scene.get(), "fruit/pear.png").empty());
    // An empty name finds nothing, although plain nodes report an empty resource name themselves.
    EXPECT_TRUE(findVisibleNodesShowing(scene.get(), "").empty());

    EXPECT_EQ(dumpNodeTree(scene.get()),
              "Scene tag=-1 res=\"\" pos=512.0,288.0 visible=1 opacity=255\n"
              "  Picture tag=-1 res=\"fruit/apple.png\" pos=500.0,300.0 visible=1 opacity=128\n"
              "  Node tag=7 res=\"\" pos=100.0,50.0 visible=1 opacity=255\n"
              "    Node tag=-1 res=\"\" pos=100.0,50.0 visible=0 opacity=255\n"
              "      Picture tag=-1 res=\"fruit/apple.png\" pos=100.0,50.0 visible=1 opacity=255\n"
              "    Picture tag=3 res=\"fruit/apple.png\" pos=110.0,70.0 visible=1 opacity=255\n");
}

}  // namespace

// With this option, taking lines also removes them from the log, so logLines() and logContains()
// see just the lines still waiting. The thousand lines check that a large batch comes out complete
// and in order, and the last line that logging goes on afterwards.
TEST(HeadlessLog, WithoutKeepingTakenLinesTheCaptureHoldsOnlyWhatIsNotTakenYet) {
    HeadlessHostOptions options;
    options.keepTakenLogLines = false;
    HeadlessHost host(options);
    log("one");
    log("two");
    EXPECT_EQ(host.logLines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(host.takeNewLogLines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(host.logLines().empty());
    EXPECT_FALSE(host.logContains("one"));
    for (int i = 0; i < 1000; ++i) log("line %d", i);
    std::vector<std::string> taken = host.takeNewLogLines();
    ASSERT_EQ(taken.size(), 1000u);
    EXPECT_EQ(taken.front(), "line 0");
    EXPECT_EQ(taken.back(), "line 999");
    log("three");
    EXPECT_EQ(host.takeNewLogLines(), (std::vector<std::string>{"three"}));
}
