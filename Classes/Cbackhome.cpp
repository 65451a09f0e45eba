// Cbackhome: going home's layout, the opening, the drags to the heads, the end and the reward.
#include "Classes/Cbackhome.h"

#include "Classes/Game.h"
#include "Classes/SceneListeners.h"
#include "Classes/SelectManager.h"
#include "Classes/TrainParts.h"
#include "engine/input/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

namespace {

using stage::Vec2;

// Heads, rabbit first (index into Cbackhome::head).
constexpr int kRabbitHead = 0, kDogHead = 1, kHorseHead = 2, kCowHead = 3, kSheepHead = 4;
// Row order must match the head indices above, because init builds head[i] from row i and
// kSlotTable names its target by that index. The x values run from left to right, from the rabbit
// at 100 to the sheep at 720.
constexpr struct {
    const char* frame;
    float x;
} kHeads[Cbackhome::kSlots] = {{"tutou.png", 100}, {"goutou.png", 250}, {"matou.png", 410}, {"niutou.png", 560}, {"yangtou.png", 720}};
constexpr float kHeadY = 450.0f;

// All that differs between the characters: car, pictures, voices and target head. The per-slot
// methods read it from here, so they need no branch per character, apart from the rabbit's depth
// in ziCorrectCallBack.
struct Slot {
    const char* rest;
    float scale;
    const char* pressFormat;
    int pressFirst, pressLast;
    const char* carFrame;
    float carX;
    int carZ;
    float seatHeight;  // above the car
    const char* nameVoice;
    int head;          // the target head
    // Added to the head's y, so it has to be negative to seat the character lower: 450 - 70 gives
    // 380 for the horse.
    float seatBelowHead;
    const char* rightVoice;
    const char* rewardVoice;
    const char* bigPicture;
    const char* wrongVoice;
};

// Slots run horse, cow, sheep, dog, rabbit, like the cars from left to right. This is neither the
// order of the heads nor that of the picture numbers: slot 2 uses the zi5 pictures and aims at
// head 4. The arrays animal, ziSprite, dragging, pulled and ziBusy share this index.
constexpr Slot kSlotTable[Cbackhome::kSlots] = {
    {"zi1_click_0.png", 0.4f, "zi1_click_%d.png", 0, 4, "horse.png", 100, 5, 210, "ma.mp3", kHorseHead, -70, "ma1.mp3", "jiang4.mp3", "mazizi.png", "fa4.mp3"},
    {"zi2_click_0.png", 0.4f, "zi2_click_%d.png", 0, 7, "niu.png", 250, 6, 210, "niu.mp3", kCowHead, -70, "niu1.mp3", "jiang5.mp3", "niuzizi.png", "fa5.mp3"},
    {"zi5_click_1.png", 0.4f, "zi5_click_%d.png", 1, 14, "yang.png", 415, 7, 210, "yang.mp3", kSheepHead, -70, "yang1.mp3", "jiang6.mp3", "yangzizi.png", "fa6.mp3"},
    {"zi3_click_0.png", 0.5f, "zi3_click_%d.png", 0, 12, "dog.png", 570, 8, 230, "quan.mp3", kDogHead, -60, "quan1.mp3", "jiang4.mp3", "gouzizi.png", "fa4.mp3"},
    {"zi4_click_1.png", 0.5f, "zi4_click_%d.png", 1, 9, "tu.png", 730, 9, 230, "tu.mp3", kRabbitHead, -60, "tu1.mp3", "jiang5.mp3", "tuzizi.png", "fa5.mp3"},
};
// Drops are judged in this slot order.
constexpr int kDropOrder[Cbackhome::kSlots] = {4, 3, 0, 1, 2};

constexpr float kCarY = 60.0f;
constexpr const char* kBackground = "backhomebg.png";
constexpr const char* kFenceFrame = "zhalan.png";
constexpr Vec2 kFenceAt{400.0f, 330.0f};
constexpr const char* kTrackFile = "guidao.png";
constexpr Vec2 kTrackAt{512.0f, -10.0f};
constexpr Vec2 kTrainAt{900.0f, 55.0f};
// Depths in the layer, back to front: heads 1, seated characters 1 or 2, fence 3, waiting
// characters 4, cars 5 to 9, track 20, train 200, puffs 300, bear 600. kInTrainZ counts among the
// train's own children instead.
constexpr int kFenceZ = 3, kHeadZ = 1, kTrainZ = 200, kBearZ = 600, kInTrainZ = 2, kTrackZ = 20, kZiZ = 4;
constexpr int kSeatedZ = 2, kSeatedRabbitZ = 1;
constexpr int kBigZ = 200, kGoZ = 10, kVeilZ = 100, kPropZ = 101, kPuffZ = 300;
constexpr Vec2 kBigAt{480.0f, 310.0f};
constexpr Vec2 kPuffFromTrain{60.0f, 200.0f};
constexpr float kRidingAbove = 200.0f;  // a character this close above its car bounces with it
constexpr uint8_t kVeilOpacity = 130;

constexpr const char* kBoyVoice = "quillobin5.mp3";
constexpr const char* kBearVoice = "zhiyin4.mp3";
constexpr const char* kLastBearVoice = "zhiyin5.mp3";
constexpr const char* kRewardSound = "s7.wav";
constexpr const char* kSparkleFile = "hua.plist";

constexpr const char* kBearKey = "playzhiyinChangeAnimation";
constexpr const char* kTalkKey = "playZhiyinSpeakCallBack";
constexpr const char* kLastTalkKey = "gameOverCallBackCallBack";
// One key per slot, so seating a second character within a second of the first leaves the first
// one's pending reward voice its own timer.
constexpr const char* kRewardKeys[Cbackhome::kSlots] = {"playzi1voice", "playzi2voice", "playzi3voice", "playzi4voice",
                                                        "playzi5voice"};

}  // namespace

