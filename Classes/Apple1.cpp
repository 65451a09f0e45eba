// Apple 1: the tree, the apples and their shakes, the drag to the basket, the counting and the end.
#include "Classes/Apple1.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/physics/Physics.h"
#include "Classes/Check.h"

namespace {

using stage::Vec2;

// Runs one round in which apples are dragged from a tree to a basket and counted. Slot i of apples
// and doneFlags stands for the same apple throughout, while the sprite in that slot is swapped for
// a new one at each drop; currentIndex must therefore keep naming the slot of _currentApple. Touch
// handlers pick, move and drop. The per-frame update puts lost apples back, finds apples in the
// basket rows and raises progress, which sets the rows in play, the next slot and the end. The
// opening and the closing are chains of scheduled calls, each starting the next.
constexpr const char* kBackground = "apple/1/apple1_bg.png";
constexpr const char* kShadowFrame = "apple_shadow.png";
constexpr const char* kLightFrame = "light.png";
// The position of a hanging apple is this point near its top, so a rotation swings it as if from
// its stalk instead of spinning it about the middle.
constexpr Vec2 kHangAnchor{0.5f, 0.8f};
constexpr Vec2 kShadowAt{36.3f, 38.2f};
constexpr Vec2 kLightAt{42.0f, 54.0f};
constexpr float kShakeDegrees = 30.0f;
constexpr float kShakeStepSeconds = 0.4f;
constexpr float kGlowBig = 2.2f, kGlowSmall = 2.0f, kGlowHalf = 0.5f;
constexpr float kShakeAllSeconds = 0.5f;
constexpr Vec2 kGravity{0.0f, -300.0f};
// The falling apple's body: a 46-point square reaching below the apple's middle, where its weight is.
const std::vector<Vec2> kFallingBody = {{-23.0f, -23.0f}, {-23.0f, 23.0f}, {23.0f, 23.0f}, {23.0f, -23.0f}};
// Moves the square from y -23..23 to y -41..5 around the sprite's middle. It fits only a sprite
// anchored at (0.5, 0.5), which is why appleFalling sets that anchor.
constexpr Vec2 kFallingBodyOffset{0.0f, -18.0f};
constexpr float kAddedMass = 100.0f;
constexpr float kPraiseAfter = 0.8f;
constexpr float kSecondLineAfter = 5.0f;
constexpr float kGoAfter = 3.0f;
constexpr int kNumberZ = 6;
constexpr int kAppleZ = 1;

constexpr const char* kBasketSound = "jinkuang.wav";
constexpr const char* kClosingLine = "apple1_3_1.wav";
constexpr int kAppleShakeLine = 198;
constexpr int kAppleFallingLine = 288;

constexpr const char* kShakeAllKey = "appleShakeAll";
constexpr const char* kDidShakeAllKey = "appleDidShakeAll";
constexpr const char* kPlaySound2Key = "playSound2";
constexpr const char* kDidGameOverKey = "didGameOver";

}  // namespace

stage::RefPtr<Apple1> Apple1::create() { return stage::createWithInit<Apple1>(); }

Apple1::Apple1() : AppleLayer(1, true) {
    settings.backgroundZ = 1;
    settings.claimsEmptyTouch = true;  // a touch on nothing may still pull the last dropped apple
    settings.go.z = 10;
}

bool Apple1::init() {
    if (!stage::Layer::init()) return false;
    fallingApples.reserve(kAppleCount);
    listenForKeys();
    addAnimationFiles({"mentor/mentor_animation.xml"});
    initlize();
    initlizeMentor();
    initlizeApple();
    setState(OPENING);
    // Touch stays locked through the opening voice and is opened by appleDidShakeAll, at the end
    // of the chain scheduled below.
    lockedTouch();
    const KdSoundData opening = Game::getInstance()->playSound("apple1_boy1");
    scheduleOnce([this](float dt) { appleShakeAll(dt); }, opening.delay, kShakeAllKey);
    addSelectButton();
    return true;
}

void Apple1::initlize() {
    addBackground(kBackground);
    listenForTouches();
    scheduleUpdate();
}

// Needs physicsWorld to be set already. No apple gets a body here; appleFalling gives each one its
// body when it is dropped.
void Apple1::initlizeWorld() {
    physicsWorld->setGravity(kGravity);
    addScreenEdges();
}

