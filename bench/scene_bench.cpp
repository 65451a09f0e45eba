// Per-frame cost of the scene graph: one Director frame (timers, actions, then drawing through a
// counting renderer without a device) for N sprites or plain nodes, each running
// RepeatForever(Sequence(MoveBy, MoveBy)) as the game's idle animations do. The goal is at most 200 ns
// per sprite per frame on one core.
//
// The "per_node" counter is the frame time divided by the node count. Split benchmarks (actions only,
// drawing only) show where the time goes.
//   scene_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/CountingRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace stage;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

enum class Kind { Sprite, Node };

// A running scene of `count` nodes spread over the design space, each bobbing left and right forever.
class Stage {
public:
    Stage(int count, Kind kind, bool withActions) {
        Director* director = Director::getInstance();
        scene_ = Scene::create();
        director->runWithScene(scene_);
        RefPtr<Texture2D> texture =
            Texture2D::createWithImage(Image::fromPremultipliedRgba(32, 32, std::vector<uint8_t>(32 * 32 * 4, 200)), "bench.png");
        for (int i = 0; i < count; ++i) {
            RefPtr<Node> node;
            if (kind == Kind::Sprite) {
                node = Sprite::createWithTexture(texture);
            } else {
                node = Node::create();
                node->setContentSize({32, 32});
            }
            node->setPosition(static_cast<float>(i % 40) * 25.0f, static_cast<float>(i / 40) * 22.0f);
            if (withActions) {
                // Different lengths so that the restarts do not all fall on the same frame.
                float d = 0.5f + 0.001f * static_cast<float>(i % 97);
                node->runAction(RepeatForever::create(Sequence::create(MoveBy::create(d, {20, 0}), MoveBy::create(d, {-20, 0}))));
            }
            scene_->addChild(node);
        }
        director->setRenderer(&renderer_);
        // Warm up: the first frames sort children and size the renderer's lists.
        for (int i = 0; i < 3; ++i) frame();
    }
    ~Stage() {
        Director::getInstance()->setRenderer(nullptr);
        scene_ = nullptr;
        Director::resetInstance();
    }

    void frame() {
        renderer_.beginFrame({1024, 576}, {1024, 576});
        Director::getInstance()->mainLoop(kFrame);
        renderer_.endFrame();
    }
    void actionsOnly() { Director::getInstance()->getActionManager()->update(kFrame); }
    void drawOnly() {
        renderer_.beginFrame({1024, 576}, {1024, 576});
        Director::getInstance()->drawScene();
        renderer_.endFrame();
    }
    CountingRenderer& renderer() { return renderer_; }

private:
    RefPtr<Scene> scene_;
    CountingRenderer renderer_;
};

void perNode(benchmark::State& state, int count) {
    state.counters["per_node"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FrameSpritesWithActions(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    Stage stage(count, Kind::Sprite, true);
    for (auto _ : state) stage.frame();
    state.counters["draw_calls"] = static_cast<double>(stage.renderer().getDrawCalls().size());
    perNode(state, count);
}
BENCHMARK(BM_FrameSpritesWithActions)->Arg(1000);

void BM_FrameNodesWithActions(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    Stage stage(count, Kind::Node, true);
    for (auto _ : state) stage.frame();
    perNode(state, count);
}
BENCHMARK(BM_FrameNodesWithActions)->Arg(1000);

void BM_FrameNodesIdle(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    Stage stage(count, Kind::Node, false);
    for (auto _ : state) stage.frame();
    perNode(state, count);
}
BENCHMARK(BM_FrameNodesIdle)->Arg(1000);

void BM_ActionsOnlySprites(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    Stage stage(count, Kind::Sprite, true);
    for (auto _ : state) stage.actionsOnly();
    perNode(state, count);
}
BENCHMARK(BM_ActionsOnlySprites)->Arg(1000);

void BM_DrawOnlySprites(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    Stage stage(count, Kind::Sprite, true);
    for (auto _ : state) stage.drawOnly();
    perNode(state, count);
}
BENCHMARK(BM_DrawOnlySprites)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
