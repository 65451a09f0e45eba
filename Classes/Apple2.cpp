// Apple 2: the shelf, the hopper and its walls, the drops, the counting and the crushing.
#include "Classes/Apple2.h"

#include "engine/actions/Actions.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/physics/Physics.h"

namespace {

using stage::Vec2;

// Runs a round in which stacked apples with physics bodies are dragged into a machine's hopper,
// counted and then crushed in a picture animation. Touch handlers only move an apple and hand it
// to the physics; the per-frame update alone decides what counts, by position, and raises
// progress. The sprites and their bodies last for the whole round, so an index into apples and
// doneFlags keeps naming the same sprite. After the tenth apple, gameOver, playAction and
// actionEnd follow one another, each started by the one before.
constexpr const char* kBackground = "apple/2/apple2_bg.png";
constexpr const char* kMachineFrame = "apple2_kuang.png";
constexpr Vec2 kMachineAt{635.0f, 289.0f};
// Higher than kAppleZ, so the machine's picture is drawn over the apples that drop into it.
constexpr int kMachineZ = 4;
constexpr int kAppleZ = 2;
constexpr int kNumberZ = 2;
constexpr Vec2 kGravity{0.0f, -100.0f};
constexpr float kWallBorder = 1.0f;
const std::vector<Vec2> kAppleBody = {{-28.5f, -48.75f}, {-33.0f, 17.25f}, {33.75f, 21.75f}, {27.75f, -48.0f}};
constexpr float kAppleMass = 100.0f;
constexpr float kAppleFriction = 1.0f;
constexpr float kPraiseAfter = 0.6f;

constexpr const char* kMachineSound = "jinjiqi.wav";
constexpr const char* kCrushSound = "a3.wav";
constexpr const char* kOverlayPicture = "apple/bg.png";
constexpr Vec2 kOverlayAt{686.0f, 281.0f};
constexpr int kOverlayZ = 51;
constexpr const char* kCrushFormat = "apple/zha100%d.png";
constexpr int kCrushFrames = 14;
constexpr float kCrushFrameSeconds = 0.1f;
constexpr Vec2 kCrushAt{382.0f, 322.0f};
constexpr int kCrushZ = 52;
constexpr float kFadeInSeconds = 0.5f;
constexpr const char* kJuiceFormat = "apple/zha2000%d.png";
constexpr float kJuiceFrameSeconds = 0.3f;
constexpr float kGoAfter = 0.5f;

constexpr const char* kTapMentorKey = "tapMentor";
constexpr const char* kPlayActionKey = "playAction";

}  // namespace

stage::RefPtr<Apple2> Apple2::create() { return stage::createWithInit<Apple2>(); }

Apple2::Apple2() : AppleLayer(2, true) {
    settings.backgroundZ = 1;
    // Above kOverlayZ (51), or the crushing overlay would cover the go button.
    settings.go.z = 55;
}

bool Apple2::init() {
    if (!stage::Layer::init()) return false;
    initlize();
    initlizeMentor();
    // Has to run before initlizeWorld, which gives bodies only to the sprites it finds in apples.
    initlizeApple();
    addAnimationFiles({"mentor/mentor_animation.xml"});
    setState(OPENING);
    // Touch stays open: the child may drag an apple while the boy and the guide speak.
    const KdSoundData opening = Game::getInstance()->playSound(APPLE2_BOY1);
    scheduleOnce([this](float dt) { tapMentor(dt); }, opening.delay, kTapMentorKey);
    addSelectButton();
    return true;
}

void Apple2::initlize() {
    addBackground(kBackground);
    stage::RefPtr<stage::Sprite> machine = createSprite(kMachineFrame);
    machine->setPosition(kMachineAt);
    addChild(machine, kMachineZ);
    listenForTouches();
    listenForKeys();
    scheduleUpdate();
}

void Apple2::initlizeApple() {
    for (const Vec2& at : kStartAt) {
        stage::RefPtr<stage::Sprite> apple = createSprite(kAppleFrame);
        apple->setScale(kAppleScale);
        apple->setPosition(at);
        apple->setAnchorPoint({0.5f, 0.5f});
        apples.push_back(apple.get());
        movableApples.push_back(apple.get());
        addChild(apple, kAppleZ);
    }
}

