// Physics bodies on their nodes: falling under gravity, resting on the screen's edge box, bouncing by
// restitution, polygons with an offset, dynamic on and off, mass, collision masks, removal in all its
// forms (also during a step), and bit-for-bit repeatable motion whatever the frame times.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/headless/HeadlessHost.h"

using namespace stage;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kStep = PhysicsWorld::kStepSeconds;

// A node that says when it dies, so tests can see that nothing keeps it.
class Watched : public Node {
public:
    explicit Watched(bool* died) : died_(died) {}
    ~Watched() override {
        if (died_) *died_ = true;
    }

private:
    bool* died_;
};

// A running scene with a physics world and a full-screen layer, as the game's physics episodes have.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::createWithPhysics();
        ASSERT_TRUE(scene);
        world = scene->getPhysicsWorld();
        ASSERT_NE(world, nullptr);
        layer = Layer::create();
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
    }

    // A node at `position` on the layer (or on `parent`) carrying `body`.
    Node* put(RefPtr<PhysicsBody> body, Vec2 position, Node* parent = nullptr, RefPtr<Node> node = nullptr) {
        if (!node) node = Node::create();
        node->setPosition(position);
        world->addBody(node.get(), std::move(body));
        (parent ? parent : layer.get())->addChild(node);
        return node.get();
    }
    // The screen's edge box: 1024 x 576 around the middle of the design space, 3 points thick.
    Node* putScreenEdges(const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT) {
        return put(PhysicsBody::createEdgeBox({1024, 576}, material, 3.0f), {512, 288});
    }
    void frames(int n) { host.step(n); }

    HeadlessHost host;
    RefPtr<Scene> scene;
    RefPtr<Layer> layer;
    PhysicsWorld* world = nullptr;
};

const std::vector<Vec2> kAppleSquare{{-23, -23}, {-23, 23}, {23, 23}, {23, -23}};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Motion
// ---------------------------------------------------------------------------------------------------
TEST_F(PhysicsTest, AFallFromRestMatchesTheClosedFormAfterOneSecond) {
    for (float g : {-300.0f, -100.0f, -980.0f}) {
        SCOPED_TRACE(g);
        world->setGravity({0, g});
        Node* node = put(PhysicsBody::createBox({20, 20}), {400, 5000});
        frames(60);
        double t = 60 * kStep;
        double fallen = 5000.0 - node->getPositionY();
        // The integrator (velocity first, then position) runs ahead of the closed form by g dt t / 2.
        EXPECT_NEAR(fallen, -0.5 * g * t * t, -0.5 * g * kStep * t + 1e-3);
        EXPECT_NEAR(world->getBody(node)->getVelocity().y, g * t, 1e-2);
        EXPECT_FLOAT_EQ(node->getPositionX(), 400.0f);
        EXPECT_EQ(node->getPosition(), world->getBody(node)->getPosition()) << "the node follows its body";
        node->removeFromParent();
        frames(1);
    }
}

TEST_F(PhysicsTest, ABoxRestingOnTheScreenEdgesStaysPut) {
    world->setGravity({0, -300});
    putScreenEdges();
    // Bottom edge's surface at y 1.5 (3 points thick around y 0); the box's bottom on it.
    for (float x : {100.0f, 512.0f, 950.0f}) {
        SCOPED_TRACE(x);
        Node* box = put(PhysicsBody::createBox({46, 46}), {x, 1.5f + 23.0f});
        frames(300);
        EXPECT_NEAR(box->getPositionY(), 24.5f, 0.15f);
        EXPECT_NEAR(box->getPositionX(), x, 1e-3f);
        EXPECT_NEAR(box->getRotation(), 0.0f, 1e-3f);
        EXPECT_NEAR(world->getBody(box)->getVelocity().y, 0.0f, 0.5f);
        box->removeFromParent();
    }
}

