// What the three Apple episodes' tests share: the story test fixture with the Apple story's sprite
// frames and pictures (sizes as the packaged ones), a sound.xml whose every Apple voice has a known
// delay, and showing an episode in a scene with a physics world as the loading scene does.
//
// Known timings: the guide's animations as in StoryTest (1.0 s down, 1.0 s up); every Apple voice
// 1.0 s, the number voices 0.4 s; guai1 and guai2 2 frames of 0.1 s.
#pragma once

#include <map>
#include <string>

#include "Classes/AppleLayer.h"
#include "engine/base/Strings.h"
#include "engine/physics/Physics.h"
#include "tests/game/StoryTestSupport.h"

namespace appletest {

using stage::Vec2;

inline constexpr float kNumberVoiceDelay = 0.4f;

inline std::map<std::string, float> appleVoices() {
    std::map<std::string, float> delays;
    for (const char* n : {"apple1_boy1", "apple1_boy2", "APPLE1_MENTOR1", "APPLE2_BOY1", "APPLE2_BOY2", "APPLE2_MENTOR1",
                          "APPLE3_MENTOR1", "APPLE3_MENTOR2", "nojuce"}) {
        delays[n] = 1.0f;
    }
    for (int i = 1; i <= 10; ++i) delays[stage::formatString("number%d", i)] = kNumberVoiceDelay;
    return delays;
}

class AppleTest : public storytest::StoryTest {
protected:
    AppleTest() {
        writeSounds(appleVoices());
        writeResource("apple/3/guai_animation.xml",
                      "<a><e name='guai1' path='apple3_monster1_' path2='' delay='0.1' count='2' restore='1'/>"
                      "<e name='guai2' path='apple3_monster2_' path2='' delay='0.1' count='2' restore='1'/></a>");
        for (const char* bg : {"apple/1/apple1_bg.png", "apple/2/apple2_bg.png", "apple/3/apple3_bg.png", "apple/bg.png"}) {
            picture(bg, 16, 9);
        }
        for (int i = 1; i <= 14; ++i) picture(stage::formatString("apple/zha100%d.png", i), 30, 30);
        for (int i = 1; i <= 2; ++i) picture(stage::formatString("apple/zha2000%d.png", i), 30, 30);
        picture("button/button_app_n.png", 120, 80);
        picture("button/button_app_s.png", 120, 80);
        addStoryFrames();
    }

    void addStoryFrames() override {
        addGuideFrames();
        frame("apple.png", 84, 110);
        frame("apple_shadow.png", 84, 110);
        frame("light.png", 48, 48);
        for (int i = 1; i <= 10; ++i) frame(stage::formatString("apple_number%d.png", i), 180, 180);
        frame("apple2_kuang.png", 360, 300);
        frame("apple3_chilun.png", 64, 64);
        frame("apple3_cup.png", 80, 100);
        frame("apple3_water.png", 64, 72);
        for (int m = 1; m <= 2; ++m) {
            for (int f = 0; f < 2; ++f) frame(stage::formatString("apple3_monster%d_%d.png", m, f), 100, 110);
        }
    }

    // The layer in a scene with a physics world, handed the world after create(), as the loading
    // scene builds Apple 1 and 2; one frame run.
    template <class L>
    L* showPhysicsEpisode(stage::RefPtr<L> layer) {
        EXPECT_TRUE(layer) << "the episode failed to initialise";
        if (!layer) return nullptr;
        stage::RefPtr<stage::Scene> scene = stage::Scene::createWithPhysics();
        layer->setPhyWorld(scene->getPhysicsWorld());
        scene->addChild(layer);
        host().director()->replaceScene(scene);
        host().step(1);
        return layer.get();
    }

    // Runs frames until `done` holds, at most `seconds`.
    template <class F>
    bool runUntil(F done, double seconds = 20.0) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (done()) return true;
            host().step(1);
        }
        return done();
    }
};

}  // namespace appletest