void Apple2::initlizeWorld() {
    physicsWorld->setGravity(kGravity);
    addScreenEdges();
    // Each wall hangs on an empty node left at the layer's origin, so its end points can be given
    // in layer coordinates. The layer owns the node.
    auto addWall = [this](Vec2 a, Vec2 b) {
        stage::RefPtr<stage::Node> wall = stage::Node::create();
        addChild(wall);
        physicsWorld->addBody(wall.get(), stage::PhysicsBody::createEdgeSegment(a, b, stage::PHYSICSBODY_MATERIAL_DEFAULT, kWallBorder));
    };
    // Four points give three walls: left side, floor and right side. No segment joins the last
    // point to the first, which leaves the top open.
    for (size_t i = 0; i + 1 < kHopper.size(); ++i) addWall(kHopper[i], kHopper[i + 1]);
    addWall(kShelf[0], kShelf[1]);
    for (stage::Sprite* apple : apples) {
        stage::RefPtr<stage::PhysicsBody> body = stage::PhysicsBody::createPolygon(kAppleBody);
        body->setMass(kAppleMass);
        body->setRestitution(0.0f);
        body->setFriction(kAppleFriction);
        // An apple stays upright however it lands, so the stack slides but does not roll.
        body->setRotationEnable(false);
        physicsWorld->addBody(apple, body);
    }
}

// ---------------------------------------------------------------------------------------------------
// The guide and touch
// ---------------------------------------------------------------------------------------------------
void Apple2::mentorSpeak() { speakInstruction(APPLE2_MENTOR1, APPLE2_MENTOR1, false); }

void Apple2::mentorDidLeave() { endWhenReady(); }

StoryLayer::TouchClaim Apple2::claimTouch(stage::Touch* touch) {
    const int index = isTapApple(touch);
    if (index >= 0 && tapedApple(index)) {
        playEffect(kPickSound);
        // The finger alone moves the apple during a drag; a dynamic body would sink between two
        // moves.
        if (stage::PhysicsBody* body = bodyOf(_currentApple)) body->setDynamic(false);
        return TouchClaim::CLAIMED;
    }
    return TouchClaim::PASSED_ON;  // the guide rectangle; nothing else is claimed
}

// Refuses a counted apple. An uncounted one can be picked any number of times, also after it has
// bounced out of the hopper.
bool Apple2::tapedApple(int index) {
    if (doneFlags[static_cast<size_t>(index)]) return false;
    _currentApple = apples[static_cast<size_t>(index)];
    currentIndex = index;
    return true;
}

void Apple2::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    if (!_currentApple) return;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    _currentApple->setPosition(point);
    // Tests the new position, so the drop comes in the same move. The release rectangle (x 450 to
    // 840, y 150 to 450) encloses the count rectangle (x 500 to 790, y 180 to 430), so a dragged
    // apple is let go before it can be counted in the hand. One dropped at (470, 440) is not
    // counted yet; it must first fall into the inner rectangle.
    if (kReleaseRect.containsPoint(point)) {
        dropWithBody(_currentApple);  // over the hopper: it drops in at once
        // Ends this touch's hold, so the lift does not drop the apple a second time.
        _currentApple = nullptr;
    }
}

void Apple2::touchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    if (!_currentApple) return;
    if (convertToNodeSpace(touch->getLocation()).y < kRaiseBelow) {
        // A lift low on the screen raises the apple first, so that it starts its fall from higher
        // up.
        _currentApple->setPositionY(_currentApple->getPositionY() + kRaiseBelow);
    }
    dropWithBody(_currentApple);
    _currentApple = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Every frame: lost apples and the count
