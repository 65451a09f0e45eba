// Director: scene changes, the frame, and the singleton's set-up and teardown; the frame's order is in
// Director.h. While a scene runs, a change is only requested (requestNextScene) and applied at the
// start of the next mainLoop(), so a scene never goes away under the code that asked for the change. A
// request that supersedes one not yet applied cleans up the superseded scene unless it runs or is on
// the stack, since nothing else would ever stop its timers and actions. A transition's end is a request
// of its own (finishTransition) that hands the incoming scene over rather than entering it again.
// Teardown cleans the scenes up while the scheduler and the action manager still exist.
// Once a scene change has let the old scene go, the allocator hands the freed memory back to the
// system (glibc keeps freed memory for reuse otherwise, so the heap's high-water mark of one scene
// would stay resident for the rest of the run). The first Director also turns off glibc's "fast bins":
// the small blocks freed into them are not merged until some larger request sweeps all of them at
// once, so leaving a scene of many nodes cost more per node the more nodes it had (a scene of 100,000
// animated nodes twice as much per node as one of 1,000), and the unmerged blocks kept whole pages from
// going back to the system.
#include "engine/scene/Director.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/actions/ActionManager.h"
#include "engine/base/TaskQueue.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace stage {

namespace {
std::unique_ptr<Director>& instanceSlot() {
    static std::unique_ptr<Director> instance;
    return instance;
}
void tuneAllocator() {
#if defined(__GLIBC__)
    static const bool tuned = mallopt(M_MXFAST, 0) != 0;
    (void)tuned;
#endif
}

// Returns the free memory at the top of the heap and the free pages inside it to the system.
void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}  // namespace

// --- Instance ------------------------------------------------------------------------------------
Director* Director::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new Director());
    return slot.get();
}

bool Director::hasInstance() { return instanceSlot() != nullptr; }

void Director::resetInstance() {
    auto& slot = instanceSlot();
    if (!slot) return;
    // Clean the scenes while the services they talk to still exist, then drop the Director.
    Director* d = slot.get();
    if (d->runningScene_) {
        if (d->runningScene_->isRunning()) d->runningScene_->onExit();
        d->runningScene_->cleanup();
    }
    for (auto& s : d->sceneStack_) s->cleanup();
    d->runningScene_.reset();
    d->nextScene_.reset();
    d->sceneStack_.clear();
    d->actionManager_->removeAllActions();
    d->scheduler_->unscheduleAll();
    slot.reset();
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {
    tuneAllocator();
}

Director::~Director() {
    // Nodes still alive in the lists below call back into the services while they die.
    runningScene_.reset();
    nextScene_.reset();
    sceneStack_.clear();
    actionManager_.reset();
    scheduler_.reset();
}

// --- Scene changes -------------------------------------------------------------------------------
void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) return;
    if (runningScene_) {
        replaceScene(std::move(scene));
        return;
    }
    runningScene_ = std::move(scene);
    runningScene_->onEnter();
    runningScene_->onEnterTransitionDidFinish();
}

void Director::replaceScene(RefPtr<Scene> scene) {
    if (!scene) return;
    if (!runningScene_) {
        runWithScene(std::move(scene));
        return;
    }
    requestNextScene(std::move(scene), false);
}

void Director::pushScene(RefPtr<Scene> scene) {
    if (!scene) return;
    if (!runningScene_) {
        runWithScene(std::move(scene));
        return;
    }
    requestNextScene(std::move(scene), true);
}

void Director::popScene() {
    if (sceneStack_.empty()) {
        end();
        return;
    }
    RefPtr<Scene> below = std::move(sceneStack_.back());
    sceneStack_.pop_back();
    requestNextScene(std::move(below), false);
}

void Director::requestNextScene(RefPtr<Scene> scene, bool push) {
    RefPtr<Scene> superseded = std::exchange(nextScene_, std::move(scene));
    nextIsPush_ = push;
    nextEndsTransition_ = false;
    if (!superseded || superseded == nextScene_ || superseded->isRunning()) return;
    // The transition's incoming scene, handed over at its end, runs and is the running scene's to end.
    if (superseded == runningScene_) return;
    for (const RefPtr<Scene>& s : sceneStack_) {
        if (s == superseded) return;
    }
    // Never entered (or popped past): nothing else will ever stop its timers and actions, which keep
    // it alive. A superseded transition lets go of the running scene first, which it never took over.
    if (auto* transition = dynamic_cast<TransitionScene*>(superseded.get())) {
        transition->outScene_.reset();
        if (transition->inScene_ == nextScene_) transition->handingOver_ = true;
    }
    superseded->cleanup();
}

void Director::finishTransition(TransitionScene* transition) {
    if (transition != runningScene_.get()) return;
    nextScene_ = transition->getInScene();
    nextIsPush_ = false;
    nextEndsTransition_ = true;
}

void Director::applyNextScene() {
    RefPtr<Scene> next = std::move(nextScene_);
    RefPtr<Scene> old = runningScene_;
    bool push = nextIsPush_;
    bool endsTransition = nextEndsTransition_;
    nextIsPush_ = nextEndsTransition_ = false;

    bool nextIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;
    bool oldCleanedUp = false;
    if (old) {
        if (push) {
            old->onExitTransitionDidStart();
            old->onExit();
            sceneStack_.push_back(old);
        } else if (endsTransition) {
            // The transition exits (and with it the outgoing scene); the incoming one is running.
            if (auto* transition = dynamic_cast<TransitionScene*>(old.get())) transition->handingOver_ = true;
            old->onExit();
            old->cleanup();
            oldCleanedUp = true;
        } else if (!nextIsTransition) {
            old->onExitTransitionDidStart();
            old->onExit();
            old->cleanup();
            oldCleanedUp = true;
        }
        // When the next scene is a transition, the old scene keeps running inside it.
    }
    runningScene_ = next;
    if (endsTransition) {
        next->onEnterTransitionDidFinish();
    } else {
        next->onEnter();
        if (!nextIsTransition) next->onEnterTransitionDidFinish();
    }
    if (oldCleanedUp) {
        old.reset();  // the last reference, unless the game keeps the scene (the loading scene does)
        releaseFreedMemory();
    }
}

// --- View, pause and the frame -------------------------------------------------------------------
void Director::setOpenGLView(RefPtr<GLView> view) {
    glView_ = std::move(view);
    if (glView_) {
        frameSize_ = glView_->getFrameSize();
        winSize_ = glView_->getDesignResolutionSize();
    }
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

void Director::mainLoop(float dt) {
    if (nextScene_) applyNextScene();
    mainThreadTasks().runPending();
    if (!paused_) {
        scheduler_->update(dt);
        // Actions follow the scheduler's time scale, as timers and updates do; so does physics.
        float scaled = dt * scheduler_->getTimeScale();
        actionManager_->update(scaled);
        // Physics last: it sees every node the game moved this frame, and the next frame's updates
        // see where the bodies went.
        if (runningScene_) runningScene_->stepPhysics(scaled);
    }
    ++totalFrames_;
    if (renderer_) drawScene();
}

void Director::drawScene() {
    if (!renderer_ || !runningScene_) return;
    runningScene_->visit(*renderer_, AffineTransform::IDENTITY);
}

}  // namespace stage
