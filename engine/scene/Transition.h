// Scene transitions: the incoming scene slides in over a duration while the outgoing one slides out.
//
// A transition is itself a scene. Replacing the running scene with one runs both scenes for its
// duration (both keep their timers and actions), then the transition hands over to the incoming scene:
// the outgoing scene exits and is cleaned up, the incoming one gets onEnterTransitionDidFinish.
// A transition that ends otherwise (another scene replaces it before the hand-over, or the Director is
// reset) exits and cleans up both of its scenes, so neither is left running outside the scene graph.
// The motion eases out (rate 2) and is driven by the transition's own update, not by actions.
#pragma once

#include "engine/scene/Scene.h"

namespace stage {

class TransitionScene : public Scene {
public:
    enum class Edge { Bottom, Top };

    Scene* getInScene() const { return inScene_.get(); }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    std::string getDescription() const override { return "TransitionScene"; }

protected:
    TransitionScene() = default;
    bool initTransition(float duration, RefPtr<Scene> scene, Edge from);

private:
    void place(float t);
    void finish();

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0.0f;
    double elapsed_ = 0.0;
    Edge edge_ = Edge::Bottom;
    bool finished_ = false;
    bool handingOver_ = false;  // set by the Director: the incoming scene lives on as the running one

    friend class Director;
};

// The new scene comes in from the bottom edge, pushing the old one out at the top.
class TransitionSlideInB : public TransitionScene {
public:
    static RefPtr<TransitionSlideInB> create(float duration, RefPtr<Scene> scene);
};

// The new scene comes in from the top edge, pushing the old one out at the bottom.
class TransitionSlideInT : public TransitionScene {
public:
    static RefPtr<TransitionSlideInT> create(float duration, RefPtr<Scene> scene);
};

}  // namespace stage
