// Chameleon 2: the garden, the long's hiding places and runs, the rising cards and the boy.
#include "Classes/Chameleon2.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"

namespace {

using stage::Vec2;

constexpr const char* kBackground = "chameleon/2/chameleon2_bg.png";
constexpr const char* kLongFrame = "chameleon2_long.png";
constexpr const char* kPlantFrameFormat = "chameleon2_plant_%d.png";
constexpr const char* kRunPictureFormat = "chameleon/2/long%d_run_%d.png";
constexpr int kRunFrames = 8;
constexpr float kRunFrameSeconds = 0.1f;
constexpr const char* kBubbleFrame = "chameleon2_paopao_0.png";
constexpr Vec2 kBubbleAt{101.0f, 78.0f};
constexpr float kBubbleScale = 1.2f;
constexpr float kBubblePopAfter = 0.2f;
constexpr Vec2 kCardRise{0.0f, 100.0f};
constexpr float kCardRiseSeconds = 0.5f;
constexpr float kCardHoverSeconds = 0.3f;
constexpr float kCardLandSeconds = 0.3f;
constexpr const char* kBoyFrame = "chameleon2_boy_appear0.png";
constexpr const char* kBoyHugFrame = "chameleon_boy_hug0.png";
constexpr float kBoyWalkSeconds = 3.0f;
constexpr int kSwaps = 3;
constexpr int kShuffled = 5;  // entries 0 to 4; entry 5 (plant 1) stays last

constexpr float kSquashY = 0.95f;
constexpr float kIdleStep = 0.3f;
constexpr float kWobble = 1.0f;

constexpr const char* kTapSound = "y1.wav";
constexpr const char* kRunSound = "y3.wav";
constexpr const char* kWalkSound = "y4.wav";

// Timer keys.
constexpr const char* kMentorKey = "tapMentor";

// A 0.6 s cycle. The second ScaleTo sets both axes to 1, so a squash restarted from a half-pressed
// shape recovers by itself.
stage::RefPtr<stage::RepeatForever> squash() {
    return stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(kIdleStep, 1.0f, kSquashY), stage::ScaleTo::create(kIdleStep, 1.0f)));
}

}  // namespace

stage::RefPtr<Chameleon2> Chameleon2::create() { return stage::createWithInit<Chameleon2>(); }

Chameleon2::Chameleon2() : ChameleonLayer(2) {}

bool Chameleon2::init() {
    if (!stage::Layer::init()) return false;
    addBackground(kBackground);

    stage::RefPtr<stage::Sprite> chameleon = createSprite(kLongFrame);
    chameleon->runAction(squash());
    // The foot is the anchor, so the squash presses the long down onto its spot and positions
    // given to it are foot positions.
    chameleon->setAnchorPoint({0.5f, 0.0f});
    longSprite = chameleon.get();
    addChild(chameleon, kLongZ);

    initlizeMentor();

    // Added after the long at the same z-order, the plants are drawn over it: it hides behind them.
    for (int n = 0; n < kCardCount; ++n) {
        // The index n ties everything together: plant picture, position, card and hiding place
        // share it, so plants must be filled in this order.
        stage::RefPtr<stage::Sprite> plant = createSprite(stage::formatString(kPlantFrameFormat, n).c_str());
        plant->setAnchorPoint({0.5f, 0.0f});
        plant->setPosition(kPlantAt[static_cast<size_t>(n)]);
        playAction(plant.get(), n);
        plants.push_back(plant.get());
        addChild(plant, kPlantZ);
    }

    // The place must be chosen before initLong, which reads longPlace to pick the picture.
    longPlace = getNextPlace();
    longSprite->setPosition(kPlantAt[static_cast<size_t>(longPlace)] + kLongOnPlant);
    initLong();

    beginOpening(CHAMELEON2_BOY, [this] { tapMentor(0.0f); }, "chameleon/long_animation.xml", "chameleon/2/chameleon2_animation.xml");
    return true;
}

// Plants 0 and 1 squash; the others sway one degree to each side and back through upright, 1.2 s a
// cycle.
void Chameleon2::playAction(stage::Sprite* sprite, int n) {
    if (!sprite) return;
    if (n <= 1) {
        sprite->runAction(squash());
        return;
    }
    sprite->runAction(stage::RepeatForever::create(stage::Sequence::create(
        stage::RotateTo::create(kIdleStep, kWobble), stage::RotateTo::create(kIdleStep, 0.0f),
        stage::RotateTo::create(kIdleStep, -kWobble), stage::RotateTo::create(kIdleStep, 0.0f))));
}

// Shuffling happens only while step is 0; later calls just read the order, so the route stays
// fixed during play. Each swap draws two indexes below 5: draws 1 and 3 exchange the second and
// fourth entries, and equal draws change nothing.
int Chameleon2::getNextPlace() {
    if (step == 0) {
        for (int i = 0; i < kSwaps; ++i) {
            const int a = drawIndex(kShuffled);
            const int b = drawIndex(kShuffled);
            stage::log("%d  %d", a, b);
            std::swap(placeOrder[static_cast<size_t>(a)], placeOrder[static_cast<size_t>(b)]);
        }
    }
    // The clamp keeps the index inside the order even when step has passed the last entry.
    return placeOrder[static_cast<size_t>(std::clamp(step, 0, kCardCount - 1))];
}

