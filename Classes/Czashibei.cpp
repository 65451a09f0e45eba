// Czashibei: the stone tablets' layout, the opening, the shovel, the digging and the departure.
#include "Classes/Czashibei.h"

#include "Classes/Cbackhome.h"
#include "Classes/SceneListeners.h"
#include "Classes/SelectManager.h"
#include "Classes/TrainParts.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"

namespace {

using stage::Vec2;

// One row per slot: the tablet, the sounds its digging sets off and the character that pops out of
// it. A slot number picks the row here and also indexes `tablet`, `tabletDug` and `kRewardKeys`,
// so all four must keep the same order.
struct Tablet {
    const char* frame;
    Vec2 at;
    const char* digVoice;
    const char* ziVoice;
    const char* rewardVoice;  // 1 s after the character voice
    const char* popFrame;     // the character that pops out
};

// The order is the reverse of `kCars`: slot 0 pops out "mazi.png", which rides on car 4, and slot
// 4 pops out "tuzi.png", which rides on car 0. A slot number is therefore not a car index.
constexpr Tablet kTablets[Czashibei::kSlots] = {
    {"mashixiang.png", {340, 280}, "digshibei1.mp3", "ma1.mp3", "jiang1.mp3", "mazi.png"},
    {"niushixiang.png", {480, 270}, "digshibei2.mp3", "niu1.mp3", "jiang2.mp3", "niuzi.png"},
    {"yangshixiang.png", {620, 280}, "digshibei3.mp3", "yang1.mp3", "jiang3.mp3", "yangzi.png"},
    {"goushixiang.png", {760, 270}, "digshibei4.mp3", "quan1.mp3", "jiang1.mp3", "gouzi.png"},
    {"tushixiang.png", {900, 280}, "digshibei5.mp3", "tu1.mp3", "jiang2.mp3", "tuzi.png"},
};

// A car and the character riding on it. Both become children of the layer, so the character
// doesn't follow its car by itself and has to be given the same movement.
struct Car {
    const char* frame;
    Vec2 at;
    int z;
    const char* ziFrame;
    Vec2 ziAt;
};

// Waiting off the left edge, rabbit first; the horse car is the last (x -665).
constexpr Car kCars[Czashibei::kSlots] = {
    {"tu.png", {-42, 185}, 199, "tuzi.png", {-66, 400}},
    {"dog.png", {-203, 185}, 198, "gouzi.png", {-214, 395}},
    {"yang.png", {-353, 185}, 197, "yangzi.png", {-364, 400}},
    {"niu.png", {-513, 185}, 196, "niuzi.png", {-532, 400}},
    {"horse.png", {-665, 185}, 195, "mazi.png", {-694, 400}},
};
// Index of the rearmost car in `kCars`. `update` watches this one because once it has reached
// `kGoX`, all the cars ahead of it have passed that point too; it must change if the rows are
// reordered.
constexpr int kHorseCar = 4;

constexpr const char* kBackground = "zashibeibg.png";
constexpr const char* kShovelFrame = "chanzi.png";
constexpr const char* kStandFrame = "chanzidi.png";
constexpr Vec2 kTrainAt{127.0f, 180.0f};
// Drawing order within the layer, higher on top: the train covers the cars (199 down to 195), the
// veil covers all of these, the bear stays above the veil, and a popped-out character rises over
// everything. `kInTrainZ` counts only among the train's own children.
constexpr int kTrainZ = 200;
constexpr int kRiderZ = 100;
constexpr int kBearZ = 500;
constexpr int kInTrainZ = 1;
constexpr int kTabletZ = 2;
constexpr int kVeilZ = 300;
constexpr int kStandZ = 100;
constexpr int kShovelZ = 2;
constexpr int kDigZ = 3;
constexpr int kPopZ = 600;
constexpr int kGoZ = 2;
constexpr int kPuffZ = 2;
constexpr Vec2 kPuffFromTrain{70.0f, 180.0f};
// Offset from the tablet's position to the digging shovel: the tablet at (340, 280) is dug at
// (360, 230).
constexpr Vec2 kDigFromTablet{20.0f, -50.0f};
constexpr uint8_t kVeilOpacity = 130;

constexpr const char* kBoyVoice = "quillobin3.mp3";
constexpr const char* kFreedVoice = "quillobin4.mp3";
constexpr const char* kBearVoice = "zhiyin3.mp3";
constexpr const char* kShovelInSound = "t3.wav";
constexpr const char* kShovelTakeSound = "t4.wav";
constexpr const char* kDigSound = "t5.wav";
constexpr const char* kTrainSound = "huoche.mp3";

constexpr const char* kBoyKey = "playXizoHaiSpeakAnimationCallBack";
constexpr const char* kTalkKey = "playZhiyinSpeakCallBack";
// One key per slot, so that rewards still waiting for different tablets are scheduled under
// separate names.
constexpr const char* kRewardKeys[Czashibei::kSlots] = {"playzi1voice", "playzi2voice", "playzi3voice", "playzi4voice",
                                                        "playzi5voice"};

}  // namespace

