// Chameleon 1: the sleeping long, its colour changes and cards, the bottle, the hint and the run.
#include "Classes/Chameleon1.h"

#include "engine/actions/Actions.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

namespace {

using stage::Vec2;

constexpr const char* kBackground = "chameleon/1/chameleon1_bg.png";
constexpr const char* kLongFrameFormat = "chameleon1_long_%d.png";
constexpr const char* kShadowFrame = "chameleon1_ying.png";
constexpr Vec2 kShadowAt{242.0f, 17.0f};
constexpr int kShadowZ = -1;
constexpr const char* kBubbleFrame = "chameleon1_biti.png";
constexpr Vec2 kBubbleAt{405.0f, 146.0f};
constexpr int kMarkZ = 2;
constexpr float kBubbleScale = 0.9f;
constexpr float kPulseHalf = 0.5f;
constexpr const char* kHuLuFrame = "chameleon1_hulu.png";
constexpr Vec2 kHuLuFrom{447.0f, 106.0f};
constexpr Vec2 kHuLuTo{597.0f, 234.0f};
constexpr float kHuLuTurn = -30.0f;
constexpr float kHuLuSeconds = 1.8f;
// The three marks start a third of the 1.8 s flight apart, so their loops stay evenly spaced.
constexpr float kHuLuStarts[3] = {0.0f, 0.6f, 1.2f};
constexpr const char* kAngryFrame = "chameleon1_nu.png";
constexpr Vec2 kAngryAt{343.0f, 273.0f};
constexpr int kAngryZ = 3;
constexpr float kAngryScale = 0.8f;

constexpr const char* kBottleFrameFormat = "chameleon1_bottle%d.png";
constexpr float kBottleBreathX = 1.2f, kBottleBreathY = 0.95f;
constexpr const char* kHandFrame = "chameleon1_shou.png";
constexpr float kHandSeconds = 1.0f;

constexpr float kSquashY = 0.95f;
constexpr float kSquashHalf = 0.3f;
constexpr unsigned kSquashTimes = 2;
constexpr float kColourToCard = 0.2f;
constexpr float kCardJumpSeconds = 1.0f;
constexpr float kCardJumpHeight = 200.0f;
constexpr Vec2 kBob{0.0f, 10.0f};
constexpr float kBobHalf = 0.5f;
constexpr float kCardBackSeconds = 0.5f;
constexpr float kPraiseAfter = 0.2f;

constexpr Vec2 kRunShift{-14.0f, -44.0f};
constexpr Vec2 kRunBy{850.0f, 0.0f};
constexpr float kRunSeconds = 2.0f;

constexpr const char* kTapSound = "y1.wav";
constexpr const char* kInSound = "y2.wav";
constexpr const char* kLastInSound = "y7.wav";

// Timer keys.
constexpr const char* kColourKey = "longDidChangeColor";
constexpr const char* kPraiseKey = "playV";
constexpr const char* kEndKey = "didGameOver";
constexpr const char* kHuLuKeys[3] = {"actionHuLu", "actionHuLu1", "actionHuLu2"};

// Swings between the given scale and 1, so it suits sprites whose normal scale is 1.
stage::RefPtr<stage::RepeatForever> pulse(float to) {
    return stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(kPulseHalf, to), stage::ScaleTo::create(kPulseHalf, 1.0f)));
}

}  // namespace

stage::RefPtr<Chameleon1> Chameleon1::create() { return stage::createWithInit<Chameleon1>(); }

Chameleon1::Chameleon1() : ChameleonLayer(1) {}

