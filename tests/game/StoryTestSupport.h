// What the story episodes' tests share: a hub test fixture (headless engine, the selector layout, the
// room's pictures) whose resources also hold the guide's and the Mouse story's sprite frames, the
// animation files with short known lengths, and a sound.xml whose every voice has a known delay.
//
// Known timings of the fixture: MENTOR_APPEAR and MENTOR_DISAPPER 10 frames of 0.1 s (1.0 s, as long
// as the guide's jump), MENTOR_WAIT 2 frames of 0.1 s; the mouse animations 2 frames of 0.1 s
// (mouse_happy three times is 0.6 s); every voice 1.0 s unless kVoiceDelays says otherwise.
//
//     class Mouse1Test : public storytest::StoryTest {};
//     TEST_F(Mouse1Test, ...) { Mouse1* episode = showEpisode(Mouse1::create()); ... }
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Mouse1.h"
#include "Classes/StoryLayer.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Sprite.h"
#include "tests/game/HubTestSupport.h"

namespace storytest {

// Voice delays that differ from 1.0 s.
inline const std::map<std::string, float>& voiceDelays() {
    static const std::map<std::string, float> delays = {
        {"MOUSE1_MENTOR1", 3.0f}, {"MOUSE1_MENTOR2", 2.0f}, {"MOUSE2_MENTOR1", 3.0f}, {"MOUSE2_MENTOR2", 2.5f},
        {"MOUSE3_MENTOR1", 3.0f}, {"MOUSE3_MENTOR2", 2.5f}, {"APPLE1_MENTOR1", 2.0f}, {"APPLE1_MENTOR2", 1.5f},
        {"KDNULLSOUND", 0.1f},
    };
    return delays;
}

// Every registry name the episodes play, each the file "<name>.mp3".
inline std::string storySoundXml() {
    std::vector<std::string> names = {"KDNULLSOUND", "ERRORSOUND"};
    for (const char* n : {"MOUSE1_MENTOR1", "MOUSE1_MENTOR2", "MOUSE2_MENTOR1", "MOUSE2_MENTOR2", "MOUSE3_MENTOR1",
                          "MOUSE3_MENTOR2", "APPLE1_MENTOR1", "APPLE1_MENTOR2", "dabbit", "w1", "w2", "w3", "w4"}) {
        names.push_back(n);
    }
    for (int i = 1; i <= 6; ++i) names.push_back(stage::formatString("MOUSE_ZI%d", i));
    for (int i = 1; i <= 5; ++i) names.push_back(stage::formatString("a_right%d", i));
    for (int i = 1; i <= 5; ++i) names.push_back(stage::formatString("a_error%d", i));
    for (int i = 0; i <= 5; ++i) names.push_back(stage::formatString("f%d", i));
    std::string xml = "<sounds>\n";
    for (const std::string& name : names) {
        auto found = voiceDelays().find(name);
        const float delay = found == voiceDelays().end() ? 1.0f : found->second;
        xml += stage::formatString("<s name='%s' path='%s.mp3' delay='%g'/>\n", name.c_str(), name.c_str(), delay);
    }
    return xml + "</sounds>\n";
}

class StoryTest : public hubtest::HubTest {
protected:
    StoryTest() {
        StoryLayer::resetErrorCount();
        writeResource("sound.xml", storySoundXml());
        writeResource("mentor/mentor_animation.xml",
                      "<a><e name='MENTOR_APPEAR' path='mentor_appear' path2='' delay='0.1' count='10' restore='0'/>"
                      "<e name='MENTOR_DISAPPER' path='mentor_leave' path2='' delay='0.1' count='10' restore='0'/>"
                      "<e name='MENTOR_WAIT' path='mentor_talk' path2='' delay='0.1' count='2' restore='0'/></a>");
        writeResource("mouse/mouse_animation.xml",
                      "<a><e name='mouse_happy' path='mouse_happy' path2='' delay='0.1' count='2' restore='1'/>"
                      "<e name='mouse_look' path='mouse_look' path2='' delay='0.1' count='2' restore='1'/>"
                      "<e name='mouse_naotou' path='mouse_naotou' path2='' delay='0.1' count='2' restore='1'/>"
                      "<e name='mouse_shiwang' path='mouse_shiwang' path2='' delay='0.1' count='2' restore='1'/>"
                      "<e name='MOUSE_MOVE' path='mouse_move' path2='' delay='0.1' count='2' restore='0'/></a>");
        writeResource("mouse/1/mouse1_animation.xml", "<a/>");
        writeResource("mouse/1/mouse2_animation.xml", "<a/>");
        writeResource("mouse/3/mouse3_animation.xml",
                      "<a><e name='mouse_chi' path='chi' path2='' delay='0.1' count='5' restore='0'/>"
                      "<e name='mouse_chi2' path='chi2_' path2='' delay='0.1' count='3' restore='0'/></a>");
        picture("mentor/mentor.png", 100, 100);
        picture("button/button_go.png", 160, 160);
        for (const char* bg : {"mouse/1/mouse1_bg.png", "mouse/2/mouse2_bg.png", "mouse/3/mouse3_bg.png"}) picture(bg, 16, 9);
        addStoryFrames();
    }

