// What the three Chameleon episodes' tests share: the story test fixture with the Chameleon story's
// sprite frames, pictures and animation files (short known lengths), a sound.xml whose every voice has
// a known delay (the story's own beside StoryTest's shared ones), and small helpers.
//
// Known timings of the fixture: the guide's animations as in StoryTest (1.0 s down, 1.0 s up); every
// Chameleon voice 2.0 s, the colour voices 0.5 s, the praise and error voices 1.0 s; LONG_RUN,
// PAOPAO, BOY_APPEAR and BOY_HUG_LONG_RUN 2 frames of 0.1 s, BOY_HUG_LONG 6 frames of 0.1 s.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Classes/ChameleonLayer.h"
#include "engine/base/Strings.h"
#include "engine/input/KeyCode.h"
#include "tests/game/StoryTestSupport.h"

namespace chameleontest {

using stage::Vec2;

inline constexpr float kVoiceDelay = 2.0f;
inline constexpr float kCardVoiceDelay = 0.5f;

// The Chameleon story's own voices and their delays (the shared ones are StoryTest's).
inline std::map<std::string, float> chameleonVoices() {
    std::map<std::string, float> delays;
    for (const char* n : {"CHAMELEON1_BEGIN", "CHAMELEON1_MENTOR", "CHAMELEON1_MENTOR2", "CHAMELEON1_MENTOR3", "CHAMELEON1_BOY",
                          "CHAMELEON2_BOY", "CHAMELEON2_BOY1", "CHAMELEON2_BOY2", "CHAMELEON2_BOY3", "CHAMELEON2_BOY4",
                          "CHAMELEON2_BOY5", "CHAMELEON2_BOY6", "CHAMELEON2_MENTOR", "CHAMELEON2_MENTOR1", "CHAMELEON3_BOY4",
                          "CHAMELEON3_MENTOR1", "CHAMELEON3_MENTOR2"}) {
        delays[n] = kVoiceDelay;
    }
    for (int i = 1; i <= 6; ++i) delays[stage::formatString("CHAMELEON_ZI%d", i)] = kCardVoiceDelay;
    for (int i = 1; i <= 5; ++i) delays[stage::formatString("c1_right%d", i)] = 1.0f;
    return delays;
}

class ChameleonTest : public storytest::StoryTest {
protected:
    ChameleonTest() {
        ChameleonLayer::setIndexDrawer(nullptr);
        writeSounds(chameleonVoices());
        writeResource("chameleon/long_animation.xml",
                      "<a><e name='BOY_HUG_LONG_RUN' path='chameleon_boy_run' path2='' delay='0.1' count='2' restore='0'/></a>");
        writeResource("chameleon/1/chameleon1_animation.xml",
                      "<a><e name='LONG_RUN' path='chameleon1_long_run' path2='' delay='0.1' count='2' restore='0'/></a>");
        writeResource("chameleon/2/chameleon2_animation.xml",
                      "<a><e name='PAOPAO' path='chameleon2_paopao_' path2='' delay='0.1' count='2' restore='0'/>"
                      "<e name='BOY_APPEAR' path='chameleon2_boy_appear' path2='' delay='0.1' count='2' restore='0'/>"
                      "<e name='BOY_HUG_LONG' path='chameleon_boy_hug' path2='' delay='0.1' count='6' restore='0'/></a>");
        writeResource("chameleon/3/chameleon3_animation.xml", "<a/>");
        for (const char* bg : {"chameleon/1/chameleon1_bg.png", "chameleon/2/chameleon2_bg.png", "chameleon/3/chameleon3_bg.png"}) {
            picture(bg, 16, 9);
        }
        picture("button/light.png", 48, 48);
        for (int c = 0; c < 6; ++c) {
            for (int f = 0; f < 8; ++f) picture(stage::formatString("chameleon/2/long%d_run_%d.png", c, f), 140, 90);
        }
        addStoryFrames();
    }
    ~ChameleonTest() override { ChameleonLayer::setIndexDrawer(nullptr); }

    void addStoryFrames() override {
        addGuideFrames();
        for (int i = 0; i < 6; ++i) frame(stage::formatString("chameleon_zi_%d.png", i), 150, 160);
        for (int i = 0; i <= 6; ++i) frame(stage::formatString("chameleon1_long_%d.png", i), 484, 300);
        for (int i = 0; i < 2; ++i) frame(stage::formatString("chameleon1_long_run%d.png", i), 484, 300);
        for (int i = 1; i <= 7; ++i) frame(stage::formatString("chameleon1_bottle%d.png", i), 110, 232);
        frame("chameleon1_ying.png", 360, 34);
        frame("chameleon1_biti.png", 76, 76);
        frame("chameleon1_hulu.png", 56, 56);
        frame("chameleon1_nu.png", 64, 64);
        frame("chameleon1_shou.png", 92, 104);
        frame("chameleon2_long.png", 140, 90);
        for (int i = 0; i < 6; ++i) frame(stage::formatString("chameleon2_plant_%d.png", i), 170, 200);
        for (int i = 0; i < 2; ++i) {
            frame(stage::formatString("chameleon2_paopao_%d.png", i), 220, 220);
            frame(stage::formatString("chameleon2_boy_appear%d.png", i), 280, 300);
            frame(stage::formatString("chameleon_boy_run%d.png", i), 280, 300);
        }
        for (int i = 0; i < 6; ++i) frame(stage::formatString("chameleon_boy_hug%d.png", i), 280, 300);
        frame("chameleon3_house.png", 220, 240);
    }

    // The effects played since the last call that are one of the names.
    static std::vector<std::string> only(const std::vector<std::string>& names, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& n : names) {
            if (n.rfind(prefix, 0) == 0) found.push_back(n);
        }
        return found;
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
    void releaseKey(int code) { host().keyReleased(static_cast<stage::KeyCode>(code)); }
};

}  // namespace chameleontest