stage::RefPtr<Cbackhome> Cbackhome::create() { return stage::createWithInit<Cbackhome>(); }

stage::RefPtr<stage::Scene> Cbackhome::createScene() { return train::sceneWith<Cbackhome>(); }

// Builds the whole scene and starts the boy's talk, but adds only the key listener. Touches have
// no effect until the bear has gone back up and startLisenter runs, so the opening cannot be
// disturbed by a drag.
bool Cbackhome::init() {
    if (!stage::Layer::init()) return false;
    puffFrameCounter = 29;
    listenerPhase = 1;
    firstFinish = !Game::getInstance()->pass[kTrainStory];
    SelectManager::getInstance()->showButton(this, SCENE_DONGWU, SCENE_ZASHIBEI, SCENE_BACKHOME, 3);
    scheduleUpdate();

    train::addPicture(this, kBackground, Vec2{512.0f, 288.0f}, 0);
    train::addFrameSprite(this, kFenceFrame, kFenceAt, kFenceZ);
    for (int i = 0; i < kSlots; ++i) head[i] = train::addFrameSprite(this, kHeads[i].frame, Vec2{kHeads[i].x, kHeadY}, kHeadZ);
    for (int i = 0; i < kSlots; ++i) {
        animal[i] = train::addFrameSprite(this, kSlotTable[i].carFrame, Vec2{kSlotTable[i].carX, kCarY}, kSlotTable[i].carZ);
        // With the anchor at the bottom middle, a car's y is its foot, and the bounce in
        // touchEnded stretches it upwards from there instead of around its centre.
        animal[i]->setAnchorPoint(Vec2{0.5f, 0.0f});
    }
    // The member train and the namespace train share a name. Before a double colon the compiler
    // looks only for namespaces and types, so the helpers are still found; a plain train in this
    // class is the sprite.
    train = train::addFrameSprite(this, train::kTrainFrame, kTrainAt, kTrainZ);
    train->setAnchorPoint(Vec2{0.5f, 0.0f});
    guide = train::addFrameSprite(this, train::kBearFrame, train::kBearHome, kBearZ);

    // The opening: the boy speaks, then the bear.
    child = train::addFrameSprite(train, train::kBoyFrame, train::kBoyInTrain, kInTrainZ);
    // An endless action; playzhiyinChangeAnimation has to stop it before it sets the boy's resting
    // frame. As a child of the train, the boy is placed relative to the train, not to the layer.
    child->runAction(train::framesForever(train::kBoyFormat, 1, 5, train::kBoyFrameSeconds));
    train::playEffect(kBoyVoice);
    scheduleOnce([this](float dt) { playzhiyinChangeAnimation(dt); }, 3.0f, kBearKey);

    wheels = train::addFrameSprite(train, train::kWheelsFrame, train::kWheelsInTrain, kInTrainZ);
    train::addPicture(this, kTrackFile, kTrackAt, kTrackZ)->setAnchorPoint(Vec2{0.5f, 0.0f});
    for (int i = 0; i < kSlots; ++i) {
        // The seat is the car's foot plus the slot's height: 60 + 210 = 270 for the first three,
        // 60 + 230 = 290 for the dog and the rabbit. ziErrorCallBack computes the same point for
        // the way back, so change both together.
        const Vec2 seat{animal[i]->getPositionX(), animal[i]->getPositionY() + kSlotTable[i].seatHeight};
        ziSprite[i] = train::addFrameSprite(this, kSlotTable[i].rest, seat, kZiZ);
        ziSprite[i]->setScale(kSlotTable[i].scale);
    }
    listeners::forKeys(this, &Cbackhome::keyReleased);
    return true;
}

