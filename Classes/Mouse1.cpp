// Mouse 1: the trap, its six parts, the characters, the mouse, and the episode's guide and end.
#include "Classes/Mouse1.h"

#include <algorithm>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"

namespace {

using stage::Vec2;

// Anchor points as fractions of a sprite's size: a sprite with kBottomMiddle scales about its
// foot, so the pits keep standing on their spot while they breathe.
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kBottomMiddle{0.5f, 0.0f};

// ---- the parts every Mouse episode places alike -----------------------------------------------------
constexpr const char* kWireFrame = "mouse_dian.png";
constexpr Vec2 kUpperWireAt{508.4f, 88.5f};
constexpr Vec2 kLowerWireAt{512.6f, 23.7f};
constexpr int kWireZ = 7;
constexpr const char* kWireEndFrame = "mouse_dianmen.png";
constexpr Vec2 kWireEndsAt[2] = {{9.9f, 22.1f}, {9.9f, 87.7f}};
constexpr Vec2 kMirroredWireEndsAt[2] = {{1014.0f, 87.2f}, {1014.0f, 22.8f}};
constexpr int kWireEndZ = 9;
constexpr const char* kAlarmBaseFrame = "mouse_diandi.png";
constexpr Vec2 kAlarmBaseAt{1036.1f, 53.0f};
constexpr int kAlarmBaseZ = 10;
constexpr const char* kAlarmFrame = "mouse_diankai.png";
constexpr Vec2 kAlarmAt{1034.0f, 46.5f};
// The lever's anchor is its bottom right corner, so kAlarmAt is where that corner sits and the
// turn to -60 degrees swings the lever about it.
constexpr Vec2 kAlarmAnchor{1.0f, 0.0f};
constexpr int kAlarmZ = 11;
constexpr float kAlarmTurnSeconds = 0.5f;
constexpr float kAlarmTurnedTo = -60.0f;
constexpr const char* kLightFrame = "mouse_dianguang.png";
// The light is a child of a wire, so these points are measured from the wire's corner, not the
// screen's. It runs from 1311 to -240, 1551 points in 2 s, from right to left.
constexpr Vec2 kLightFrom{1311.0f, 10.5f};  // in the wire's own space
constexpr Vec2 kLightTo{-240.0f, 10.5f};
constexpr float kLightSeconds = 2.0f;
// This z orders the light among the wire's own children only. Against the rest of the layer it
// counts with the wire's z of 7, so it passes under the wire ends (9), the alarm base (10) and the
// lever (11).
constexpr int kLightZ = 7;

constexpr Vec2 kRightDoorAt{548.4f, 64.1f};
constexpr Vec2 kLeftDoorAt{473.0f, 64.2f};
constexpr int kRightDoorZ = 5;
constexpr int kLeftDoorZ = 6;
constexpr float kDoorShake = 5.0f;
constexpr float kDoorShakeSeconds = 0.2f;
// Used with opposite signs for the two doors, both to open and to close, so a failed opening ends
// where it began.
constexpr float kDoorOpenBy = 63.0f;
constexpr float kDoorOpenSeconds = 1.0f;
constexpr float kDoorCloseSeconds = 0.2f;

constexpr float kPitBreathScaleY = 0.95f;
constexpr float kPitBreathSeconds = 0.3f;
constexpr float kPitJumpSeconds = 1.0f;
constexpr float kPitJumpHeight = 100.0f;
constexpr float kRightPitPressedScale = 0.8f;
constexpr float kRightPitPressSeconds = 0.1f;
constexpr const char* kMouthAfterRightPit = "mouse_mouth1.png";
constexpr const char* kMouthAfterLeftPit = "mouse_mouth2.png";

constexpr const char* kStoneFrame = "mouse_stone.png";
constexpr float kStoneJumpSeconds = 1.0f;
constexpr float kStoneJumpHeight = 200.0f;
constexpr float kStoneRiseRate = 0.2f;
constexpr float kStoneBackSeconds = 0.2f;

constexpr const char* kBarricadeFrame = "mouse_barricade.png";
// The barricade starts 67 points above its stencil (452.1 - 385.1), which is exactly
// kBarricadeSinkBy. The three values must change together: otherwise a piece stays in view after
// the sinking, or a failed try brings the barricade back to the wrong height.
constexpr Vec2 kBarricadeAt{509.0f, 452.1f};
constexpr Vec2 kBarricadeStencilAt{509.0f, 385.1f};
constexpr int kBarricadeClipZ = 1;
constexpr int kBarricadeZ = 1;
constexpr float kBarricadeSinkBy = 67.0f;
constexpr float kBarricadeSinkSeconds = 3.0f;
constexpr float kBarricadeShake = 2.0f;
constexpr float kBarricadeShakeSeconds = 0.08f;
constexpr float kBarricadeBackSeconds = 0.2f;

constexpr float kSwitchPressedScale = 1.2f;
constexpr float kSwitchPressSeconds = 0.2f;
constexpr float kSwitchRock = 5.0f;
constexpr float kSwitchRockSeconds = 0.2f;
constexpr float kSwitchPulseScale = 0.9f;
constexpr float kSwitchPulseSeconds = 0.4f;
constexpr float kSettleSeconds = 0.2f;  // the pause between a part's action and its outcome

constexpr const char* kMouseFrame = "mouse.png";
constexpr Vec2 kMouseAt{792.0f, 60.4f};
constexpr int kMouseZ = 12;
constexpr float kMouseLookBackSeconds = 1.0f;
constexpr float kMouseShiWangPause = 0.5f;

constexpr const char* kSecondVoiceFile = "mouse1_1.wav";
// Counted from the start of the first voice, because mentorSpeak schedules the second one right
// after starting the first.
constexpr float kSecondVoiceAfter = 4.5f;
constexpr float kSecondVoiceLeaveAfter = 5.0f;

// ---- sounds ----------------------------------------------------------------------------------------
constexpr const char* kClick = "m4.mp3";
constexpr const char* kAlarmRing = "jingbao.wav";
constexpr const char* kDoorSound = "m3.wav";
constexpr const char* kPitSound = "menwi.wav";
constexpr const char* kStoneSound = "tanchu.wav";
constexpr const char* kBarricadeSound = "m6.wav";
constexpr const char* kWalkSound = "laoshuzou.wav";

}  // namespace