stage::RefPtr<Czashibei> Czashibei::create() { return stage::createWithInit<Czashibei>(); }

stage::RefPtr<stage::Scene> Czashibei::createScene() { return train::sceneWith<Czashibei>(); }

bool Czashibei::init() {
    if (!stage::Layer::init()) return false;
    SelectManager::getInstance()->showButton(this, SCENE_DONGWU, SCENE_ZASHIBEI, SCENE_BACKHOME, 2);
    // `update` reads the train and the horse car without a null check, so both must exist by the
    // end of `init`, before the first frame update.
    scheduleUpdate();
    train::addPicture(this, kBackground, Vec2{512.0f, 288.0f}, 0);
    train = train::addFrameSprite(this, train::kTrainFrame, kTrainAt, kTrainZ);
    // Anchored at the middle of the bottom edge, so the stretching from `scale()` in the departure
    // leaves the foot of the train in place. The cars get the same anchor for the same reason.
    train->setAnchorPoint(Vec2{0.5f, 0.0f});
    for (int i = 0; i < kSlots; ++i) {
        animal[i] = train::addFrameSprite(this, kCars[i].frame, kCars[i].at, kCars[i].z);
        animal[i]->setAnchorPoint(Vec2{0.5f, 0.0f});
        ziSprite[i] = train::addFrameSprite(this, kCars[i].ziFrame, kCars[i].ziAt, kRiderZ);
    }
    guide = train::addFrameSprite(this, train::kBearFrame, train::kBearHome, kBearZ);
    // The boy is a child of the train, so he is placed in its coordinates and moves with it. He
    // must exist before the speaking animation on the next line, which runs on him.
    child = train::addFrameSprite(train, train::kBoyFrame, train::kBoyInTrain, kInTrainZ);
    playXizoHaiSpeakAnimation();
    for (int i = 0; i < kSlots; ++i) tablet[i] = train::addFrameSprite(this, kTablets[i].frame, kTablets[i].at, kTabletZ);
    wheels = train::addFrameSprite(train, train::kWheelsFrame, train::kWheelsInTrain, kInTrainZ);
    listeners::forKeys(this, &Czashibei::keyReleased);
    return true;
}

// ---- the opening ----------------------------------------------------------------------------------
void Czashibei::playXizoHaiSpeakAnimation() {
    child->runAction(train::framesForever(train::kBoyFormat, 1, 5, train::kBoyFrameSeconds));
    train::playEffect(kBoyVoice);
    // The mouth animation loops without end, so this timer, not the end of an action, moves the
    // opening on after 3 s.
    scheduleOnce([this](float dt) { playXizoHaiSpeakAnimationCallBack(dt); }, 3.0f, kBoyKey);
}

void Czashibei::playXizoHaiSpeakAnimationCallBack(float /*dt*/) {
    child->stopAllActions();
    // The loop can be stopped at any of its frames, so the resting picture is put back explicitly.
    child->setSpriteFrame(train::kBoyFrame);
    playzhiyinAnimation();
}

// Starts the bear's whole routine: come out, jump down, talk, jump back, go in. It runs once from
// the opening and again when the bear is touched; `guideBusy` stays set until the last step, so a
// touch can't start a second routine on top of the first.
void Czashibei::playzhiyinAnimation() {
    guideBusy = true;
    train::playEffect(train::kBearOutSound);
    guide->runAction(stage::Sequence::create(train::frames(train::kBearOutFormat, 1, 5, train::kBearFrameSeconds),
                                             stage::CallFunc::create([this] { playzhiyinAnimationCallBack(); })));
}

void Czashibei::playzhiyinAnimationCallBack() {
    guide->runAction(stage::Sequence::create(stage::JumpTo::create(0.5f, train::kBearTalkAt, train::kBearJumpHeight, 1),
                                             stage::CallFunc::create([this] { playzhiyinAnimationCallBackCallBack(); })));
}