// ---- the opening ----------------------------------------------------------------------------------
void Cbackhome::playzhiyinChangeAnimation(float /*dt*/) {
    // Holds off a tap on the bear until zhiyinstate clears it at the end of the return; otherwise
    // a second routine would run on the same sprite.
    guideBusy = true;
    child->stopAllActions();
    child->setSpriteFrame(train::kBoyFrame);
    train::playEffect(train::kBearOutSound);
    guide->runAction(stage::Sequence::create(train::frames(train::kBearOutFormat, 1, 5, train::kBearFrameSeconds),
                                             stage::JumpTo::create(0.3f, train::kBearTalkAt, train::kBearJumpHeight, 1),
                                             stage::CallFunc::create([this] { palyZhiyinSpeakVoice(); })));
}

// Starts the bear's endless talking loop. It ends through playZhiyinSpeakCallBack, called either
// by the 4 s timer or by a touch that comes first.
void Cbackhome::palyZhiyinSpeakVoice() {
    guideTalking = true;
    train::playEffect(kBearVoice);
    guide->runAction(train::framesForever(train::kBearTalkFormat, 1, 10, train::kBearFrameSeconds));
    scheduleOnce([this](float dt) { playZhiyinSpeakCallBack(dt); }, 4.0f, kTalkKey);
}

void Cbackhome::playZhiyinSpeakCallBack(float /*dt*/) {
    // A touch calls this directly and leaves the timer pending. When that timer fires later with
    // no talk going on, this check keeps it from sending the bear up a second time.
    if (!guideTalking) return;
    train::playEffect(train::kBearInSound);
    guideTalking = false;
    guide->stopAllActions();
    guide->runAction(stage::Sequence::create(stage::JumpTo::create(0.5f, train::kBearHome, train::kBearJumpHeight, 1),
                                             train::frames(train::kBearInFormat, 1, 11, train::kBearFrameSeconds),
                                             stage::CallFunc::create([this] {
                                                 // Only the first return adds the touch listener. The
                                                 // phase then stays 2, so later talks started by
                                                 // tapping the bear do not add another listener,
                                                 // which would handle each touch twice.
                                                 if (listenerPhase == 1) startLisenter();
                                                 zhiyinstate();
                                             })));
    whistleOn = true;
    // Runs on the layer rather than on the bear, so stopping the bear's actions does not keep the
    // whistle from being switched off after 4 s.
    runAction(stage::Sequence::create(stage::DelayTime::create(4.0f), stage::CallFunc::create([this] { endWu(); })));
}

void Cbackhome::startLisenter() {
    listenerPhase = 2;
    listeners::forTouches(this, &Cbackhome::touchBegan, &Cbackhome::touchMoved, &Cbackhome::touchEnded,
                          &Cbackhome::touchCancelled);
}

