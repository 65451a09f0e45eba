// Cost of leaving a scene: a running scene of N plain nodes, each running
// RepeatForever(Sequence(MoveBy, MoveBy)) as the game's idle animations do (or a repeating timer, or
// a touch listener), is replaced by an empty scene; the timed part is the frame that switches scenes
// plus the release of the old scene (every node's actions, timers and listeners stopped, every node
// freed). Building the scene is not timed.
//
// The "per_node" counter is the teardown time divided by the node count; a linear teardown keeps it
// about the same across the three sizes.
//   teardown_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "engine/actions/Actions.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace stage;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

enum class Runs { Actions, Timers, Listeners };

RefPtr<Scene> animatedScene(int count, Runs runs) {
    RefPtr<Scene> scene = Scene::create();
    for (int i = 0; i < count; ++i) {
        RefPtr<Node> node = Node::create();
        node->setContentSize({32, 32});
        node->setPosition(static_cast<float>(i % 40) * 25.0f, static_cast<float>(i / 40) * 22.0f);
        float d = 0.5f + 0.001f * static_cast<float>(i % 97);
        if (runs == Runs::Actions) {
            node->runAction(RepeatForever::create(Sequence::create(MoveBy::create(d, {20, 0}), MoveBy::create(d, {-20, 0}))));
        } else if (runs == Runs::Timers) {
            node->schedule([](float) {}, "tick", d);
        } else {
            auto listener = EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [](Touch*, Event*) { return false; };
            Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node.get());
        }
        scene->addChild(node);
    }
    return scene;
}

void leaveScene(benchmark::State& state, Runs runs) {
    int count = static_cast<int>(state.range(0));
    Director* director = Director::getInstance();
    director->runWithScene(Scene::create());
    for (auto _ : state) {
        state.PauseTiming();
        RefPtr<Scene> scene = animatedScene(count, runs);
        director->replaceScene(scene);
        director->mainLoop(kFrame);  // enters the animated scene
        director->mainLoop(kFrame);  // one frame of its actions
        state.ResumeTiming();
        director->replaceScene(Scene::create());
        director->mainLoop(kFrame);  // leaves it: onExit, cleanup
        scene = nullptr;             // and frees it
    }
    Director::resetInstance();
    state.counters["per_node"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LeaveAnimatedScene(benchmark::State& state) { leaveScene(state, Runs::Actions); }
BENCHMARK(BM_LeaveAnimatedScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same scene with a repeating timer on every node instead of an action.
void BM_LeaveSceneOfTimers(benchmark::State& state) { leaveScene(state, Runs::Timers); }
BENCHMARK(BM_LeaveSceneOfTimers)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same scene with a touch listener on every node.
void BM_LeaveSceneOfListeners(benchmark::State& state) { leaveScene(state, Runs::Listeners); }
BENCHMARK(BM_LeaveSceneOfListeners)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