void Czashibei::playzhiyinAnimationCallBackCallBack() {
    guideTalking = true;
    train::playEffect(kBearVoice);
    guide->runAction(train::framesForever(train::kBearTalkFormat, 1, 10, train::kBearFrameSeconds));
    scheduleOnce([this](float dt) { playZhiyinSpeakCallBack(dt); }, 3.0f, kTalkKey);
}

// Reached from the 3 s timer or from a touch that cuts the talk short. Whichever comes first
// clears `guideTalking`, so the other finds it false and doesn't send the bear back a second time.
void Czashibei::playZhiyinSpeakCallBack(float /*dt*/) {
    if (!guideTalking) return;
    guideTalking = false;
    // The talking frames loop forever and must be stopped before the jump back.
    guide->stopAllActions();
    guide->runAction(stage::Sequence::create(stage::JumpTo::create(0.5f, train::kBearHome, train::kBearJumpHeight, 1),
                                             stage::CallFunc::create([this] { playZhiyinJumpBackCallBack(); })));
}

void Czashibei::playZhiyinJumpBackCallBack() {
    train::playEffect(train::kBearInSound);
    guide->runAction(stage::Sequence::create(train::frames(train::kBearInFormat, 1, 10, train::kBearFrameSeconds),
                                             stage::CallFunc::create([this] {
                                                 // Only the first routine brings the shovel.
                                                 if (phase == 0) {
                                                     playZHiYinChangeBackCallBack();
                                                 } else {
                                                     changezhiyinstate();
                                                 }
                                             })));
    // The whistle is switched on as the bear starts to go in, without waiting for that animation,
    // and `endWu` switches it off 4 s later.
    whistleOn = true;
    runAction(stage::Sequence::create(stage::DelayTime::create(4.0f), stage::CallFunc::create([this] { endWu(); })));
}

void Czashibei::playZHiYinChangeBackCallBack() {
    addchanzi();
    // Leaving phase 0 makes later bear routines end in `changezhiyinstate`, so the shovel is
    // brought in only once.
    phase = 1;
    guideBusy = false;
}

void Czashibei::changezhiyinstate() { guideBusy = false; }

void Czashibei::endWu() { whistleOn = false; }

// Lays the dark veil over the scene and puts a temporary shovel on it, in the middle of the
// screen. The stand goes on the layer itself, under the veil. The layer holds the veil after
// `addChild`; `veil` is a plain pointer kept for its removal.
void Czashibei::addchanzi() {
    stage::RefPtr<stage::LayerColor> dark = stage::LayerColor::create(stage::Color4B(0, 0, 0, kVeilOpacity), 1024.0f, 576.0f);
    veil = dark.get();
    addChild(dark, kVeilZ);
    digShovel = train::addFrameSprite(veil, kShovelFrame, Vec2{512.0f, 288.0f}, 0);
    train::addFrameSprite(this, kStandFrame, kStandAt, kStandZ);
    train::playEffect(kShovelInSound);
    playChanziAnimationCallBack();
}

void Czashibei::playChanziAnimationCallBack() {
    digShovel->runAction(stage::Sequence::create(stage::MoveTo::create(0.5f, kStandAt),
                                                 stage::CallFunc::create([this] { playChanziMoveBackCallBack(); })));
}

void Czashibei::playChanziMoveBackCallBack() {
    // The veil goes with the flying shovel; the draggable one takes its place on the stand.
    veil->removeFromParentAndCleanup(true);
    // Both pointers refer to nodes that have just been removed, so they are cleared. `digShovel`
    // is used again later for the shovel that digs.
    veil = nullptr;
    digShovel = nullptr;
    shovel = train::addFrameSprite(this, kShovelFrame, kStandAt, kShovelZ);
    // Touches are first listened for here, so during the opening they can neither cut the bear's
    // talk short nor take a shovel that isn't there yet.
    listeners::forTouches(this, &Czashibei::touchBegan, &Czashibei::touchMoved, &Czashibei::touchEnded,
                          &Czashibei::touchCancelled);
}

// ---- touches --------------------------------------------------------------------------------------
bool Czashibei::touchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    const Vec2 at = touch->getLocation();
    touchBeganPos = at;
    if (guideTalking) {
        train::stopEffects();
        playZhiyinSpeakCallBack(0.0f);
    }
    if (shovel && shovel->getBoundingBox().containsPoint(at)) {
        train::playEffect(kShovelTakeSound);
        shovelHeld = true;
    }
    // `goSign` serves as the switch for leaving: it is null until the horse car has crossed the
    // screen, and from then on the position of the touch doesn't matter.
    if (goSign) {
        // A touch anywhere leaves: going home comes in directly, without the loading scene, which
        // would have stopped the departure's looped rumble; it stops here, not under going home.
        if (trainSoundId != stage::AudioEngine::NO_EFFECT) stage::AudioEngine::getInstance()->stopEffect(trainSoundId);
        trainSoundId = stage::AudioEngine::NO_EFFECT;
        train::playEffect(train::kLeaveSound);
        stage::Director::getInstance()->replaceScene(stage::TransitionSlideInB::create(0.5f, Cbackhome::createScene()));
    }
    if (guide && !guideBusy && guide->getBoundingBox().containsPoint(at)) playzhiyinAnimation();
    return true;
}

