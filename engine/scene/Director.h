// Director: runs the scene graph — which scene runs, the frame loop, and the engine's per-process
// services (scheduler, action manager, event dispatcher).
//
// One frame (mainLoop) runs in this order, always:
//   1. a scene change requested since the last frame takes effect (old scene exits and is cleaned up,
//      the new one enters);
//   2. main-thread tasks posted by worker threads (asynchronous loads) run;
//   3. unless paused: the scheduler (timers, then per-frame updates), then the actions, then the
//      running scene's physics world (a scene inside a transition does not step);
//   4. when a renderer is set, the running scene is drawn.
// Input is dispatched by the host between frames, so it sees the state the last frame left.
//
// The Director does not own a window or a clock: a host (desktop window, headless driver, tests)
// calls mainLoop with the frame's dt, framed for the renderer (engine/host/Frame.h).
#pragma once

#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace stage {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

class Director {
public:
    static Director* getInstance();
    static bool hasInstance();
    // Exits and cleans up the running scene (and cleans the scenes under it), then drops the Director;
    // the next getInstance() builds a fresh one. For tests and hosts that restart the engine.
    static void resetInstance();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // --- scenes --------------------------------------------------------------------------------
    // The first scene: enters at once.
    void runWithScene(RefPtr<Scene> scene);
    // Takes effect at the start of the next frame; the old scene exits and is cleaned up. The last
    // request of a frame wins: a scene asked for earlier in it (or popped by it) is cleaned up unrun.
    void replaceScene(RefPtr<Scene> scene);
    // The running scene is kept (exited, not cleaned up) under the new one.
    void pushScene(RefPtr<Scene> scene);
    // Back to the scene under the running one; without one, ends the application.
    void popScene();
    Scene* getRunningScene() const { return runningScene_.get(); }
    // The scene a replace or push asked for, until the next frame makes it the running one.
    Scene* getNextScene() const { return nextScene_.get(); }
    size_t getSceneStackSize() const { return sceneStack_.size(); }

    // --- time ----------------------------------------------------------------------------------
    // Pausing stops timers and actions; drawing, input and main-thread tasks go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    // Asks the host to end the application after this frame.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    unsigned getTotalFrames() const { return totalFrames_; }

    // The host stops calling mainLoop while the animation is stopped (the app is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // The frame-statistics overlay; the engine draws none, the flag is kept for the host.
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }

    void mainLoop(float dt);
    // Draws the running scene (or the transition) through the renderer set with setRenderer().
    void drawScene();
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // --- surface -------------------------------------------------------------------------------
    void setOpenGLView(RefPtr<GLView> view);
    GLView* getOpenGLView() const { return glView_.get(); }

    // --- design space --------------------------------------------------------------------------
    // The size of the design space that is stretched to the surface (exact fit).
    void setDesignResolutionSize(Size size) { winSize_ = size; }
    Size getWinSize() const { return winSize_; }
    Size getVisibleSize() const { return winSize_; }
    // The surface in pixels, set by the host.
    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    Size getFrameSize() const { return frameSize_; }

    // Called by a transition when its motion is over.
    void finishTransition(TransitionScene* transition);

    ~Director();

private:
    Director();
    void applyNextScene();
    // Sets the scene the next frame runs, cleaning up the one a request of this frame asked for before.
    void requestNextScene(RefPtr<Scene> scene, bool push);

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;

    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    bool nextIsPush_ = false;
    bool nextEndsTransition_ = false;
    std::vector<RefPtr<Scene>> sceneStack_;  // under the running scene, bottom first

    RefPtr<GLView> glView_;
    bool animating_ = true;
    bool displayStats_ = false;
    bool paused_ = false;
    bool endRequested_ = false;
    double animationInterval_ = 1.0 / 60.0;
    unsigned totalFrames_ = 0;
    Renderer* renderer_ = nullptr;
    Size winSize_ = kDefaultDesignSize;
    Size frameSize_ = kDefaultDesignSize;
};

}  // namespace stage
