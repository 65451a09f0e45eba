// Cdongwu: the animal train, the first of the three train scenes.
//
// Five characters (马 牛 羊 犬 兔) float above a train of five animal cars. The boy on the train
// speaks, then the guide bear comes down, talks and goes back up (a touch cuts the talk short); from
// then on the child drags each character onto its animal. A right drop seats it with its voice and a
// reward voice 1 s later; a wrong drop sends it home with a wrong voice. When all five sit, "end.mp3"
// plays, the train leaves to the right (150 points a second), and once the horse has reached x 1000
// the animals and characters are taken away and a pulsing go sign shows; the next touch slides the
// stone tablets (Czashibei) in from the bottom directly, without the loading scene.
// Smoke puffs count frames of the 1/60 s clock (every 30 frames, every 10 during the departure) on a
// counter kept across scenes; the whistle repeats every 2 s while it is on.
// Every sound is played directly as an engine effect. The slots are 0 to 4 here (slot 1 is index 0).
// Not here: the loading of the train pictures (the loading scene, for scenes 25 to 30).
// Depends on: engine/scene, engine/actions, engine/input, TrainParts, SelectManager, Game, Czashibei.
#pragma once

#include <array>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace stage {
class Event;
class Sprite;
class Touch;
}  // namespace stage

class Cdongwu : public stage::Layer {
public:
    static constexpr int kSlots = 5;
    static constexpr float kDepartureEndX = 1000.0f;
    static constexpr int kDepartPuffFrames = 10;
    static constexpr int kPuffFrames = 30;

    static stage::RefPtr<Cdongwu> create();
    static stage::RefPtr<stage::Scene> createScene();
    // The frame counter of the smoke puffs, kept across scenes (tests read and set it).
    static int& puffCounter();

    ~Cdongwu() override = default;
    void update(float dt) override;
    bool init() override;
    bool touchBegan(stage::Touch* touch, stage::Event* event);
    void touchMoved(stage::Touch* touch, stage::Event* event);
    void touchEnded(stage::Touch* touch, stage::Event* event);
    void touchCancelled(stage::Touch* touch, stage::Event* event);
    void keyReleased(int key, stage::Event* event);

    // Layout.
    void addbg();
    void addzi();
    void addhuoche();
    void addlunzi();
    void addzhiyin();
    void addxiaohai();

    // The boy, then the bear's routine.
    void playXiaoVoiceCallBack(float dt);
    void playZhiYinChangeAnimation();
    void playZhiYinJumpAnimation();
    void playZhiYinShuoHuaAnimation();
    void playzhiyin2(float dt);
    void playZHiYinShuoHuaAnimationCallBack(float dt);
    void playZiNodeAnimation();
    void changzhiyinstate();
    void endWu();

    // A character picked up, sent home, seated; its reward voice.
    void playZiPullAnimation(int slot);
    void playZiMoveBackCallBack(int slot);
    void isziendCallBack(int slot);
    void palyzivoice(int slot);
    // The given names of the per-slot steps above, slots 1 to 5 (index 0 to 4), one line each.
    void playZi1PullAnimation() { playZiPullAnimation(0); }
    void playZi2PullAnimation() { playZiPullAnimation(1); }
    void playZi3PullAnimation() { playZiPullAnimation(2); }
    void playZi4PullAnimation() { playZiPullAnimation(3); }
    void playZi5PullAnimation() { playZiPullAnimation(4); }
    void playZi1MoveBackCallBack() { playZiMoveBackCallBack(0); }
    void playZi2MoveBackCallBack() { playZiMoveBackCallBack(1); }
    void playZi3MoveBackCallBack() { playZiMoveBackCallBack(2); }
    void playZi4MoveBackCallBack() { playZiMoveBackCallBack(3); }
    void playZi5MoveBackCallBack() { playZiMoveBackCallBack(4); }
    void iszi1endCallBack() { isziendCallBack(0); }
    void iszi2endCallBack() { isziendCallBack(1); }
    void iszi3endCallBack() { isziendCallBack(2); }
    void iszi4endCallBack() { isziendCallBack(3); }
    void iszi5endCallBack() { isziendCallBack(4); }
    void palyzi1voice(float /*dt*/) { palyzivoice(0); }
    void palyzi2voice(float /*dt*/) { palyzivoice(1); }
    void palyzi3voice(float /*dt*/) { palyzivoice(2); }
    void palyzi4voice(float /*dt*/) { palyzivoice(3); }
    void palyzi5voice(float /*dt*/) { palyzivoice(4); }
    void addnum();
    void playEndVoice(float dt);
    void playEndAnimation();
    void removeyan(stage::Node* puff);
    void playWu();

    // Action builders.
    static stage::RefPtr<stage::RepeatForever> node();
    static stage::RefPtr<stage::Sequence> zimove();
    static stage::RefPtr<stage::Sequence> huochescale();
    static stage::RefPtr<stage::RepeatForever> scale();
    static stage::RefPtr<stage::MoveBy> moveby();
    static stage::RefPtr<stage::RepeatForever> movebyzi();

    std::string getDescription() const override { return "Cdongwu"; }

    // The scene's state, in the order the scene keeps it (node pointers are owned by the scene graph).
    stage::Sprite* background = nullptr;
    int state = 1;        // 1 introduction, 2 play, 3 departure
    int placedCount = 0;  // characters seated; 6 once the end has begun
    std::array<stage::Sprite*, kSlots> ziSprite{};
    std::array<stage::Sprite*, kSlots> animal{};  // animal[0] (the horse) is null once the train has left
    stage::Sprite* train = nullptr;
    stage::Sprite* wheels = nullptr;
    stage::Sprite* child = nullptr;
    stage::Sprite* guide = nullptr;
    stage::Sprite* goSign = nullptr;
    stage::Vec2 touchBeganPos, touchMovedPos, touchEndedPos;
    std::array<bool, kSlots> dragging{};
    bool guideTalking = false;
    std::array<bool, kSlots> ziDone{};
    bool guideBusy = false;
    bool goShown = false;
    int whistleOn = 0;
    float whistleTimer = 0.0f;
};
