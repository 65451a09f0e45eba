// ScrollView on a headless host: the offset bounds, a drag that follows the finger along the scroll
// direction only after the threshold, resistance and bounce past a bound, glides after a flick, which
// touches the view claims (and that it lets them through by default), the clip around its content and
// the delegate's notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "platform/headless/HeadlessHost.h"

using namespace stage;

namespace {

struct ScrollCounter : ScrollViewDelegate {
    int calls = 0;
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(ScrollView* view) override {
        ++calls;
        offsets.push_back(view->getContentOffset());
    }
};

// A 200 x 100 view at (100, 50) (world x 100..300, y 50..150) on a 600 x 100 container.
class ScrollViewTest : public ::testing::Test {
protected:
    ScrollViewTest() {
        scene = Scene::create();
        host.director()->runWithScene(scene);
        RefPtr<Node> content = Node::create();
        content->setContentSize({600, 100});
        view = ScrollView::create({200, 100}, content);
        view->setPosition(100, 50);
        view->setDirection(ScrollView::Direction::HORIZONTAL);
        view->setDelegate(&counter);
        scene->addChild(view);
        host.step();
    }

    // Down at `from`, a first move past the threshold that starts the drag, then moves to `to` one frame
    // apart; the finger rests `restFrames` frames before it is lifted.
    void dragAndRest(Vec2 from, Vec2 to, int restFrames = 5) {
        host.touchDown(from.x, from.y);
        Vec2 dir = to - from;
        Vec2 start = from + dir.normalized() * (ScrollView::kMoveThreshold + 1.0f);
        host.touchMove(start.x, start.y);
        host.step();
        host.touchMove(to.x, to.y);
        host.step(restFrames);
        host.touchUp(to.x, to.y);
    }

