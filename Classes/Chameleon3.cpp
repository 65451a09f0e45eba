// Chameleon 3: the scattered cards, their places on the road home, the boy's walk and the reward.
#include "Classes/Chameleon3.h"

#include <utility>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

namespace {

using stage::Vec2;

constexpr const char* kBackground = "chameleon/3/chameleon3_bg.png";
constexpr const char* kHouseFrame = "chameleon3_house.png";
constexpr const char* kBoyFrame = "chameleon_boy_hug0.png";
constexpr const char* kBoyHomeFrame = "chameleon_boy_hug5.png";
constexpr const char* kGlowPicture = "button/light.png";
constexpr Vec2 kGlowAt{76.0f, 82.0f};
constexpr int kGlowZ = -1;
// The glow is a child of its card, so these scales multiply the card's own 0.5: on screen it
// pulses between 2.25 and 2.1 times the picture's size, one full pulse in 0.6 s.
constexpr float kGlowBig = 4.5f, kGlowSmall = 4.2f, kGlowHalf = 0.3f;
constexpr int kSwaps = 6;

constexpr float kStraightenSeconds = 0.3f;
// The snap, shrink and settle pause run one after another: 0.01 + 0.3 + 0.5 = 0.81 s, the value
// kSettleSeconds states separately in the class. Change one and the other must follow by hand.
constexpr float kSnapSeconds = 0.01f;
constexpr float kShrinkSeconds = 0.3f;
constexpr float kSettlePause = 0.5f;
constexpr float kBackSeconds = 0.2f;
constexpr float kWalkHomeSeconds = 3.0f;
constexpr float kSparkleDuration = 2.0f, kSparkleLife = 0.3f, kSparkleLifeVar = 0.12f;

constexpr const char* kRightSound = "y5.wav";
constexpr const char* kWrongSound = "y6.mp3";
constexpr const char* kWalkSound = "y4.wav";

}  // namespace

stage::RefPtr<Chameleon3> Chameleon3::create() { return stage::createWithInit<Chameleon3>(); }

// The ending clears touch before the go button (which opens it) or the prop reward (which leaves the
// lock alone: didEnd opens it once the prop has come in). The reward stores the progress at once.
Chameleon3::Chameleon3()
    : ChameleonLayer(3, [](Settings& s) {
          s.endingClearsTouch = true;
          s.reward.leavesTouchAlone = true;
      }) {}

bool Chameleon3::init() {
    if (!stage::Layer::init()) return false;
    addBackground(kBackground);
    stage::RefPtr<stage::Sprite> house = createSprite(kHouseFrame);
    house->setPosition(kHouseAt);
    addChild(house, kHouseZ);

    stage::RefPtr<stage::Sprite> boy = createSprite(kBoyFrame);
    boy->setPosition(kBoyAt);
    boySprite = boy.get();
    addChild(boy, kBoyZ);
    initlizeMentor();

    // The shuffle has to come before the loop, which reads ziOrder to scatter the cards. ziReturn
    // reads the same table later, so the order must stay fixed from here on.
    isRandom();
    for (int n = 0; n < kCardCount; ++n) {
        stage::RefPtr<stage::Sprite> card = createCard(n);
        card->setScale(kCardScale);
        stage::RefPtr<stage::Sprite> glow = pictureSprite(kGlowPicture);
        glow->setPosition(kGlowAt);
        glow->setOpacity(255);
        glow->runAction(stage::RepeatForever::create(
            stage::Sequence::create(stage::ScaleTo::create(kGlowHalf, kGlowBig), stage::ScaleTo::create(kGlowHalf, kGlowSmall))));
        // Being a child, the glow follows the card through every drag, and ziok can take it off by
        // removing the card's children.
        card->addChild(glow, kGlowZ);
        // ziOrder maps a card to its spot: with ziOrder[2] == 5, card 2 lies at (259, 162), tilted
        // -22 degrees. Its target stays kPlaces[2] whatever the shuffle gives.
        const Spot& spot = kSpots[static_cast<size_t>(ziOrder[static_cast<size_t>(n)])];
        card->setPosition(spot.at);
        card->setRotation(spot.rotation);
        // The index in `cards` is the card number that done, kPlaces, kSettledAt and the voices
        // share, so cards must be pushed in order.
        cards.push_back(card.get());
        addChild(card, kCardZ);
    }

    beginOpening(CHAMELEON3_BOY4, [this] { tapMentor(0.0f); }, "chameleon/long_animation.xml", "chameleon/3/chameleon3_animation.xml");
    return true;
}

