// Cdongwu: the animal train's layout, the boy and bear opening, the drags and the departure.
#include "Classes/Cdongwu.h"

#include "Classes/Czashibei.h"
#include "Classes/SceneListeners.h"
#include "Classes/SelectManager.h"
#include "Classes/TrainParts.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"

namespace {

using stage::Vec2;

// One row ties together what belongs to a slot, so one index picks the character, its animal, its
// sounds and its flags. A drag reads the press frames and nameVoice at the pick-up, then rest, and
// then either rightVoice and rewardVoice or home and wrongVoice. Some frame sets start at 0 and
// others at 1, so rest names the first press frame of its row.
struct Slot {
    const char* rest;         // the rest frame
    Vec2 home;                // where the character floats
    float scale;
    const char* pressFormat;  // press frames first..last, looped while held
    int pressFirst, pressLast;
    const char* nameVoice;    // looped while held
    const char* animalFrame;
    Vec2 animalAt;
    const char* rightVoice;
    const char* rewardVoice;  // 1 s after a right drop
    const char* wrongVoice;
    float seatHeight;         // above the animal's position
};

// The frame files do not follow the slots: the sheep (slot 3) shows the "zi5" frames, the dog the
// "zi3" frames and the rabbit the "zi4" frames.
constexpr Slot kSlotTable[Cdongwu::kSlots] = {
    {"zi1_click_0.png", {250, 400}, 0.4f, "zi1_click_%d.png", 0, 4, "ma.mp3", "horse.png", {100, 80}, "ma1.mp3", "jiang1.mp3", "fa1.mp3", 220},
    {"zi2_click_0.png", {550, 400}, 0.4f, "zi2_click_%d.png", 0, 7, "niu.mp3", "niu.png", {250, 80}, "niu1.mp3", "jiang2.mp3", "fa2.mp3", 220},
    {"zi5_click_1.png", {100, 400}, 0.4f, "zi5_click_%d.png", 1, 14, "yang.mp3", "yang.png", {415, 80}, "yang1.mp3", "jiang3.mp3", "fa3.mp3", 220},
    {"zi3_click_0.png", {700, 400}, 0.48f, "zi3_click_%d.png", 0, 12, "quan.mp3", "dog.png", {570, 80}, "quan1.mp3", "jiang1.mp3", "fa1.mp3", 220},
    {"zi4_click_1.png", {400, 400}, 0.48f, "zi4_click_%d.png", 1, 9, "tu.mp3", "tu.png", {730, 80}, "tu1.mp3", "jiang2.mp3", "fa2.mp3", 230},
};

constexpr const char* kBackground = "dongwubg.png";
constexpr Vec2 kTrainAt{900.0f, 75.0f};
constexpr int kTrainZ = 200;
// Draw order on the layer, low to high: characters 1, animals 2 to 6, puffs 100, train 200, bear
// 500. A dragged character therefore passes behind the animals, and the smoke comes out from
// behind the train.
constexpr int kZiZ = 1;
constexpr int kFirstAnimalZ = 2;
constexpr int kBearZ = 500;
constexpr int kInTrainZ = 2;
constexpr int kGoZ = 4;
constexpr int kPuffZ = 100;
constexpr Vec2 kPuffFromTrain{60.0f, 180.0f};
// A character this close above its animal (or closer) sits on it; home characters float 320 above.
constexpr float kSeatedAbove = 300.0f;
constexpr float kPressFrameSeconds = 0.1f;

constexpr const char* kBoyVoice = "quillobin1.mp3";
constexpr const char* kDepartVoice = "quillobin2.mp3";
constexpr const char* kBearVoice1 = "zhiyin1.mp3";
constexpr const char* kBearVoice2 = "zhiyin2.mp3";
constexpr const char* kPlayVoice = "zhiyinspeak2.mp3";
constexpr const char* kEndSound = "end.mp3";

constexpr const char* kBoyKey = "playXiaoVoiceCallBack";
constexpr const char* kTalkKey = "playZHiYinShuoHuaAnimationCallBack";
constexpr const char* kEndKey = "playEndVoice";
constexpr const char* kRewardKeys[Cdongwu::kSlots] = {"palyzi1voice", "palyzi2voice", "palyzi3voice", "palyzi4voice",
                                                      "palyzi5voice"};

// Never reset when a scene is made: a new animal train goes on counting where the last one stopped.
int puffFrameCounter = 0;

}  // namespace

