// TransitionScene: the slide and the lifecycle of the two scenes inside it (see Transition.h). The
// motion is the transition's own update(), elapsed time counted in double and eased out (rate 2) here,
// not an action. On enter the outgoing scene gets onExitTransitionDidStart and the incoming one
// onEnter; at the end finish() puts both back at the origin and asks the Director to hand over.
// handingOver_, set by the Director, keeps onExit() and cleanup() off the incoming scene when it lives
// on as the running scene; otherwise both scenes are exited and cleaned up with the transition.
#include "engine/scene/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace stage {

bool TransitionScene::initTransition(float duration, RefPtr<Scene> scene, Edge from) {
    if (!Scene::init() || !scene) return false;
    duration_ = std::max(0.0f, duration);
    inScene_ = std::move(scene);
    edge_ = from;
    outScene_ = Director::getInstance()->getRunningScene();
    return true;
}

void TransitionScene::place(float t) {
    float height = Director::getInstance()->getWinSize().height;
    float eased = 1.0f - (1.0f - t) * (1.0f - t);  // ease out, rate 2
    float travel = height * eased;
    // From the bottom the new scene starts one screen below and both move up; from the top, mirrored.
    float sign = edge_ == Edge::Bottom ? 1.0f : -1.0f;
    inScene_->setPosition(0.0f, sign * (travel - height));
    if (outScene_) outScene_->setPosition(0.0f, sign * travel);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    place(0.0f);
    if (outScene_) outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    elapsed_ = 0.0;
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    bool done = elapsed_ + kTimeEpsilon >= duration_;
    place(done ? 1.0f : static_cast<float>(elapsed_ / duration_));
    if (done) finish();
}

void TransitionScene::finish() {
    finished_ = true;
    unscheduleUpdate();
    inScene_->setPosition(0.0f, 0.0f);
    if (outScene_) outScene_->setPosition(0.0f, 0.0f);
    Director::getInstance()->finishTransition(this);
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    if (!handingOver_ && inScene_->isRunning()) {
        inScene_->onExitTransitionDidStart();
        inScene_->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (outScene_) {
        outScene_->cleanup();
        outScene_.reset();
    }
    if (!handingOver_) inScene_->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (outScene_) outScene_->visit(renderer, parentToWorld);
    inScene_->visit(renderer, parentToWorld);
}

RefPtr<TransitionSlideInB> TransitionSlideInB::create(float duration, RefPtr<Scene> scene) {
    RefPtr<TransitionSlideInB> t(new TransitionSlideInB());
    if (!t->initTransition(duration, std::move(scene), Edge::Bottom)) return nullptr;
    return t;
}

RefPtr<TransitionSlideInT> TransitionSlideInT::create(float duration, RefPtr<Scene> scene) {
    RefPtr<TransitionSlideInT> t(new TransitionSlideInT());
    if (!t->initTransition(duration, std::move(scene), Edge::Top)) return nullptr;
    return t;
}

}  // namespace stage