// The arrays hang together by position. `rules` is indexed by TrapPart and each entry gives the
// state in which the part succeeds and the state that follows, making the chain ALARM, DOOR,
// RIGHT_PIT, LEFT_PIT, STONE, BARRICADE, FINISHED. `hitOrder` has nothing to do with that chain:
// it only says which part gets a touch where several overlap. As the object is constinit, it is
// ready before any code runs.
constinit const Mouse1::TrapLayout Mouse1::kMouse1Layout = {
    .background = "mouse/1/mouse1_bg.png",
    .animationFile = "mouse/1/mouse1_animation.xml",
    .rightDoor = "mouse1_rightdoor.png",
    .leftDoor = "mouse1_leftdoor.png",
    .mouth = {"mouse_mouth0.png", {511.7f, 197.8f}, kMiddle, 3},
    .leftPit = {"mouse1_left.png", {80.6f, 128.1f}, kBottomMiddle, 2},
    .rightPit = {"mouse1_right.png", {959.2f, 128.8f}, kBottomMiddle, 1},
    .stoneSwitch = {"mouse1_stoneSwitch.png", {899.0f, 338.5f}, kMiddle, 1},
    .barricadeSwitch = {"mouse1_barricadeSwitch.png", {176.8f, 458.1f}, kMiddle, 2},
    .stoneSwitchIdle = SwitchIdle::ROCK_CLOCKWISE_FIRST,
    .barricadeSwitchIdle = SwitchIdle::ROCK_ANTICLOCKWISE_FIRST,
    .stoneAt = {512.0f, 183.0f},
    .stoneStencilAt = {512.0f, 154.9f},
    .stoneClipZ = 2,
    .barricadeZInClip = true,
    .rightDown = {"mouse1_rightdown.png", {980.5f, 195.2f}, kMiddle, 1},
    .kk = {"mouse_kk.png", {516.0f, 244.0f}, kMiddle, 13},
    .leftPitJumpTo = {44.5f, 135.0f},
    .stoneJumpTo = {512.0f, 213.5f},
    .stoneRiseTo = {512.0f, 270.5f},
    .stoneRiseSeconds = 0.2f,
    .walkTargets = kMouse1WalkTargets,
    .hitOrder = {PART_DOOR, PART_ALARM, PART_LEFT_PIT, PART_RIGHT_PIT, PART_STONE, PART_BARRICADE},
    .rules = {{
        {ALARM, DOOR},           // alarm
        {DOOR, RIGHT_PIT},       // door
        {RIGHT_PIT, LEFT_PIT},   // right pit
        {LEFT_PIT, STONE},       // left pit
        {STONE, BARRICADE},      // stone
        {BARRICADE, FINISHED},   // barricade
    }},
};

// ---------------------------------------------------------------------------------------------------
// Creation and build
// ---------------------------------------------------------------------------------------------------
stage::RefPtr<Mouse1> Mouse1::create() { return stage::createWithInit<Mouse1>(); }

Mouse1::Mouse1() : Mouse1(1) {}

// The number tells the episodes of the one story apart; the list of its three scenes is the same
// whichever number is passed.
Mouse1::Mouse1(int number) : StoryLayer({kMouseStory, {SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3}, number}) {}

// The order matters in places: the animation files are added before the guide and the mouse are
// built, and startOpening comes last because it sets the guide going and needs everything else in
// place. Updates are scheduled first, but none can run before init returns, and by then the state
// is OPENING.
bool Mouse1::init() {
    if (!stage::Layer::init()) return false;
    scheduleUpdate();
    if (stopsAudio()) {
        // The episode runs without music: the loading scene's music and every effect stop.
        stage::AudioEngine* audio = stage::AudioEngine::getInstance();
        audio->stopBackgroundMusic(true);
        audio->stopAllEffects();
    }
    listenForKeys();
    addBackground(layout().background);
    initlizeBeforeTrap();
    listenForTouches();
    addAnimationFiles({"mentor/mentor_animation.xml", "mouse/mouse_animation.xml", layout().animationFile});
    initlizeMentor();
    initlizeTrap();
    initlizeMouse();
    startOpening();
    return true;
}

// The state must be OPENING before the first update, since that is what keeps the alarm quiet
// during the guide's talk. Touch is locked as well, so no part of the trap can be set off while
// the guide speaks.
void Mouse1::startOpening() {
    setState(OPENING);
    lockedTouch();
    tapMentor(0.0f);
    addSelectButton();
}

void Mouse1::initlizeTrap() {
    initlizeAlarm();
    initlizeDoor();
    initlizePit();
    initlizeStone();
    initlizeBarricade();
}