    HeadlessHost host;
    RefPtr<Scene> scene;
    RefPtr<ScrollView> view;
    ScrollCounter counter;
};

TEST_F(ScrollViewTest, TheOffsetIsBoundedByTheContainerAndTheView) {
    struct Case {
        Size container;
        Vec2 min, max;
    } cases[] = {
        {{600, 100}, {-400, 0}, {0, 0}},     // wider: scrolls left by the difference
        {{150, 60}, {0, 40}, {0, 40}},       // smaller both ways: rests at the left and at the top
        {{300, 300}, {-100, -200}, {0, 0}},  // taller: from showing the top (-200) to the bottom (0)
    };
    for (const Case& c : cases) {
        view->getContainer()->setContentSize(c.container);
        EXPECT_EQ(view->minContainerOffset(), c.min) << c.container.width << "x" << c.container.height;
        EXPECT_EQ(view->maxContainerOffset(), c.max) << c.container.width << "x" << c.container.height;
    }
}

TEST_F(ScrollViewTest, ADragFollowsTheFingerAlongTheDirectionOnly) {
    // 10 points start the drag without moving the content; the next 60 left and 20 up move it 60 left.
    host.touchDown(250, 100);
    host.touchMove(240, 100);
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    host.step();
    host.touchMove(180, 120);
    EXPECT_EQ(view->getContentOffset(), Vec2(-60, 0));
    host.step(5);
    host.touchUp(180, 120);
    host.step(60);  // the finger had stopped: no glide
    EXPECT_EQ(view->getContentOffset(), Vec2(-60, 0));
    EXPECT_FALSE(view->isMoving());
}

TEST_F(ScrollViewTest, AMovementWithinTheThresholdIsNoDrag) {
    host.touchDown(250, 100);
    host.touchMove(245, 104);  // 6.4 points
    EXPECT_TRUE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
    host.touchUp(245, 104);
    host.step(30);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(counter.calls, 0);
}

TEST_F(ScrollViewTest, PastABoundTheContentResistsAndBouncesBackOrStops) {
    struct Case {
        bool bounceable;
        float whileHeld, afterRelease;
    } cases[] = {{true, 20.0f, 0.0f}, {false, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        view->setContentOffset({0, 0});
        view->setBounceable(c.bounceable);
        // 40 points to the right from the left bound: half of it shows when bounceable.
        host.touchDown(150, 100);
        host.touchMove(159, 100);
        host.step();
        host.touchMove(199, 100);
        EXPECT_FLOAT_EQ(view->getContentOffset().x, c.whileHeld) << c.bounceable;
        host.step(5);
        host.touchUp(199, 100);
        // The slide back takes kBounceSeconds (9 frames) and ends on the bound exactly.
        host.step(8);
        if (c.bounceable) {
            EXPECT_GT(view->getContentOffset().x, 0.0f);
        }
        host.step(1);
        EXPECT_EQ(view->getContentOffset().x, c.afterRelease) << c.bounceable;
        EXPECT_FALSE(view->isMoving());
    }
}

TEST_F(ScrollViewTest, AFlickGlidesOnSlowsDownAndStopsInsideTheBounds) {
    host.touchDown(290, 100);
    host.touchMove(280, 100);
    host.step();
    for (int x = 260; x >= 160; x -= 20) {  // 20 points a frame
        host.touchMove(static_cast<float>(x), 100);
        host.step();
    }
    host.touchUp(160, 100);
    float atRelease = view->getContentOffset().x;
    EXPECT_FLOAT_EQ(atRelease, -120.0f);
    EXPECT_TRUE(view->isMoving());
    host.step();
    float next = view->getContentOffset().x;
    EXPECT_NEAR(next, atRelease - 20.0f, 0.01f);  // the finger's last speed, per 1/60 s
    host.step(600);
    EXPECT_FALSE(view->isMoving());
    float rest = view->getContentOffset().x;
    EXPECT_LT(rest, next);
    EXPECT_GE(rest, -400.0f);
}

TEST_F(ScrollViewTest, AFingerCatchesAGlide) {
    host.touchDown(290, 100);
    host.touchMove(280, 100);
    host.step();
    host.touchMove(240, 100);
    host.step();
    host.touchUp(240, 100);
    host.step(3);
    ASSERT_TRUE(view->isMoving());
    host.touchDown(200, 100);
    float caught = view->getContentOffset().x;
    EXPECT_FALSE(view->isMoving());
    host.step(30);
    EXPECT_EQ(view->getContentOffset().x, caught);
    host.touchUp(200, 100);
}

TEST_F(ScrollViewTest, WhichTouchesTheViewClaims) {
    RefPtr<Node> holder = Node::create();
    view->removeFromParent();
    holder->addChild(view);
    scene->addChild(holder);
    host.step();

    struct Case {
        const char* name;
        Vec2 at;
        bool touchEnabled, viewVisible, parentVisible;
        bool claimed;
    } cases[] = {
        {"inside", {150, 100}, true, true, true, true},
        {"on the edge", {300, 150}, true, true, true, true},
        {"left of the view", {99, 100}, true, true, true, false},
        {"above the view", {150, 151}, true, true, true, false},
        {"touch disabled", {150, 100}, false, true, true, false},
        {"view hidden", {150, 100}, true, false, true, false},
        {"parent hidden", {150, 100}, true, true, false, false},
    };
    for (const Case& c : cases) {
        view->setTouchEnabled(c.touchEnabled);
        view->setVisible(c.viewVisible);
        holder->setVisible(c.parentVisible);
        host.touchDown(c.at.x, c.at.y);
        EXPECT_EQ(view->isDragging(), c.claimed) << c.name;
        host.touchUp(c.at.x, c.at.y);
        EXPECT_FALSE(view->isDragging()) << c.name;
    }
}

TEST_F(ScrollViewTest, AClaimedTouchStillReachesListenersBehindUnlessTheViewSwallows) {
    int behind = 0;
    RefPtr<EventListenerTouchOneByOne> listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++behind;
        return false;
    };
    host.eventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    host.tap(150, 100);
    EXPECT_EQ(behind, 1);
    view->setSwallowTouches(true);
    host.tap(150, 100);
    EXPECT_EQ(behind, 1);
    host.tap(50, 100);  // outside the view: never claimed, never swallowed
    EXPECT_EQ(behind, 2);
}

TEST_F(ScrollViewTest, ContentIsClippedToTheViewRectangle) {
    struct ClipRecorder : Renderer {
        std::vector<std::string> calls;
        std::vector<Quad> stencil;
        bool marking = false;
        void drawQuads(const Texture2D*, const Quad* q, size_t n, BlendFunc) override {
            calls.push_back(marking ? "stencil quad" : "content quad");
            if (marking) stencil.insert(stencil.end(), q, q + n);
        }
        void beginClipStencil(float threshold) override {
            calls.push_back("begin stencil " + std::to_string(threshold));
            marking = true;
        }
        void beginClipContent(bool inverted) override {
            calls.push_back(inverted ? "content inverted" : "content");
            marking = false;
        }
        void endClip() override { calls.push_back("end"); }
    };
    view->getContainer()->addChild(LayerColor::create(Color4B{255, 0, 0, 255}, 600, 100));

    ClipRecorder clipped;
    view->visit(clipped, AffineTransform::IDENTITY);
    EXPECT_EQ(clipped.calls, (std::vector<std::string>{"begin stencil " + std::to_string(1.0f), "stencil quad",
                                                        "content", "content quad", "end"}));
    ASSERT_EQ(clipped.stencil.size(), 1u);
    EXPECT_EQ(clipped.stencil[0].bl.position, Vec2(100, 50));
    EXPECT_EQ(clipped.stencil[0].tr.position, Vec2(300, 150));

    view->setClippingToBounds(false);
    ClipRecorder plain;
    view->visit(plain, AffineTransform::IDENTITY);
    EXPECT_EQ(plain.calls, (std::vector<std::string>{"content quad"}));
}

TEST_F(ScrollViewTest, AnAnimatedOffsetEasesThereAndNotifiesEveryStep) {
    view->setContentOffset({-300, 0}, true);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    host.step(8);
    float before = view->getContentOffset().x;
    EXPECT_LT(before, -250.0f);  // easing out: most of the way early
    EXPECT_GT(before, -300.0f);
    host.step();
    EXPECT_EQ(view->getContentOffset(), Vec2(-300, 0));
    EXPECT_EQ(counter.calls, 9);
    EXPECT_EQ(counter.offsets.back(), Vec2(-300, 0));
    host.step(10);
    EXPECT_EQ(counter.calls, 9);

    view->setContentOffset({-10, 0});
    EXPECT_EQ(counter.calls, 10);
}

TEST_F(ScrollViewTest, TheTargetOffsetIsTheEndOfARunningAnimation) {
    EXPECT_EQ(view->getTargetContentOffset(), Vec2(0, 0));
    view->setContentOffset({-100, 0}, true);
    host.step(3);
    EXPECT_GT(view->getContentOffset().x, -100.0f);
    EXPECT_EQ(view->getTargetContentOffset(), Vec2(-100, 0));
    // A second step taken from the target while the first still runs ends two steps on.
    view->setContentOffset(view->getTargetContentOffset() + Vec2(-100, 0), true);
    host.step(20);
    EXPECT_EQ(view->getContentOffset(), Vec2(-200, 0));
    EXPECT_EQ(view->getTargetContentOffset(), Vec2(-200, 0));
    view->setContentOffset({-50, 0});
    EXPECT_EQ(view->getTargetContentOffset(), Vec2(-50, 0));
}

TEST_F(ScrollViewTest, LeavingTheSceneDropsTheTouchAndComingBackListensAgain) {
    host.touchDown(150, 100);
    ASSERT_TRUE(view->isDragging());
    RefPtr<ScrollView> keep = view;
    view->removeFromParent();  // with clean-up: its listener goes too
    EXPECT_FALSE(view->isDragging());
    host.touchUp(150, 100);
    scene->addChild(view);
    host.step();
    host.touchDown(150, 100);
    EXPECT_TRUE(view->isDragging());
    host.touchUp(150, 100);
}

}  // namespace