// Returns a reference to the counter itself, so a write moves the next puff. update adds 1 and
// then compares by equality, so during play a value of 30 or more would miss the mark, and no puff
// would come until the departure sets the counter to 0.
int& Cdongwu::puffCounter() { return puffFrameCounter; }

stage::RefPtr<Cdongwu> Cdongwu::create() { return stage::createWithInit<Cdongwu>(); }

stage::RefPtr<stage::Scene> Cdongwu::createScene() { return train::sceneWith<Cdongwu>(); }

bool Cdongwu::init() {
    if (!stage::Layer::init()) return false;
    SelectManager::getInstance()->showButton(this, SCENE_DONGWU, SCENE_ZASHIBEI, SCENE_BACKHOME, 1);
    state = 1;
    scheduleUpdate();
    listeners::forTouches(this, &Cdongwu::touchBegan, &Cdongwu::touchMoved, &Cdongwu::touchEnded,
                          &Cdongwu::touchCancelled);
    listeners::forKeys(this, &Cdongwu::keyReleased);
    // The train must exist before the wheels and the boy, which become its children. The boy comes
    // last because adding him also starts his voice and the opening's timer.
    addbg();
    addzi();
    addhuoche();
    addlunzi();
    addzhiyin();
    addxiaohai();
    return true;
}

void Cdongwu::addbg() {
    background = train::addPicture(this, kBackground, Vec2{512.0f, 288.0f}, 0);
}

void Cdongwu::addzi() {
    for (int i = 0; i < kSlots; ++i) {
        ziSprite[i] = train::addFrameSprite(this, kSlotTable[i].rest, kSlotTable[i].home, kZiZ);
        ziSprite[i]->setScale(kSlotTable[i].scale);
    }
}

void Cdongwu::addhuoche() {
    for (int i = 0; i < kSlots; ++i) {
        animal[i] = train::addFrameSprite(this, kSlotTable[i].animalFrame, kSlotTable[i].animalAt, kFirstAnimalZ + i);
        // With the anchor at the bottom centre the position is the animal's foot point: the squash
        // during the departure leaves the feet in place, and seatHeight is measured up from there.
        animal[i]->setAnchorPoint(Vec2{0.5f, 0.0f});
    }
    train = train::addFrameSprite(this, train::kTrainFrame, kTrainAt, kTrainZ);
    train->setAnchorPoint(Vec2{0.5f, 0.0f});
}

void Cdongwu::addlunzi() { wheels = train::addFrameSprite(train, train::kWheelsFrame, train::kWheelsInTrain, kInTrainZ); }

void Cdongwu::addzhiyin() { guide = train::addFrameSprite(this, train::kBearFrame, train::kBearHome, kBearZ); }

void Cdongwu::addxiaohai() {
    child = train::addFrameSprite(train, train::kBoyFrame, train::kBoyInTrain, kInTrainZ);
    child->runAction(train::framesForever(train::kBoyFormat, 1, 5, train::kBoyFrameSeconds));
    train::playEffect(kBoyVoice);
    scheduleOnce([this](float dt) { playXiaoVoiceCallBack(dt); }, 4.0f, kBoyKey);
}

// ---- the opening ----------------------------------------------------------------------------------
void Cdongwu::playXiaoVoiceCallBack(float /*dt*/) {
    // The loop can stop in mid-cycle, so the still frame is put back by hand.
    child->stopAllActions();
    child->setSpriteFrame(train::kBoyFrame);
    playZhiYinChangeAnimation();
}

// Entry to the bear's routine, both for the opening and for a touch on the bear during play.
// guideBusy stays true from here until changzhiyinstate, after the closing frames, so a second
// touch cannot start the routine on top of itself.
void Cdongwu::playZhiYinChangeAnimation() {
    guideBusy = true;
    guide->stopAllActions();
    train::playEffect(train::kBearOutSound);
    guide->runAction(stage::Sequence::create(train::frames(train::kBearOutFormat, 1, 5, train::kBearFrameSeconds),
                                             stage::CallFunc::create([this] { playZhiYinJumpAnimation(); })));
}

void Cdongwu::playZhiYinJumpAnimation() {
    guide->runAction(stage::Sequence::create(stage::JumpTo::create(0.5f, train::kBearTalkAt, train::kBearJumpHeight, 1),
                                             stage::CallFunc::create([this] { playZhiYinShuoHuaAnimation(); })));
}