    // The sprite frames the loading scene would have put into the cache from the story's sheets.
    static void addStoryFrames() {
        frame("mentor.png", 100, 100);
        for (int i = 0; i < 10; ++i) {
            frame(stage::formatString("mentor_appear%d.png", i), 100, 100);
            frame(stage::formatString("mentor_leave%d.png", i), 100, 100);
        }
        for (int i = 0; i < 2; ++i) {
            frame(stage::formatString("mentor_talk%d.png", i), 100, 100);
            for (const char* a : {"mouse_happy", "mouse_look", "mouse_naotou", "mouse_shiwang", "mouse_move"}) {
                frame(stage::formatString("%s%d.png", a, i), 80, 60);
            }
        }
        for (int i = 0; i < 5; ++i) frame(stage::formatString("chi%d.png", i), 100, 100);
        for (int i = 0; i < 3; ++i) frame(stage::formatString("chi2_%d.png", i), 100, 100);
        frame("chi000.png", 100, 100);
        const std::pair<const char*, stage::Size> shared[] = {
            {"mouse_dian.png", {1000, 20}},   {"mouse_dianmen.png", {20, 20}}, {"mouse_diandi.png", {60, 80}},
            {"mouse_diankai.png", {60, 60}},  {"mouse_dianguang.png", {40, 20}}, {"mouse_mouth0.png", {200, 60}},
            {"mouse_mouth1.png", {200, 60}},  {"mouse_mouth2.png", {200, 60}}, {"mouse_stone.png", {120, 100}},
            {"mouse_barricade.png", {300, 70}}, {"mouse.png", {80, 60}},       {"mouse_kk.png", {100, 40}},
            {"mouse3_cheese.png", {120, 80}},
        };
        for (const auto& [name, size] : shared) frame(name, size.width, size.height);
        for (int i = 0; i < 6; ++i) frame(stage::formatString("mouse_zi%d.png", i), 200, 200);
        for (int e = 1; e <= 3; ++e) {
            frame(stage::formatString("mouse%d_rightdoor.png", e), 80, 110);
            frame(stage::formatString("mouse%d_leftdoor.png", e), 80, 110);
            frame(stage::formatString("mouse%d_left.png", e), 100, 80);
            frame(stage::formatString("mouse%d_right.png", e), 100, 80);
            frame(stage::formatString("mouse%d_stoneSwitch.png", e), 60, 60);
            frame(stage::formatString("mouse%d_barricadeSwitch.png", e), 60, 60);
            frame(stage::formatString("mouse%d_rightdown.png", e), 100, 40);
        }
    }

    // Shows the layer in a scene of its own as the loading scene does, and runs one frame.
    template <class L>
    L* showEpisode(stage::RefPtr<L> layer) {
        EXPECT_TRUE(layer) << "the episode failed to initialise";
        if (!layer) return nullptr;
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        scene->addChild(layer);
        host().director()->replaceScene(scene);
        host().step(1);
        return layer.get();
    }

    void wait(double seconds) { host().advance(seconds); }
    void tapAt(stage::Vec2 at) { host().tap(at.x, at.y); }
    // A tap on nothing of an episode (and outside the guide rectangle).
    void tapNothing() { host().tap(300.0f, 560.0f); }
    // The centre of a node's box on the screen.
    static stage::Vec2 worldCentre(const stage::Node* node) {
        stage::Rect box = node->getBoundingBox();
        return node->getParent() ? node->getParent()->convertToWorldSpace(box.center()) : box.center();
    }

    // Registry sounds played since the last call (the sound registry logs each name).
    std::vector<std::string> voicesPlayed() {
        std::vector<std::string> names;
        const std::string marker = "***********************Sound**:";
        for (const std::string& line : host().takeNewLogLines()) {
            auto at = line.find(marker);
            if (at != std::string::npos) names.push_back(line.substr(at + marker.size()));
        }
        return names;
    }
    static int count(const std::vector<std::string>& names, const std::string& name) {
        int n = 0;
        for (const std::string& s : names) n += s == name;
        return n;
    }
};

}  // namespace storytest
