// KaiChang: the opening scene, the title screen between the splash and the room.
//
// It shows the title picture with a disc turning 180 degrees every 2.0 s; a tap on the disc plays
// "s1.wav" and slides the room (a MainScene built at once, on the resources the loading scene loaded
// for this scene) in from the bottom edge over 1.0 s, without going through the loading scene. After
// that tap, taps do nothing. The music switch at the top right turns the background music ("zhu.wav")
// on and off and saves the setting. The back key opens the exit dialog (CAlertView, tag 2220) and
// closes it again; the menu key does nothing. A touch that reaches this layer while the dialog is up
// blocks disc taps for 0.1 s.
//
// The promotion button (TuiGuang::getButton) sits at the top left; building the scene starts the
// promotion service's one background fetch, and leaving for the room ends its update prompt.
//
// The layer never claims a touch: its listener only looks at the touch's start.
// Depends on: engine/scene (Sprite, Menu, MenuItemImage, MenuItemToggle, transitions), engine/actions,
// engine/input, engine/audio, Game, MainScene, CAlertView, DataCollection, TuiGuang.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace stage {
class Event;
class MenuItemToggle;
class Sprite;
class Touch;
}  // namespace stage

class KaiChang : public stage::Layer {
public:
    static constexpr int kAlertTag = 2220;
    static constexpr int kAlertZ = 100;
    static constexpr int kMusicZ = 10;
    static constexpr int kPromotionZ = 200;
    static constexpr float kDiscTurnSeconds = 2.0f;
    static constexpr float kDiscTurnDegrees = 180.0f;
    static constexpr float kTransitionSeconds = 1.0f;
    static constexpr float kBlockSeconds = 0.1f;
    static constexpr const char* kMusic = "zhu.wav";

    static stage::RefPtr<KaiChang> create();

    bool init() override;
    // The music switch: a toggle of the plain (on) and the grey (off) picture; starts or stops the music.
    void initlizeMusic();
    // The switch was toggled: flips Game::music, applies it to the music and saves the progress.
    void musicCallBack(stage::Ref* sender);
    // The disc tap (or the short block while the exit dialog is up). Returns false: never claims.
    bool touchBegan(stage::Touch* touch, stage::Event* event);
    // Opens or closes the exit dialog; `key` is the engine's key code number.
    void keyReleased(int key, stage::Event* event);
    // The 0.1 s block is over.
    void canTap(float dt);

    bool isTapBlocked() const { return tapBlocked; }
    stage::Sprite* getDisc() const { return disc; }
    stage::MenuItemToggle* getMusicToggle() const { return musicToggle_; }

    std::string getDescription() const override { return "KaiChang"; }

private:
    bool tapBlocked = false;              // taps on the disc are ignored
    stage::Sprite* disc = nullptr;        // the turning disc (owned by the layer)
    stage::MenuItemToggle* musicToggle_ = nullptr;  // the music switch (owned by its menu)
};