TEST_F(PhysicsTest, ApplesStackedOnAShelfSettleAndStayStacked) {
    // The hopper episode's pyramid: ten apples without rotation, bounce or slip, on a shelf.
    world->setGravity({0, -100});
    putScreenEdges();
    put(PhysicsBody::createEdgeSegment({54.6f, 167.2f}, {360.6f, 167.2f}, PHYSICSBODY_MATERIAL_DEFAULT, 1), {0, 0});
    const std::vector<Vec2> start{{94, 208},     {161.4f, 208}, {228.5f, 208}, {295.3f, 208}, {125.1f, 260},
                                  {193.7f, 260}, {259.7f, 260}, {157.1f, 310}, {225.1f, 310}, {188.1f, 361.8f}};
    std::vector<Node*> apples;
    for (Vec2 at : start) {
        RefPtr<PhysicsBody> body = PhysicsBody::createPolygon({{-28.5f, -48.75f}, {-33, 17.25f}, {33.75f, 21.75f}, {27.75f, -48}});
        body->setMass(100);
        body->setRestitution(0);
        body->setFriction(1);
        body->setRotationEnable(false);
        apples.push_back(put(body, at));
    }
    frames(150);
    std::vector<Vec2> settled;
    for (Node* apple : apples) settled.push_back(apple->getPosition());
    frames(450);
    for (size_t i = 0; i < apples.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(apples[i]->getPositionX(), settled[i].x, 0.05f);
        EXPECT_NEAR(apples[i]->getPositionY(), settled[i].y, 0.05f);
        EXPECT_NEAR(apples[i]->getPositionX(), start[i].x, 3.0f) << "still on its place in the pyramid";
        EXPECT_EQ(apples[i]->getRotation(), 0.0f);
    }
}

TEST_F(PhysicsTest, RestitutionZeroLandsDeadWhileHalfBouncesBack) {
    world->setGravity({0, -300});
    putScreenEdges();  // restitution 0.5: the bounce is the product of both bodies'
    struct Case {
        float restitution;
        double minRatio, maxRatio;  // upward speed after the first contact over the speed of impact
    };
    for (Case c : {Case{0.0f, 0.0, 0.02}, Case{0.5f, 0.2, 0.3}, Case{1.0f, 0.4, 0.6}}) {
        SCOPED_TRACE(c.restitution);
        Node* box = put(PhysicsBody::createBox({40, 40}, {0.1f, c.restitution, 0.5f}), {300, 300});
        PhysicsBody* body = world->getBody(box);
        double impact = 0.0, rebound = 0.0;
        for (int i = 0; i < 180; ++i) {
            frames(1);
            double vy = body->getVelocity().y;
            if (rebound == 0.0 && vy < 0.0) impact = std::max(impact, -vy);
            if (impact > 0.0 && vy > 0.0) rebound = std::max(rebound, vy);
            if (rebound > 0.0 && vy < 0.0) break;  // the first bounce is over
        }
        ASSERT_GT(impact, 250.0);
        EXPECT_GE(rebound / impact, c.minRatio);
        EXPECT_LE(rebound / impact, c.maxRatio);
        box->removeFromParent();
    }
}

TEST_F(PhysicsTest, APolygonWithAnOffsetRestsWhereItsShapeIsAndBalancesOnIt) {
    world->setGravity({0, -300});
    putScreenEdges({0.1f, 0.0f, 0.5f});
    struct Case {
        Vec2 offset;
    };
    // A sideways offset would tip the body over if its weight sat at the node instead of the shape.
    for (Case c : {Case{{0, 0}}, Case{{0, -18}}, Case{{30, 0}}, Case{{-25, 10}}}) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        RefPtr<PhysicsBody> body = PhysicsBody::createPolygon(kAppleSquare, {0.1f, 0.0f, 0.5f}, c.offset);
        ASSERT_TRUE(body);
        EXPECT_FLOAT_EQ(body->getMass(), 0.1f * 46 * 46) << "mass is density times area, wherever the shape sits";
        Node* apple = put(body, {500, 200});
        frames(240);
        // The shape's bottom (23 below its centre, which is offset from the node) on the edge at 1.5.
        EXPECT_NEAR(apple->getPositionY(), 1.5f + 23.0f - c.offset.y, 0.15f);
        EXPECT_NEAR(apple->getPositionX(), 500.0f, 0.01f);
        EXPECT_NEAR(apple->getRotation(), 0.0f, 0.01f);
        apple->removeFromParent();
    }
}

