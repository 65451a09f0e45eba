// For fuzz targets that run the room (main scene): one headless engine per run on the generated
// resources of the build, with the input directory of FuzzResources.h first in the search order (so
// an input written there as "main/main_scene.xml" replaces the packaged file) and a fresh writable
// directory; and one round of play in the room: both tables slid out and back, a drag far past the
// end of a table, and the buttons pressed again while a table is out (the tutorial's hints follow).
// The resources are ZG_RESOURCES, else the Resources folder of the build the executable belongs to
// (<build>/tests/fuzz/NAME); without them the run stops at once with a message.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Classes/Game.h"
#include "Classes/MainScene.h"
#include "Classes/SelectManager.h"
#include "Classes/TeachLayer.h"
#include "engine/assets/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/headless/HeadlessHost.h"
#include "tests/fuzz/FuzzResources.h"

namespace fuzzing {

inline std::string packagedResources() {
    namespace fs = std::filesystem;
    if (const char* dir = std::getenv("ZG_RESOURCES")) return dir;
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) return "";
    for (int up = 0; up < 4; ++up, dir = dir.parent_path()) {
        if (fs::is_directory(dir / "Resources", ec)) return (dir / "Resources").string();
    }
    return "";
}

// The engine of the run, made on first use: inputs first, then the packaged resources.
inline stage::HeadlessHost& roomHost(const std::string& tag) {
    static std::unique_ptr<stage::HeadlessHost> host;
    if (!host) {
        const std::string packaged = packagedResources();
        if (packaged.empty()) {
            std::fprintf(stderr, "%s: no generated resources (build the resources target or set ZG_RESOURCES)\n",
                         tag.c_str());
            std::exit(2);
        }
        useFreshResourceRoot(tag);
        std::filesystem::create_directories(resourceDir() + "/main");
        std::filesystem::create_directories(resourceDir() + "/home");
        host = std::make_unique<stage::HeadlessHost>(stage::HeadlessHostOptions{
            .resourceRoot = resourceDir(), .writablePath = resourceDir() + "/home/", .captureLog = false});
        stage::FileUtils::getInstance().addSearchPath(packaged);
    }
    return *host;
}

// Shows a fresh room, hands it to `inspect`, plays one round in it, and leaves it for an empty scene
// again. The room's first frames build the boy's animations from their pictures, which is most of the
// time an input takes; the round itself is kept short.
inline void playOneRoundInTheRoom(stage::HeadlessHost& host, const std::function<void(MainScene&)>& inspect = {}) {
    constexpr float kShiZiButton[] = {74, 89};
    constexpr float kStoryButton[] = {944, 93};
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    stage::RefPtr<MainScene> room = MainScene::create();
    if (!room) std::abort();
    scene->addChild(room);
    host.director()->replaceScene(scene);
    host.step(2);
    if (inspect) inspect(*room);
    for (const float* button : {kStoryButton, kShiZiButton, kShiZiButton}) {
        host.tap(button[0], button[1]);
        host.advance(0.55);
        // Down on the table that is out, a drag far past its end, and the lift there.
        host.touchDown(600, 80);
        host.step(1);
        host.touchMove(-1e30f, 80);
        host.step(1);
        host.touchUp(-1e30f, 80);
        host.step(2);
    }
    host.director()->replaceScene(stage::Scene::create());
    host.step(2);
    TeachLayer::destroyInstance();
    SelectManager::destroyInstance();
}

}  // namespace fuzzing