// Picture 0 of the current place's set is the standing pose. longDidRun calls this after longPlace
// has changed, which is why the long takes its new colour on arrival.
void Chameleon2::initLong() {
    longSprite->setTexture(stage::formatString(kRunPictureFormat, longPlace, 0));
}

// ---------------------------------------------------------------------------------------------------
// The guide and touch
// ---------------------------------------------------------------------------------------------------
void Chameleon2::mentorSpeak() {
    // The step test covers the time between the last tap and the landing of its card, when the
    // state is not yet ENDING.
    speak(isState(ENDING) || step > 5 ? CHAMELEON2_MENTOR1 : CHAMELEON2_MENTOR);
}

void Chameleon2::mentorDidLeave() {
    // Earlier visits of the guide end without effect. After the last card its leaving is the
    // signal for the boy to carry the long away.
    if (step > 5) boyDidHugLong();
}

// Nothing is dragged in this episode, so even a touch that hits the long is not claimed.
StoryLayer::TouchClaim Chameleon2::claimTouch(stage::Touch* touch) {
    if (!isTapSprite(longSprite, convertToNodeSpace(touch->getLocation()))) return TouchClaim::PASSED_ON;
    tapLong();
    return TouchClaim::NOT_CLAIMED;
}

// ---------------------------------------------------------------------------------------------------
// Play
// ---------------------------------------------------------------------------------------------------
int Chameleon2::plantUnderLong() const {
    // The stored place is the normal answer. The search below it takes the offset off the long's
    // position to get back to plant coordinates, then picks the nearest plant; on a tie the lower
    // index stays.
    if (longPlace >= 0 && longPlace < kCardCount) return longPlace;
    const Vec2 foot = longSprite->getPosition() - kLongOnPlant;
    int nearest = 0;
    for (int n = 1; n < kCardCount; ++n) {
        if (foot.distance(kPlantAt[static_cast<size_t>(n)]) < foot.distance(kPlantAt[static_cast<size_t>(nearest)])) nearest = n;
    }
    return nearest;
}

void Chameleon2::tapLong() {
    if (!isState(PLAYING)) return;
    _canTap = false;
    // Read before longRun, which overwrites longPlace with the next place.
    const int i = plantUnderLong();
    cardPlant = i;
    const size_t at = static_cast<size_t>(i);

    stage::RefPtr<stage::Sprite> card = createCard(i);
    card->setPosition(kPlantAt[at] + kCardAbovePlant);
    addChild(card, kCardZ);
    cardSprite = card.get();

    stage::RefPtr<stage::Sprite> bubble = createSprite(kBubbleFrame);
    bubble->setAnchorPoint({0.5f, 0.5f});
    bubble->setPosition(kBubbleAt);
    bubble->setScale(kBubbleScale);
    // The bubble is a child of the card, so it rises with it; its animation starts after 0.2 s,
    // while the card is still rising.
    bubble->runAction(sequenceOf({stage::DelayTime::create(kBubblePopAfter), animationOf(Game::getInstance()->getAnimation(PAOPAO))}));
    card->addChild(bubble);

    // The plant is hidden, not removed, so the indexes of the others in the list stay valid.
    plants[at]->setVisible(false);

    sayCard(i);
    // Rise 0.5 s, hover 0.3 s and landing 0.3 s: plantDidDisapear comes 1.1 s after the tap. The
    // rise is relative, the landing absolute.
    card->runAction(stage::Sequence::create(stage::MoveBy::create(kCardRiseSeconds, kCardRise), stage::DelayTime::create(kCardHoverSeconds),
                                            stage::MoveTo::create(kCardLandSeconds, kCardLandAt[at]),
                                            stage::CallFunc::create([this] { plantDidDisapear(); })));
    // Step must go up before longRun, since getNextPlace uses it as the index of the next place.
    // Above 5 there is no further place to run to, and the ending starts when the card has landed.
    ++step;
    if (step <= 5) {
        playEffect(kTapSound);
        longRun();
    }
}

// Time grows with distance up to the cap; beyond it the long simply runs faster, so no run lasts
// longer than kLongestRun.
float Chameleon2::runSeconds(float distance) { return std::min(distance / kRunPointsPerSecond, kLongestRun); }