TEST_F(PhysicsTest, PolygonsTakeAnyWindingAndRejectShapesWithoutArea) {
    // The hopper's apple is listed clockwise; its hull is the same either way.
    std::vector<Vec2> clockwise{{-28.5f, -48.75f}, {-33, 17.25f}, {33.75f, 21.75f}, {27.75f, -48}};
    std::vector<Vec2> counter(clockwise.rbegin(), clockwise.rend());
    RefPtr<PhysicsBody> a = PhysicsBody::createPolygon(clockwise);
    RefPtr<PhysicsBody> b = PhysicsBody::createPolygon(counter);
    ASSERT_TRUE(a && b);
    EXPECT_GT(a->getMass(), 0.0f);
    EXPECT_FLOAT_EQ(a->getMass(), b->getMass());
    EXPECT_FLOAT_EQ(a->getMoment(), b->getMoment());

    ScopedLogCapture log;
    EXPECT_FALSE(PhysicsBody::createPolygon({}));
    EXPECT_FALSE(PhysicsBody::createPolygon({{0, 0}, {10, 10}}));
    EXPECT_FALSE(PhysicsBody::createPolygon({{0, 0}, {10, 10}, {20, 20}})) << "three points on a line";
    EXPECT_FALSE(PhysicsBody::createPolygon({{0, 0}, {NAN, 1}, {1, 0}}));
    EXPECT_FALSE(PhysicsBody::createEdgeBox({-1, 10}));
    EXPECT_TRUE(log.contains("physics:"));
}

TEST_F(PhysicsTest, MassCanBeSetOrAddedAndSurvivesRotationAndDynamicSwitches) {
    RefPtr<PhysicsBody> body = PhysicsBody::createPolygon(kAppleSquare, PHYSICSBODY_MATERIAL_DEFAULT, {0, -18});
    ASSERT_TRUE(body);
    float moment = body->getMoment();
    body->addMass(100);
    EXPECT_FLOAT_EQ(body->getMass(), 211.6f + 100.0f);
    EXPECT_FLOAT_EQ(body->getMoment(), moment * (311.6f / 211.6f)) << "the same shape, heavier";
    body->setMass(100);
    EXPECT_FLOAT_EQ(body->getMass(), 100.0f);
    body->addMass(-5);
    body->setMass(0);
    body->setMass(INFINITY);
    EXPECT_FLOAT_EQ(body->getMass(), 100.0f) << "masses that are not positive and finite are ignored";

    body->setRotationEnable(false);
    EXPECT_EQ(body->getMoment(), INFINITY);
    body->setDynamic(false);
    body->setDynamic(true);
    EXPECT_FLOAT_EQ(body->getMass(), 100.0f);
    EXPECT_EQ(body->getMoment(), INFINITY);
    EXPECT_FALSE(body->isRotationEnabled());

    RefPtr<PhysicsBody> edge = PhysicsBody::createEdgeSegment({0, 0}, {100, 0});
    EXPECT_FALSE(edge->isDynamic());
    edge->setDynamic(true);
    EXPECT_FALSE(edge->isDynamic()) << "edges stay static";
    EXPECT_EQ(edge->getMass(), INFINITY);
}

TEST_F(PhysicsTest, RotationOffKeepsABodyUprightWhereItWouldTurn) {
    world->setGravity({0, -300});
    // A slope the box lands on with one corner.
    put(PhysicsBody::createEdgeSegment({0, 200}, {1024, 0}), {0, 0});
    struct Case {
        bool rotation;
    };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.rotation);
        Node* box = put(PhysicsBody::createBox({40, 40}), {300, 400});
        world->getBody(box)->setRotationEnable(c.rotation);
        frames(90);
        if (c.rotation) {
            EXPECT_GT(std::abs(box->getRotation()), 1.0f);
        } else {
            EXPECT_EQ(box->getRotation(), 0.0f);
        }
        box->removeFromParent();
    }
}