// ---------------------------------------------------------------------------------------------------
void Apple2::update(float /*dt*/) {
    // After the tenth apple both the counting and the putting back stop, and the closing runs
    // undisturbed.
    if (progress >= 10) return;
    shuiganpao();
    for (size_t i = 0; i < apples.size(); ++i) {
        if (doneFlags[i] || !kCountRect.containsPoint(apples[i]->getPosition())) continue;
        // Set at once, since the apple goes on lying in the rectangle and would be counted again
        // in the next frame.
        doneFlags[i] = true;
        ++progress;
        // Runs after progress is raised and once for each apple: if two land in one frame at
        // progress 4, it is called at 5 and again at 6.
        showNumber();  // every apple that has come in this frame counts
    }
}

void Apple2::shuiganpao() { putBackLostApples(movableApples); }

void Apple2::showNumber() {
    lockedTouch();
    numberAppear();
    // Started for the tenth apple too; playV drops it. As playV looks at progress 0.6 s later, the
    // ninth praise is also left out if the tenth apple lands in the meantime.
    runAction(stage::Sequence::create(stage::DelayTime::create(kPraiseAfter), callBack([this] { playV(); })));
    playEffect(kMachineSound);
}

void Apple2::numberAppear() { showNumberAt(kNumberAt, kNumberZ); }

void Apple2::numberDidAppear() {
    AppleLayer::numberDidAppear();
    endWhenReady();
}

void Apple2::playV() {
    if (progress > 9) return;
    StoryLayer::playV();
}

// ---------------------------------------------------------------------------------------------------
// The end: the boy, the crushing, the go button
// ---------------------------------------------------------------------------------------------------
void Apple2::gameOver() {
    lockedTouch();
    const KdSoundData line = Game::getInstance()->playSound(APPLE2_BOY2);
    // Waits for the delay that came with the boy's line, so the crushing follows a replaced
    // recording without a new constant.
    scheduleOnce([this](float dt) { playAction(dt); }, line.delay, kPlayActionKey);
}

void Apple2::playAction(float /*dt*/) {
    // The crushing pictures are large files: the sheets' memory goes first (the sprites on screen
    // keep what they show).
    stage::SpriteFrameCache::getInstance().removeSpriteFrames();
    stage::TextureCache::getInstance().removeAllTextures();
    playEffect(kCrushSound);
    stage::RefPtr<stage::Animation> crush = pictureAnimation(kCrushFormat, 1, kCrushFrames, kCrushFrameSeconds);
    stage::RefPtr<stage::Sprite> overlay = pictureSprite(kOverlayPicture);
    overlay->setPosition(kOverlayAt);
    overlay->setOpacity(0);
    addChild(overlay, kOverlayZ);
    // The same format names the still picture and the animation's frames. The number is not
    // padded: 1 gives zha1001.png and 14 gives zha10014.png.
    stage::RefPtr<stage::Sprite> inner = pictureSprite(stage::formatString(kCrushFormat, 1).c_str());
    inner->setPosition(kCrushAt);
    overlay->addChild(inner, kCrushZ);
    crushing_ = inner.get();
    stage::Sprite* target = inner.get();
    // The sequence runs on the overlay, but the animation has to change the inner sprite, hence
    // the TargetedAction. The steps run in turn: 0.5 s of fading in, the crushing frames at 0.1 s
    // each, then actionEnd.
    overlay->runAction(sequenceOf({stage::FadeIn::create(kFadeInSeconds),
                                   stage::TargetedAction::create(inner, stage::Animate::create(crush)),
                                   callBack([this, target] { actionEnd(target); })}));
}

void Apple2::actionEnd(stage::Sprite* sprite) {
    // The crushing is over, so its large pictures leave the cache before the juice pictures are
    // loaded.
    stage::TextureCache::getInstance().removeAllTextures();
    stage::RefPtr<stage::Animation> juice = pictureAnimation(kJuiceFormat, 1, 2, kJuiceFrameSeconds);
    // Loops with no end of its own, so the juice keeps moving while the go button is awaited.
    sprite->runAction(stage::RepeatForever::create(stage::Animate::create(juice)));
    _canTap = true;
    // Run on the layer, because the sprite is busy with the endless loop and a sequence placed
    // after that would never start.
    runAction(stage::Sequence::create(stage::DelayTime::create(kGoAfter), callBack([this] { didGameOver(0.0f); })));
}