void Cdongwu::playZhiYinShuoHuaAnimation() {
    // A talk cut short during its second line leaves that line's timer due: it must not end this one.
    unschedule(kTalkKey);
    guideTalking = true;
    guide->runAction(train::framesForever(train::kBearTalkFormat, 1, 10, train::kBearFrameSeconds));
    train::playEffect(kBearVoice1);
    // Runs beside the talking loop on the same sprite. stopAllActions in a skip ends both, so a
    // talk cut during the first line does not go on to the second.
    guide->runAction(stage::Sequence::create(stage::DelayTime::create(6.0f),
                                             stage::CallFunc::create([this] { playzhiyin2(0.0f); })));
}

void Cdongwu::playzhiyin2(float /*dt*/) {
    train::playEffect(kBearVoice2);
    // This wait is a timer on the layer, which stopping the bear's actions does not cancel. Uncut,
    // the talk lasts 6 + 5 = 11 s.
    scheduleOnce([this](float dt) { playZHiYinShuoHuaAnimationCallBack(dt); }, 5.0f, kTalkKey);
}

void Cdongwu::playZHiYinShuoHuaAnimationCallBack(float /*dt*/) {
    // The call comes from the timer or from a touch, whichever is first. That call lowers
    // guideTalking, so a late timer returns here and the bear goes up a single time.
    if (!guideTalking) return;
    guideTalking = false;
    guide->stopAllActions();
    train::playEffect(train::kBearInSound);
    guide->runAction(stage::Sequence::create(
        stage::JumpTo::create(0.5f, train::kBearHome, train::kBearJumpHeight, 1), stage::CallFunc::create([this] {
            // The first return opens play as soon as the bear lands, before its closing frames. In
            // a later talk the state is already past 1, so the characters are not given a second
            // bobbing action.
            if (state == 1) playZiNodeAnimation();
        }),
        train::frames(train::kBearInFormat, 1, 11, train::kBearFrameSeconds),
        stage::CallFunc::create([this] { changzhiyinstate(); })));
    whistleOn = 1;
    // Runs on the layer, so calling the bear again, which stops the bear's own actions, does not
    // lose the end of the 4 s of whistling.
    runAction(stage::Sequence::create(stage::DelayTime::create(4.0f), stage::CallFunc::create([this] { endWu(); })));
}

void Cdongwu::playZiNodeAnimation() {
    state = 2;
    train::playEffect(kPlayVoice);
    for (stage::Sprite* zi : ziSprite) zi->runAction(node());
}

void Cdongwu::changzhiyinstate() { guideBusy = false; }

void Cdongwu::endWu() { whistleOn = 0; }

// ---- touches --------------------------------------------------------------------------------------
bool Cdongwu::touchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    const Vec2 at = touch->getLocation();
    if (guideTalking) {
        // Any touch skips the bear's talk; the touch goes on being handled.
        train::stopEffects();
        playZHiYinShuoHuaAnimationCallBack(0.0f);
    }
    touchBeganPos = at;
    for (int i = 0; i < kSlots; ++i) {
        // ziDone is set at the end of the 0.2 s glide to the seat. A character caught during that
        // glide loses it through stopAllActions, together with its callback, so it is counted
        // once, after the next right drop.
        if (state == 2 && ziSprite[i] && ziSprite[i]->getBoundingBox().containsPoint(at) && !ziDone[i]) {
            dragging[i] = true;
            playZiPullAnimation(i);
            train::playEffect(kSlotTable[i].nameVoice, true);
        }
    }
    if (goSign) {
        // A touch anywhere leaves: the stone tablets come in directly, without the loading scene.
        train::playEffect(train::kLeaveSound);
        stage::Director::getInstance()->replaceScene(stage::TransitionSlideInB::create(0.6f, Czashibei::createScene()));
        return false;
    }
    // After a skipped talk guideBusy is still true until the closing frames end, so the touch that
    // cut the talk cannot call the bear back.
    if (guide && state == 2 && !guideBusy && guide->getBoundingBox().containsPoint(at)) playZhiYinChangeAnimation();
    return true;
}

void Cdongwu::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    touchMovedPos = touch->getLocation();
    if (state != 2) return;
    for (int i = 0; i < kSlots; ++i) {
        if (dragging[i]) ziSprite[i]->setPosition(touchMovedPos);
    }
}

