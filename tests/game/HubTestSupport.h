// What the hub's tests share: a GameTest whose resources root holds small stand-ins for the pictures,
// sprite frames, sounds, particles and the selector layout of the opening scene and the room, with
// the sizes the real pictures have (the hit areas depend on them), and helpers to show the scenes.
//
//     class MainSceneTest : public hubtest::HubTest {};
//     TEST_F(MainSceneTest, ...) { MainScene* room = showRoom(); ... }
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/Game.h"
#include "Classes/KaiChang.h"
#include "Classes/MainScene.h"
#include "Classes/SelectManager.h"
#include "Classes/TeachLayer.h"
#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/base/Strings.h"
#include "engine/layout/NodeGraphFormat.h"
#include "engine/layout/NodeGraphWriter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transition.h"
#include "platform/headless/NodeTree.h"
#include "tests/game/GameTestSupport.h"

namespace hubtest {

// The sound.xml of the tests: every line the room plays, each a file of the same name.
inline std::string roomSoundXml() {
    std::string xml = "<sounds>\n<s name='ERRORSOUND' path='error.mp3' delay='0.5'/>\n";
    for (const char* name : {"dabbit", "w1", "w2", "w3", "w4", "f0", "f1", "f2", "f3", "f4", "f5"}) {
        xml += stage::formatString("<s name='%s' path='%s.mp3' delay='2.0'/>\n", name, name);
    }
    return xml + "</sounds>\n";
}

// A layout like the packaged selector: the back button outside the panel, the three episode buttons
// and the pull tab in it. The pictures are files the fixture writes.
inline stage::NodeDescription selectorLayout() {
    using stage::BindingTarget;
    auto item = [](const std::string& picture, const std::string& handler, stage::Vec2 at) {
        stage::NodeDescription d;
        d.baseClass = "MenuItemImage";
        d.image = picture;
        d.selectedImage = picture;
        d.handlerName = handler;
        d.handlerTarget = BindingTarget::DocumentRoot;
        d.properties.position = at;
        return d;
    };
    stage::NodeDescription root;
    root.baseClass = "Layer";
    root.customClass = "SelectButton";
    stage::NodeDescription backMenu;
    backMenu.baseClass = "Menu";
    backMenu.properties.position = stage::Vec2{0, 0};
    backMenu.children.push_back(item("doctor/select_back.png", "onBtnBack", {52, 524}));
    root.children.push_back(backMenu);

    stage::NodeDescription panel;
    panel.baseClass = "Sprite";
    panel.image = "doctor/select_panel.png";
    panel.memberName = "button";
    panel.memberTarget = BindingTarget::DocumentRoot;
    panel.properties.anchorPoint = stage::Vec2{0.5f, 0.0f};
    panel.properties.position = stage::Vec2{512, 556};
    stage::NodeDescription panelMenu;
    panelMenu.baseClass = "Menu";
    panelMenu.properties.position = stage::Vec2{0, 0};
    for (int i = 1; i <= 3; ++i) {
        stage::NodeDescription ep = item(stage::formatString("doctor/select_ep%d.png", i), stage::formatString("onBtn%d", i),
                                         {60.0f + 90.0f * static_cast<float>(i - 1), 50.0f});
        ep.memberName = stage::formatString("item%d", i);
        ep.memberTarget = BindingTarget::DocumentRoot;
        panelMenu.children.push_back(ep);
    }
    panelMenu.children.push_back(item("doctor/select_pull.png", "onBtnPull", {150, -18}));
    panel.children.push_back(panelMenu);
    root.children.push_back(panel);
    return root;
}

class HubTest : public gametest::GameTest {
protected:
    HubTest() {
        TeachLayer::destroyInstance();
        SelectManager::destroyInstance();
        writeResources();
        // The first-run progress, as the packaged data.xml gives it.
        game()->setFirstRunProgress();
    }
    ~HubTest() override {
        // The scenes go first: a room that dies asks for the tutorial overlay.
        host().director()->replaceScene(stage::Scene::create());
        host().step(2);
        TeachLayer::destroyInstance();
        SelectManager::destroyInstance();
    }

    Game* game() { return Game::getInstance(); }

    void picture(const std::string& name, int w, int h) { gametest::writeBytes(resources() / name, gametest::greyPng(w, h)); }
    // Numbered pictures of a room or boy animation (their size does not matter to the tests).
    void pictures(const char* format, const std::vector<int>& numbers, int w = 4, int h = 4) {
        for (int n : numbers) picture(stage::formatString(format, n), w, h);
    }
    static std::vector<int> oneTo(int count) {
        std::vector<int> numbers;
        for (int i = 1; i <= count; ++i) numbers.push_back(i);
        return numbers;
    }
    // A sprite frame of the given size in the sprite-frame cache (the loading scene puts them there).
    static void frame(const std::string& name, float w, float h) {
        stage::RefPtr<stage::Texture2D> texture = stage::Texture2D::createWithImage(
            stage::Image::fromStraightRgba(static_cast<int>(w), static_cast<int>(h),
                                           std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255)),
            name);
        stage::SpriteFrameCache::getInstance().addSpriteFrame(
            stage::SpriteFrame::createWithTexture(texture, stage::Rect(0, 0, w, h)), name);
    }
    static void addTableFrames() {
        frame("shizi_table_bg.png", 765, 128);
        frame("story_table_bg.png", 870, 126);
        for (int i = 0; i < 5; ++i) {
            frame(stage::formatString("shizi_cell%d.png", i), 140, 116);
            frame(stage::formatString("story_cell%d.png", i), 108, 120);
        }
        frame("main_lock.png", 40, 44);
        // The packaged size: the tutorial's spot (this frame scaled by 3) takes touches over 300 x 354.
        frame("main_tanhao.png", 100, 118);
    }

