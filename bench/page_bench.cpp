// The character page on the generated resources, headless:
//   BM_ChooseUntilModeOpens   a character of page 1 touched in the list, carried onto the board and let
//                             go, until its transformation is shown: the caches emptied, the atlases
//                             decoded on the texture cache's worker (the host does not wait for it
//                             here), paired with their frame lists, the mode layer built. Frames are
//                             run back to back, as fast as they go, until the mode is up.
//   BM_TraceOneStroke         the move events of one traced stroke (the first of page 1's first
//                             character) in steps of 5 points and a rest at its end, with the finger
//                             put down and lifted; the layer is refreshed between runs (not timed).
//   page_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Classes/ConfigPage.h"
#include "Classes/HelloWorld.h"
#include "Classes/HuaHua.h"
#include "engine/base/Log.h"
#include "engine/host/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/headless/HeadlessHost.h"

using namespace stage;

namespace {

// A headless engine on the generated resources with the game launched (its search paths set).
struct Game {
    explicit Game(bool waitForDecodes) : host(options(waitForDecodes)) {
        // The game's progress notes would only slow the measured loop down.
        stage::setLogSink([](std::string_view) {});
        Application* app = createApplication();
        app->initGLContextAttrs();
        app->applicationDidFinishLaunching();
        host.step(1);
    }
    static HeadlessHostOptions options(bool waitForDecodes) {
        const std::string writable = (std::filesystem::temp_directory_path() / "zg_page_bench_writable").string();
        std::filesystem::create_directories(writable);
        HeadlessHostOptions o;
        o.resourceRoot = ZG_RESOURCES_DIR;
        o.writablePath = writable + "/";
        o.completeAsyncLoadsEachFrame = waitForDecodes;
        o.captureLog = false;
        return o;
    }
    template <class L>
    L* show(RefPtr<L> layer) {
        RefPtr<Scene> scene = Scene::create();
        scene->addChild(layer);
        host.director()->replaceScene(scene);
        host.step(2);
        return layer.get();
    }
    HeadlessHost host;
};

void BM_ChooseUntilModeOpens(benchmark::State& state) {
    Game game(false);
    HelloWorld* page = game.show(HelloWorld::create(1));
    const Vec2 thumbnail = page->thumbnails[0]->convertToWorldSpaceAR(Vec2::ZERO);
    for (auto _ : state) {
        game.host.touchDown(thumbnail.x, thumbnail.y);
        game.host.touchMove(520, 260);
        game.host.touchUp(520, 260);
        while (!page->modeLayer) game.host.step(1);
        // The next touch chooses again; the mode goes when it is carried.
    }
}
BENCHMARK(BM_ChooseUntilModeOpens)->Unit(benchmark::kMillisecond);

void BM_TraceOneStroke(benchmark::State& state) {
    Game game(true);
    config_page config;
    std::string version;
    HelloWorld::currentPage = 1;
    HelloWorld::parseConfigXml(1, config, version);
    RefPtr<HuaHua> layer = HuaHua::create();
    layer->init(config.zi[0], 0);
    layer->setPosition(HelloWorld::kModeLayerAt);
    HuaHua* trace = game.show(layer);
    const BiHua& stroke = config.zi[0].strokes[0];
    std::vector<Vec2> path;
    for (int k = 0; k < stroke.count; ++k) {
        path.push_back(trace->getZiSprite()->convertToWorldSpace(Vec2{stroke.points[k].x, stroke.points[k].y}));
    }
    std::vector<Vec2> moves;
    for (size_t k = 1; k < path.size(); ++k) {
        const int n = std::max(1, static_cast<int>(path[k - 1].distance(path[k]) / 5.0f));
        for (int m = 1; m <= n; ++m) moves.push_back(path[k - 1].lerp(path[k], static_cast<float>(m) / static_cast<float>(n)));
    }
    for (int m = 0; m < 30; ++m) moves.push_back(path.back());
    for (auto _ : state) {
        game.host.touchDown(path[0].x, path[0].y);
        for (const Vec2& at : moves) game.host.touchMove(at.x, at.y);
        game.host.touchUp(path.back().x, path.back().y);
        state.PauseTiming();
        if (trace->getCurrentStroke() != 1) state.SkipWithError("the stroke was not completed");
        trace->restar();
        game.host.step(1);
        state.ResumeTiming();
    }
    state.counters["moves"] = static_cast<double>(moves.size());
}
BENCHMARK(BM_TraceOneStroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