// Only the two wires and the lever get names, because update, ziAppear and the touch code look
// them up later. The wire ends and the base are never looked up, so the layer alone keeps them.
void Mouse1::initlizeAlarm() {
    const std::pair<Vec2, const char*> wires[2] = {{kUpperWireAt, "guang1"}, {kLowerWireAt, "guang2"}};
    for (const auto& [at, name] : wires) {
        stage::RefPtr<stage::Sprite> wire = createSprite(kWireFrame);
        wire->setPosition(at);
        addChild(wire, kWireZ);
        addSprite(wire.get(), name);
    }
    for (Vec2 at : kWireEndsAt) {
        stage::RefPtr<stage::Sprite> end = createSprite(kWireEndFrame);
        end->setPosition(at);
        addChild(end, kWireEndZ);
    }
    for (Vec2 at : kMirroredWireEndsAt) {
        stage::RefPtr<stage::Sprite> end = createSprite(kWireEndFrame);
        // The right-hand ends use the same picture turned round by a negative x scale.
        end->setScale(-1.0f, 1.0f);
        end->setPosition(at);
        addChild(end, kWireEndZ);
    }
    stage::RefPtr<stage::Sprite> base = createSprite(kAlarmBaseFrame);
    base->setPosition(kAlarmBaseAt);
    addChild(base, kAlarmBaseZ);
    stage::RefPtr<stage::Sprite> lever = createSprite(kAlarmFrame);
    lever->setAnchorPoint(kAlarmAnchor);
    lever->setPosition(kAlarmAt);
    addChild(lever, kAlarmZ);
    addSprite(lever.get(), "alarm");
}

void Mouse1::initlizeDoor() {
    // The shake is two equal and opposite relative moves, so it returns to its start every 0.4 s
    // and never drifts. Being relative, it can go on while doorOpen moves the same door.
    auto door = [this](const char* frame, Vec2 at, int z, float firstShake, const char* name) {
        stage::RefPtr<stage::Sprite> sprite = createSprite(frame);
        sprite->setPosition(at);
        sprite->runAction(stage::RepeatForever::create(stage::Sequence::create(
            stage::MoveBy::create(kDoorShakeSeconds, {firstShake, 0.0f}),
            stage::MoveBy::create(kDoorShakeSeconds, {-firstShake, 0.0f}))));
        addChild(sprite, z);
        addSprite(sprite.get(), name);
    };
    // The opposite first shakes make the doors part by 5 points each and close again in step, so
    // the middle between them stays still. ziAppear relies on that middle.
    door(layout().rightDoor, kRightDoorAt, kRightDoorZ, kDoorShake, "rightdoor");
    door(layout().leftDoor, kLeftDoorAt, kLeftDoorZ, -kDoorShake, "leftdoor");
}

namespace {

// A sprite of the trap placed as the layout says.
void place(stage::Sprite* sprite, const Mouse1::Placement& placement) {
    // The breathing and the switch press both end at a scale of exactly 1.0, so a placement scale
    // other than 1 lasts only on sprites that run neither.
    sprite->setAnchorPoint(placement.anchor);
    sprite->setPosition(placement.at);
    if (placement.scale != 1.0f) sprite->setScale(placement.scale);
}

// The pits' breathing: squashed a little and back, forever.
stage::RefPtr<stage::Action> breathing() {
    return stage::RepeatForever::create(stage::Sequence::create(stage::ScaleTo::create(kPitBreathSeconds, 1.0f, kPitBreathScaleY),
                                                                stage::ScaleTo::create(kPitBreathSeconds, 1.0f, 1.0f)));
}

// A switch's press: bigger and back.
stage::RefPtr<stage::Action> switchPress() {
    // A rocking switch can run this without losing its rocking, as the press changes the scale and
    // the rocking the rotation.
    return stage::Sequence::create(stage::ScaleTo::create(kSwitchPressSeconds, kSwitchPressedScale),
                                   stage::ScaleTo::create(kSwitchPressSeconds, 1.0f));
}

}  // namespace

// Each idle action returns to its starting pose at the end of a round, so it can repeat forever
// without drift. A rock takes 0.8 s: 5 degrees one way, a rest, 5 degrees back, a rest.
stage::RefPtr<stage::Action> Mouse1::switchIdle(SwitchIdle idle) {
    if (idle == SwitchIdle::PULSE) {
        return stage::RepeatForever::create(stage::Sequence::create(stage::ScaleTo::create(kSwitchPulseSeconds, kSwitchPulseScale),
                                                                    stage::ScaleTo::create(kSwitchPulseSeconds, 1.0f)));
    }
    const float first = idle == SwitchIdle::ROCK_CLOCKWISE_FIRST ? kSwitchRock : -kSwitchRock;
    // Turning by 0 degrees for 0.2 s serves as the rest between two rocks.
    return stage::RepeatForever::create(stage::Sequence::create(
        stage::RotateBy::create(kSwitchRockSeconds, first), stage::RotateBy::create(kSwitchRockSeconds, 0.0f),
        stage::RotateBy::create(kSwitchRockSeconds, -first), stage::RotateBy::create(kSwitchRockSeconds, 0.0f)));
}

// The mouth has a name because closeRightPit and closeLeftPit change its picture later. In
// Mouse1's layout it has z 3, over the left pit (2) and the right pit (1).
void Mouse1::initlizePit() {
    const Placement& mouth = layout().mouth;
    stage::RefPtr<stage::Sprite> sprite = createSprite(mouth.frame);
    place(sprite.get(), mouth);
    addChild(sprite, mouth.z);
    addSprite(sprite.get(), "mouth");
    initlizeLeftPit();
    initlizeRightPit();
}

