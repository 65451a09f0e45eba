// Mouse 3: its layout, the cheese, the zoom and eating, the guide and the reward.
#include "Classes/Mouse3.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr stage::Vec2 kBottomMiddle{0.5f, 0.0f};

}  // namespace

// Mouse 1's layout with the third episode's own pictures and places; the mouth, the stone, the
// idle actions, the pits' jumps and the order of the parts stay Mouse 1's.
const Mouse1::TrapLayout Mouse3::kMouse3Layout = [] {
    TrapLayout l = Mouse1::kMouse1Layout;
    l.background = "mouse/3/mouse3_bg.png";
    l.animationFile = "mouse/3/mouse3_animation.xml";
    l.rightDoor = "mouse3_rightdoor.png";
    l.leftDoor = "mouse3_leftdoor.png";
    l.leftPit.frame = "mouse3_left.png";
    l.leftPit.z = 10;
    l.rightPit.frame = "mouse3_right.png";
    l.stoneSwitch = {"mouse3_stoneSwitch.png", {95.6f, 279.4f}, kBottomMiddle, 4};
    l.barricadeSwitch = {"mouse3_barricadeSwitch.png", {872.4f, 410.4f}, kBottomMiddle, 2};
    l.barricadeZInClip = false;
    l.rightDown.frame = "mouse3_rightdown.png";
    l.walkTargets[4] = {521.0f, 485.3f};  // the last step ends just below the cheese
    l.hitOrder = {PART_ALARM, PART_DOOR, PART_LEFT_PIT, PART_RIGHT_PIT, PART_STONE, PART_BARRICADE};
    return l;
}();

stage::RefPtr<Mouse3> Mouse3::create() { return stage::createWithInit<Mouse3>(); }

Mouse3::Mouse3() : Mouse1(3) {
    settings.moves = {.appearSound = "zhiyinchu.mp3",
                      .leaveSound = "zhiyinru.mp3",
                      .byRelativeJumps = true,
                      .appearBy = {-20.0f, -35.0f},
                      .leaveBy = {20.0f, 35.0f},
                      .lockThroughLockedTouch = true};
    // On the zoomed screen: the go button at layer (512, 432), scale 0.5 (pulsing to 0.7), is the
    // screen centre at full size; the dark layer at (0, 144), scale 0.5, covers the whole screen.
    settings.go = {.at = {512.0f, 432.0f}, .restScale = 0.5f, .pulseScale = 0.7f, .z = 50};
    settings.reward = {.shadeAt = {0.0f, 144.0f}, .shadeScale = 0.5f, .shadeZ = 49};
    // The zoom scales the layer and all it holds: the selector goes on the scene, where it keeps its
    // size and place.
    settings.selectorOnParent = true;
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
    addChild(eating, kEatingZ);
    addSprite(eating.get(), "s");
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
