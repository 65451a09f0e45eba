// Touch and key dispatch cost: one tap (began + ended) across 100 scene-graph listeners on 100 nodes,
// when only the back-most listener claims (every listener is asked) and when the front-most claims
// and swallows (one is asked); the same with the cached order rebuilt for every tap (a graph change
// between taps); and one key release heard by 100 keyboard listeners.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace stage;

namespace {

constexpr int kListeners = 100;

enum class Claimer { BackMost, FrontMostSwallowing };

// A running scene with kListeners sibling nodes (z 0..99: node 99 is in front), each with one listener.
struct TouchScene {
    explicit TouchScene(Claimer claimer) {
        Director::resetInstance();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        for (int i = 0; i < kListeners; ++i) {
            RefPtr<Node> node = Node::create();
            scene->addChild(node, i);
            nodes.push_back(node.get());
            bool claims = claimer == Claimer::BackMost ? i == 0 : i == kListeners - 1;
            auto listener = EventListenerTouchOneByOne::create();
            listener->setSwallowTouches(claimer == Claimer::FrontMostSwallowing);
            listener->onTouchBegan = [this, claims](Touch*, Event*) {
                ++began;
                return claims;
            };
            listener->onTouchEnded = [this](Touch*, Event*) { ++ended; };
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node.get());
        }
    }
    ~TouchScene() { Director::resetInstance(); }

    RefPtr<Scene> scene;
    std::vector<Node*> nodes;
    long began = 0;
    long ended = 0;
};

void tapOnce(EventDispatcher* dispatcher) {
    dispatcher->dispatchTouchBegan(0, Vec2{512, 288});
    dispatcher->dispatchTouchEnded(0, Vec2{512, 288});
}

void BM_Tap100Listeners_OnlyBackMostClaims(benchmark::State& state) {
    TouchScene s(Claimer::BackMost);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (auto _ : state) tapOnce(dispatcher);
    if (s.ended != static_cast<long>(state.iterations())) state.SkipWithError("the back-most listener missed ends");
    state.counters["asked_per_tap"] = static_cast<double>(s.began) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Tap100Listeners_OnlyBackMostClaims);

void BM_Tap100Listeners_FrontMostClaimsAndSwallows(benchmark::State& state) {
    TouchScene s(Claimer::FrontMostSwallowing);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (auto _ : state) tapOnce(dispatcher);
    if (s.ended != static_cast<long>(state.iterations())) state.SkipWithError("the front-most listener missed ends");
    state.counters["asked_per_tap"] = static_cast<double>(s.began) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Tap100Listeners_FrontMostClaimsAndSwallows);

// The worst case for the cache: the graph changes before every tap, so each began rebuilds the order.
void BM_Tap100Listeners_OrderRebuiltEveryTap(benchmark::State& state) {
    TouchScene s(Claimer::BackMost);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    int z = 0;
    for (auto _ : state) {
        s.nodes[50]->setLocalZOrder(50 + (z++ & 1));  // a reorder that keeps the claimer at the back
        tapOnce(dispatcher);
    }
    if (s.ended != static_cast<long>(state.iterations())) state.SkipWithError("the back-most listener missed ends");
}
BENCHMARK(BM_Tap100Listeners_OrderRebuiltEveryTap);

void BM_KeyRelease100Listeners(benchmark::State& state) {
    Director::resetInstance();
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    long heard = 0;
    for (int i = 0; i < kListeners; ++i) {
        RefPtr<Node> node = Node::create();
        scene->addChild(node, i);
        auto listener = EventListenerKeyboard::create();
        listener->onKeyReleased = [&heard](KeyCode, Event*) { ++heard; };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node.get());
    }
    for (auto _ : state) dispatcher->dispatchKeyReleased(KeyCode::BACK);
    if (heard != kListeners * static_cast<long>(state.iterations())) state.SkipWithError("a key listener missed a key");
    Director::resetInstance();
}
BENCHMARK(BM_KeyRelease100Listeners);

}  // namespace

BENCHMARK_MAIN();