// Swapping keeps ziOrder a permutation, so no two cards ever share a spot; drawing a == b just
// leaves the order as it was.
void Chameleon3::isRandom() {
    for (int i = 0; i < kSwaps; ++i) {
        const int a = drawIndex(kCardCount);
        const int b = drawIndex(kCardCount);
        std::swap(ziOrder[static_cast<size_t>(a)], ziOrder[static_cast<size_t>(b)]);
    }
}

// ---------------------------------------------------------------------------------------------------
// The guide and touch
// ---------------------------------------------------------------------------------------------------
void Chameleon3::mentorSpeak() {
    if (isState(ENDING) || placed > 5) {
        speak(CHAMELEON3_MENTOR2);
    } else if (isState(OPENING)) {
        speak(CHAMELEON3_MENTOR1);
    } else {
        speak(CHAMELEON2_MENTOR1);
    }
}

void Chameleon3::mentorDidLeave() {
    if (placed > 5) didGameOver(0.0f);
}

StoryLayer::TouchClaim Chameleon3::claimTouch(stage::Touch* touch) {
    if (!isState(PLAYING)) return TouchClaim::PASSED_ON;
    // One card at a time: a second finger taking another card would leave the first wherever the
    // first finger was.
    if (ziSprite) return TouchClaim::NOT_CLAIMED;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    for (int n = 0; n < kCardCount; ++n) {
        if (!isTapSprite(cards[static_cast<size_t>(n)], point)) continue;
        // The lowest-numbered card under the point decides, placed or not.
        if (done[static_cast<size_t>(n)]) return TouchClaim::NOT_CLAIMED;
        tapZi(n);
        return TouchClaim::CLAIMED;  // the drag: its moves and its end follow
    }
    return TouchClaim::PASSED_ON;
}

void Chameleon3::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    if (!ziSprite) return;
    stage::Node* parent = ziSprite->getParent();
    // The position takes the touch point itself, without the offset of the grab, so the card jumps
    // to the finger on the first move.
    ziSprite->setPosition(parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation());
}

void Chameleon3::touchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    if (!ziSprite) return;
    // Any overlap is enough, and only the card's own place is tested. Place 0 spans x 266 to 386
    // and y 281 to 401, so a box reaching just x 270 at that height counts, even with the card's
    // centre outside.
    if (ziSprite->getBoundingBox().intersectsRect(kPlaces[static_cast<size_t>(ziIndex)])) {
        ziok();
    } else {
        ziback();
    }
    // Cleared only after ziok or ziback, which both read it; until it is null claimTouch refuses
    // every other card.
    ziSprite = nullptr;
    // This cannot undo ENDING: the sixth card reaches ziDidOK only 0.81 s after its drop, and by
    // then no card is left to drag.
    setState(PLAYING);
}

void Chameleon3::touchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    if (!ziSprite) return;
    ziReturn();
    ziSprite = nullptr;
    setState(PLAYING);
}

// ---------------------------------------------------------------------------------------------------
// Play
// ---------------------------------------------------------------------------------------------------
void Chameleon3::tapZi(int n) {
    ziIndex = n;
    ziSprite = cards[static_cast<size_t>(n)];
    dragStart = ziSprite->getPosition();
}

// A settling card is looked up by pointer because ziIndex may already name another card picked up
// in the meantime.
int Chameleon3::numberOf(const stage::Sprite* card) const {
    for (int n = 0; n < kCardCount; ++n) {
        if (cards[static_cast<size_t>(n)] == card) return n;
    }
    return 0;
}

