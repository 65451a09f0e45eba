// BiHuaLayer: the character page's stroke-order player.
//
// It shows one character (slot 4 of its config_zi: the writing sequence, whose last frame is the
// whole character) under four buttons: refresh (tag 1002), all steps (1003), step by step (1004) and
// next step (1005). All steps plays the whole sequence once with the character's voice; step by step
// plays the first stroke with its own voice, and each next step the following one, until the last
// stroke has been played and next step is disabled again. Stroke k runs from frame step[k] to frame
// step[k + 1] - 1. The layer is an invisible colour layer of 500 x 250 that the page puts at
// (250, 90) on its background and removes (with clean-up) when another mode is chosen.
//
// The stroke animations are kept in the shared animation cache under "%dto%d" (first frame, frame
// after the last): the names hold only the frame range, so the page empties that cache whenever
// another character is chosen. A step range that is empty, reversed or past the sequence plays
// nothing (logged) instead of reading frames that do not exist.
// Not here: choosing the character or the mode (HelloWorld).
// Depends on: ConfigPage, PageModeParts, engine/scene (LayerColor, Sprite, Menu), engine/actions (Animate),
// engine/assets (AnimationCache), engine/audio.
#pragma once

#include <string>

#include "Classes/ConfigPage.h"
#include "engine/base/Ref.h"
#include "engine/scene/LayerColor.h"

namespace stage {
class Animation;
class Menu;
class Sprite;
}  // namespace stage

class BiHuaLayer : public stage::LayerColor {
public:
    static constexpr int kTagRefresh = 1002;
    static constexpr int kTagAllStep = 1003;
    static constexpr int kTagSubStep = 1004;
    static constexpr int kTagNextStep = 1005;
    static constexpr int kZiZ = 5;
    static constexpr int kSequenceSlot = 4;

    static stage::RefPtr<BiHuaLayer> create();

    ~BiHuaLayer() override;
    // The layer itself: size, anchor, the four buttons.
    bool init() override;
    // Takes its own copy of the character, enables all steps and step by step, shows the whole
    // character. Always true.
    virtual bool init(const config_zi& zi);

    // Shows a sprite frame by name in the character sprite (made on first use), its actions stopped.
    void setZi(const std::string& frameName);
    // Enables or disables the buttons refresh, all steps, step by step, next step.
    void setClickState(bool refresh, bool all, bool step, bool next);
    // STATE_START, STATE_SUBSTEP or STATE_NORMAL to the four enables; other states are ignored.
    void setClickState(StateType state);
    // Slot-4 frames from to to - 1, each ani_delay / 10 s, cached as "%dto%d"; null when the range
    // holds no frame of the sequence.
    stage::RefPtr<stage::Animation> getAnimation(int from, int to);
    // ALLSTEPSOUND: the character's end_voice; SUBSTEPSOUND: the sound of stroke currentStep.
    void playeSound(SoundType type);

    // The button actions.
    void allstep();
    void substep();
    void nextstep();
    void restart();

    stage::Sprite* getZiSprite() const { return ziSprite; }
    stage::Menu* getButtons() const { return buttons; }
    int getPlayMode() const { return playMode; }
    int getCurrentStep() const { return currentStep; }
    const config_zi& getConfig() const { return config; }
    std::string getDescription() const override { return "BiHuaLayer"; }

private:
    // The frame name of slot-4 frame `index`.
    std::string frameName(int index) const;
    // Runs `animation` once on the character sprite after stopping what it ran (nothing when null).
    void playOnce(stage::RefPtr<stage::Animation> animation);

    stage::Sprite* ziSprite = nullptr;  // child of this layer
    config_zi config;
    int playMode = 0;                   // 0 new, 1 after all steps, 2 after step by step
    stage::Menu* buttons = nullptr;     // child of this layer
    int currentStep = 1;                // the next stroke of step-by-step mode
};