void Czashibei::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    touchMovedPos = touch->getLocation();
    // The shovel's position jumps to the finger; the distance between the finger and the shovel at
    // the moment of grabbing isn't kept.
    if (shovelHeld && shovel) shovel->setPosition(touchMovedPos);
}

void Czashibei::touchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    touchEndedPos = touch->getLocation();
    if (!shovel) return;
    for (int i = 0; i < kSlots; ++i) {
        // The shovel's position decides which tablet is hit, not the finger's. `tabletDug` is
        // needed besides the null check because the tablet stays in place for the 0.6 s of
        // digging, when another release could hit it again.
        if (!tablet[i] || tabletDug[i] || !tablet[i]->getBoundingBox().containsPoint(shovel->getPosition())) continue;
        tabletDug[i] = true;
        addChanziAndPlayDigAnimation(tablet[i]->getPosition() + kDigFromTablet, i);
        // Only the first tablet lets go of the shovel; after the others it keeps following the finger.
        if (i == 0) shovelHeld = false;
    }
}

void Czashibei::touchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void Czashibei::keyReleased(int key, stage::Event* /*event*/) { train::backKey(key); }

// ---- digging --------------------------------------------------------------------------------------
void Czashibei::addChanziAndPlayDigAnimation(Vec2 position, int slot) {
    train::playEffect(kDigSound);
    shovel->setVisible(false);
    digShovel = train::addFrameSprite(this, kShovelFrame, position, kDigZ);
    digShovel->setTag(slot);
    digShovel->runAction(stage::Sequence::create(stage::RotateBy::create(0.3f, 40.0f), stage::RotateBy::create(0.3f, -40.0f),
                                                 stage::CallFuncN::create([this](stage::Node* n) { digShibeiCallBack(n); })));
}

void Czashibei::digShibeiCallBack(stage::Node* digging) {
    shovel->setPosition(kStandAt);
    shovel->setVisible(true);
    const int slot = digging->getTag();
    // Earlier sounds are stopped before the character's voice starts; in the other order the voice
    // would be cut off at once.
    train::stopEffects();
    train::playEffect(kTablets[slot].ziVoice);
    scheduleOnce([this, slot](float) { playzivoice(slot); }, 1.0f, kRewardKeys[slot]);
    if (tablet[slot]) {
        tablet[slot]->removeFromParentAndCleanup(true);
        tablet[slot] = nullptr;
    }
    addZiWhenDigShibei(slot);
    // Cleared only if no newer dig has taken over the field. The digging sprite is removed last,
    // because its tag and address are still needed above.
    if (digShovel == digging) digShovel = nullptr;
    digging->removeFromParentAndCleanup(true);
}

// Pops the character up by 200 and rocks it: the turns of -40, 80 and -40 degrees add up to 0, so
// it ends upright. The whole sequence takes 0.5 + 0.3 + 0.6 + 0.3 = 1.7 s, and only then is the
// character counted.
void Czashibei::addZiWhenDigShibei(int slot) {
    train::playEffect(kTablets[slot].digVoice);
    stage::Sprite* zi = train::addFrameSprite(this, kTablets[slot].popFrame, kTablets[slot].at, kPopZ);
    zi->runAction(stage::Sequence::create(stage::JumpBy::create(0.5f, Vec2{0.0f, 200.0f}, 200.0f, 1),
                                          stage::RotateBy::create(0.3f, -40.0f), stage::RotateBy::create(0.6f, 80.0f),
                                          stage::RotateBy::create(0.3f, -40.0f),
                                          stage::CallFuncN::create([this](stage::Node* n) { addnumWhenZiJumpEnd(n); })));
}

void Czashibei::addnumWhenZiJumpEnd(stage::Node* character) {
    ++freedCount;
    character->removeFromParentAndCleanup(true);
    if (freedCount == kSlots) {
        phase = 2;
        // Makes the next `update` release a puff and start the 10-frame rhythm. Without it the
        // counter could already be past 9, say at 20, and since phase 2 tests for exactly 9, no
        // puff would appear during the departure.
        puffFrameCounter = 9;
        train::playEffect(kFreedVoice);
        playEndAnimation();
    }
}