void Apple1::initlizeApple() {
    for (size_t i = 0; i < kTreeAt.size(); ++i) {
        stage::RefPtr<stage::Sprite> apple = createSprite(kAppleFrame);
        apple->setPosition(kTreeAt[i]);
        apple->setAnchorPoint(kHangAnchor);
        // apples holds plain pointers in the order of kTreeAt, while treeApples holds references
        // and shrinks as apples are picked. An index into one is therefore no index into the
        // other.
        apples.push_back(apple.get());
        treeApples.push_back(apple);
        stage::RefPtr<stage::Sprite> shadow = createSprite(kShadowFrame);
        shadow->setPosition(kShadowAt);
        apple->addChild(shadow, -1, SHADOW_TAG);
        addChild(apple, kAppleZ);
    }
}

bool Apple1::isOnTree(const stage::Sprite* apple) const {
    return std::any_of(treeApples.begin(), treeApples.end(), [apple](const auto& a) { return a.get() == apple; });
}

// ---------------------------------------------------------------------------------------------------
// The shakes
// ---------------------------------------------------------------------------------------------------
void Apple1::appleShake(int index) {
    // The sign is tested before the cast, since -1 as size_t would be a huge index. An index out
    // of range becomes nullptr and is reported by the overload below.
    appleShake(index >= 0 && index < static_cast<int>(apples.size()) ? apples[static_cast<size_t>(index)] : nullptr);
}

void Apple1::appleShake(stage::Sprite* apple) {
    if (!apple) {
        stage::log("error");
        reportFailedCheck("appleShake", kAppleShakeLine, "1");
        return;
    }
    // The four turns add up to zero: 0, 30, 0, -30, 0 degrees in 1.6 s. The apple thus ends at the
    // angle it started from, and only then does the call-back take the glow away.
    apple->runAction(sequenceOf({stage::RotateBy::create(kShakeStepSeconds, kShakeDegrees),
                                 stage::RotateBy::create(kShakeStepSeconds, -kShakeDegrees),
                                 stage::RotateBy::create(kShakeStepSeconds, -kShakeDegrees),
                                 stage::RotateBy::create(kShakeStepSeconds, kShakeDegrees),
                                 callBack([this, apple] { appleDidShake(apple); })}));
    // One glow at a time: a shake that starts while another glows replaces its glow.
    apple->removeChildByTag(LIGHT_TAG);
    stage::RefPtr<stage::Sprite> light = createSprite(kLightFrame);
    light->setPosition(kLightAt);
    // The pulse between 2.2 and 2.0 has no end of its own; it stops when appleDidShake removes the
    // light.
    light->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(kGlowHalf, kGlowBig), stage::ScaleTo::create(kGlowHalf, kGlowSmall))));
    apple->addChild(light, 0, LIGHT_TAG);
}

void Apple1::appleDidShake(stage::Sprite* apple) { apple->removeChildByTag(LIGHT_TAG); }

void Apple1::appleShakeAll(float /*dt*/) {
    for (stage::Sprite* apple : apples) appleShake(apple);
    // Counted from the start of the shakes, so touch opens after 0.5 s while the apples still
    // swing until 1.6 s.
    scheduleOnce([this](float dt) { appleDidShakeAll(dt); }, kShakeAllSeconds, kDidShakeAllKey);
}

void Apple1::appleDidShakeAll(float /*dt*/) {
    unlockedTouch();
    tapMentor(0.0f);
}

void Apple1::appleShakeRandom() {
    // The empty test also protects the draw below, whose upper bound would be -1 with no apple
    // left on the tree.
    if (progress > 9 || treeApples.empty()) return;
    // The game's seeded source, not the clock: a run replays exactly from its seed.
    const int r = stage::Random::getInstance().nextInt(0, static_cast<int>(treeApples.size()) - 1);
    appleShake(treeApples[static_cast<size_t>(r)].get());
}

// ---------------------------------------------------------------------------------------------------
// The guide and touch
// ---------------------------------------------------------------------------------------------------
void Apple1::mentorSpeak() { speakInstruction(APPLE1_MENTOR1, APPLE1_MENTOR1, false); }