void Mouse1::initlizeLeftPit() {
    const Placement& pit = layout().leftPit;
    stage::RefPtr<stage::Sprite> sprite = createSprite(pit.frame);
    place(sprite.get(), pit);
    sprite->runAction(breathing());
    addChild(sprite, pit.z);
    addSprite(sprite.get(), "left");
}

void Mouse1::initlizeRightPit() {
    const Placement& pit = layout().rightPit;
    stage::RefPtr<stage::Sprite> sprite = createSprite(pit.frame);
    place(sprite.get(), pit);
    sprite->runAction(breathing());
    addChild(sprite, pit.z);
    addSprite(sprite.get(), "right");
}

// The switch is what the child taps; the stone itself takes no touches. The stone and its stencil
// use the same picture, so at first only the strip by which the stone stands higher shows: 183.0 -
// 154.9 = 28.1 points in Mouse1's layout.
void Mouse1::initlizeStone() {
    const TrapLayout& l = layout();
    stage::RefPtr<stage::Sprite> button = createSprite(l.stoneSwitch.frame);
    place(button.get(), l.stoneSwitch);
    button->runAction(switchIdle(l.stoneSwitchIdle));
    addChild(button, l.stoneSwitch.z);
    addSprite(button.get(), "stoneSwitch");

    // Only the part of the stone outside its stencil shows: its top at first, all of it once risen.
    stage::RefPtr<stage::Sprite> stencil = createSprite(kStoneFrame);
    stencil->setPosition(l.stoneStencilAt);
    // The stone's parent is the clipping node and not this layer, which is why ziAppear converts
    // its position before using it.
    stage::RefPtr<stage::ClippingNode> clip = stage::ClippingNode::create(stencil);
    clip->setInverted(true);
    addChild(clip, l.stoneClipZ);
    stage::RefPtr<stage::Sprite> stone = createSprite(kStoneFrame);
    stone->setPosition(l.stoneAt);
    clip->addChild(stone);
    addSprite(stone.get(), "stone");
}

void Mouse1::initlizeBarricade() {
    const TrapLayout& l = layout();
    stage::RefPtr<stage::Sprite> button = createSprite(l.barricadeSwitch.frame);
    place(button.get(), l.barricadeSwitch);
    button->runAction(switchIdle(l.barricadeSwitchIdle));
    addChild(button, l.barricadeSwitch.z);
    addSprite(button.get(), "barricadeSwitch");

    // The barricade vanishes bit by bit as it sinks onto its stencil, and wholly 67 points down.
    stage::RefPtr<stage::Sprite> stencil = createSprite(kBarricadeFrame);
    stencil->setPosition(kBarricadeStencilAt);
    stage::RefPtr<stage::ClippingNode> clip = stage::ClippingNode::create(stencil);
    clip->setInverted(true);
    addChild(clip, kBarricadeClipZ);
    stage::RefPtr<stage::Sprite> barricade = createSprite(kBarricadeFrame);
    barricade->setPosition(kBarricadeAt);
    // The barricade is the clipping node's only child added here, so the z makes no difference to
    // what is drawn over what inside the node.
    if (l.barricadeZInClip) {
        clip->addChild(barricade, kBarricadeZ);
    } else {
        clip->addChild(barricade);
    }
    addSprite(barricade.get(), "barricade");
}

void Mouse1::initlizeMouse() {
    stage::RefPtr<stage::Sprite> mouse = createSprite(kMouseFrame);
    mouse->setPosition(kMouseAt);
    addChild(mouse, kMouseZ);
    addSprite(mouse.get(), "mouse");
}

// ---------------------------------------------------------------------------------------------------
// The guide
// ---------------------------------------------------------------------------------------------------
void Mouse1::mentorSpeak() {
    // The state picks the talk. In FINISHED the guide leaves as soon as the closing voice has run
    // its length. In every other state the first voice is followed after 4.5 s by the second one,
    // so asking the guide again in mid-episode repeats the same hint.
    Game* game = Game::getInstance();
    if (isState(FINISHED)) {
        scheduleMentorDisapear(game->playSound(MOUSE1_MENTOR2).delay);
        return;
    }
    game->playSound(MOUSE1_MENTOR1);
    scheduleSecondVoice(kSecondVoiceAfter, [this] { playSound2(0.0f); });
}

// The time argument is unused; the scheduled callback passes 0.
void Mouse1::playSound2(float /*dt*/) { playSecondVoice(kSecondVoiceFile, kSecondVoiceLeaveAfter); }

// The guide also leaves after the opening talk and after a hint, so only a departure in FINISHED
// may end the episode.
void Mouse1::mentorDidLeave() {
    if (isState(FINISHED)) gameOver();
}

// ---------------------------------------------------------------------------------------------------
// Alarm light
// ---------------------------------------------------------------------------------------------------
void Mouse1::update(float dt) {
    // Time is counted even while the alarm may not ring. After an opening longer than
    // kAlarmPeriod, the alarm therefore rings on the first update that finds the state changed,
    // not a full period later.
    elapsed += dt;
    if (isState(OPENING) || !alarmRinging) return;
    if (elapsed <= kAlarmPeriod) return;
    // Starting from zero drops the surplus over the period, so a long frame causes one ring and
    // never a burst of them.
    elapsed = 0.0f;
    playEffect(kAlarmRing);
    for (const char* name : {"guang1", "guang2"}) {
        stage::Sprite* wire = getSprite(name);
        // ziAppear removes the wires once the alarm is off, after which the lookup finds nothing.
        if (!wire) continue;
        stage::RefPtr<stage::Sprite> light = createSprite(kLightFrame);
        light->setPosition(kLightFrom);
        wire->addChild(light, kLightZ);
        // Each ring adds a new light to each wire; without RemoveSelf they would pile up there.
        light->runAction(stage::Sequence::create(stage::MoveTo::create(kLightSeconds, kLightTo), stage::RemoveSelf::create()));
    }
}

