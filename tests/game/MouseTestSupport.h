// What the three Mouse episodes' tests share: the story's resources (its voices with known delays,
// the mouse's animations of 2 frames of 0.1 s each, so "mouse_happy" three times is 0.6 s, the trap's
// frames), opening play (the guide's talk cut short), tapping a trap part, waiting until a step has
// played out, and running an episode's order of parts as a table of taps with the state, progress,
// praise number and mouse position each one leaves.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Mouse1.h"
#include "engine/scene/ClippingNode.h"
#include "tests/game/StoryTestSupport.h"

namespace mousetest {

using stage::Vec2;

enum class Outcome {
    RIGHT,    // the part is undone: its character, voice and praise; the mouse cheers (and climbs)
    WRONG,    // out of turn: the part's action is taken back, the mouse is disappointed
    IGNORED,  // the part is done already: only the click
};

struct PartTap {
    Mouse1::TrapPart part;
    Outcome outcome;
    int stateAfter;
    int progressAfter;
    int praise;   // the a_right number heard, 0 for none
    Vec2 mouseAt;
};

inline const char* spriteOf(Mouse1::TrapPart part) {
    switch (part) {
        case Mouse1::PART_ALARM: return "alarm";
        case Mouse1::PART_DOOR: return "leftdoor";
        case Mouse1::PART_RIGHT_PIT: return "right";
        case Mouse1::PART_LEFT_PIT: return "left";
        case Mouse1::PART_STONE: return "stoneSwitch";
        case Mouse1::PART_BARRICADE: return "barricadeSwitch";
    }
    return "";
}

inline constexpr Vec2 kMouseStart{792.0f, 60.4f};

class MouseTest : public storytest::StoryTest {
protected:
    MouseTest() {
        std::map<std::string, float> voices = {{"MOUSE1_MENTOR1", 3.0f}, {"MOUSE1_MENTOR2", 2.0f}, {"MOUSE2_MENTOR1", 3.0f},
                                               {"MOUSE2_MENTOR2", 2.5f}, {"MOUSE3_MENTOR1", 3.0f}, {"MOUSE3_MENTOR2", 2.5f}};
        for (int i = 1; i <= 6; ++i) voices.emplace(stage::formatString("MOUSE_ZI%d", i), 1.0f);
        writeSounds(voices);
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
        for (const char* bg : {"mouse/1/mouse1_bg.png", "mouse/2/mouse2_bg.png", "mouse/3/mouse3_bg.png"}) picture(bg, 16, 9);
        addMouseFrames();
    }