    void writeResources() {
        // The opening scene.
        picture("main/main_bg1.png", 16, 9);
        picture("main/main_yuan.png", 200, 200);
        picture("main/main_sanjue.png", 70, 80);
        picture("main/main_gaoguang.png", 150, 100);
        picture("button/button_music_on.png", 72, 72);
        // The promotion button: the box and its lid and ribbons.
        picture("update/hutui_1.png", 94, 90);
        picture("update/hutui_2.png", 94, 90);
        picture("update/hutui_3.png", 36, 28);
        picture("qiu_bg.png", 450, 300);
        picture("confirm.png", 120, 64);
        picture("cancel.png", 120, 64);
        // The room, its props, the boy and the room objects' first pictures.
        picture("main/main_bg.png", 16, 9);
        const int propSizes[5][4] = {{150, 140, 140, 130}, {160, 140, 160, 140}, {130, 110, 130, 110},
                                     {140, 120, 140, 120}, {140, 180, 160, 190}};
        for (int i = 0; i < 5; ++i) {
            picture(stage::formatString("main/main_daoju%d_0.png", i), propSizes[i][0], propSizes[i][1]);
            picture(stage::formatString("main/main_daoju%d_1.png", i), propSizes[i][2], propSizes[i][3]);
        }
        picture("main/ni001.png", 280, 300);
        picture("button/button_shizi.png", 120, 120);
        picture("button/button_story.png", 120, 120);
        pictures("main/hi00%d.png", oneTo(33));
        pictures("main/kuai00%d.png", oneTo(39));
        pictures("main/ni00%d.png", oneTo(21));
        pictures("main/deng00%d.png", oneTo(20));
        pictures("main/1kai000%d.png", oneTo(8));
        pictures("main/2kai000%d.png", oneTo(8));
        std::vector<int> odd;
        for (int n = 1; n <= 37; n += 2) odd.push_back(n);
        pictures("main/1kaimen00%d.png", odd);
        pictures("main/qiu000%d.png", oneTo(9));
        pictures("main/guikai00%d.png", oneTo(22));
        pictures("main/cang000%d.png", oneTo(12));
        // The sparkle.
        picture("hua.png", 8, 8);
        writeResource("hua.plist",
                      "<?xml version='1.0'?><plist version='1.0'><dict>"
                      "<key>maxParticles</key><integer>20</integer><key>emissionRate</key><real>20</real>"
                      "<key>textureFileName</key><string>hua.png</string></dict></plist>");
        writeResource("sound.xml", roomSoundXml());
        // The lesson tables, as packaged.
        const char* source = std::getenv("ZG_SOURCE");
        std::string tables;
        if (source) {
            std::vector<uint8_t> bytes = gametest::readBytes(std::string(source) + "/assets/data/main/main_scene.xml");
            tables.assign(bytes.begin(), bytes.end());
        }
        if (tables.empty()) {
            tables = "<scene><resources resourceCount='0'/><tables>"
                     "<table count='5' height='116' width='140' name='shizi_cell'/>"
                     "<table count='5' height='120' width='108' name='story_cell'/></tables></scene>";
        }
        writeResource("main/main_scene.xml", tables);
        addTableFrames();
        // The selector.
        for (const char* name : {"doctor/select_back.png", "doctor/select_ep1.png", "doctor/select_ep2.png",
                                 "doctor/select_ep3.png", "doctor/select_pull.png"}) {
            picture(name, 70, 70);
        }
        picture("doctor/select_panel.png", 300, 100);
        writeSelectorLayout(selectorLayout());
    }
    void writeSelectorLayout(const stage::NodeDescription& layout) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(stage::NodeGraphWriter::writeToBytes(layout, bytes, &error)) << error;
        gametest::writeBytes(resources() / SelectManager::kLayoutFile, bytes);
    }

    // --- scenes -----------------------------------------------------------------------------------
    // The scene running now, or (during a transition) the one coming in.
    stage::Scene* shownScene() { return host().director()->getRunningScene(); }
    template <class L>
    L* firstLayer(stage::Node* scene) {
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<L*>(child.get())) return layer;
        }
        return nullptr;
    }
    // Shows a new room as the loading scene does (a scene with the layer, no transition).
    MainScene* showRoom() {
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        stage::RefPtr<MainScene> room = MainScene::create();
        scene->addChild(room);
        host().director()->replaceScene(scene);
        host().step(1);
        return room.get();
    }
    KaiChang* showOpening() {
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        stage::RefPtr<KaiChang> opening = KaiChang::create();
        scene->addChild(opening);
        host().director()->replaceScene(scene);
        host().step(1);
        return opening.get();
    }
    // The transition a scene change asked for (before the next frame takes it), or the running one.
    stage::TransitionScene* pendingTransition() {
        stage::Director* director = host().director();
        if (auto* next = dynamic_cast<stage::TransitionScene*>(director->getNextScene())) return next;
        return dynamic_cast<stage::TransitionScene*>(director->getRunningScene());
    }
    // Visible nodes showing a picture, in the running scene (or the one coming in).
    std::vector<stage::Node*> showing(const std::string& name) {
        return stage::findVisibleNodesShowing(stage::sceneRootForTools(), name);
    }
    // The effects played since the last call.
    std::vector<std::string> effectsPlayed() {
        std::vector<std::string> names = audio().effectNamesPlayed();
        audio().clear();
        return names;
    }
    std::vector<uint8_t> saved() { return gametest::readBytes(saveDataFile()); }
};

}  // namespace hubtest