// ---------------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------------
bool Mouse1::isTapTrap(stage::Touch* touch) {
    // The first part hit in hitOrder takes the touch and the rest are not asked. A part that is
    // already done still takes it: its isTap function returns true although its handler did
    // nothing, so the tap clicks and does not fall through to a part beneath.
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    for (TrapPart which : layout().hitOrder) {
        bool hit = false;
        switch (which) {
            case PART_DOOR: hit = isTapDoor(point); break;
            case PART_ALARM: hit = isTapAlarm(point); break;
            case PART_LEFT_PIT: hit = isTapLeftPit(point); break;
            case PART_RIGHT_PIT: hit = isTapRightPit(point); break;
            case PART_STONE: hit = isTapStone(point); break;
            case PART_BARRICADE: hit = isTapBarricade(point); break;
        }
        if (!hit) continue;
        // Every part but the door clicks, whether its handler did anything or not.
        if (which != PART_DOOR) playEffect(kClick);
        return true;
    }
    return false;
}

bool Mouse1::isTapAlarm(Vec2 point) {
    if (!isTapSprite(getSprite("alarm"), point)) return false;
    tapedAlarm();
    return true;
}

bool Mouse1::isTapDoor(Vec2 point) {
    // Either door stands for the pair, as they open and close together.
    if (!isTapSprite(getSprite("leftdoor"), point) && !isTapSprite(getSprite("rightdoor"), point)) return false;
    tapedDoor();
    return true;
}

bool Mouse1::isTapLeftPit(Vec2 point) {
    if (!isTapSprite(getSprite("left"), point)) return false;
    tapedLeftPit();
    return true;
}

bool Mouse1::isTapRightPit(Vec2 point) {
    if (!isTapSprite(getSprite("right"), point)) return false;
    tapedRightPit();
    return true;
}

bool Mouse1::isTapStone(Vec2 point) {
    if (!isTapSprite(getSprite("stoneSwitch"), point)) return false;
    tapedStone();
    return true;
}

bool Mouse1::isTapBarricade(Vec2 point) {
    if (!isTapSprite(getSprite("barricadeSwitch"), point)) return false;
    tapedBarricade();
    return true;
}

// The alarm is judged at the tap, while the other parts play their action first and are judged in
// settlePart. A tap out of turn therefore neither locks touch nor disappoints the mouse.
void Mouse1::tapedAlarm() {
    if (doneFlags[PART_ALARM]) return;
    const PartRule& rule = layout().rules[PART_ALARM];
    if (!isState(rule.succeedsIn)) return;  // out of turn the alarm only clicks
    // The ringing stops at once, but the wires and any light on them stay until ziAppear takes
    // them away.
    alarmRinging = false;
    lockedTouch();
    doneFlags[PART_ALARM] = true;
    setState(rule.next);
    ++progress;
    getSprite("alarm")->runAction(stage::Sequence::create(stage::RotateTo::create(kAlarmTurnSeconds, kAlarmTurnedTo),
                                                          stage::CallFunc::create([this] { guanAppear(); })));
}

// The handlers of the door, pits, stone and barricade share one pattern: a done part does nothing,
// otherwise touch is locked and the action plays whatever the state. The lock must hold until
// settlePart has judged the result, or a second tap could start another action on top of the
// first.
void Mouse1::tapedDoor() {
    if (doneFlags[PART_DOOR]) return;
    lockedTouch();
    doorOpen();
}

void Mouse1::tapedLeftPit() {
    if (doneFlags[PART_LEFT_PIT]) return;
    lockedTouch();
    leftJump();
}

void Mouse1::tapedRightPit() {
    if (doneFlags[PART_RIGHT_PIT]) return;
    lockedTouch();
    rightJump();
}

void Mouse1::tapedStone() {
    if (doneFlags[PART_STONE]) return;
    lockedTouch();
    stoneApear();
}

void Mouse1::tapedBarricade() {
    if (doneFlags[PART_BARRICADE]) return;
    lockedTouch();
    barricadeDisapear();
}

// Judges a part after its action has played. On success the part is marked done and the state
// moves on before `succeed` runs, and touch stays locked: it opens only after the character's
// voice. On failure touch opens at once, the mouse is disappointed and `fail` puts the part back.
// For example, the left pit tapped in RIGHT_PIT jumps, finds that it needs LEFT_PIT, and returns
// to its place with the state unchanged.
void Mouse1::settlePart(TrapPart which, const std::function<void()>& succeed, const std::function<void()>& fail) {
    const PartRule& rule = layout().rules[which];
    if (isState(rule.succeedsIn)) {
        doneFlags[which] = true;
        setState(rule.next);
        succeed();
    } else {
        unlockedTouch();
        mouseShiWang();
        fail();
    }
}