bool Chameleon1::init() {
    if (!stage::Layer::init()) return false;
    addBackground(kBackground);
    initlizeLong();

    stage::RefPtr<stage::Sprite> bottle = createSprite(stage::formatString(kBottleFrameFormat, 1).c_str());
    bottle->setAnchorPoint({0.5f, 0.0f});
    bottle->setPosition(kBottleAt);
    bottle->runAction(stage::RepeatForever::create(stage::Sequence::create(
        stage::ScaleTo::create(kPulseHalf, kBottleBreathX, kBottleBreathY), stage::ScaleTo::create(kPulseHalf, 1.0f, 1.0f))));
    bottleSprite = bottle.get();
    addChild(bottle, kBottleZ);

    initlizeMentor();

    // One hidden sprite serves for the cards in turn: longDidChangeColor gives it a frame and
    // shows it, and ziIn hides it again.
    stage::RefPtr<stage::Sprite> card = stage::Sprite::create();
    card->setVisible(false);
    ziSprite = card.get();
    addChild(card, kCardZ);

    beginOpening(CHAMELEON1_BEGIN, [this] { longDong(); }, "chameleon/1/chameleon1_animation.xml", "chameleon/long_animation.xml");
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Build
// ---------------------------------------------------------------------------------------------------
void Chameleon1::initlizeLong() {
    stage::RefPtr<stage::Sprite> chameleon = createSprite(stage::formatString(kLongFrameFormat, 0).c_str());
    // Anchored at the bottom centre so that the squash in tapLong keeps the feet in place.
    chameleon->setAnchorPoint({0.5f, 0.0f});
    chameleon->setPosition(kLongAt);
    longSprite = chameleon.get();
    addChild(chameleon, kLongZ);

    stage::RefPtr<stage::Sprite> shadow = createSprite(kShadowFrame);
    shadow->setPosition(kShadowAt);
    // Children are placed in the long's own coordinates and move with it; the negative z draws the
    // shadow behind it.
    longSprite->addChild(shadow, kShadowZ);

    stage::RefPtr<stage::Sprite> bubble = createSprite(kBubbleFrame);
    bubble->setAnchorPoint({0.0f, 0.0f});
    bubble->setPosition(kBubbleAt);
    bubble->runAction(pulse(kBubbleScale));
    // The tag lets tapLong remove the bubble later, as it does the marks; no pointers to them are
    // kept.
    longSprite->addChild(bubble, kMarkZ, kBubbleTag);

    // The marks wait at their start, invisible (scale 0), until their loop begins.
    for (int tag : kHuLuTags) {
        stage::RefPtr<stage::Sprite> mark = createSprite(kHuLuFrame);
        mark->setPosition(kHuLuFrom);
        mark->setScale(0.0f);
        mark->setRotation(kHuLuTurn);
        longSprite->addChild(mark, kMarkZ, tag);
    }
    scheduleOnce([this](float) { actionHuLu(); }, kHuLuStarts[0], kHuLuKeys[0]);
    scheduleOnce([this](float) { actionHuLu1(); }, kHuLuStarts[1], kHuLuKeys[1]);
    scheduleOnce([this](float) { actionHuLu2(); }, kHuLuStarts[2], kHuLuKeys[2]);
}

void Chameleon1::actionHuLu() { actionHuLuBegin(kHuLuTags[0]); }
void Chameleon1::actionHuLu1() { actionHuLuBegin(kHuLuTags[1]); }
void Chameleon1::actionHuLu2() { actionHuLuBegin(kHuLuTags[2]); }

void Chameleon1::actionHuLuBegin(int tag) {
    // Looked up by tag each time: the marks go when the first colour comes and when the long runs.
    stage::Node* mark = longSprite ? longSprite->getChildByTag(tag) : nullptr;
    // Ends the loop once the mark has been removed. This also covers a start timer that fires
    // after the long was first tapped.
    if (!mark) return;
    mark->setPosition(kHuLuFrom);
    mark->setScale(0.0f);
    mark->setRotation(kHuLuTurn);
    // The three actions run side by side for 1.8 s. The callback hangs on one of them, which is
    // enough because they end together.
    mark->runAction(stage::MoveTo::create(kHuLuSeconds, kHuLuTo));
    mark->runAction(stage::RotateTo::create(kHuLuSeconds, 0.0f));
    mark->runAction(stage::Sequence::create(stage::ScaleTo::create(kHuLuSeconds, 1.0f),
                                            stage::CallFunc::create([this, tag] { actionHuLuEnd(tag); })));
}

// Closes the loop through the action's callback, so the flights repeat without nested calls and
// stop at the lookup in actionHuLuBegin.
void Chameleon1::actionHuLuEnd(int tag) { actionHuLuBegin(tag); }

// ---------------------------------------------------------------------------------------------------
// The opening and the guide
// ---------------------------------------------------------------------------------------------------
void Chameleon1::longDong() { longDongEnd(); }

void Chameleon1::longDongEnd() {
    _canTap = true;
    tapMentor(0.0f);
}

void Chameleon1::mentorSpeak() {
    // Before the first tap and between cards the guide says the first line, with a card out the
    // second, and from the ending on the third. The test on step covers the time after
    // didGameOver, which moves step past kLastStep.
    if (isState(OPENING) || isState(WAITING)) {
        speak(CHAMELEON1_MENTOR);
    } else if (isState(ENDING) || step > kLastStep) {
        speak(CHAMELEON1_MENTOR3);
    } else {
        speak(CHAMELEON1_MENTOR2);
    }
}

void Chameleon1::mentorDidLeave() {
    // Only the ending's talk ends the episode: a guide called while the sixth card is out must not
    // bring the go button with that card never put into the bottle.
    if (!isState(ENDING) || step > kLastStep) return;
    _canTap = false;
    playThen(CHAMELEON1_BOY, [this] { didGameOver(0.0f); }, kEndKey);
}

// ---------------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------------
StoryLayer::TouchClaim Chameleon1::claimTouch(stage::Touch* touch) {
    const stage::Vec2 point = convertToNodeSpace(touch->getLocation());
    // The long is tested before the card, so where they overlap the long takes the touch. Its
    // answer is complete at once and needs no moves or end, hence NOT_CLAIMED.
    if (isTapSprite(longSprite, point)) {
        tapLong();
        return TouchClaim::NOT_CLAIMED;
    }
    // CARD_OUT is set at the end of the card's jump, so the card cannot be caught in the air.
    if (ziSprite && ziSprite->isVisible() && isTapSprite(ziSprite, point) && isState(CARD_OUT)) {
        endRemind();
        tapZi();
        return TouchClaim::CLAIMED;  // the drag: its moves and its end follow
    }
    return TouchClaim::PASSED_ON;
}

void Chameleon1::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    if (!dragging_ || !ziSprite) return;
    stage::Node* parent = ziSprite->getParent();
    ziSprite->setPosition(parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation());
}