void Cbackhome::zhiyinstate() { guideBusy = false; }

void Cbackhome::endWu() { whistleOn = false; }

// ---- touches --------------------------------------------------------------------------------------
bool Cbackhome::touchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    const Vec2 at = touch->getLocation();
    touchBeganPos = at;
    // Cuts the talk short by taking the timer's path early. The same touch then carries on below
    // and can still pick up a character.
    if (guideTalking) {
        train::stopEffects();
        playZhiyinSpeakCallBack(0.0f);
    }
    for (int i = 0; i < kSlots; ++i) {
        // Characters that are seated or gliding back are busy and stay put. The loop does not stop
        // at the first hit, so where boxes overlap one touch picks up several.
        if (!ziBusy[i] && ziSprite[i]->getBoundingBox().containsPoint(at)) dragging[i] = true;
    }
    if (prop || goButton) {
        // The scene is left: the bear is not started again on the way out.
        realEnd();
        return true;
    }
    // guideBusy is still true while the bear returns, so the touch that cut the talk cannot
    // restart it here.
    if (!guideBusy && guide->getBoundingBox().containsPoint(at)) playzhiyinChangeAnimation(0.0f);
    return true;
}

void Cbackhome::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    touchMovedPos = touch->getLocation();
    for (int i = 0; i < kSlots; ++i) {
        if (!dragging[i]) continue;
        ziSprite[i]->setPosition(touchMovedPos);
        // Lets the pressed animation and the voice start once per drag instead of on each move
        // event. ziErrorCallBack resets it for the next try.
        if (!pulled[i]) {
            // The name voice starts with the drag's first movement: a plain tap says nothing.
            pulled[i] = 1;
            ziSprite[i]->runAction(zipullAnimation(i));
            train::playEffect(kSlotTable[i].nameVoice, true);
        }
    }
}

void Cbackhome::touchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    touchEndedPos = touch->getLocation();
    for (int i = 0; i < kSlots; ++i) {
        if (!animal[i]->getBoundingBox().containsPoint(touchEndedPos)) continue;
        animal[i]->runAction(huochescale());
        if (ziSprite[i]->getPositionY() - animal[i]->getPositionY() <= kRidingAbove) ziSprite[i]->runAction(zimove(ziSprite[i]));
    }
    // Each dragged character is judged by its own position against its own head; over another head
    // it counts as wrong. If several are dragged, each step stops the previous one's voice, so
    // with all five the sheep, slot 2, is heard last.
    for (int i : kDropOrder) {
        if (!dragging[i]) continue;
        train::stopEffects();
        if (head[kSlotTable[i].head]->getBoundingBox().containsPoint(ziSprite[i]->getPosition())) {
            ziCorrectCallBack(i);
        } else {
            ziErrorCallBack(i);
        }
    }
}

void Cbackhome::touchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void Cbackhome::keyReleased(int key, stage::Event* /*event*/) { train::backKey(key); }

// ---- the characters -------------------------------------------------------------------------------
stage::RefPtr<stage::RepeatForever> Cbackhome::zipullAnimation(int slot) {
    const Slot& s = kSlotTable[slot];
    return train::framesForever(s.pressFormat, s.pressFirst, s.pressLast, 0.1f);
}