// ---------------------------------------------------------------------------------------------------
// The parts' actions
// ---------------------------------------------------------------------------------------------------
void Mouse1::doorOpen() {
    playEffect(kDoorSound);
    // Only the left door's sequence carries the callback, so the result is judged once for the
    // pair. Both moves take the same second, so the right door has arrived too by then.
    getSprite("leftdoor")->runAction(stage::Sequence::create(stage::MoveBy::create(kDoorOpenSeconds, {-kDoorOpenBy, 0.0f}),
                                                             stage::DelayTime::create(kSettleSeconds),
                                                             stage::CallFunc::create([this] { doorDidOpen(); })));
    getSprite("rightdoor")->runAction(stage::MoveBy::create(kDoorOpenSeconds, {kDoorOpenBy, 0.0f}));
}

void Mouse1::doorDidOpen() {
    stage::Sprite* left = getSprite("leftdoor");
    stage::Sprite* right = getSprite("rightdoor");
    settlePart(
        PART_DOOR,
        [=, this] {
            left->stopAllActions();  // the shaking ends with the door open
            right->stopAllActions();
            kaiAppear();
        },
        [=] {
            // The shaking was never stopped, so the doors close by relative moves and go on
            // shaking as before.
            left->runAction(stage::MoveBy::create(kDoorCloseSeconds, {kDoorOpenBy, 0.0f}));
            right->runAction(stage::MoveBy::create(kDoorCloseSeconds, {-kDoorOpenBy, 0.0f}));
        });
}

void Mouse1::rightJump() {
    playEffect(kPitSound);
    getSprite("right")->runAction(stage::Sequence::create(stage::ScaleTo::create(kRightPitPressSeconds, kRightPitPressedScale),
                                                          stage::CallFunc::create([this] { rightDidJump(); })));
}

void Mouse1::rightDidJump() {
    stage::Sprite* pit = getSprite("right");
    settlePart(
        PART_RIGHT_PIT,
        [=, this] {
            // The pit is only hidden, and the pressed picture takes its place. Its done flag keeps
            // later taps on that spot from doing anything.
            pit->setVisible(false);
            const Placement& down = layout().rightDown;
            stage::RefPtr<stage::Sprite> sprite = createSprite(down.frame);
            place(sprite.get(), down);
            addChild(sprite, down.z);
            liAppear();
        },
        [=] { pit->runAction(stage::ScaleTo::create(kRightPitPressSeconds, 1.0f)); });
}

void Mouse1::leftJump() {
    playEffect(kPitSound);
    getSprite("left")->runAction(stage::Sequence::create(
        stage::JumpTo::create(kPitJumpSeconds, layout().leftPitJumpTo, kPitJumpHeight, 1),
        stage::DelayTime::create(kSettleSeconds), stage::CallFunc::create([this] { leftDidJump(); })));
}

void Mouse1::leftDidJump() {
    stage::Sprite* pit = getSprite("left");
    settlePart(
        PART_LEFT_PIT,
        [=, this] {
            // Ends the breathing; the pit stays where it landed, at leftPitJumpTo. On failure the
            // breathing goes on and the pit is set back at once, without a move.
            pit->stopAllActions();
            ++progress;
            zuoAppear();
        },
        [=, this] { pit->setPosition(layout().leftPit.at); });
}

void Mouse1::stoneApear() {
    const TrapLayout& l = layout();
    playEffect(kStoneSound);
    // The targets are absolute points in the clipping node. In Mouse1's layout the stone jumps
    // from y 183.0 to 213.5 and then rises to 270.5, which lifts it 115.6 points above its
    // stencil.
    getSprite("stone")->runAction(stage::Sequence::create(
        stage::JumpTo::create(kStoneJumpSeconds, l.stoneJumpTo, kStoneJumpHeight, 1),
        stage::EaseIn::create(stage::MoveTo::create(l.stoneRiseSeconds, l.stoneRiseTo), kStoneRiseRate),
        stage::DelayTime::create(kSettleSeconds), stage::CallFunc::create([this] { stoneDidApear(); })));
    getSprite("stoneSwitch")->runAction(switchPress());
}

void Mouse1::stoneDidApear() {
    stage::Sprite* stone = getSprite("stone");
    settlePart(
        PART_STONE,
        [this] {
            ++progress;
            // Nothing moves the stone after a success, so it stays at stoneRiseTo. A failure
            // slides it back to stoneAt in 0.2 s.
            chuAppear();
        },
        [=, this] { stone->runAction(stage::MoveTo::create(kStoneBackSeconds, layout().stoneAt)); });
}

void Mouse1::barricadeDisapear() {
    playEffect(kBarricadeSound);
    stage::Sprite* barricade = getSprite("barricade");
    // Sinking and shaking run side by side, one vertical and one horizontal. The sinking ends by
    // itself after 3 s and calls for the judgement; the shaking has no end and must be stopped by
    // whoever needs the barricade still.
    barricade->runAction(stage::Sequence::create(stage::MoveBy::create(kBarricadeSinkSeconds, {0.0f, -kBarricadeSinkBy}),
                                                 stage::CallFunc::create([this] { barricadeDidDisapear(); })));
    barricade->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::MoveBy::create(kBarricadeShakeSeconds, {-kBarricadeShake, 0.0f}),
                                stage::MoveBy::create(kBarricadeShakeSeconds, {kBarricadeShake, 0.0f}))));
    getSprite("barricadeSwitch")->runAction(switchPress());
}