TEST_F(PhysicsTest, CollisionMasksLetBodiesPassThroughEachOther) {
    world->setGravity({0, -300});
    struct Case {
        uint32_t floorCategory, boxCollision;
        bool lands;
    };
    for (Case c : {Case{0x1, 0xFFFFFFFF, true}, Case{0x2, 0x1, false}, Case{0x1, 0x1, true}, Case{0xFFFFFFFF, 0x0, false}}) {
        SCOPED_TRACE(testing::Message() << c.floorCategory << " " << c.boxCollision);
        Node* floor = put(PhysicsBody::createEdgeSegment({0, 100}, {1024, 100}), {0, 0});
        world->getBody(floor)->setCategoryBitmask(c.floorCategory);
        Node* box = put(PhysicsBody::createBox({20, 20}), {500, 150});
        world->getBody(box)->setCollisionBitmask(c.boxCollision);
        EXPECT_EQ(world->getBody(box)->getCollisionBitmask(), c.boxCollision);
        frames(60);
        EXPECT_EQ(box->getPositionY() > 100.0f, c.lands);
        box->removeFromParent();
        floor->removeFromParent();
    }
}

TEST_F(PhysicsTest, ValuesTheSimulationCannotTakeAreRefusedInsteadOfStoppingTheGame) {
    // The simulation library aborts the process on these; the engine must not pass them on.
    world->setGravity({0, -300});
    world->setGravity({NAN, 0});
    EXPECT_EQ(world->getGravity(), Vec2(0, -300));
    Node* box = put(PhysicsBody::createBox({20, 20}, {0.1f, -1.0f, NAN}), {100, 300});
    PhysicsBody* body = world->getBody(box);
    EXPECT_EQ(body->getRestitution(), 0.5f);
    EXPECT_EQ(body->getFriction(), 0.5f);
    body->setRestitution(-0.5f);
    body->setFriction(-INFINITY);
    EXPECT_EQ(body->getRestitution(), 0.5f);
    body->setVelocity({INFINITY, 0});
    EXPECT_EQ(body->getVelocity(), Vec2::ZERO);
    frames(5);
    Vec2 before = body->getPosition();
    ScopedLogCapture log;
    box->setPosition({NAN, 10});
    frames(1);
    EXPECT_TRUE(log.contains("physics:"));
    EXPECT_LT(body->getPosition().y, before.y) << "the body carries on from where it was";
    EXPECT_TRUE(std::isfinite(box->getPositionX())) << "and its node follows it again";
}

// ---------------------------------------------------------------------------------------------------
// Dynamic on and off, and nodes moved by the game
// ---------------------------------------------------------------------------------------------------
TEST_F(PhysicsTest, ABodySwitchedOffStopsFollowsItsNodeAndStartsFromRestWhenSwitchedOn) {
    world->setGravity({0, -300});
    Node* apple = put(PhysicsBody::createPolygon(kAppleSquare, PHYSICSBODY_MATERIAL_DEFAULT, {0, -18}), {300, 500});
    PhysicsBody* body = world->getBody(apple);
    body->addMass(100);
    frames(30);
    ASSERT_LT(body->getVelocity().y, -100.0f);

    body->setDynamic(false);
    EXPECT_FALSE(body->isDynamic());
    EXPECT_EQ(body->getVelocity(), Vec2::ZERO);
    body->setVelocity({0, -300});
    EXPECT_EQ(body->getVelocity(), Vec2::ZERO) << "a body that is not dynamic does not take a velocity";
    Vec2 held = apple->getPosition();
    frames(60);
    EXPECT_EQ(apple->getPosition(), held) << "no gravity while switched off";

    // The finger drags it: the body goes where the node is put.
    apple->setPosition({640, 420});
    frames(1);
    EXPECT_EQ(body->getPosition(), Vec2(640, 420));
    EXPECT_EQ(apple->getPosition(), Vec2(640, 420));

    body->setDynamic(true);
    EXPECT_FLOAT_EQ(body->getMass(), 311.6f);
    frames(1);
    EXPECT_NEAR(body->getVelocity().y, -300.0 * kStep, 1e-4) << "from rest";
    body->setVelocity({0, -300});
    frames(1);
    EXPECT_NEAR(body->getVelocity().y, -300.0 - 300.0 * kStep, 1e-3);
    EXPECT_LT(apple->getPositionY(), 420.0f - 4.0f);
}

