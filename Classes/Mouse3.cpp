// Mouse 3: its layout, the cheese, the zoom and eating, the guide and the reward.
#include "Classes/Mouse3.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr stage::Vec2 kMiddle{0.5f, 0.5f};
constexpr stage::Vec2 kBottomMiddle{0.5f, 0.0f};

}  // namespace

const Mouse1::TrapLayout Mouse3::kMouse3Layout = {
    .background = "mouse/3/mouse3_bg.png",
    .animationFile = "mouse/3/mouse3_animation.xml",
    .rightDoor = "mouse3_rightdoor.png",
    .leftDoor = "mouse3_leftdoor.png",
    .mouth = {"mouse_mouth0.png", {511.7f, 197.8f}, kMiddle, 3},
    .leftPit = {"mouse3_left.png", {80.6f, 128.1f}, kBottomMiddle, 10},
    .rightPit = {"mouse3_right.png", {959.2f, 128.8f}, kBottomMiddle, 1},
    .stoneSwitch = {"mouse3_stoneSwitch.png", {95.6f, 279.4f}, kBottomMiddle, 4},
    .barricadeSwitch = {"mouse3_barricadeSwitch.png", {872.4f, 410.4f}, kBottomMiddle, 2},
    .stoneSwitchIdle = SwitchIdle::ROCK_CLOCKWISE_FIRST,
    .barricadeSwitchIdle = SwitchIdle::ROCK_ANTICLOCKWISE_FIRST,
    .stoneAt = {512.0f, 183.0f},
    .stoneStencilAt = {512.0f, 154.9f},
    .stoneClipZ = 2,
    .barricadeZInClip = false,
    .rightDown = {"mouse3_rightdown.png", {980.5f, 195.2f}, kMiddle, 1},
    .kk = {"mouse_kk.png", {516.0f, 244.0f}, kMiddle, 13},
    .leftPitJumpTo = {44.5f, 135.0f},
    .stoneJumpTo = {512.0f, 213.5f},
    .stoneRiseTo = {512.0f, 270.5f},
    .stoneRiseSeconds = 0.2f,
    // The last step ends just below the cheese.
    .walkTargets = {{Mouse1::kMouse1WalkTargets[0], Mouse1::kMouse1WalkTargets[1], Mouse1::kMouse1WalkTargets[2],
                     Mouse1::kMouse1WalkTargets[3], {521.0f, 485.3f}}},
    .hitOrder = {PART_ALARM, PART_DOOR, PART_LEFT_PIT, PART_RIGHT_PIT, PART_STONE, PART_BARRICADE},
    .rules = {{
        {ALARM, DOOR},           // alarm
        {DOOR, RIGHT_PIT},       // door
        {RIGHT_PIT, LEFT_PIT},   // right pit
        {LEFT_PIT, STONE},       // left pit
        {STONE, BARRICADE},      // stone
        {BARRICADE, FINISHED},   // barricade
    }},
};

stage::RefPtr<Mouse3> Mouse3::create() { return stage::createWithInit<Mouse3>(); }

Mouse3::Mouse3() : Mouse1(3) {
    mentorMoves.appearSound = "zhiyinchu.mp3";
    mentorMoves.leaveSound = "zhiyinru.mp3";
    mentorMoves.byRelativeJumps = true;
    mentorMoves.appearBy = {-20.0f, -35.0f};
    mentorMoves.leaveBy = {20.0f, 35.0f};
    mentorMoves.lockThroughLockedTouch = true;
}

void Mouse3::initlizeBeforeTrap() {
    stage::RefPtr<stage::Sprite> cheese = createSprite(kCheeseFrame);
    cheese->setPosition(kCheeseAt);
    addChild(cheese, kCheeseZ);
    addSprite(cheese.get(), "realcheese");
}

void Mouse3::startOpening() {
    // tapMentor locks touch itself; the selector comes with onEnter.
    setState(OPENING);
    tapMentor(0.0f);
}

void Mouse3::onEnter() {
    Mouse1::onEnter();
    // Once: entering again (after a scene pushed over this one) must not stack a second overlay.
    if (selectorAdded_) return;
    selectorAdded_ = true;
    addSelectButton();
}

void Mouse3::mentorSpeak() { speakInstruction(MOUSE3_MENTOR1, MOUSE3_MENTOR2, isState(FINISHED) || progress > 5); }

void Mouse3::mentorDidLeave() {
    if (progress > 4) didGameOver(0.0f);
}

void Mouse3::mouseDidClimbOut() {
    unlockedTouch();
    gameOver();
}

void Mouse3::gameOver() {
    lockedTouch();
    zoomIn();
}

void Mouse3::zoomIn() {
    runAction(stage::Spawn::create(
        stage::Sequence::create(stage::MoveBy::create(kZoomSeconds, kZoomMoveBy), stage::DelayTime::create(kZoomPause),
                                stage::CallFunc::create([this] { zoomDidIn(); })),
        stage::ScaleTo::create(kZoomSeconds, kZoomScale)));
    if (mentorSprite) {
        mentorSprite->runAction(stage::MoveBy::create(kZoomSeconds, kMentorZoomMoveBy));
        mentorSprite->runAction(stage::ScaleTo::create(kZoomSeconds, kMentorZoomScale));
    }
}

void Mouse3::zoomDidIn() {
    removeSprite("mouse");
    removeSprite("realcheese");
    stage::RefPtr<stage::Sprite> eating = createSprite(kEatingFrame);
    eating->setPosition(kEatingAt);
    addSprite(eating.get(), "s");
    addChild(eating, kEatingZ);
    Game* game = Game::getInstance();
    eating->runAction(sequenceOf({animationOf(game->getAnimation("mouse_chi")), animationOf(game->getAnimation("mouse_chi2")),
                                  callBack([this] { jixuchi(); })}));
}

void Mouse3::jixuchi() {
    if (stage::Sprite* eating = getSprite("s")) {
        if (auto chewing = animationOf(Game::getInstance()->getAnimation("mouse_chi2"))) {
            eating->runAction(stage::RepeatForever::create(chewing));
        }
    }
    unlockedTouch();
    tapMentor(0.0f);  // the last talk; its end brings the reward or the go button
}
