// PhysicsWorld: one Chipmunk space per scene, the fixed-step clock, and the bond between bodies and
// their nodes (attaching, following, removal). The contract is in Physics.h; the bodies' own state is in
// PhysicsBody.cpp.
//
// Safety: game code runs inside a step in two places, the step callback and a node's position or
// rotation setter while the nodes follow their bodies; either may add or remove bodies and nodes. So the
// world never holds a reference into its list across a call out, emptied slots are swept only when no
// loop is running, and every call out keeps the node it calls alive for its duration.
#include "engine/physics/PhysicsWorld.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"

namespace stage {

namespace {

constexpr double kRadiansPerDegree = CP_PI / 180.0;

// The sum of the ancestors' rotations: what turns a node's own rotation into the scene's.
float ancestorsRotation(const Node* node) {
    float sum = 0.0f;
    for (const Node* p = node->getParent(); p; p = p->getParent()) sum += p->getRotation();
    return sum;
}

// The node's position and rotation in the scene's space, as the body's origin and angle.
void bodyPlaceFromNode(const Node* node, Vec2& position, float& rotation) {
    const Node* parent = node->getParent();
    position = parent ? parent->getNodeToWorldTransform().apply(node->getPosition()) : node->getPosition();
    rotation = node->getRotation() + ancestorsRotation(node);
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Chipmunk's debug builds (the distribution's library is one) print a two-line banner on stdout when
// the first space is made. zigarden-sim's stdout is its output, read by scripts: keep the banner out
// of it by pointing stdout elsewhere for that one call. It happens once, on the main thread, while a
// scene is being built.
cpSpace* newSpaceQuietly() {
    static bool bannerDone = false;
    if (bannerDone) return cpSpaceNew();
    bannerDone = true;
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved < 0 || sink < 0 || dup2(sink, STDOUT_FILENO) < 0) {
        if (saved >= 0) close(saved);
        if (sink >= 0) close(sink);
        return cpSpaceNew();
    }
    close(sink);
    cpSpace* space = cpSpaceNew();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return space;
}

}  // namespace

struct PhysicsWorld::Impl {
    struct Entry {
        RefPtr<PhysicsBody> body;  // null once removed, until swept
        RefPtr<Node> node;
    };

    Scene* scene = nullptr;
    cpSpace* space = nullptr;
    std::vector<Entry> entries;
    double accumulator = 0.0;
    uint64_t steps = 0;
    std::function<void()> stepCallback;
    int loopDepth = 0;          // loops over `entries` in progress
    bool needsSweep = false;

    bool inScene(const Node* node) const {
        const Node* top = node;
        while (top->getParent()) top = top->getParent();
        return top == scene;
    }

    void sweep() {
        if (loopDepth > 0 || !needsSweep) return;
        std::erase_if(entries, [](const Entry& e) { return !e.body; });
        needsSweep = false;
    }

    // Puts a body where its node is: origin, angle and the synced marks.
    static void placeFromNode(PhysicsBody::Impl& body, const Node* node) {
        Vec2 position;
        float rotation;
        bodyPlaceFromNode(node, position, rotation);
        body.syncedPosition = node->getPosition();
        body.syncedRotation = node->getRotation();
        // Chipmunk stops the program on a position that is not a number; the body stays where it was.
        if (!finite(position) || !std::isfinite(rotation)) {
            log("physics: a node at (%g, %g) turned %g keeps its body where it was", position.x, position.y, rotation);
            return;
        }
        cpBodySetPosition(body.body, cpv(position.x, position.y));
        cpBodySetAngle(body.body, -rotation * kRadiansPerDegree);
    }

    void join(PhysicsBody::Impl& body, const Node* node) {
        placeFromNode(body, node);
        cpSpaceAddBody(space, body.body);
        for (cpShape* shape : body.shapes) cpSpaceAddShape(space, shape);
        body.inSpace = true;
    }

    void leaveSpace(PhysicsBody::Impl& body) {
        if (!body.inSpace) return;
        for (cpShape* shape : body.shapes) cpSpaceRemoveShape(space, shape);
        cpSpaceRemoveBody(space, body.body);
        body.inSpace = false;
    }

    // Empties slot i: the body leaves the simulation and forgets world and node. The node may die here,
    // so the caller must not use it afterwards.
    void detach(size_t i) {
        RefPtr<PhysicsBody> body = std::move(entries[i].body);
        RefPtr<Node> node = std::move(entries[i].node);
        PhysicsBody::Impl& impl = body->internals();
        leaveSpace(impl);
        impl.world = nullptr;
        impl.node = nullptr;
        needsSweep = true;
    }

