// Scene: the root of a scene graph the Director runs. Layer: a full-screen node to group a scene's
// content. Both fill the design space and ignore their anchor for their position (their position is
// their bottom-left corner), while scaling and rotating about their centre.
//
// A scene may own a physics world (createWithPhysics, engine/physics). The scene knows the world only
// through the small ScenePhysics hook below, so the scene graph builds without the physics module; the
// Director calls stepPhysics on the running scene after each frame's actions.
#pragma once

#include <memory>

#include "engine/scene/Node.h"

namespace stage {

class PhysicsWorld;

// What a scene's physics world offers the frame loop: one frame's time to simulate.
class ScenePhysics {
public:
    virtual ~ScenePhysics() = default;
    virtual void stepFrame(float dt) = 0;
};

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    // A scene with its own physics world. Defined by engine/physics: link stage_physics to use it.
    static RefPtr<Scene> createWithPhysics();
    Scene();
    bool init() override;
    std::string getDescription() const override { return "Scene"; }

    // The scene's physics world, owned by the scene; null for a scene made by create().
    PhysicsWorld* getPhysicsWorld() const { return physicsWorld_; }
    // Runs the physics world for one frame's time; nothing for a scene without one.
    void stepPhysics(float dt) {
        if (physics_) physics_->stepFrame(dt);
    }

private:
    // The world, owned; physicsWorld_ is the same object seen as a world.
    std::unique_ptr<ScenePhysics> physics_;
    PhysicsWorld* physicsWorld_ = nullptr;
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    Layer();
    bool init() override;
    std::string getDescription() const override { return "Layer"; }
};

}  // namespace stage
