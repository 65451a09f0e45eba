// PhysicsWorld: the simulation of one scene's bodies. Made with its scene (Scene::createWithPhysics)
// and owned by it; stepped by the Director after each frame's actions. The contract for bodies (units,
// attaching, the order of a step, removal, determinism) is in Physics.h.
//
// Depends on engine/scene; no Chipmunk type shows here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Scene.h"

namespace stage {

class Node;

class PhysicsWorld final : public ScenePhysics {
public:
    static constexpr double kStepSeconds = 1.0 / 60.0;
    static constexpr int kMaxStepsPerFrame = 8;

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene* getScene() const;

    // Points per second squared; (0, -100) until set. A gravity that is not finite is ignored.
    void setGravity(Vec2 gravity);
    Vec2 getGravity() const;

    // --- bodies ------------------------------------------------------------------------------------
    // Attaches `body` to `node` and returns it. A body the node had in this world is removed first; a
    // body attached elsewhere is taken from there. The body joins the simulation at the first step that
    // finds the node in this world's scene.
    PhysicsBody* addBody(Node* node, RefPtr<PhysicsBody> body);
    // Takes the body out at once (nothing when it is not in this world).
    void removeBody(PhysicsBody* body);
    void removeAllBodies();
    // The body attached to `node`, or null.
    PhysicsBody* getBody(const Node* node) const;
    // Every attached body, in the order they were added.
    std::vector<PhysicsBody*> getAllBodies() const;

    // --- time --------------------------------------------------------------------------------------
    // Adds a frame's time and runs the whole fixed steps it completes (what the Director calls).
    void update(float dt);
    // Runs exactly one fixed step.
    void step();
    // Fixed steps run since the world was made.
    uint64_t getStepCount() const;
    // Called after every fixed step, once the nodes stand where their bodies are.
    void setStepCallback(std::function<void()> callback);

    struct Impl;

private:
    friend class Scene;
    explicit PhysicsWorld(Scene* scene);
    void stepFrame(float dt) override { update(dt); }

    std::unique_ptr<Impl> impl_;
};

}  // namespace stage
