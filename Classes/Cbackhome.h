// Cbackhome: going home, the last of the three train scenes and the end of the train story.
//
// The five characters ride on their animal cars at the bottom; behind a fence above wait the five
// animal heads. The boy speaks, the bear comes down and talks (a touch cuts it short) and goes back
// up; then the touch listener is added. The child drags each character to its animal's head: a right
// drop seats it under the head with its voice, a reward voice 1 s later and a large picture of the
// character that fades in and out; a wrong drop glides it back to its car (it cannot be picked up
// until it is there) with a wrong voice. The name voice starts with a drag's first movement. After
// the fifth large picture the bear speaks a last time; a first finish records the story as finished,
// saves the progress at once and shows the story's prop over a dark veil, a later one a pulsing go
// button; the next touch returns to the main scene through the loading scene.
// Smoke puffs count frames of the 1/60 s clock (one every 30 frames, the first on the first frame);
// the whistle repeats every 2 s while it is on. Every sound is an engine effect. Slots are 0 to 4.
// Depends on: engine/scene, engine/actions, engine/input, TrainParts, SelectManager, Game.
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

class Cbackhome : public stage::Layer {
public:
    static constexpr int kSlots = 5;
    static constexpr int kTrainStory = 1;  // the train story's index in Game's story flags
    static constexpr const char* kPropFile = "main/main_daoju1_1.png";
    static constexpr const char* kGoFile = "button/button_go.png";

    static stage::RefPtr<Cbackhome> create();
    static stage::RefPtr<stage::Scene> createScene();

    ~Cbackhome() override = default;
    void update(float dt) override;
    bool init() override;
    bool touchBegan(stage::Touch* touch, stage::Event* event);
    void touchMoved(stage::Touch* touch, stage::Event* event);
    void touchEnded(stage::Touch* touch, stage::Event* event);
    void touchCancelled(stage::Touch* touch, stage::Event* event);
    void keyReleased(int key, stage::Event* event);

    // The opening.
    void playzhiyinChangeAnimation(float dt);
    void palyZhiyinSpeakVoice();
    void playZhiyinSpeakCallBack(float dt);
    void startLisenter();
    void zhiyinstate();
    void endWu();

    // A character (slot 0 to 4) pulled, seated, sent back.
    stage::RefPtr<stage::RepeatForever> zipullAnimation(int slot);
    void ziCorrectCallBack(int slot);
    void ziErrorCallBack(int slot);
    void ziendCallBack(int slot);
    void playzivoice(int slot);
    // The given names of the per-slot steps above, slots 1 to 5 (index 0 to 4), one line each.
    stage::RefPtr<stage::RepeatForever> zi1pullAnimation() { return zipullAnimation(0); }
    stage::RefPtr<stage::RepeatForever> zi2pullAnimation() { return zipullAnimation(1); }
    stage::RefPtr<stage::RepeatForever> zi3pullAnimation() { return zipullAnimation(2); }
    stage::RefPtr<stage::RepeatForever> zi4pullAnimation() { return zipullAnimation(3); }
    stage::RefPtr<stage::RepeatForever> zi5pullAnimation() { return zipullAnimation(4); }
    void zi1CorrectCallBack() { ziCorrectCallBack(0); }
    void zi2CorrectCallBack() { ziCorrectCallBack(1); }
    void zi3CorrectCallBack() { ziCorrectCallBack(2); }
    void zi4CorrectCallBack() { ziCorrectCallBack(3); }
    void zi5CorrectCallBack() { ziCorrectCallBack(4); }
    void zi1ErrorCallBack() { ziErrorCallBack(0); }
    void zi2ErrorCallBack() { ziErrorCallBack(1); }
    void zi3ErrorCallBack() { ziErrorCallBack(2); }
    void zi4ErrorCallBack() { ziErrorCallBack(3); }
    void zi5ErrorCallBack() { ziErrorCallBack(4); }
    void zi1endCallBack() { ziendCallBack(0); }
    void zi2endCallBack() { ziendCallBack(1); }
    void zi3endCallBack() { ziendCallBack(2); }
    void zi4endCallBack() { ziendCallBack(3); }
    void zi5endCallBack() { ziendCallBack(4); }
    void playzi1voice(float /*dt*/) { playzivoice(0); }
    void playzi2voice(float /*dt*/) { playzivoice(1); }
    void playzi3voice(float /*dt*/) { playzivoice(2); }
    void playzi4voice(float /*dt*/) { playzivoice(3); }
    void playzi5voice(float /*dt*/) { playzivoice(4); }

    // The end.
    void fadeoutCallBack();
    void gameOver();
    void gameOverCallBack();
    void gameOverCallBackCallBack(float dt);
    void gameOverCallBackCallBackCallBack();
    void showgo();
    // A first finish: opens the character page, lights the prop, passes the story, sets the new-prop
    // flag and saves; nothing when the story was passed before.
    void recordFinish();
    void realEnd();
    void playWu();
    void removeyan(stage::Node* puff);

    // Action builders.
    static stage::RefPtr<stage::Sequence> huochescale();
    static stage::RefPtr<stage::Sequence> zimove(const stage::Node* character);
    static stage::RefPtr<stage::Sequence> yanpiao();

    std::string getDescription() const override { return "Cbackhome"; }

    // The scene's state, in the order the scene keeps it (node pointers are owned by the scene graph).
    stage::Sprite* goButton = nullptr;
    std::array<int, kSlots> pulled{};
    int puffFrameCounter = 29;
    bool guideBusy = false;
    std::array<stage::Sprite*, kSlots> animal{};  // horse, cow, sheep, dog, rabbit
    stage::Sprite* train = nullptr;
    int fadeCount = 0;
    stage::Sprite* child = nullptr;
    stage::Sprite* wheels = nullptr;
    stage::Sprite* guide = nullptr;
    std::array<stage::Sprite*, kSlots> head{};  // rabbit, dog, horse, cow, sheep
    std::array<stage::Sprite*, kSlots> ziSprite{};
    stage::Vec2 touchBeganPos, touchMovedPos, touchEndedPos;
    std::array<bool, kSlots> dragging{};
    bool guideTalking = false;
    std::array<bool, kSlots> ziBusy{};
    stage::LayerColor* rewardVeil = nullptr;
    stage::Sprite* prop = nullptr;
    int listenerPhase = 1;
    bool whistleOn = false;
    float whistleTimer = 0.0f;
    // Not part of the scene's own state: characters seated so far, and whether the story was not
    // finished before this visit (decided at the start, so that recording it early still ends in
    // the prop).
    int seatedCount = 0;
    bool firstFinish = false;
};