void Chameleon3::ziok() {
    playEffect(kRightSound);
    // Marked at the drop, while `placed` rises only once the card has settled. A touch during
    // those 0.81 s therefore cannot pick the card up again, and it is counted once.
    done[static_cast<size_t>(ziIndex)] = true;
    stage::Sprite* card = ziSprite;
    card->removeAllChildren();  // the glow
    // Must precede the new actions, which it would otherwise cancel too.
    card->stopAllActions();
    card->runAction(stage::RotateTo::create(kStraightenSeconds, 0.0f));
    // A jump of height 0 is a plain straight move. The scale step goes from 0.5 to 0.61, so the
    // card in fact grows. The callback holds the card itself, since ziSprite is null by then.
    card->runAction(stage::Sequence::create(stage::JumpTo::create(kSnapSeconds, kSettledAt[static_cast<size_t>(ziIndex)], 0.0f, 1),
                                            stage::ScaleTo::create(kShrinkSeconds, kSettledScale), stage::DelayTime::create(kSettlePause),
                                            stage::CallFunc::create([this, card] { ziDidOK(card); })));
}

void Chameleon3::ziDidOK(stage::Sprite* card) {
    // Has to stand before the last-card branch, where gameOver shuts touch again for the walk.
    _canTap = true;
    ++placed;
    sayCard(numberOf(card));
    // The praise is numbered by `placed` when it plays: a card settling meanwhile counts in it.
    card->runAction(stage::Sequence::create(stage::DelayTime::create(kPraiseAfter), stage::CallFunc::create([this] { playV(); })));
    if (stage::RefPtr<stage::ParticleSystemQuad> sparkle = stage::ParticleSystemQuad::create(kSparkleFile)) {
        sparkle->setDuration(kSparkleDuration);
        sparkle->setLife(kSparkleLife);
        sparkle->setLifeVar(kSparkleLifeVar);
        const stage::Size size = card->getContentSize();
        // Half the unscaled content size is the card's centre in its own coordinates, whatever its
        // scale.
        sparkle->setPosition(size.width * 0.5f, size.height * 0.5f);
        card->addChild(sparkle, -1);
    }
    if (placed == kCardCount) {
        setState(ENDING);
        gameOver();
    }
}

void Chameleon3::playV() {
    // Gives 1 to 5: three cards placed play c1_right4, five wrap round to c1_right1 and six play
    // c1_right2.
    Game::getInstance()->playSound(stage::formatString("c1_right%d", placed % 5 + 1).c_str());
}

void Chameleon3::ziback() {
    playError();
    playEffect(kWrongSound);  // after the voice, which stops every effect
    ziReturn();
}

void Chameleon3::ziReturn() {
    const Spot& spot = kSpots[static_cast<size_t>(ziOrder[static_cast<size_t>(ziIndex)])];
    ziSprite->runAction(stage::MoveTo::create(kBackSeconds, spot.at));
}

// ---------------------------------------------------------------------------------------------------
// The end
// ---------------------------------------------------------------------------------------------------
void Chameleon3::gameOver() {
    _canTap = false;
    playEffect(kWalkSound, true);
    // The looped animation and the move run side by side; without an animation the boy still
    // glides home and the ending goes on.
    if (auto walk = animationOf(Game::getInstance()->getAnimation(BOY_HUG_LONG_RUN))) boySprite->runAction(stage::RepeatForever::create(walk));
    boySprite->runAction(stage::Sequence::create(stage::MoveTo::create(kWalkHomeSeconds, kBoyHomeAt),
                                                 stage::CallFunc::create([this] { didBackHome(); })));
}

void Chameleon3::didBackHome() {
    _canTap = true;
    // The walk animation repeats for ever, so it must stop before the home picture is set, or its
    // next frame would replace that picture.
    boySprite->stopAllActions();
    // The walking sound was started as a loop and would not end by itself.
    stage::AudioEngine::getInstance()->stopAllEffects();
    boySprite->setSpriteFrame(std::string(kBoyHomeFrame));
    tapMentor(0.0f);  // CHAMELEON3_MENTOR2; its leave brings the end
}