TEST_F(PhysicsTest, ABodySwitchedOffPushesDynamicBodiesAsItsNodeMoves) {
    world->setGravity({0, -300});
    putScreenEdges();
    Node* resting = put(PhysicsBody::createBox({40, 40}), {500, 21.5f});
    Node* pusher = put(PhysicsBody::createBox({40, 40}), {400, 21.5f});
    world->getBody(pusher)->setDynamic(false);
    frames(30);
    for (int i = 0; i < 30; ++i) {
        pusher->setPositionX(pusher->getPositionX() + 3.0f);
        frames(1);
    }
    EXPECT_EQ(pusher->getPositionX(), 490.0f) << "the switched-off body goes exactly where it is put";
    // A jump, not a push: the other body is moved out of the overlap a little each step.
    EXPECT_GT(resting->getPositionX(), 505.0f) << "and shoves the other one out of its way";
    frames(60);
    EXPECT_GE(resting->getPositionX() - 20.0f, 509.5f) << "until they no longer overlap";
}

TEST_F(PhysicsTest, MovingTheNodeOfADynamicBodyCarriesItAndKeepsItsVelocity) {
    world->setGravity({0, -300});
    Node* apple = put(PhysicsBody::createBox({46, 46}), {900, 500});
    PhysicsBody* body = world->getBody(apple);
    body->setVelocity({400, 0});
    frames(10);
    Vec2 velocity = body->getVelocity();
    // As the episodes put a lost apple back in the middle of the screen.
    apple->setPosition({288, 288});
    frames(1);
    EXPECT_NEAR(apple->getPositionX(), 288.0f + velocity.x * kStep, 0.01f);
    EXPECT_NEAR(body->getVelocity().x, velocity.x, 1e-3f);
}

TEST_F(PhysicsTest, MovingTheNodeOfAStaticEdgeMovesTheEdge) {
    world->setGravity({0, -300});
    Node* shelf = put(PhysicsBody::createEdgeSegment({-100, 0}, {100, 0}), {500, 100});
    Node* box = put(PhysicsBody::createBox({20, 20}), {500, 150});
    frames(60);
    EXPECT_NEAR(box->getPositionY(), 110.5f, 0.2f);
    shelf->setPositionY(50);
    frames(60);
    EXPECT_NEAR(box->getPositionY(), 60.5f, 0.2f);
}

TEST_F(PhysicsTest, ABodyWaitsForItsNodeToEnterTheScene) {
    world->setGravity({0, -300});
    // As a physics episode builds: bodies are given before the layer is in the scene.
    RefPtr<Layer> later = Layer::create();
    RefPtr<Node> node = Node::create();
    node->setPosition({100, 400});
    later->addChild(node);
    world->addBody(node.get(), PhysicsBody::createBox({20, 20}));
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(100, 400));
    EXPECT_EQ(world->getAllBodies().size(), 1u);
    scene->addChild(later);
    frames(30);
    EXPECT_LT(node->getPositionY(), 400.0f);
}