// The guide called while the last apple fell: the closing follows its leave.
void Apple1::mentorDidLeave() { endWhenReady(); }

bool Apple1::touchBegan(stage::Touch* touch, stage::Event* event) {
    // Reset before the touch is judged, so even a touch that hits nothing puts the hint off.
    elapsed = 0.0f;
    return StoryLayer::touchBegan(touch, event);
}

StoryLayer::TouchClaim Apple1::claimTouch(stage::Touch* touch) {
    const int index = isTapApple(touch);
    // A negative index means no apple was hit. It must be tested first, because tapedApple uses
    // the index unchecked.
    if (index >= 0 && tapedApple(index)) {
        playEffect(kPickSound);
        return TouchClaim::CLAIMED;
    }
    return TouchClaim::PASSED_ON;  // the guide rectangle, or an empty touch (claimed)
}

// Works for a hanging apple and for one that has already fallen; for the latter there is no shadow
// to remove and no entry in treeApples to erase. Leaving treeApples keeps a picked apple out of
// the random hint, and the layer still owns it as its parent.
bool Apple1::tapedApple(int index) {
    if (doneFlags[static_cast<size_t>(index)]) return false;
    stage::Sprite* apple = apples[static_cast<size_t>(index)];
    _currentApple = apple;
    currentIndex = index;
    apple->removeChildByTag(SHADOW_TAG);
    std::erase_if(treeApples, [apple](const auto& a) { return a.get() == apple; });
    apple->setScale(kPickedScale);
    return true;
}

void Apple1::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    elapsed = 0.0f;
    // Tests the position set by an earlier move, not the present finger. An apple moved to x 730
    // is let go there at the next move event.
    if (_currentApple && _currentApple->getPositionX() >= kReleaseX) {
        appleFalling();  // let go over the basket
        // Must follow appleFalling, which points _currentApple at the new sprite. Once it is null,
        // further moves and the lift of this touch do nothing.
        _currentApple = nullptr;
    } else if (_currentApple) {
        // A fallen apple has a body, and while dynamic it would be pulled down between two moves.
        // An apple fresh from the tree has none yet.
        if (stage::PhysicsBody* body = bodyOf(_currentApple)) body->setDynamic(false);
        _currentApple->setPosition(convertToNodeSpace(touch->getLocation()));
    }
}

void Apple1::touchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    // Null here when the apple was already let go over the basket, so that lift brings no error
    // voice and no second drop.
    if (!_currentApple) return;
    if (convertToNodeSpace(touch->getLocation()).y < kRaiseBelow) {
        _currentApple->setPositionY(_currentApple->getPositionY() + kRaiseBelow);
    }
    if (stage::PhysicsBody* body = bodyOf(_currentApple)) body->setDynamic(true);
    playError();
    appleFalling();
    // _currentApple now names the falling apple: the next empty touch acts on it.
}

// Swaps the sprite instead of reusing it: the new one is upright, centred on its anchor and
// without a shadow, as the body's shape expects. Without a physics world the swap still happens,
// but nothing falls.
void Apple1::appleFalling() {
    if (KD_ERROR_IF(!_currentApple, "appleFalling", kAppleFallingLine)) return;
    stage::Sprite* old = _currentApple;
    stage::RefPtr<stage::Sprite> apple = createSprite(kAppleFrame);
    apple->setPosition(old->getPosition());
    apple->setAnchorPoint({0.5f, 0.5f});
    apple->setScale(kPickedScale);
    addChild(apple, kAppleZ);
    if (physicsWorld) {
        stage::RefPtr<stage::PhysicsBody> body =
            stage::PhysicsBody::createPolygon(kFallingBody, stage::PHYSICSBODY_MATERIAL_DEFAULT, kFallingBodyOffset);
        body->addMass(kAddedMass);
        body->setVelocity(kDropVelocity);
        physicsWorld->addBody(apple.get(), body);
    }
    // The replaced apple takes its body out with it now, not at the next step: no body outlives its
    // node, and the old one leaves the watched list too.
    if (stage::PhysicsBody* body = bodyOf(old)) body->removeFromWorld();
    std::erase_if(fallingApples, [old](const auto& a) { return a.get() == old; });
    // Comes after the body and the list are dealt with, because the layer may hold the last
    // reference and old must not be used afterwards.
    old->removeFromParent();
    _currentApple = apple.get();
    fallingApples.push_back(apple);
    // Hit tests and the basket check go through this slot, so it has to name the new sprite before
    // either runs again.
    apples[static_cast<size_t>(currentIndex)] = apple.get();
}