void Chameleon1::touchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    if (!dragging_) return;
    dragging_ = false;
    // The finger's point decides the drop, not the position of the card.
    if (kDropRect.containsPoint(convertToNodeSpace(touch->getLocation()))) {
        ziIn();
    } else {
        ziBack();
    }
}

void Chameleon1::touchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    if (!dragging_) return;
    dragging_ = false;
    // A cancelled touch brings the card back without the error sound that ziBack plays for a wrong
    // drop.
    ziReturn();
}

// ---------------------------------------------------------------------------------------------------
// Play
// ---------------------------------------------------------------------------------------------------
void Chameleon1::runSound() { playEffect(kTapSound); }

void Chameleon1::tapLong() {
    runSound();
    // The sound and the squash (2 times 0.6 s) come whatever the state; the colour change below
    // needs WAITING.
    longSprite->runAction(stage::Repeat::create(
        stage::Sequence::create(stage::ScaleTo::create(kSquashHalf, 1.0f, kSquashY), stage::ScaleTo::create(kSquashHalf, 1.0f, 1.0f)),
        kSquashTimes));
    if (!isState(WAITING)) return;

    // The state stays WAITING until ziDidAppear, about 0.2 + 1.0 = 1.2 s later, so _canTap has to
    // mark that gap. A second tap going through would raise step twice for one card.
    _canTap = false;
    // step numbers what follows. When it becomes 2, the long takes frame 1, the card is
    // ziOrder[0], and once that card is in, the bottle takes frame 2.
    ++step;
    if (step == 2) {
        longSprite->removeChildByTag(kBubbleTag);
        for (int tag : kHuLuTags) longSprite->removeChildByTag(tag);
    }
    longSprite->setSpriteFrame(stage::formatString(kLongFrameFormat, step - 1));
    if (step == kLastStep) {
        stage::RefPtr<stage::Sprite> angry = createSprite(kAngryFrame);
        angry->setPosition(kAngryAt);
        angry->runAction(pulse(kAngryScale));
        longSprite->addChild(angry, kAngryZ);
    }
    scheduleOnce([this](float) { longDidChangeColor(); }, kColourToCard, kColourKey);
}

void Chameleon1::longDidChangeColor() {
    ziSprite->setSpriteFrame(stage::formatString(kCardFrameFormat, ziOrder[static_cast<size_t>(step - 2)]));
    ziSprite->setPosition(kCardOutAt);
    ziSprite->setVisible(true);
    ziSprite->runAction(stage::Sequence::create(stage::JumpTo::create(kCardJumpSeconds, kCardRestAt, kCardJumpHeight, 1),
                                                stage::CallFunc::create([this] { ziDidAppear(); })));
}