// ---------------------------------------------------------------------------------------------------
// Removal
// ---------------------------------------------------------------------------------------------------
TEST_F(PhysicsTest, RemovingABodyLetsGoOfItAndItsNodeAtOnce) {
    world->setGravity({0, -300});
    bool died = false;
    RefPtr<Node> apple = makeRef<Watched>(&died);
    RefPtr<PhysicsBody> body = PhysicsBody::createBox({20, 20});
    put(body, {100, 400}, nullptr, apple);
    frames(10);
    unsigned owners = apple->getReferenceCount();

    struct Case {
        const char* how;
        std::function<void()> remove;
    };
    for (const Case& c : {Case{"body", [&] { body->removeFromWorld(); }}, Case{"world", [&] { world->removeBody(body.get()); }},
                          Case{"all", [&] { world->removeAllBodies(); }}}) {
        SCOPED_TRACE(c.how);
        world->addBody(apple.get(), body);
        frames(1);
        c.remove();
        EXPECT_EQ(body->getWorld(), nullptr);
        EXPECT_EQ(body->getNode(), nullptr);
        EXPECT_EQ(world->getBody(apple.get()), nullptr);
        EXPECT_TRUE(world->getAllBodies().empty());
        EXPECT_EQ(apple->getReferenceCount(), owners - 1) << "the world no longer holds the node";
        Vec2 where = apple->getPosition();
        frames(10);
        EXPECT_EQ(apple->getPosition(), where) << "the node stays where it is";
        c.remove();  // a second time: nothing
    }
    apple->removeFromParent();
    apple = nullptr;
    EXPECT_TRUE(died);
}

TEST_F(PhysicsTest, ANodeLeavingTheSceneTakesItsBodyOutInTheSameStep) {
    world->setGravity({0, -300});
    struct Case {
        const char* how;
        int depth;  // 0: the node itself, 1: its parent, 2: its grandparent is removed
    };
    for (Case c : {Case{"node", 0}, Case{"parent", 1}, Case{"grandparent", 2}}) {
        SCOPED_TRACE(c.how);
        RefPtr<Node> grandparent = Node::create();
        RefPtr<Node> parent = Node::create();
        grandparent->addChild(parent);
        layer->addChild(grandparent);
        bool died = false;
        RefPtr<PhysicsBody> body = PhysicsBody::createBox({20, 20});
        put(body, {200, 300}, parent.get(), makeRef<Watched>(&died));
        Node* node = body->getNode();
        frames(5);
        Node* removed = c.depth == 0 ? node : c.depth == 1 ? parent.get() : grandparent.get();
        removed->removeFromParent();
        // The next step lets go before it simulates anything.
        world->step();
        EXPECT_EQ(body->getWorld(), nullptr);
        EXPECT_EQ(body->getNode(), nullptr);
        EXPECT_TRUE(world->getAllBodies().empty());
        parent = nullptr;
        grandparent = nullptr;
        EXPECT_TRUE(died) << "nothing in the world keeps the node";
    }
}

TEST_F(PhysicsTest, AFrameTooShortForAStepStillLetsGoOfRemovedNodes) {
    bool died = false;
    put(PhysicsBody::createBox({20, 20}), {200, 300}, nullptr, makeRef<Watched>(&died));
    frames(1);
    layer->removeAllChildren();
    world->update(0.001f);
    EXPECT_TRUE(died);
    EXPECT_TRUE(world->getAllBodies().empty());
}

TEST_F(PhysicsTest, RemovalDuringAStepIsSafeAndStopsTheBodyForTheRestOfTheFrame) {
    world->setGravity({0, -300});
    bool nodeDied = false, bodyNodeDied = false;
    Node* byNode = put(PhysicsBody::createBox({20, 20}), {100, 500}, nullptr, makeRef<Watched>(&nodeDied));
    Node* byBody = put(PhysicsBody::createBox({20, 20}), {200, 500}, nullptr, makeRef<Watched>(&bodyNodeDied));
    Node* keeps = put(PhysicsBody::createBox({20, 20}), {300, 500});
    frames(1);

    std::vector<float> byBodyY, keepsY;
    int step = 0;
    world->setStepCallback([&] {
        ++step;
        keepsY.push_back(keeps->getPositionY());
        if (step == 1) {
            byNode->removeFromParent();  // gone: the world held the last reference but one
            world->getBody(byBody)->removeFromWorld();
            byBodyY.push_back(byBody->getPositionY());
            // Adding during the step is safe too; the new body joins at the next step.
            put(PhysicsBody::createBox({20, 20}), {400, 500});
        }
        if (step == 2) byBodyY.push_back(byBody->getPositionY());
    });
    world->update(static_cast<float>(3 * kStep));
    EXPECT_EQ(step, 3);
    ASSERT_EQ(byBodyY.size(), 2u);
    EXPECT_EQ(byBodyY[0], byBodyY[1]) << "a removed body is not simulated in the rest of the frame";
    EXPECT_TRUE(nodeDied);
    EXPECT_FALSE(bodyNodeDied) << "its node is still on the layer";
    EXPECT_LT(keepsY[2], keepsY[1]);
    EXPECT_EQ(world->getAllBodies().size(), 2u);
    world->setStepCallback(nullptr);
}