    // Step part 1 and 2: bodies leave or join with their nodes, moved nodes carry their bodies.
    void reconcile() {
        ++loopDepth;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].body) continue;
            PhysicsBody::Impl& body = entries[i].body->internals();
            const Node* node = entries[i].node.get();
            bool present = inScene(node);
            if (!body.inSpace) {
                if (present) join(body, node);
            } else if (!present) {
                detach(i);
            } else if (node->getPosition() != body.syncedPosition || node->getRotation() != body.syncedRotation) {
                placeFromNode(body, node);
                // Chipmunk re-indexes moving bodies every step, static ones only when told.
                if (body.isStatic) cpSpaceReindexShapesForBody(space, body.body);
            }
        }
        --loopDepth;
        sweep();
    }

    // Step part 4: every dynamic body's node goes where its body is.
    void follow() {
        ++loopDepth;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].body) continue;
            PhysicsBody::Impl& body = entries[i].body->internals();
            if (!body.inSpace || cpBodyGetType(body.body) != CP_BODY_TYPE_DYNAMIC) continue;
            // Kept alive through the setters, which game code may override and which may remove it.
            RefPtr<Node> node = entries[i].node;
            RefPtr<PhysicsBody> keep = entries[i].body;
            cpVect p = cpBodyGetPosition(body.body);
            Vec2 world{static_cast<float>(p.x), static_cast<float>(p.y)};
            Node* parent = node->getParent();
            Vec2 local = parent ? parent->getWorldToNodeTransform().apply(world) : world;
            float rotation = static_cast<float>(-cpBodyGetAngle(body.body) / kRadiansPerDegree) - ancestorsRotation(node.get());
            node->setPosition(local);
            node->setRotation(rotation);
            // Read back what the node took, so that only a later move by the game counts as one.
            body.syncedPosition = node->getPosition();
            body.syncedRotation = node->getRotation();
        }
        --loopDepth;
        sweep();
    }

    size_t indexOf(const PhysicsBody* body) const {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].body.get() == body) return i;
        }
        return entries.size();
    }
};

// ---------------------------------------------------------------------------------------------------
// The scene's side
// ---------------------------------------------------------------------------------------------------
RefPtr<Scene> Scene::createWithPhysics() {
    RefPtr<Scene> scene = Scene::create();
    if (!scene) return nullptr;
    std::unique_ptr<PhysicsWorld> world(new PhysicsWorld(scene.get()));
    scene->physicsWorld_ = world.get();
    scene->physics_ = std::move(world);
    return scene;
}

// ---------------------------------------------------------------------------------------------------
// World
// ---------------------------------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld(Scene* scene) : impl_(std::make_unique<Impl>()) {
    impl_->scene = scene;
    impl_->space = newSpaceQuietly();
    cpSpaceSetGravity(impl_->space, cpv(0.0, -100.0));
}

PhysicsWorld::~PhysicsWorld() {
    removeAllBodies();
    cpSpaceFree(impl_->space);
}

Scene* PhysicsWorld::getScene() const { return impl_->scene; }

void PhysicsWorld::setGravity(Vec2 gravity) {
    if (finite(gravity)) cpSpaceSetGravity(impl_->space, cpv(gravity.x, gravity.y));
}

Vec2 PhysicsWorld::getGravity() const {
    cpVect g = cpSpaceGetGravity(impl_->space);
    return {static_cast<float>(g.x), static_cast<float>(g.y)};
}

PhysicsBody* PhysicsWorld::addBody(Node* node, RefPtr<PhysicsBody> body) {
    assert(node && body && "addBody needs a node and a body");
    if (!node || !body) return nullptr;
    PhysicsBody::Impl& impl = body->internals();
    if (impl.world == this && impl.node == node) return body.get();
    // One world and one node per body, one body per node.
    body->removeFromWorld();
    if (PhysicsBody* old = getBody(node)) removeBody(old);
    impl.world = this;
    impl.node = node;
    impl.inSpace = false;
    Impl::placeFromNode(impl, node);
    impl_->entries.push_back({body, RefPtr<Node>(node)});
    return body.get();
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->getWorld() != this) return;
    size_t i = impl_->indexOf(body);
    if (i == impl_->entries.size()) return;
    impl_->detach(i);
    impl_->sweep();
}

void PhysicsWorld::removeAllBodies() {
    ++impl_->loopDepth;
    for (size_t i = 0; i < impl_->entries.size(); ++i) {
        if (impl_->entries[i].body) impl_->detach(i);
    }
    --impl_->loopDepth;
    impl_->sweep();
}

PhysicsBody* PhysicsWorld::getBody(const Node* node) const {
    for (const Impl::Entry& e : impl_->entries) {
        if (e.body && e.node.get() == node) return e.body.get();
    }
    return nullptr;
}

std::vector<PhysicsBody*> PhysicsWorld::getAllBodies() const {
    std::vector<PhysicsBody*> bodies;
    for (const Impl::Entry& e : impl_->entries) {
        if (e.body) bodies.push_back(e.body.get());
    }
    return bodies;
}

// ---------------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------------
void PhysicsWorld::update(float dt) {
    if (dt > 0.0f && std::isfinite(dt)) impl_->accumulator += dt;
    // A stall longer than the cap is dropped rather than simulated in one burst.
    impl_->accumulator = std::min(impl_->accumulator, kMaxStepsPerFrame * kStepSeconds);
    bool stepped = false;
    // The same tolerance as the scheduler's: frames of 1/60 s in single precision make one step each.
    while (impl_->accumulator + kTimeEpsilon >= kStepSeconds) {
        impl_->accumulator -= kStepSeconds;
        step();
        stepped = true;
    }
    // A frame too short for a step still lets bodies whose node left go with it.
    if (!stepped) impl_->reconcile();
}

void PhysicsWorld::step() {
    impl_->reconcile();
    cpSpaceStep(impl_->space, kStepSeconds);
    impl_->follow();
    ++impl_->steps;
    if (impl_->stepCallback) {
        // A copy: the callback may replace itself.
        std::function<void()> callback = impl_->stepCallback;
        callback();
    }
}

uint64_t PhysicsWorld::getStepCount() const { return impl_->steps; }

void PhysicsWorld::setStepCallback(std::function<void()> callback) { impl_->stepCallback = std::move(callback); }

}  // namespace stage
