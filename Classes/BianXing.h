// BianXing: the character page's glyph transformation, the first mode a chosen character opens on.
//
// It plays the opening (slot 3) with the character's voice and rests on its frame. A tap on the
// character plays slot 2 once, silently; dragging it loops slot 2 with the touch voice looped, and
// on release it glides back to its place in 0.5 s, when every effect stops and the character's voice
// plays. The transform button (tag 1005) plays slot 1 with the voice; afterwards the character
// refuses touches until refresh (tag 1004) shows its resting frame (zi_end) again. While it glides
// back (busy) touches, transform and refresh do nothing (refresh still clicks). The layer is an
// invisible colour layer of 500 x 250 that the page puts at (250, 90) on its background and removes
// (with clean-up) when another mode is chosen or a new character is carried.
//
// Animations are kept in the shared animation cache under the text of their slot's ani_path.
// Not here: choosing the character or the mode (HelloWorld).
// Depends on: ConfigPage, PageModeParts, engine/scene (LayerColor, Sprite, Menu), engine/actions (Animate, MoveTo),
// engine/assets (AnimationCache), engine/input, engine/audio.
#pragma once

#include <string>

#include "Classes/ConfigPage.h"
#include "engine/base/Ref.h"
#include "engine/scene/LayerColor.h"

namespace stage {
class Animation;
class Event;
class EventListenerTouchOneByOne;
class Menu;
class Sprite;
class Touch;
}  // namespace stage

class BianXing : public stage::LayerColor {
public:
    static constexpr int kTagRefresh = 1004;
    static constexpr int kTagTransform = 1005;
    static constexpr int kZiZ = 5;
    static constexpr int kTransformSlot = 1;
    static constexpr int kPullSlot = 2;
    static constexpr int kOpeningSlot = 3;
    static constexpr float kGlideSeconds = 0.5f;

    static stage::RefPtr<BianXing> create();

    ~BianXing() override;
    // The layer itself: size, the two buttons, the touch listener.
    bool init() override;
    // Takes its own copy of the character, shows the opening's first frame and plays the opening.
    // Always true.
    virtual bool init(const config_zi& zi);
    // Removes the touch listener and stops a touch voice still looping.
    void onExit() override;

    // Shows a sprite frame by name in the character sprite (made on first use), its actions stopped.
    void setZi(const std::string& frameName);
    // The slot's frames 0 to ani_num - 1, each ani_delay / 10 s, cached under its ani_path; slot 2
    // puts back the frame shown before it when stopped. Null when the slot has no frame.
    stage::RefPtr<stage::Animation> getAnimation(int slot);
    // TOUCHSOUND: touch_voice looped; ZISOUND: end_voice once; other values nothing.
    void playeSound(SoundType type);

    void begin();
    void pull();
    void tap();
    void callBack();
    void transform();
    void restar();

    bool begint(stage::Touch* touch, stage::Event* event);
    void move(stage::Touch* touch, stage::Event* event);
    void end(stage::Touch* touch, stage::Event* event);
    void cancle(stage::Touch* touch, stage::Event* event);

    stage::Sprite* getZiSprite() const { return ziSprite; }
    stage::Menu* getButtons() const { return buttons; }
    StateType getState() const { return bxState; }
    bool isBusy() const { return busy; }
    const config_zi& getConfig() const { return config; }
    std::string getDescription() const override { return "BianXing"; }

private:
    // Stops the character's actions and shows zi_end.
    void rest();
    // Stops the looped touch voice, if one plays.
    void stopTouchVoice();

    config_zi config;
    stage::Sprite* ziSprite = nullptr;  // child of this layer
    stage::Menu* buttons = nullptr;     // child of this layer
    stage::RefPtr<stage::EventListenerTouchOneByOne> touchListener;
    StateType bxState = STATE_CREATED;
    bool busy = false;
    unsigned touchVoice = 0;            // the looped touch voice playing, or AudioEngine::NO_EFFECT
};