// A node that drops its own body once it falls below a line, from inside the world's follow pass.
class Dropper : public Node {
public:
    void setPosition(Vec2 position) override {
        Node::setPosition(position);
        if (position.y < 300.0f && world) {
            world->removeBody(world->getBody(this));
            if (removeNeighbour) removeNeighbour->removeFromParent();
            world = nullptr;
        }
    }
    PhysicsWorld* world = nullptr;
    Node* removeNeighbour = nullptr;
};

TEST_F(PhysicsTest, RemovalFromANodesOwnSetterWhileNodesFollowIsSafe) {
    world->setGravity({0, -300});
    RefPtr<Dropper> dropper = makeRef<Dropper>();
    bool neighbourDied = false;
    put(PhysicsBody::createBox({20, 20}), {100, 310}, nullptr, dropper);
    Node* neighbour = put(PhysicsBody::createBox({20, 20}), {200, 500}, nullptr, makeRef<Watched>(&neighbourDied));
    dropper->world = world;
    dropper->removeNeighbour = neighbour;
    frames(60);
    EXPECT_EQ(world->getBody(dropper.get()), nullptr);
    EXPECT_TRUE(neighbourDied);
    EXPECT_TRUE(world->getAllBodies().empty());
    EXPECT_LT(dropper->getPositionY(), 300.0f);
    EXPECT_GT(dropper->getPositionY(), 290.0f) << "it stopped where it dropped its body";
}

TEST_F(PhysicsTest, ABodyOutlivingItsWorldIsDetachedAndCanJoinAnother) {
    RefPtr<PhysicsBody> body = PhysicsBody::createBox({20, 20});
    bool died = false;
    put(body, {100, 100}, nullptr, makeRef<Watched>(&died));
    frames(1);
    layer = nullptr;
    scene = nullptr;
    Director::getInstance()->runWithScene(Scene::create());
    Director::getInstance()->replaceScene(Scene::create());
    frames(1);  // the physics scene ends and is gone
    EXPECT_TRUE(died);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(body->getNode(), nullptr);

    RefPtr<Scene> other = Scene::createWithPhysics();
    RefPtr<Node> node = Node::create();
    other->addChild(node);
    other->getPhysicsWorld()->addBody(node.get(), body);
    EXPECT_EQ(body->getWorld(), other->getPhysicsWorld());
    other->getPhysicsWorld()->step();
    EXPECT_LT(node->getPositionY(), 0.0f);
}

TEST_F(PhysicsTest, ANodeHasOneBodyAndABodyOneNode) {
    RefPtr<Node> a = Node::create(), b = Node::create();
    layer->addChild(a);
    layer->addChild(b);
    RefPtr<PhysicsBody> first = PhysicsBody::createBox({10, 10});
    RefPtr<PhysicsBody> second = PhysicsBody::createBox({10, 10});
    world->addBody(a.get(), first);
    world->addBody(a.get(), second);
    EXPECT_EQ(world->getBody(a.get()), second.get());
    EXPECT_EQ(first->getWorld(), nullptr);
    world->addBody(b.get(), second);
    EXPECT_EQ(world->getBody(a.get()), nullptr);
    EXPECT_EQ(second->getNode(), b.get());
    EXPECT_EQ(world->getAllBodies().size(), 1u);
}