void Chameleon2::longRun() {
    // The handle is kept so that longDidRun can stop this one sound and leave the others playing.
    runEffect_ = playEffect(kRunSound, true);
    const int next = getNextPlace();
    const Vec2 target = kPlantAt[static_cast<size_t>(next)] + kLongOnPlant;
    const Vec2 from = longSprite->getPosition();
    // Flipped when the target lies to the left: from x 700 to x 300 it is, at equal x it is not.
    longSprite->setFlippedX(from.x > target.x);
    longSprite->runAction(stage::Sequence::create(stage::MoveTo::create(runSeconds(from.distance(target)), target),
                                                  stage::CallFunc::create([this] { longDidRun(); })));

    // The run pictures of the old colour, loaded now; those of earlier runs are no longer shown.
    stage::TextureCache::getInstance().removeUnusedTextures();
    stage::RefPtr<stage::Animation> run = stage::Animation::create({}, kRunFrameSeconds);
    for (int f = 0; f < kRunFrames; ++f) {
        // longPlace still holds the old place here, so the long runs in its old colour. A picture
        // that fails to load is skipped; if none loads, the long still slides to its target.
        if (auto texture = stage::TextureCache::getInstance().addImage(stage::formatString(kRunPictureFormat, longPlace, f))) {
            const stage::Size size = texture->getContentSize();
            run->addSpriteFrame(stage::SpriteFrame::createWithTexture(texture, stage::Rect(0, 0, size.width, size.height)));
        }
    }
    if (!run->getFrames().empty()) longSprite->runAction(stage::RepeatForever::create(stage::Animate::create(run)));
    // Set only after the pictures are built, and before the run ends, because longDidRun needs the
    // new value.
    longPlace = next;
}

void Chameleon2::longDidRun() {
    stage::AudioEngine::getInstance()->stopEffect(runEffect_);
    // The run pictures repeat forever and would overwrite the standing pose, so they must stop
    // before initLong. This also ends the squash, which is therefore started again.
    longSprite->stopAllActions();
    longSprite->runAction(squash());
    initLong();
    longSprite->setFlippedX(false);
}

void Chameleon2::plantDidDisapear() {
    if (step <= 5) {
        cardSprite = nullptr;  // the card stays where it landed
        // Step was raised by the tap, so the first landed card plays CHAMELEON2_BOY1 and the fifth
        // CHAMELEON2_BOY5.
        Game::getInstance()->playSound(stage::formatString("CHAMELEON2_BOY%d", step).c_str());
        _canTap = true;
        return;
    }
    setState(ENDING);
    gameOver();
}

// ---------------------------------------------------------------------------------------------------
// The end
// ---------------------------------------------------------------------------------------------------
void Chameleon2::gameOver() {
    _canTap = false;
    setState(ENDING);
    boyAppear();
}

void Chameleon2::boyAppear() {
    playEffect(kWalkSound, true);
    stage::RefPtr<stage::Sprite> boy = createSprite(kBoyFrame);
    boy->setPosition(kBoyFrom);
    addChild(boy, kBoyZ, kBoyTag);
    // The walk pictures and the movement are separate actions: without the animation the boy still
    // arrives after 3 s and the ending continues.
    if (auto walk = animationOf(Game::getInstance()->getAnimation(BOY_APPEAR))) boy->runAction(stage::RepeatForever::create(walk));
    boy->runAction(stage::Sequence::create(stage::MoveTo::create(kBoyWalkSeconds, kBoyTo),
                                           stage::CallFunc::create([this] { boyDidAppear(); })));
}

void Chameleon2::boyDidAppear() {
    // The walking sound was started without keeping its handle, so all effects are stopped
    // together.
    stage::AudioEngine::getInstance()->stopAllEffects();
    boyHugLong();
}

void Chameleon2::boyHugLong() {
    longSprite->stopAllActions();
    longSprite->setVisible(false);
    if (auto* boy = dynamic_cast<stage::Sprite*>(getChildByTag(kBoyTag))) {
        boy->setSpriteFrame(std::string(kBoyHugFrame));
        // The walk repeats forever and has to stop before the hug starts, or both would keep
        // changing the boy's picture.
        boy->stopAllActions();
        if (auto hug = animationOf(Game::getInstance()->getAnimation(BOY_HUG_LONG))) boy->runAction(hug);
    }
    // The chain goes on through the guide: after this voice it is called, and its leaving reaches
    // boyDidHugLong through mentorDidLeave.
    playThen(CHAMELEON2_BOY6, [this] { tapMentor(0.0f); }, kMentorKey);
}

void Chameleon2::boyDidHugLong() {
    playEffect(kWalkSound, true);
    auto* boy = dynamic_cast<stage::Sprite*>(getChildByTag(kBoyTag));
    // Without the boy there is no move whose end could finish the episode, so the finish is called
    // directly.
    if (!boy) {
        didGameOver(0.0f);
        return;
    }
    if (auto run = animationOf(Game::getInstance()->getAnimation(BOY_HUG_LONG_RUN))) boy->runAction(stage::RepeatForever::create(run));
    boy->runAction(stage::Sequence::create(stage::MoveBy::create(kBoyWalkSeconds, kBoyRunBy),
                                           stage::CallFunc::create([this] { didGameOver(0.0f); })));
}

void Chameleon2::didGameOver(float dt) {
    // Ends the walking sound that boyDidHugLong started, before the base class takes over.
    stage::AudioEngine::getInstance()->stopAllEffects();
    ChameleonLayer::didGameOver(dt);  // the go button, touch open
}
