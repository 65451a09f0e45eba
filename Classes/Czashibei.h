// Czashibei: the stone tablets, the second of the three train scenes.
//
// Five stone tablets hide the five characters; the train with its animal cars waits off the left
// edge. The boy speaks, the bear comes down and talks (a touch cuts it short) and goes back up; the
// first time, a shovel flies in over a dark veil to its stand and the touch listener is added. The
// child drags the shovel onto a tablet: it digs, the tablet breaks, the character pops up with its
// voice and a reward voice 1 s later. When all five are out the train pulls the cars, which carry
// the characters, across the screen ("huoche.mp3" looped); once the horse car reaches x 1024 a
// pulsing go sign shows, and a touch anywhere stops the looped rumble and slides the going-home scene
// (Cbackhome) in from the bottom directly, without the loading scene.
// Smoke puffs count frames of the 1/60 s clock (every 30 frames, every 10 in the departure); the
// whistle repeats every 2 s while it is on. Every sound is an engine effect. Slots are 0 to 4 here.
// Depends on: engine/scene, engine/actions, engine/input, TrainParts, SelectManager, Game, Cbackhome.
#pragma once

#include <array>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace stage {
class Event;
class LayerColor;
class Sprite;
class Touch;
}  // namespace stage

class Czashibei : public stage::Layer {
public:
    static constexpr int kSlots = 5;
    static constexpr float kGoX = 1024.0f;
    static constexpr stage::Vec2 kStandAt{750.0f, 500.0f};

    static stage::RefPtr<Czashibei> create();
    static stage::RefPtr<stage::Scene> createScene();

    ~Czashibei() override = default;
    void update(float dt) override;
    bool init() override;
    bool touchBegan(stage::Touch* touch, stage::Event* event);
    void touchMoved(stage::Touch* touch, stage::Event* event);
    void touchEnded(stage::Touch* touch, stage::Event* event);
    void touchCancelled(stage::Touch* touch, stage::Event* event);
    void keyReleased(int key, stage::Event* event);

    // The opening: the boy, the bear, the shovel's entrance.
    void playXizoHaiSpeakAnimation();
    void playXizoHaiSpeakAnimationCallBack(float dt);
    void playzhiyinAnimation();
    void playzhiyinAnimationCallBack();
    void playzhiyinAnimationCallBackCallBack();
    void playZhiyinSpeakCallBack(float dt);
    void playZhiyinJumpBackCallBack();
    void playZHiYinChangeBackCallBack();
    void changezhiyinstate();
    void endWu();
    void addchanzi();
    void playChanziAnimationCallBack();
    void playChanziMoveBackCallBack();

    // Digging a tablet (slot 0 to 4).
    void addChanziAndPlayDigAnimation(stage::Vec2 position, int slot);
    void digShibeiCallBack(stage::Node* digging);
    void addZiWhenDigShibei(int slot);
    void addnumWhenZiJumpEnd(stage::Node* character);
    void playzivoice(int slot);
    // The given names of the reward step above, slots 1 to 5 (index 0 to 4), one line each.
    void playzi1voice(float /*dt*/) { playzivoice(0); }
    void playzi2voice(float /*dt*/) { playzivoice(1); }
    void playzi3voice(float /*dt*/) { playzivoice(2); }
    void playzi4voice(float /*dt*/) { playzivoice(3); }
    void playzi5voice(float /*dt*/) { playzivoice(4); }
    void playEndAnimation();
    void endCallBack();
    void playWu();
    void removeyan(stage::Node* puff);

    // Action builders.
    static stage::RefPtr<stage::RepeatForever> scale();
    static stage::RefPtr<stage::MoveBy> moveby();
    static stage::RefPtr<stage::RepeatForever> zimoveby();
    // A puff's drift: up 200 in 2 s (the opening and the digging), up 300 in 1 s (the departure).
    static stage::RefPtr<stage::Sequence> yanpiao();
    static stage::RefPtr<stage::Sequence> yanpiao1();

    std::string getDescription() const override { return "Czashibei"; }

    // The scene's state, in the order the scene keeps it (node pointers are owned by the scene graph).
    bool guideTalking = false;
    bool shovelHeld = false;
    int phase = 0;  // 0 opening, 1 digging, 2 departure
    int freedCount = 0;
    int puffFrameCounter = 0;
    bool guideBusy = false;
    stage::LayerColor* veil = nullptr;
    stage::Sprite* guide = nullptr;
    stage::Sprite* train = nullptr;
    std::array<stage::Sprite*, kSlots> animal{};  // rabbit, dog, sheep, cow, horse
    stage::Sprite* wheels = nullptr;
    stage::Sprite* child = nullptr;
    std::array<stage::Sprite*, kSlots> tablet{};  // null once broken
    stage::Sprite* digShovel = nullptr;
    stage::Sprite* shovel = nullptr;
    stage::Sprite* goSign = nullptr;
    stage::Vec2 touchBeganPos, touchMovedPos, touchEndedPos;
    std::array<stage::Sprite*, kSlots> ziSprite{};  // rabbit, dog, sheep, cow, horse
    std::array<bool, kSlots> tabletDug{};
    bool whistleOn = false;
    float whistleTimer = 0.0f;
    // The looped rumble of the departure, stopped when going home slides in (0 while none plays).
    unsigned trainSoundId = 0;
};
