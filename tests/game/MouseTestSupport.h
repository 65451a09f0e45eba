// What the three Mouse episodes' tests share: opening play (the guide's talk cut short), tapping a
// trap part, waiting until a step has played out, and running an episode's order of parts as a table
// of taps with the state, progress, praise number and mouse position each one leaves.
#pragma once

#include <string>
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
