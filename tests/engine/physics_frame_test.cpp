// The physics world inside the Director's frame, on the headless host: each frame runs timers,
// per-frame updates, actions, then the physics step, then draws; nodes moved by actions carry their
// bodies in the same frame; updates see the nodes where the last step left them; a paused Director, a
// scene under another and the scheduler's time scale are honoured.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "platform/headless/HeadlessHost.h"

using namespace stage;

namespace {

using Trace = std::vector<std::string>;

// Draws nothing; the frame's drawing is recorded by the nodes themselves.
class NullRenderer : public Renderer {
public:
    void drawQuads(const Texture2D*, const Quad*, size_t, BlendFunc) override {}
    void beginClipStencil(float) override {}
    void beginClipContent(bool) override {}
    void endClip() override {}
};

// A node that writes into the trace when it is drawn, updated or moved by something other than
// the physics world.
class Probe : public Node {
public:
    explicit Probe(Trace* trace) : trace_(trace) {}
    void update(float) override { trace_->push_back("update"); }
    void draw(Renderer&, const AffineTransform&) override { trace_->push_back("draw"); }
    void setPosition(Vec2 position) override {
        Node::setPosition(position);
        if (recordMoves) trace_->push_back("move");
    }
    bool recordMoves = false;

private:
    Trace* trace_;
};

class PhysicsFrameTest : public ::testing::Test {
protected:
    PhysicsFrameTest() : host(options()) {}
    HeadlessHostOptions options() {
        HeadlessHostOptions o;
        o.renderer = &renderer;
        return o;
    }
    void SetUp() override {
        scene = Scene::createWithPhysics();
        world = scene->getPhysicsWorld();
        world->setGravity({0, -300});
        layer = Layer::create();
        scene->addChild(layer);
        host.director()->runWithScene(scene);
    }
    Node* put(RefPtr<Node> node, RefPtr<PhysicsBody> body, Vec2 at) {
        node->setPosition(at);
        world->addBody(node.get(), std::move(body));
        layer->addChild(node);
        return node.get();
    }

    NullRenderer renderer;
    HeadlessHost host;
    RefPtr<Scene> scene;
    RefPtr<Layer> layer;
    PhysicsWorld* world = nullptr;
};

}  // namespace

TEST_F(PhysicsFrameTest, EachFrameRunsTimersUpdatesActionsPhysicsThenDraws) {
    Trace trace;
    RefPtr<Probe> carried = makeRef<Probe>(&trace);
    put(carried, PhysicsBody::createBox({20, 20}), {100, 300});
    world->getBody(carried.get())->setDynamic(false);
    carried->scheduleUpdate();
    carried->schedule([&](float) { trace.push_back("timer"); }, "timer");
    carried->runAction(MoveBy::create(10.0f, {100, 0}));
    world->setStepCallback([&] { trace.push_back("physics"); });
    host.step(1);  // the first frame starts the action

    carried->recordMoves = true;
    trace.clear();
    host.step(2);
    Trace frame{"timer", "update", "move", "physics", "draw"};
    Trace twoFrames = frame;
    twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
    EXPECT_EQ(trace, twoFrames);
    // The action moved the node before the step, so the body stands there already.
    EXPECT_EQ(world->getBody(carried.get())->getPosition(), carried->convertToWorldSpace(carried->getAnchorPointInPoints()));
    EXPECT_EQ(world->getBody(carried.get())->getPosition(), carried->getPosition());
}

TEST_F(PhysicsFrameTest, UpdatesSeeTheNodesWhereTheLastStepLeftThem) {
    Trace trace;
    RefPtr<Probe> apple = makeRef<Probe>(&trace);
    put(apple, PhysicsBody::createBox({20, 20}), {100, 500});
    std::vector<float> seenByUpdate, afterStep;
    layer->schedule([&](float) { seenByUpdate.push_back(apple->getPositionY()); }, "watch");
    world->setStepCallback([&] { afterStep.push_back(apple->getPositionY()); });
    host.step(10);
    ASSERT_EQ(seenByUpdate.size(), 10u);
    ASSERT_EQ(afterStep.size(), 10u);
    EXPECT_EQ(seenByUpdate[0], 500.0f);
    for (size_t i = 1; i < 10; ++i) EXPECT_EQ(seenByUpdate[i], afterStep[i - 1]) << i;
    EXPECT_EQ(world->getStepCount(), 10u);
}

TEST_F(PhysicsFrameTest, APausedDirectorAndASceneUnderAnotherDoNotStep) {
    put(Node::create(), PhysicsBody::createBox({20, 20}), {100, 500});
    host.step(3);
    EXPECT_EQ(world->getStepCount(), 3u);

    host.director()->pause();
    host.step(5);
    EXPECT_EQ(world->getStepCount(), 3u);
    host.director()->resume();

    host.director()->pushScene(Scene::create());
    host.step(5);
    EXPECT_EQ(world->getStepCount(), 3u) << "the push takes effect at the start of the next frame";
    host.director()->popScene();
    host.step(2);
    EXPECT_EQ(world->getStepCount(), 5u);
}

TEST_F(PhysicsFrameTest, TheSchedulersTimeScaleScalesPhysicsToo) {
    put(Node::create(), PhysicsBody::createBox({20, 20}), {100, 500});
    host.director()->getScheduler()->setTimeScale(2.0f);
    host.step(3);
    EXPECT_EQ(world->getStepCount(), 6u);
    host.director()->getScheduler()->setTimeScale(0.5f);
    host.step(4);
    EXPECT_EQ(world->getStepCount(), 8u);
    host.director()->getScheduler()->setTimeScale(1.0f);
}

TEST(PhysicsScene, APlainSceneHasNoWorldAndAPhysicsSceneOwnsOne) {
    HeadlessHost host;
    RefPtr<Scene> plain = Scene::create();
    EXPECT_EQ(plain->getPhysicsWorld(), nullptr);
    host.director()->runWithScene(plain);
    host.step(2);  // nothing to step, nothing breaks

    RefPtr<Scene> physics = Scene::createWithPhysics();
    ASSERT_NE(physics->getPhysicsWorld(), nullptr);
    EXPECT_EQ(physics->getPhysicsWorld()->getScene(), physics.get());
    EXPECT_EQ(physics->getDescription(), "Scene");
    EXPECT_EQ(physics->getContentSize(), plain->getContentSize());
}

TEST(PhysicsScene, MakingAWorldPrintsNothingOnStandardOutput) {
    // zigarden-sim's standard output is read by scripts; the simulation library's debug banner must
    // not show up in it. (Under ctest every test runs in a process of its own, so this one makes the
    // process's first world.)
    HeadlessHost host;
    testing::internal::CaptureStdout();
    RefPtr<Scene> scene = Scene::createWithPhysics();
    std::printf("after\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "after\n") << "what a world printed, and that stdout works again afterwards";
    ASSERT_NE(scene->getPhysicsWorld(), nullptr);
}