void Cbackhome::ziCorrectCallBack(int slot) {
    const Slot& s = kSlotTable[slot];
    stage::Sprite* zi = ziSprite[slot];
    // The pressed animation has to stop before the resting frame is set, or its next step would
    // replace that frame.
    zi->stopAllActions();
    // Moves the character from in front of the fence (4) to behind it (2), still in front of the
    // heads. The rabbit goes to 1, the depth of the heads themselves.
    reorderChild(zi, slot == 4 ? kSeatedRabbitZ : kSeatedZ);
    zi->setSpriteFrame(s.rest);
    const stage::Sprite* target = head[s.head];
    zi->setPosition(target->getPositionX(), target->getPositionY() + s.seatBelowHead);
    dragging[slot] = false;
    ziBusy[slot] = true;  // seated for good
    // The last character seated finishes the story: it is stored now, before the pictures, the
    // bear's closing talk and the prop, so that leaving meanwhile keeps it.
    if (++seatedCount == kSlots) recordFinish();
    train::stopEffects();
    train::playEffect(s.rightVoice);
    scheduleOnce([this, slot](float) { playzivoice(slot); }, 1.0f, kRewardKeys[slot]);
    stage::Sprite* big = train::addFrameSprite(this, s.bigPicture, kBigAt, kBigZ);
    big->setOpacity(0);
    // The picture is up for 0.5 + 0.5 + 0.5 = 1.5 s. The count comes before RemoveSelf, so it is
    // done while the picture is still in the scene.
    big->runAction(stage::Sequence::create(stage::FadeIn::create(0.5f), stage::DelayTime::create(0.5f), stage::FadeOut::create(0.5f),
                                           stage::CallFunc::create([this] { fadeoutCallBack(); }), stage::RemoveSelf::create(true)));
}

void Cbackhome::ziErrorCallBack(int slot) {
    const Slot& s = kSlotTable[slot];
    stage::Sprite* zi = ziSprite[slot];
    dragging[slot] = false;
    ziBusy[slot] = true;  // until it is back on its car
    zi->stopAllActions();
    zi->setSpriteFrame(s.rest);
    pulled[slot] = 0;
    train::stopEffects();
    train::playEffect(s.wrongVoice);
    const Vec2 seat{animal[slot]->getPositionX(), animal[slot]->getPositionY() + s.seatHeight};
    zi->runAction(stage::Sequence::create(stage::MoveTo::create(0.5f, seat),
                                          stage::CallFunc::create([this, slot] { ziendCallBack(slot); })));
}

void Cbackhome::ziendCallBack(int slot) { ziBusy[slot] = false; }

void Cbackhome::playzivoice(int slot) {
    // Stops all effects first, so whatever is still sounding a second after the drop, another
    // character's voice included, gives way to the reward voice.
    train::stopEffects();
    train::playEffect(kSlotTable[slot].rewardVoice);
}

// ---- the end --------------------------------------------------------------------------------------
void Cbackhome::fadeoutCallBack() {
    // Counts pictures that have faded out, not characters seated, so the ending waits until the
    // last picture is gone, about 1.5 s after the last right drop.
    if (++fadeCount == kSlots) gameOver();
}

void Cbackhome::gameOver() {
    // The closing talk runs on the bear's actions: a routine that a tap on the bear started (and its
    // timer, or a touch that cuts its talk) would stop them, and the end would never come. The bear
    // finishes the story now and ignores touches from here on.
    unschedule(kTalkKey);
    guideTalking = false;
    guideBusy = true;
    // This also drops a return still under way, together with its closing call to zhiyinstate,
    // which would make the bear answer taps again.
    guide->stopAllActions();
    guide->runAction(stage::Sequence::create(train::frames(train::kBearOutFormat, 1, 5, train::kBearFrameSeconds),
                                             stage::JumpTo::create(0.3f, train::kBearTalkAt, train::kBearJumpHeight, 1),
                                             stage::CallFunc::create([this] { gameOverCallBack(); })));
}

// Unlike palyZhiyinSpeakVoice this leaves guideTalking false, so a touch cannot cut the closing
// talk; only the 5 s timer ends it.
void Cbackhome::gameOverCallBack() {
    guide->runAction(train::framesForever(train::kBearTalkFormat, 1, 10, train::kBearFrameSeconds));
    train::playEffect(kLastBearVoice);
    scheduleOnce([this](float dt) { gameOverCallBackCallBack(dt); }, 5.0f, kLastTalkKey);
}

void Cbackhome::gameOverCallBackCallBack(float /*dt*/) {
    guide->stopAllActions();
    guide->runAction(stage::Sequence::create(stage::JumpTo::create(0.5f, train::kBearHome, train::kBearJumpHeight, 1),
                                             train::frames(train::kBearInFormat, 1, 11, train::kBearFrameSeconds),
                                             stage::CallFunc::create([this] { gameOverCallBackCallBackCallBack(); })));
}