void Cdongwu::touchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    touchEndedPos = touch->getLocation();
    for (int i = 0; i < kSlots; ++i) {
        if (state == 3 || !animal[i] || !animal[i]->getBoundingBox().containsPoint(touchEndedPos)) continue;
        animal[i]->runAction(huochescale());
        // A seated character is 220 or 230 above its animal and hops with it. For one being
        // dropped now, stopAllActions in the next loop cuts the hop, so this loop has to come
        // first.
        if (ziSprite[i] && ziSprite[i]->getPositionY() - animal[i]->getPositionY() <= kSeatedAbove) {
            ziSprite[i]->runAction(zimove());
        }
    }
    for (int i = 0; i < kSlots; ++i) {
        if (state != 2 || !dragging[i]) continue;
        dragging[i] = false;
        stage::Sprite* zi = ziSprite[i];
        const Slot& slot = kSlotTable[i];
        zi->stopAllActions();
        zi->setSpriteFrame(slot.rest);
        // Tests where the character is, not the finger. touchMoved keeps the two together, but
        // after a tap without a move the character is tested at the place where it was floating.
        if (animal[i]->getBoundingBox().containsPoint(zi->getPosition())) {
            // The name voice loops and has to be stopped before the right voice starts. On a wrong
            // drop it goes on through the 0.5 s glide until playZiMoveBackCallBack stops it.
            train::stopEffects();
            train::playEffect(slot.rightVoice);
            scheduleOnce([this, i](float) { palyzivoice(i); }, 1.0f, kRewardKeys[i]);
            // For the horse at (100, 80) this gives (100, 300).
            const Vec2 seat{animal[i]->getPositionX(), animal[i]->getPositionY() + slot.seatHeight};
            zi->runAction(stage::Sequence::create(stage::MoveTo::create(0.2f, seat), stage::CallFunc::create([this, i] {
                // Counted after the glide, so update does not see the fifth character before it
                // sits.
                addnum();
                isziendCallBack(i);
            })));
        } else {
            zi->runAction(stage::Sequence::create(stage::MoveTo::create(0.5f, slot.home),
                                                  stage::CallFunc::create([this, i] { playZiMoveBackCallBack(i); })));
        }
    }
}

void Cdongwu::touchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void Cdongwu::keyReleased(int key, stage::Event* /*event*/) { train::backKey(key); }

// ---- the characters -------------------------------------------------------------------------------
void Cdongwu::playZiPullAnimation(int slot) {
    const Slot& s = kSlotTable[slot];
    ziSprite[slot]->stopAllActions();
    ziSprite[slot]->runAction(train::framesForever(s.pressFormat, s.pressFirst, s.pressLast, kPressFrameSeconds));
}

void Cdongwu::playZiMoveBackCallBack(int slot) {
    train::stopEffects();
    train::playEffect(kSlotTable[slot].wrongVoice);
    // The bobbing is relative, so it starts when the glide has reached home and stays centred on
    // that height.
    ziSprite[slot]->runAction(node());
}

void Cdongwu::isziendCallBack(int slot) { ziDone[slot] = true; }

void Cdongwu::palyzivoice(int slot) { train::playEffect(kSlotTable[slot].rewardVoice); }

void Cdongwu::addnum() { ++placedCount; }

void Cdongwu::playEndVoice(float /*dt*/) { playEndAnimation(); }

void Cdongwu::playEndAnimation() {
    whistleOn = 1;
    state = 3;
    // The departure compares with 10: a counter left at, say, 20 would already be past it and
    // would not match again.
    puffFrameCounter = 0;
    train::playEffect(kDepartVoice);
    wheels->runAction(train::framesForever(train::kWheelsFormat, 1, 9, train::kWheelFrameSeconds));
    // Each node gets an action made for it, because a running action holds one target. The wheels
    // and the boy ride as children of the train; animals and characters are children of the layer
    // and need their own moveby.
    for (stage::Sprite* a : animal) a->runAction(scale());
    train->runAction(scale());
    for (stage::Sprite* a : animal) a->runAction(moveby());
    train->runAction(moveby());
    for (stage::Sprite* zi : ziSprite) {
        zi->runAction(moveby());
        // The jolt adds up to 0 over 0.4 s, the length of a scale() cycle, so riders and cars
        // shake in the same rhythm. scale() itself would not do for a character: it sets scales
        // near 1, and the characters stand at 0.4 or 0.48.
        zi->runAction(movebyzi());
    }
}