void Mouse1::barricadeDidDisapear() {
    stage::Sprite* barricade = getSprite("barricade");
    settlePart(
        PART_BARRICADE,
        [this] {
            ++progress;
            ruAppear();  // the barricade goes on shaking, out of sight
        },
        [=] {
            // The shaking can stop up to 2 points off to the left. Setting the position to the
            // stencil's clears that offset, and the move up by 67 points then ends exactly at
            // kBarricadeAt (385.1 + 67 = 452.1). Without it, each failed try could leave the
            // barricade a little further aside.
            barricade->stopAllActions();
            barricade->setPosition(kBarricadeStencilAt);
            barricade->runAction(stage::MoveBy::create(kBarricadeBackSeconds, {0.0f, kBarricadeSinkBy}));
        });
}

// Called through the `close` entry of kZiSteps once the voice is over. It opens touch itself,
// which is why the pits' rows have opensTouch false.
void Mouse1::closeRightPit() {
    getSprite("mouth")->setSpriteFrame(std::string(kMouthAfterRightPit));
    unlockedTouch();
}

void Mouse1::closeLeftPit() {
    getSprite("mouth")->setSpriteFrame(std::string(kMouthAfterLeftPit));
    const Placement& kk = layout().kk;
    stage::RefPtr<stage::Sprite> sprite = createSprite(kk.frame);
    place(sprite.get(), kk);
    // In Mouse1's layout this sprite has z 13, one above the mouse's 12, so it is drawn over the
    // mouse.
    addChild(sprite, kk.z);
    unlockedTouch();
}

// ---------------------------------------------------------------------------------------------------
// The characters
// ---------------------------------------------------------------------------------------------------
void Mouse1::ziAction(const char* index, Vec2 from, std::function<void()> then) {
    // One sprite serves every character: it is made on first use and afterwards only hidden and
    // shown again. Picture, scale, visibility and position must all be set anew, since it still
    // has the values of the character before.
    if (!ziSprite) {
        stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create();
        ziSprite = sprite.get();
        addChild(sprite, kZiZ);
    }
    ziSprite->setSpriteFrame(stage::formatString("mouse_zi%s.png", index));
    ziSprite->setScale(0.0f);
    ziSprite->setVisible(true);
    ziSprite->setPosition(from);
    // The flight and the growth are separate actions of the same length, so the character reaches
    // full size just as it arrives at the centre.
    ziSprite->runAction(stage::Sequence::create(stage::MoveTo::create(kZiFlySeconds, kScreenCentre),
                                                stage::CallFunc::create(std::move(then))));
    ziSprite->runAction(stage::ScaleTo::create(kZiFlySeconds, 1.0f));
    // Runs on the layer and not on the sprite, so the praise has its own timing beside the flight.
    runAction(stage::Sequence::create(stage::DelayTime::create(kPraiseDelay), stage::CallFunc::create([this] { playV(); })));
}

// Indexed by TrapPart, so the rows must keep the order of that enum. The door has no `from` name
// because its character comes from between the two doors. Touch is opened in one place per row: by
// opensTouch for the alarm, door and stone, by `close` for the two pits. Each row has its own
// timer key.
const std::array<Mouse1::ZiStep, Mouse1::kPartCount> Mouse1::kZiSteps = {{
    // index voice      from         wires  step   close                    opens  cheers only  timer
    {"0", MOUSE_ZI1, "alarm",     true,  false, nullptr,                 true,  false, "guanDisappear"},
    {"1", MOUSE_ZI2, nullptr,     false, true,  nullptr,                 true,  false, "kaiDisappear"},
    {"2", MOUSE_ZI3, "right",     false, false, &Mouse1::closeRightPit,  false, true,  "liDisappear"},
    {"3", MOUSE_ZI4, "left",      false, false, &Mouse1::closeLeftPit,   false, false, "zuoDisappear"},
    {"4", MOUSE_ZI5, "stone",     false, false, nullptr,                 true,  false, "chuDisappear"},
    // Touch stays locked after the barricade: the mouse climbs out and the closing talk follows.
    {"5", MOUSE_ZI6, "barricade", false, false, nullptr,                 false, false, "ruDisappear"},
}};

void Mouse1::ziAppear(TrapPart part) {
    const ZiStep& step = kZiSteps[part];
    if (step.removesWires) {
        // The alarm is off: its wires go, with any light still running along them.
        removeSprite("guang1");
        removeSprite("guang2");
    }
    Vec2 from;
    if (step.from) {
        // From where the part is drawn, in this layer's space (the stone and the barricade are in
        // clipping nodes).
        from = kScreenCentre;
        if (stage::Sprite* sprite = getSprite(step.from)) {
            from = sprite->getPosition();
            // The layer's own children are already in its space; a part in a clipping node goes
            // through world space first.
            if (sprite->getParent() != this) from = convertToNodeSpace(sprite->getParent()->convertToWorldSpace(from));
        }
    } else {
        // The doors are open by now, but they moved equally far apart, so the middle is the same
        // as when shut: (410.0 + 611.4) / 2 = 510.7 with kDoorOpenBy at 63.
        const Vec2 left = getSprite("leftdoor")->getPosition();
        const Vec2 right = getSprite("rightdoor")->getPosition();
        from = {(left.x + right.x) * 0.5f, left.y};
    }
    ziAction(step.index, from, [this, part] { ziDidAppear(part); });
}

// Runs when the character has arrived. The character stays until its voice has run its length, and
// only then does ziDisappear hide it and let the mouse react.
void Mouse1::ziDidAppear(TrapPart part) {
    const ZiStep& step = kZiSteps[part];
    // The door's progress step is taken here, the others' when their part succeeds; the right pit
    // takes none, as the mouse does not walk after it. Every step must come before the walk
    // starts, because mouseQianJin reads the progress to choose its target.
    if (step.stepsOnArrival) ++progress;
    const KdSoundData said = Game::getInstance()->playSound(step.voice);
    scheduleOnce([this, part](float) { ziDisappear(part); }, said.delay, step.disappearKey);
}