// Stops the other effects first. The last tablet's reward comes 1 s after its digging, before the
// 1.7 s pop ends and the departure starts its looped rumble.
void Czashibei::playzivoice(int slot) {
    train::stopEffects();
    train::playEffect(kTablets[slot].rewardVoice);
}

// Sets the train, cars and characters moving together. Each sprite gets a newly built action,
// since a running action belongs to one node. The characters get the same `moveby()` as the cars
// to stay above them, plus a bobbing of their own; the boy and the wheels are carried along as
// children of the train.
void Czashibei::playEndAnimation() {
    whistleOn = true;
    train->runAction(scale());
    for (stage::Sprite* car : animal) car->runAction(scale());
    for (stage::Sprite* zi : ziSprite) zi->runAction(moveby());
    train->runAction(moveby());
    for (stage::Sprite* car : animal) car->runAction(moveby());
    for (stage::Sprite* zi : ziSprite) zi->runAction(zimoveby());
    // Looped until the scene is left.
    trainSoundId = stage::AudioEngine::getInstance()->playEffect(kTrainSound, true, 1.0f, 0.0f, 1.0f);
    wheels->runAction(train::framesForever(train::kWheelsFormat, 1, 9, train::kWheelFrameSeconds));
}

void Czashibei::endCallBack() {
    whistleOn = false;
    goSign = train::addFrameSprite(this, train::kGoFrame, Vec2{512.0f, 288.0f}, kGoZ);
    goSign->runAction(train::pulse(1.3f, 0.7f, 0.5f));
}

void Czashibei::playWu() { train::playEffect(train::kWhistle); }

void Czashibei::removeyan(stage::Node* puff) { puff->removeFromParentAndCleanup(true); }

// ---- the per-frame update -------------------------------------------------------------------------
void Czashibei::update(float dt) {
    // The horse car starts at x -665, so it travels 1689 to reach `kGoX`. `endCallBack` sets
    // `goSign`, which keeps this from running again on later frames.
    if (animal[kHorseCar]->getPositionX() >= kGoX && !goSign) endCallBack();
    // `counted` is the value before the increment, so a reset to 0 gives the values 0 to 29, one
    // puff in 30 frames, or 0 to 9, one in 10. The resets below come after the increment and
    // replace it.
    const int counted = puffFrameCounter++;
    // Puffs are added to the layer, not to the train, so each starts at the train's current
    // position and is then left behind as the train moves on.
    const Vec2 puffAt{train->getPositionX() + kPuffFromTrain.x, train->getPositionY() + kPuffFromTrain.y};
    if (phase == 2 && counted == 9) {
        puffFrameCounter = 0;
        train::addPuff(this, puffAt, kPuffZ, yanpiao1());
    } else if (phase != 2 && counted == 29) {
        puffFrameCounter = 0;
        train::addPuff(this, puffAt, kPuffZ, yanpiao());
    }
    // The timer also runs while the whistle is off. After a longer silence it is already past the
    // limit, so the first whistle sounds on the next frame after `whistleOn` is set, and the
    // interval counts from there.
    whistleTimer += dt;
    if (whistleOn && whistleTimer > train::kWhistleSeconds) {
        whistleTimer = 0.0f;
        playWu();
    }
}

// ---- action builders ------------------------------------------------------------------------------
stage::RefPtr<stage::RepeatForever> Czashibei::scale() {
    return stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(0.2f, 1.0f, 1.04f), stage::ScaleTo::create(0.2f, 1.0f, 0.96f)));
}

stage::RefPtr<stage::MoveBy> Czashibei::moveby() { return train::moveby(); }

// Up 5, down 10, up 5: the sum is 0, so the character bobs without drifting away from its car. One
// round takes 0.4 s, the same as one round of `scale()`.
stage::RefPtr<stage::RepeatForever> Czashibei::zimoveby() {
    return stage::RepeatForever::create(stage::Sequence::create(stage::MoveBy::create(0.1f, Vec2{0.0f, 5.0f}),
                                                                stage::MoveBy::create(0.2f, Vec2{0.0f, -10.0f}),
                                                                stage::MoveBy::create(0.1f, Vec2{0.0f, 5.0f})));
}

stage::RefPtr<stage::Sequence> Czashibei::yanpiao() { return train::puffDrift(200.0f, 2.0f); }

stage::RefPtr<stage::Sequence> Czashibei::yanpiao1() { return train::puffDrift(300.0f, 1.0f); }