// ---------------------------------------------------------------------------------------------------
// Every frame: lost apples, the basket, the hint
// ---------------------------------------------------------------------------------------------------
void Apple1::update(float dt) {
    shuiganpao();
    isAppleInBasket();
    // Locked touch halts only the hint clock; putting back and counting above go on.
    if (!_canTap) return;
    elapsed += dt;
    if (elapsed > kHintSeconds) {
        appleShakeRandom();
        elapsed = 0.0f;
    }
}

void Apple1::shuiganpao() { putBackLostApples(fallingApples); }

// A row opens when the slots below it are full. The slots form layers of 4, 3, 2 and 1, so the
// third row opens at progress 4, the fourth at 7 and the fifth at 9. For example, an apple resting
// at (850, 170) lies in the third row and counts only from the fifth apple on.
int Apple1::rowsInPlay() const {
    if (progress <= 3) return 2;
    if (progress <= 6) return 3;
    if (progress <= 8) return 4;
    if (progress == 9) return 5;
    return 1;
}

void Apple1::isAppleInBasket() {
    const int rows = rowsInPlay();
    for (size_t i = 0; i < apples.size(); ++i) {
        // Skipping counted apples matters because their slots lie inside the rows too. Those still
        // on the tree need no test, as they hang at x 622 or less and the rows begin at 725.
        if (doneFlags[i]) continue;
        const Vec2 at = apples[i]->getPosition();
        for (int row = 0; row < rows; ++row) {
            if (kBasketRows[static_cast<size_t>(row)].containsPoint(at)) {
                appleInBasket(static_cast<int>(i));
                return;  // one apple a frame
            }
        }
    }
}

void Apple1::appleInBasket(int index) {
    // Otherwise the next empty touch would drag the counted apple out of the basket again.
    if (index == currentIndex) _currentApple = nullptr;
    doneFlags[static_cast<size_t>(index)] = true;
    stage::Sprite* apple = apples[static_cast<size_t>(index)];
    apple->setScale(kPickedScale);
    apple->setAnchorPoint({0.5f, 0.5f});
    apple->setRotation(0.0f);
    // The body goes before the move to the slot, so that physics cannot shift the apple from
    // there.
    if (stage::PhysicsBody* body = bodyOf(apple)) body->removeFromWorld();
    // progress is read before it is raised: the first apple takes slot 0 at (750.3, 160). The min
    // keeps the index inside the table.
    apple->setPosition(kBasketSlots[static_cast<size_t>(std::min(progress, kAppleCount - 1))]);
    ++progress;
    std::erase_if(fallingApples, [apple](const auto& a) { return a.get() == apple; });
    showNumber();
    playEffect(kBasketSound);
}

// ---------------------------------------------------------------------------------------------------
// The number and the end
// ---------------------------------------------------------------------------------------------------
void Apple1::showNumber() {
    lockedTouch();
    numberAppear();
}

void Apple1::numberAppear() {
    showNumberAt(kNumberAt, kNumberZ);
    // progress already includes this apple, so the first nine bring the praise and the tenth does
    // not.
    if (progress <= 9) runAction(stage::Sequence::create(stage::DelayTime::create(kPraiseAfter), callBack([this] { playV(); })));
}

void Apple1::numberDidAppear() {
    AppleLayer::numberDidAppear();
    // The last number and the guide's leaving can come in either order, so both call endWhenReady.
    endWhenReady();
}

void Apple1::gameOver() {
    lockedTouch();
    Game::getInstance()->playSound("apple1_boy2");
    // A fixed wait, not the voice's own delay: the second line comes at 5.0 s and didGameOver at
    // 8.0 s.
    scheduleOnce([this](float dt) { playSound2(dt); }, kSecondLineAfter, kPlaySound2Key);
}

void Apple1::playSound2(float /*dt*/) {
    playEffect(kClosingLine);
    scheduleOnce([this](float dt) { didGameOver(dt); }, kGoAfter, kDidGameOverKey);
}