void Mouse1::ziDisappear(TrapPart part) {
    const ZiStep& step = kZiSteps[part];
    // Touch opens before the mouse starts to cheer, so the child can go on with the next part
    // while the mouse is still cheering or walking. The mouse's functions have to cope with being
    // called in that time.
    if (step.close) (this->*step.close)();
    if (step.opensTouch) unlockedTouch();
    ziSprite->setVisible(false);
    if (step.cheersOnly) {
        mouseOnlyHappy();
    } else {
        mouseHappy();
    }
}

// ---------------------------------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------------------------------
Vec2 Mouse1::walkTarget(int forProgress) const {
    const auto& targets = layout().walkTargets;
    // Progress 1 stands for the first target. Values below 1 give the first and values past the
    // end the last, so the index is in range for any progress as long as the list is not empty.
    const int index = std::clamp(forProgress, 1, static_cast<int>(targets.size())) - 1;
    return targets[static_cast<size_t>(index)];
}

// Cheers and then walks on. mouseBusy stays set from here until the walk ends, and meanwhile
// mouseOnlyHappy and mouseShiWang do nothing. This function does not check the flag: a new success
// cuts the current cheer or walk short, and the next walk goes straight to the target for the
// latest progress.
void Mouse1::mouseHappy() {
    stage::Sprite* mouse = getSprite("mouse");
    if (!mouse) return;
    mouseBusy = true;
    mouse->stopAllActions();
    stopWalkSteps();  // a walk cut short by a new cheer
    mouse->runAction(sequenceOf({animationOf(Game::getInstance()->getAnimation("mouse_happy"), 3),
                                 callBack([this] { mouseQianJin(); })}));
}

void Mouse1::mouseQianJin() {
    stage::Sprite* mouse = getSprite("mouse");
    if (!mouse) return;
    stopWalkSteps();
    // The step sound loops, so its handle is kept for stopWalkSteps. The stop just above makes
    // sure no earlier loop is still running when the handle is overwritten.
    walkEffect_ = playEffect(kWalkSound, true);
    mouse->stopAllActions();
    mouse->runAction(stage::Sequence::create(stage::MoveTo::create(kWalkSeconds, walkTarget(progress)),
                                             stage::CallFunc::create([this] { mouseQianJinEnd(); })));
    // The walking pictures repeat beside the move and have no end of their own; the mouse's next
    // stopAllActions ends them. Without the animation the mouse still glides to its target and the
    // callback still comes.
    if (auto walk = animationOf(Game::getInstance()->getAnimation(MOUSE_MOVE))) {
        mouse->runAction(stage::RepeatForever::create(walk));
    }
}

// May be called when no steps sound: the handle is reset to NO_EFFECT after each stop, so the same
// effect is not stopped twice.
void Mouse1::stopWalkSteps() {
    if (walkEffect_ != stage::AudioEngine::NO_EFFECT) stage::AudioEngine::getInstance()->stopEffect(walkEffect_);
    walkEffect_ = stage::AudioEngine::NO_EFFECT;
}

void Mouse1::mouseQianJinEnd() {
    stopWalkSteps();
    // Must be cleared before the mouse waits, or later disappointments and short cheers would be
    // ignored.
    mouseBusy = false;
    if (isState(FINISHED)) {
        mouseDidClimbOut();
    } else {
        mouseWant();
    }
}

// Opens the touch that was locked when the barricade was tapped. As the state is FINISHED,
// mentorSpeak picks the closing voice, and gameOver follows once the guide has left.
void Mouse1::mouseDidClimbOut() {
    unlockedTouch();
    tapMentor(0.0f);  // the closing talk
}

// The waiting loop goes on until another reaction stops all the mouse's actions, so each reaction
// has to lead back here or into a walk.
void Mouse1::mouseWant() {
    stage::Sprite* mouse = getSprite("mouse");
    if (!mouse) return;
    Game* game = Game::getInstance();
    mouse->stopAllActions();
    mouse->runAction(stage::RepeatForever::create(sequenceOf({animationOf(game->getAnimation("mouse_look"), 2),
                                                              stage::DelayTime::create(kMouseLookBackSeconds),
                                                              animationOf(game->getAnimation("mouse_naotou"), 5)})));
}

// The cheer without a walk, used for the right pit. If the mouse is still cheering or walking for
// the door, the cheer is dropped, as stopping that walk would leave the mouse short of its target
// and mouseBusy set.
void Mouse1::mouseOnlyHappy() {
    if (mouseBusy) return;
    stage::Sprite* mouse = getSprite("mouse");
    if (!mouse) return;
    mouse->stopAllActions();
    mouse->runAction(sequenceOf({animationOf(Game::getInstance()->getAnimation("mouse_happy"), 3),
                                 callBack([this] { mouseWant(); })}));
}

// The answer to a part tried out of turn. A busy mouse ignores it and finishes its walk; the part
// itself is still put back, since settlePart calls `fail` either way.
void Mouse1::mouseShiWang() {
    if (mouseBusy) return;
    stage::Sprite* mouse = getSprite("mouse");
    if (!mouse) return;
    mouse->stopAllActions();
    mouse->runAction(sequenceOf({animationOf(Game::getInstance()->getAnimation("mouse_shiwang")),
                                 stage::DelayTime::create(kMouseShiWangPause), callBack([this] { mouseWant(); })}));
}