// ---------------------------------------------------------------------------------------------------
// Repeatability
// ---------------------------------------------------------------------------------------------------
namespace {

// A world like the hopper episode's: ten apples on a shelf, dragged one after another into a U of
// three walls, one of them switched off and carried, all inside the screen's edges. Returns every
// apple's position and rotation bits after every frame.
std::vector<uint32_t> runHopper(const std::vector<float>& frameTimes) {
    HeadlessHost host;
    RefPtr<Scene> scene = Scene::createWithPhysics();
    RefPtr<Layer> layer = Layer::create();
    scene->addChild(layer);
    Director::getInstance()->runWithScene(scene);
    PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity({0, -100});
    auto put = [&](RefPtr<PhysicsBody> body, Vec2 at) {
        RefPtr<Node> node = Node::create();
        node->setPosition(at);
        world->addBody(node.get(), std::move(body));
        layer->addChild(node);
        return node.get();
    };
    put(PhysicsBody::createEdgeBox({1024, 576}, PHYSICSBODY_MATERIAL_DEFAULT, 3), {512, 288});
    for (auto [a, b] : {std::pair<Vec2, Vec2>{{477, 422}, {500, 180}}, {{500, 180}, {775, 175}}, {{775, 175}, {798, 432}},
                        {{54.6f, 167.2f}, {360.6f, 167.2f}}}) {
        put(PhysicsBody::createEdgeSegment(a, b, PHYSICSBODY_MATERIAL_DEFAULT, 1), {0, 0});
    }
    const std::vector<Vec2> corners{{-28.5f, -48.75f}, {-33, 17.25f}, {33.75f, 21.75f}, {27.75f, -48}};
    std::vector<Node*> apples;
    for (int i = 0; i < 10; ++i) {
        RefPtr<PhysicsBody> body = PhysicsBody::createPolygon(corners);
        body->setMass(100);
        body->setRestitution(0);
        body->setFriction(1);
        body->setRotationEnable(false);
        apples.push_back(put(body, {94.0f + 60.0f * static_cast<float>(i % 5), 220.0f + 60.0f * static_cast<float>(i / 5)}));
    }
    std::vector<uint32_t> bits;
    size_t next = 0;
    for (float dt : frameTimes) {
        host.director()->mainLoop(dt);
        // Every 30 frame steps the next apple is picked up, carried over the hopper for a step of its own
        // and dropped.
        if (next < 10 && world->getStepCount() - next >= 30 * (next + 1)) {
            PhysicsBody* body = world->getBody(apples[next]);
            body->setDynamic(false);
            apples[next]->setPosition({600.0f + 10.0f * static_cast<float>(next), 400});
            world->step();
            body->setDynamic(true);
            body->setVelocity({0, -300});
            ++next;
        }
        for (Node* apple : apples) {
            bits.push_back(std::bit_cast<uint32_t>(apple->getPositionX()));
            bits.push_back(std::bit_cast<uint32_t>(apple->getPositionY()));
            bits.push_back(std::bit_cast<uint32_t>(apple->getRotation()));
        }
    }
    return bits;
}

// The positions after the last frame only (frame patterns of different lengths end on the same step).
std::vector<uint32_t> lastFrame(const std::vector<uint32_t>& bits) { return {bits.end() - 30, bits.end()}; }

}  // namespace

TEST(PhysicsRepeatability, TheSameInputsGiveTheSamePositionsBitForBit) {
    std::vector<float> frameTimes(600, kFrame);
    std::vector<uint32_t> first = runHopper(frameTimes);
    std::vector<uint32_t> second = runHopper(frameTimes);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
}

TEST(PhysicsRepeatability, FrameTimesDoNotChangeTheMotion) {
    // 4 s at 60 frames a second, at 120, and with uneven desktop-like frames that add up to the same
    // steps: the fixed step makes them end bit for bit in the same place.
    std::vector<float> even(240, kFrame);
    std::vector<float> fast(480, kFrame / 2);
    std::vector<float> uneven;
    for (int i = 0; i < 80; ++i) {
        uneven.push_back(kFrame * 0.5f);
        uneven.push_back(kFrame * 1.5f);
        uneven.push_back(kFrame);
    }
    // (Every 30th step ends a frame in all three, so the apples are picked up between the same steps.)
    std::vector<uint32_t> reference = lastFrame(runHopper(even));
    EXPECT_TRUE(lastFrame(runHopper(fast)) == reference);
    EXPECT_TRUE(lastFrame(runHopper(uneven)) == reference);
}