void Cdongwu::removeyan(stage::Node* puff) { puff->removeFromParentAndCleanup(true); }

void Cdongwu::playWu() { train::playEffect(train::kWhistle); }

// ---- the per-frame update -------------------------------------------------------------------------
void Cdongwu::update(float dt) {
    // Moving the count on to 6 makes this block run once; otherwise the end sound and its timer
    // would start again on the next frame.
    if (placedCount == kSlots) {
        train::playEffect(kEndSound);
        scheduleOnce([this](float pause) { playEndVoice(pause); }, 1.0f, kEndKey);
        placedCount = kSlots + 1;
    }
    // The horse is the leftmost animal. It starts at x 100, so when it reaches 1000 the row has
    // moved 900 and the rabbit is at 1630. The null test matters afterwards, when the pointer has
    // been cleared.
    if (animal[0] && animal[0]->getPositionX() >= kDepartureEndX && !goShown) {
        // The cars and their riders are off the screen's right part: the train goes on alone.
        for (int i = 0; i < kSlots; ++i) {
            animal[i]->removeFromParentAndCleanup(true);
            ziSprite[i]->removeFromParentAndCleanup(true);
            animal[i] = nullptr;
            ziSprite[i] = nullptr;
        }
        goShown = true;
        goSign = train::addFrameSprite(this, train::kGoFrame, Vec2{512.0f, 288.0f}, kGoZ);
        goSign->runAction(train::pulse(1.2f, 0.8f, 0.5f));
        whistleOn = 0;
    }
    ++puffFrameCounter;
    const Vec2 puffAt{train->getPositionX() + kPuffFromTrain.x, train->getPositionY() + kPuffFromTrain.y};
    // At 60 frames a second this gives 6 puffs a second, against 2 in the other states.
    if (state == 3 && puffFrameCounter == kDepartPuffFrames) {
        puffFrameCounter = 0;
        train::addPuff(this, puffAt, kPuffZ, train::puffDrift(300.0f, 1.0f));
    } else if (state != 3 && puffFrameCounter == kPuffFrames) {
        puffFrameCounter = 0;
        train::addPuff(this, puffAt, kPuffZ, train::puffDrift(200.0f, 2.0f));
    }
    // The time runs on while the whistle is off, so after a quiet spell longer than
    // kWhistleSeconds the whistle sounds in the first update after it is switched on.
    whistleTimer += dt;
    if (whistleOn && whistleTimer > train::kWhistleSeconds) {
        whistleTimer = 0.0f;
        playWu();
    }
}

// ---- action builders ------------------------------------------------------------------------------
stage::RefPtr<stage::RepeatForever> Cdongwu::node() {
    // Down 25, up 50, down 25: the sum is 0, so the character is back at its height after 2 s and
    // does not drift.
    return stage::RepeatForever::create(stage::Sequence::create(stage::MoveBy::create(0.5f, Vec2{0.0f, -25.0f}),
                                                                stage::MoveBy::create(1.0f, Vec2{0.0f, 50.0f}),
                                                                stage::MoveBy::create(0.5f, Vec2{0.0f, -25.0f})));
}

stage::RefPtr<stage::Sequence> Cdongwu::zimove() {
    return stage::Sequence::create(stage::MoveBy::create(0.3f, Vec2{0.0f, -10.0f}), stage::MoveBy::create(0.3f, Vec2{0.0f, 10.0f}));
}

stage::RefPtr<stage::Sequence> Cdongwu::huochescale() { return train::huochescale(); }

stage::RefPtr<stage::RepeatForever> Cdongwu::scale() {
    return stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(0.2f, 1.0f, 0.96f), stage::ScaleTo::create(0.2f, 1.0f, 1.04f)));
}

stage::RefPtr<stage::MoveBy> Cdongwu::moveby() { return train::moveby(); }

stage::RefPtr<stage::RepeatForever> Cdongwu::movebyzi() {
    return stage::RepeatForever::create(stage::Sequence::create(stage::MoveBy::create(0.1f, Vec2{0.0f, 10.0f}),
                                                                stage::MoveBy::create(0.2f, Vec2{0.0f, -20.0f}),
                                                                stage::MoveBy::create(0.1f, Vec2{0.0f, 10.0f})));
}