void Cbackhome::gameOverCallBackCallBackCallBack() {
    whistleOn = false;
    // Either branch sets goButton or prop, and touchBegan takes a non-null one as the sign to
    // leave. Until then touches do not end the scene.
    if (!firstFinish) {
        showgo();
        return;
    }
    train::playEffect(kRewardSound);
    stage::RefPtr<stage::LayerColor> veil = stage::LayerColor::create(stage::Color4B(0, 0, 0, kVeilOpacity), 1024.0f, 576.0f);
    rewardVeil = veil.get();
    addChild(veil, kVeilZ);
    prop = train::addPicture(this, kPropFile, Vec2{512.0f, 288.0f}, kPropZ);
    if (stage::RefPtr<stage::ParticleSystemQuad> sparkle = stage::ParticleSystemQuad::create(kSparkleFile)) {
        const stage::Size size = prop->getContentSize();
        // The position is in the prop's own coordinates, so half its size is its centre. As a
        // child at depth -1 the sparkle lies behind the prop and grows with it. Without the
        // particle file the prop appears alone.
        sparkle->setPosition(size.width * 0.5f, size.height * 0.5f);
        prop->addChild(sparkle, -1);
    }
    prop->setScale(0.0f);
    prop->runAction(stage::ScaleTo::create(0.5f, 1.0f));
}

void Cbackhome::showgo() {
    goButton = train::addPicture(this, kGoFile, Vec2{512.0f, 288.0f}, kGoZ);
    goButton->runAction(train::pulse(1.4f, 1.0f, 1.0f));
}

void Cbackhome::recordFinish() {
    Game* game = Game::getInstance();
    // A repeated finish changes nothing and saves nothing. firstFinish is left alone here, because
    // gameOverCallBackCallBackCallBack still needs the value from the start of the visit.
    if (game->pass[kTrainStory]) return;
    game->lock[kTrainStory] = false;
    game->light[kTrainStory] = true;
    game->pass[kTrainStory] = true;
    // The boy announces the new prop, as after every other story's first finish.
    game->newPropFlag = 1;
    // Kept at once: a child who closes the game before the room still has the story.
    game->saveData();
}

void Cbackhome::realEnd() {
    train::playEffect(train::kLeaveSound);
    Game::getInstance()->loadingScene(SCENE_MAIN);
}

void Cbackhome::playWu() { train::playEffect(train::kWhistle); }

void Cbackhome::removeyan(stage::Node* puff) { puff->removeFromParentAndCleanup(true); }

// ---- the per-frame update -------------------------------------------------------------------------
void Cbackhome::update(float dt) {
    // The counter is compared before it is raised. Starting at 29 it matches on the first update
    // and is set to 0; the next match comes 30 updates later. It counts frames, not seconds,
    // unlike the whistle below.
    if (puffFrameCounter++ == 29) {
        puffFrameCounter = 0;
        train::addPuff(this, Vec2{train->getPositionX() + kPuffFromTrain.x, train->getPositionY() + kPuffFromTrain.y}, kPuffZ,
                       yanpiao());
    }
    // The timer also runs while the whistle is off, so once switched on after a long enough
    // silence it sounds on the next update instead of waiting a full interval.
    whistleTimer += dt;
    if (whistleOn && whistleTimer > train::kWhistleSeconds) {
        whistleTimer = 0.0f;
        playWu();
    }
}

// ---- action builders ------------------------------------------------------------------------------
stage::RefPtr<stage::Sequence> Cbackhome::huochescale() { return train::huochescale(); }

// Squashes relative to the current scale, then returns to the scale read when the action is built.
// At 0.4 the character goes to 0.44 wide and 0.36 high, then back to 0.4.
stage::RefPtr<stage::Sequence> Cbackhome::zimove(const stage::Node* character) {
    return stage::Sequence::create(stage::ScaleBy::create(0.3f, 1.1f, 0.9f),
                                   stage::ScaleTo::create(0.3f, character->getScaleX(), character->getScaleY()));
}

stage::RefPtr<stage::Sequence> Cbackhome::yanpiao() { return train::puffDrift(200.0f, 2.0f); }