    // The sprite frames the loading scene would have put into the cache from the Mouse story's sheet.
    static void addMouseFrames() {
        for (int i = 0; i < 2; ++i) {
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
    void addStoryFrames() override {
        StoryTest::addStoryFrames();
        addMouseFrames();
    }

    // Cuts the opening talk once the guide is down, and waits for its leave: play begins.
    void openPlay(Mouse1* e) {
        wait(1.05);
        ASSERT_TRUE(e->isMentorShown());
        tapNothing();
        wait(1.05);
        ASSERT_EQ(e->getState(), Mouse1::ALARM);
        ASSERT_TRUE(e->canTap());
        effectsPlayed();
        voicesPlayed();
    }
    void tapPart(Mouse1* e, Mouse1::TrapPart part) {
        stage::Sprite* sprite = e->getSprite(spriteOf(part));
        ASSERT_NE(sprite, nullptr);
        tapAt(worldCentre(sprite));
    }
    // Runs frames until the step is over: touch open again with the mouse at rest, or, once the trap
    // is undone, the mouse at the end of its last walk.
    void settle(Mouse1* e) {
        for (int frame = 0; frame < 60 * 15; ++frame) {
            // Once finished, touch stays locked: the step is over when the last character has gone
            // and the mouse has walked.
            const bool characterGone = !e->getZiSprite() || !e->getZiSprite()->isVisible();
            const bool over = e->isState(Mouse1::FINISHED) ? characterGone && !e->isMouseBusy()
                                                           : e->canTap() && !e->isMouseBusy();
            if (over) return;
            host().step(1);
        }
        ADD_FAILURE() << "the step did not end within 15 s";
    }
    static std::vector<std::string> praise(const std::vector<std::string>& voices) {
        std::vector<std::string> found;
        for (const std::string& v : voices) {
            if (v.rfind("a_right", 0) == 0) found.push_back(v);
        }
        return found;
    }

    // The table: each tap, then the step played out, then what it left.
    void playParts(Mouse1* e, const std::vector<PartTap>& taps) {
        int row = 0;
        for (const PartTap& t : taps) {
            SCOPED_TRACE(stage::formatString("row %d: %s", row++, spriteOf(t.part)));
            effectsPlayed();
            voicesPlayed();
            tapPart(e, t.part);
            std::vector<std::string> effects = effectsPlayed();
            settle(e);
            std::vector<std::string> voices = voicesPlayed();

            EXPECT_EQ(e->getState(), t.stateAfter);
            EXPECT_EQ(e->getProgress(), t.progressAfter);
            EXPECT_EQ(e->isDone(t.part), t.outcome != Outcome::WRONG);
            const std::vector<std::string> heard = praise(voices);
            if (t.praise) {
                EXPECT_EQ(heard, std::vector<std::string>{stage::formatString("a_right%d", t.praise)});
            } else {
                EXPECT_TRUE(heard.empty());
            }
            const std::string zi = stage::formatString("MOUSE_ZI%d", static_cast<int>(t.part) + 1);
            EXPECT_EQ(count(voices, zi), t.outcome == Outcome::RIGHT ? 1 : 0) << zi;
            if (t.outcome == Outcome::RIGHT) {
                ASSERT_NE(e->getZiSprite(), nullptr);
                EXPECT_EQ(e->getZiSprite()->getResourceName(), stage::formatString("mouse_zi%d.png", static_cast<int>(t.part)));
            }
            // The click of every part but the door, done or not.
            EXPECT_EQ(count(effects, "m4.mp3"), t.part == Mouse1::PART_DOOR ? 0 : 1);
            if (t.outcome == Outcome::IGNORED) {
                EXPECT_EQ(effects.size(), 1u) << "a done part only clicks";
            }

            stage::Sprite* mouse = e->getSprite("mouse");
            ASSERT_NE(mouse, nullptr);
            EXPECT_NEAR(mouse->getPositionX(), t.mouseAt.x, 0.01f);
            EXPECT_NEAR(mouse->getPositionY(), t.mouseAt.y, 0.01f);
        }
    }

    // A named sprite's look as built.
    struct Built {
        const char* name;
        const char* frame;
        Vec2 at;
        Vec2 anchor;
        int z;
        float scale;
        bool inClip;  // a child of an inverted clipping node (z is then the clipping node's)
    };
    void expectBuilt(Mouse1* e, const std::vector<Built>& objects) {
        for (const Built& b : objects) {
            SCOPED_TRACE(b.name);
            stage::Sprite* s = e->getSprite(b.name);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->getResourceName(), b.frame);
            EXPECT_NEAR(s->getPositionX(), b.at.x, 0.01f);
            EXPECT_NEAR(s->getPositionY(), b.at.y, 0.01f);
            EXPECT_EQ(s->getAnchorPoint(), b.anchor);
            EXPECT_FLOAT_EQ(s->getScaleY(), b.scale);
            stage::Node* holder = s;
            if (b.inClip) {
                auto* clip = dynamic_cast<stage::ClippingNode*>(s->getParent());
                ASSERT_NE(clip, nullptr);
                EXPECT_TRUE(clip->isInverted());
                ASSERT_NE(clip->getStencil(), nullptr);
                holder = clip;
            }
            EXPECT_EQ(holder->getParent(), e);
            EXPECT_EQ(holder->getLocalZOrder(), b.z);
        }
    }
};

}  // namespace mousetest