void Chameleon1::ziDidAppear() {
    _canTap = true;
    setState(CARD_OUT);
    // The bob goes up 10 and down 10, so it does not drift. tapZi stops it, and ziDidBack starts
    // it again from kCardRestAt.
    ziSprite->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::MoveBy::create(kBobHalf, kBob), stage::MoveBy::create(kBobHalf, -kBob))));
    sayCard(step - 2);  // CHAMELEON_ZI<step - 1>
    remind();
}

void Chameleon1::remind() {
    // The guide's help and the moving hand come with the first card, the one of step 2.
    if (step != 2) return;
    tapMentor(0.0f);
    addRemind();
}

void Chameleon1::addRemind() {
    stage::RefPtr<stage::Sprite> hand = createSprite(kHandFrame);
    hand->setRotation(kHandRotation);
    hand->setPosition(kHandFrom);
    // Place puts the hand back at once, so it shows the drag in one direction.
    hand->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::MoveTo::create(kHandSeconds, kHandTo), stage::Place::create(kHandFrom))));
    addChild(hand, kHandZ, kHandTag);
}

void Chameleon1::endRemind() { removeChildByTag(kHandTag); }

void Chameleon1::tapZi() {
    // Without this the bob would go on shifting the card under the finger.
    ziSprite->stopAllActions();
    dragging_ = true;
}

void Chameleon1::ziIn() {
    _canTap = false;
    playEffect(kInSound);
    scheduleOnce([this](float) { playV(); }, kPraiseAfter, kPraiseKey);
    ziSprite->setVisible(false);
    ziDidIn();
}

void Chameleon1::ziDidIn() {
    _canTap = true;
    // WAITING lets the next tap change the colour. It is set before the test on the last step
    // because gameOver replaces it with ENDING and lowers _canTap again; the other order would
    // reopen play.
    setState(WAITING);
    if (step == kLastStep) {
        playEffect(kLastInSound);
        gameOver();
    }
    bottleSprite->setSpriteFrame(stage::formatString(kBottleFrameFormat, step));
}

// The remainder keeps the index within 0 to 4: step 2 plays file 2, step 5 plays file 0.
void Chameleon1::playV() { playEffect(kPraiseFiles[step % 5]); }

void Chameleon1::ziBack() {
    playError();
    ziReturn();
}

void Chameleon1::ziReturn() {
    // Lowered for the 0.5 s glide. The state is still CARD_OUT, so the card can be taken again
    // once ziDidBack raises the flag.
    _canTap = false;
    ziSprite->runAction(stage::Sequence::create(stage::MoveTo::create(kCardBackSeconds, kCardRestAt),
                                                stage::CallFunc::create([this] { ziDidBack(); })));
}

void Chameleon1::ziDidBack() {
    ziSprite->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::MoveBy::create(kBobHalf, kBob), stage::MoveBy::create(kBobHalf, -kBob))));
    _canTap = true;
}

// ---------------------------------------------------------------------------------------------------
// The end
// ---------------------------------------------------------------------------------------------------
void Chameleon1::gameOver() {
    // Set before the run, because longDidRun calls the guide and mentorDidLeave ends the episode
    // in this state alone.
    setState(ENDING);
    _canTap = false;
    longRun();
}

void Chameleon1::longRun() {
    longSprite->setPosition(longSprite->getPosition() + kRunShift);
    // The shadow and the angry mark are children of the long and would otherwise be carried along
    // in the run.
    longSprite->removeAllChildren();
    // Without an animation the long still slides off in its last frame, and the callback that
    // leads to the end still comes.
    if (auto run = animationOf(Game::getInstance()->getAnimation(LONG_RUN))) {
        longSprite->runAction(stage::RepeatForever::create(run));
    }
    longSprite->runAction(stage::Sequence::create(stage::MoveBy::create(kRunSeconds, kRunBy),
                                                  stage::CallFunc::create([this] { longDidRun(); })));
}

void Chameleon1::longDidRun() { tapMentor(0.0f); }

void Chameleon1::didGameOver(float dt) {
    // With step past kLastStep the guard in mentorDidLeave returns, so a guide called after the
    // end does not bring the boy's line and the go button a second time.
    step = kLastStep + 1;
    ChameleonLayer::didGameOver(dt);  // the go button, touch open
}
