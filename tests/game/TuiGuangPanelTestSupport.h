// What the promotion panel's tests share: the panel's pictures as grey stand-ins of their real sizes,
// app lists of a given shape, and the panel layer pushed in its own scene over a plain scene.
#pragma once

#include <string>
#include <vector>

#include "Classes/TuiGuang.h"
#include "Classes/TuiGuangUI.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/headless/HeadlessBridge.h"
#include "tests/game/GameTestSupport.h"

namespace paneltest {

namespace fs = std::filesystem;

inline AppData app(const std::string& name, const std::string& package) {
    AppData a;
    a.name = name;
    a.package = package;
    a.icon = package + ".png";
    a.url = "http://example.invalid/" + package;
    return a;
}

// A module of `count` apps "org.app<module>.<i>".
inline ModuleData module(int index, int count) {
    ModuleData m;
    m.image = "moudle" + std::to_string(index) + ".png";
    for (int i = 0; i < count; ++i) {
        m.apps.push_back(app("应用" + std::to_string(i), "org.app" + std::to_string(index) + "." + std::to_string(i)));
    }
    return m;
}

inline ShowData show(int index, const std::string& package) {
    ShowData s;
    s.image = "show" + std::to_string(index) + ".png";
    s.image2 = "show" + std::to_string(index) + "_2.png";
    s.package = package;
    return s;
}

// An app list with modules of the given sizes and the given banners.
inline TuiGuangData appList(const std::vector<int>& moduleSizes, std::vector<ShowData> shows = {}) {
    TuiGuangData data;
    data.color = stage::Color4B(200, 230, 250, 255);
    for (size_t i = 0; i < moduleSizes.size(); ++i) data.modules.push_back(module(static_cast<int>(i), moduleSizes[i]));
    data.shows = std::move(shows);
    return data;
}

class PanelTest : public gametest::GameTest {
protected:
    PanelTest() {
        struct Picture {
            const char* name;
            int width, height;
        };
        for (const Picture& p : {Picture{"sprite.png", 120, 120}, Picture{"bg.png", 988, 170}, Picture{"push.png", 120, 120},
                                 Picture{"pop.png", 120, 120}, Picture{"zhuye.png", 104, 48}, Picture{"wifi.png", 150, 32},
                                 Picture{"duihao.png", 28, 28}, Picture{"jingpintuijian.png", 220, 50},
                                 Picture{"dakai.png", 56, 26}, Picture{"xiazai.png", 56, 26}, Picture{"left.png", 22, 64},
                                 Picture{"right.png", 22, 64}}) {
            gametest::writeBytes(resources() / "update" / p.name, gametest::greyPng(p.width, p.height));
        }
        // Every test starts from a fresh service with its initial switches.
        TuiGuang::destroyInstance();
        host().bridge().setWifi(false);
        below_ = stage::Scene::create();
        host().director()->runWithScene(below_);
        host().step(1);
    }

    // Pushes a scene holding the panel layer for `data` (built at once, no fetch).
    TuiGuangUI* openPanel(TuiGuangData data) {
        layer_ = TuiGuangUI::create(std::move(data), false);
        EXPECT_NE(layer_, nullptr);
        TuiGuang::getInstance()->setUILayer(layer_.get());
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        scene->addChild(layer_);
        host().director()->pushScene(scene);
        host().step(1);
        return layer_.get();
    }

    // The world centre of a node's box.
    static stage::Vec2 centreOf(const stage::Node* node) {
        const stage::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    void tapNode(const stage::Node* node) {
        const stage::Vec2 at = centreOf(node);
        host().tap(at.x, at.y);
    }

    ~PanelTest() override { TuiGuang::destroyInstance(); }

    stage::RefPtr<stage::Scene> below_;
    stage::RefPtr<TuiGuangUI> layer_;
};

}  // namespace paneltest
