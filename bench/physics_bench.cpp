// Cost of one fixed physics step (1/60 s) in a world like the hopper episode's: ten dynamic apple
// polygons (mass 100, no bounce, friction 1, no rotation), a U-shaped hopper of three static edges, a
// shelf and the screen's edge box, under a gravity of 100 points/s². Measured twice: with the apples
// resting in a pyramid on the shelf, and while they fall into the hopper (dropped again every second
// of simulated time, so every measured step has apples in flight or landing). Each step includes the
// engine's own work around the simulation: checking that each node is still in the scene, carrying
// moved nodes to their bodies and putting the nodes where their bodies went.
//   physics_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace stage;

namespace {

const std::vector<Vec2> kShelfPyramid{{94, 208},      {161.4f, 208},   {228.5f, 208}, {295.3f, 208}, {125.1f, 260},
                                      {193.7f, 260},  {259.7f, 260},   {157.1f, 310}, {225.1f, 310}, {188.1f, 361.8f}};

class HopperWorld {
public:
    HopperWorld() {
        scene_ = Scene::createWithPhysics();
        RefPtr<Layer> layer = Layer::create();
        scene_->addChild(layer);
        Director::getInstance()->runWithScene(scene_);
        world_ = scene_->getPhysicsWorld();
        world_->setGravity({0, -100});
        auto put = [&](RefPtr<PhysicsBody> body, Vec2 at) {
            RefPtr<Node> node = Node::create();
            node->setPosition(at);
            world_->addBody(node.get(), std::move(body));
            layer->addChild(node);
            return node.get();
        };
        put(PhysicsBody::createEdgeBox({1024, 576}, PHYSICSBODY_MATERIAL_DEFAULT, 3), {512, 288});
        const Vec2 edges[][2] = {{{477, 422}, {500, 180}}, {{500, 180}, {775, 175}}, {{775, 175}, {798, 432}},
                                 {{54.6f, 167.2f}, {360.6f, 167.2f}}};
        for (const auto& e : edges) put(PhysicsBody::createEdgeSegment(e[0], e[1], PHYSICSBODY_MATERIAL_DEFAULT, 1), {0, 0});
        for (Vec2 at : kShelfPyramid) {
            RefPtr<PhysicsBody> body =
                PhysicsBody::createPolygon({{-28.5f, -48.75f}, {-33, 17.25f}, {33.75f, 21.75f}, {27.75f, -48}});
            body->setMass(100);
            body->setRestitution(0);
            body->setFriction(1);
            body->setRotationEnable(false);
            apples_.push_back(put(body, at));
        }
    }
    ~HopperWorld() {
        scene_ = nullptr;
        Director::resetInstance();
    }

    void settle(int steps) {
        for (int i = 0; i < steps; ++i) world_->step();
    }
    // All ten apples over the hopper, in three rows, thrown down as a released apple is.
    void drop() {
        for (size_t i = 0; i < apples_.size(); ++i) {
            apples_[i]->setPosition({560.0f + 60.0f * static_cast<float>(i % 4), 300.0f + 90.0f * static_cast<float>(i / 4)});
            world_->getBody(apples_[i])->setVelocity({0, -300});
        }
    }
    PhysicsWorld* world() const { return world_; }

private:
    RefPtr<Scene> scene_;
    PhysicsWorld* world_ = nullptr;
    std::vector<Node*> apples_;
};

void BM_PhysicsStepAtRest(benchmark::State& state) {
    HopperWorld hopper;
    hopper.settle(600);  // ten seconds: the pyramid has settled on the shelf
    for (auto _ : state) hopper.world()->step();
}
BENCHMARK(BM_PhysicsStepAtRest);

void BM_PhysicsStepFalling(benchmark::State& state) {
    HopperWorld hopper;
    hopper.drop();
    int steps = 0;
    for (auto _ : state) {
        hopper.world()->step();
        if (++steps == 60) {
            // A second of falling and landing is over: throw them in again.
            state.PauseTiming();
            hopper.drop();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PhysicsStepFalling);

}  // namespace

BENCHMARK_MAIN();
