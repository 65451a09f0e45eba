// Apple 3: the machine and its button, the belt and its items, pouring juice, the cups' row, the end.
#include "Classes/Apple3.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/Strings.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"

namespace {

using stage::Vec2;

constexpr const char* kBackground = "apple/3/apple3_bg.png";
constexpr const char* kButtonNormal = "button/button_app_n.png";
constexpr const char* kButtonPressed = "button/button_app_s.png";
constexpr float kBlinkSeconds = 0.2f;
constexpr const char* kGearFrame = "apple3_chilun.png";
constexpr float kGearFirstX = 52.0f, kGearSpacing = 130.0f, kGearY = 201.0f;
constexpr int kGearZ = 2;
constexpr int kConveyorZ = 5;
constexpr const char* kCupFrame = "apple3_cup.png";
constexpr const char* kJuiceFrame = "apple3_water.png";
constexpr Vec2 kJuiceAt{40.0f, 46.0f};
constexpr const char* kMonsterFrame = "apple3_monster%d_0.png";
constexpr const char* kMonsterFace = "guai%d";
constexpr const char* kWaterFile = "apple/3/water.plist";
constexpr const char* kSplashFile = "apple/3/juce.plist";
constexpr int kSplashTag = 2345;
constexpr float kPourSeconds = 1.0f, kPourPause = 0.1f;
constexpr float kCupFlySeconds = 0.5f;
constexpr int kFilledCupZ = 2;
constexpr float kSparkleDuration = 2.0f, kSparkleLife = 0.3f, kSparkleLifeVar = 0.12f;
// Negative, so the sparkle is drawn behind the cup's picture, and behind its juice, which has z
// -1.
constexpr int kSparkleZ = -3;
constexpr int kNumberZ = 10;
constexpr float kNumberFadeAfter = 0.8f, kNumberFadeSeconds = 1.0f;
constexpr float kPraiseAfter = 0.8f;
constexpr float kSecondLineAfter = 3.5f, kLeaveAfterSecondLine = 3.0f;
// In world coordinates, not the belt's: the belt node itself wanders left, so an item's own x does
// not tell whether it has left the screen.
constexpr float kGoneLeftOf = -100.0f;

constexpr const char* kButtonSound = "dianjiqi.wav";
constexpr const char* kBeltSound = "a7.wav";
constexpr const char* kPourSound = "liushui.wav";
constexpr const char* kCupSound = "a5.WAV";
constexpr const char* kSecondLine = "apple2_2_1.wav";

constexpr const char* kDidShowNumberKey = "didShowNumber";

// The juice's clipping node of a cup, and its stencil.
stage::ClippingNode* clipOf(stage::Sprite* cup) { return dynamic_cast<stage::ClippingNode*>(cup->getChildByTag(Apple3::CUP_CLIP_TAG)); }

}  // namespace

stage::RefPtr<Apple3> Apple3::create() { return stage::createWithInit<Apple3>(); }

Apple3::Apple3() : AppleLayer(3, false) { settings.go.z = 10; }

bool Apple3::init() {
    if (!stage::Layer::init()) return false;
    initlize();
    initlizeMentor();
    initlizeChuanSongDai();
    addAnimationFiles({"mentor/mentor_animation.xml", "apple/3/guai_animation.xml"});
    // The belt stands still during this talk; conveyorReady is set only when the guide leaves.
    tapMentor(0.0f);
    addSelectButton();
    return true;
}

void Apple3::initlize() {
    addBackground(kBackground);
    listenForTouches();
    listenForKeys();
    scheduleUpdate();
    stage::RefPtr<stage::MenuItemImage> button =
        stage::MenuItemImage::create(kButtonNormal, kButtonPressed, [this](stage::Ref*) { tapButton(); });
    // The button sits at the menu's own origin, so the menu's position alone places it, and the
    // blinking sprite can use the same point.
    button->setPosition(Vec2::ZERO);
    stage::RefPtr<stage::Menu> menu = stage::Menu::create(button);
    menu->setPosition(kButtonAt);
    addChild(menu, 1);
    // Over the menu, the button blinks between its two pictures; the menu under it takes the press.
    stage::RefPtr<stage::Sprite> blink = pictureSprite(kButtonNormal);
    blink->setPosition(kButtonAt);
    blink->runAction(stage::RepeatForever::create(stage::Animate::create(pictureAnimation({kButtonNormal, kButtonPressed}, kBlinkSeconds))));
    addChild(blink, 2);
}

void Apple3::initlizeChuanSongDai() {
    for (int k = 0; k < kGearCount; ++k) {
        stage::RefPtr<stage::Sprite> gear = createSprite(kGearFrame);
        gear->setPosition({kGearFirstX + kGearSpacing * static_cast<float>(k), kGearY});
        gears.push_back(gear.get());
        addChild(gear, kGearZ);
    }
    stage::RefPtr<stage::Node> belt = stage::Node::create();
    belt->setPosition(kConveyorAt);
    // Items are children of this node, so a single MoveBy on it carries them all. It has to be set
    // before the first placeItem, which adds to it.
    conveyorNode = belt.get();
    addChild(belt, kConveyorZ);
    stage::Random& random = stage::Random::getInstance();
    // The start is fixed in its pattern, cup, monster, cup, monster; chance picks only which of
    // the two monsters. Later items come from addSprite.
    placeItem(0);
    placeItem(random.nextInt(1, 2));
    placeItem(0);
    placeItem(random.nextInt(1, 2));
}

stage::RefPtr<stage::Sprite> Apple3::createCup() {
    stage::RefPtr<stage::Sprite> cup = createSprite(kCupFrame);
    stage::RefPtr<stage::Sprite> stencil = createSprite(kJuiceFrame);
    stencil->setPosition(kJuiceAt);
    stage::RefPtr<stage::ClippingNode> clip = stage::ClippingNode::create(stencil);
    // Inverted, the clip shows the juice only where the stencil is not. Both start at the same
    // place, so the cup looks empty; as juiceApear lifts the stencil, the juice appears from the
    // bottom up.
    clip->setInverted(true);
    stage::RefPtr<stage::Sprite> juice = createSprite(kJuiceFrame);
    juice->setPosition(kJuiceAt);
    clip->addChild(juice);
    cup->addChild(clip, -1, CUP_CLIP_TAG);
    return cup;
}

void Apple3::placeItem(int monster) {
    stage::RefPtr<stage::Sprite> item =
        monster == 0 ? createCup() : createSprite(stage::formatString(kMonsterFrame, monster).c_str());
    // itemCount is never lowered, so each item gets the next place to the right in the belt's
    // coordinates. Once the belt has moved one spacing left, the fifth item, at 4 spacings, stands
    // 3 from the belt's starting point, just where the fourth stood.
    item->setPosition({static_cast<float>(itemCount) * kItemSpacing, monster == 0 ? 0.0f : kMonsterY});
    conveyorNode->addChild(item);
    // Two lists with different ends: conveyorItems holds what rides on the belt until it is off
    // the screen, conveyorQueue what has not yet passed the tap.
    conveyorItems.push_back(item.get());
    ++itemCount;
    conveyorQueue.push_back({item.get(), monster == 0, monster});
}

void Apple3::addSprite() {
    stage::Random& random = stage::Random::getInstance();
    // One draw in three gives a monster, either kind equally often; the other two give a cup.
    placeItem(random.nextInt(0, 2) == 0 ? random.nextInt(1, 2) : 0);
}

void Apple3::popSprite() {
    // One goes and one comes, so the queue keeps the length of four it got at the start.
    if (!conveyorQueue.empty()) conveyorQueue.pop_front();  // its sprite rides on
    addSprite();
}

// ---------------------------------------------------------------------------------------------------
// The guide and touch
// ---------------------------------------------------------------------------------------------------
void Apple3::mentorSpeak() {
    // The guide has two talks. The one after the tenth cup speaks two lines and then leaves, which
    // brings mentorDidLeave to the end of the episode.
    if (progress < 10) {
        speakInstruction(APPLE3_MENTOR1, APPLE3_MENTOR1, false);
        return;
    }
    Game::getInstance()->playSound(APPLE3_MENTOR2);
    scheduleSecondVoice(kSecondLineAfter, [this] { playSound(0.0f); });
}

void Apple3::playSound(float /*dt*/) { playSecondVoice(kSecondLine, kLeaveAfterSecondLine); }

void Apple3::mentorDidLeave() {
    // Limited to the opening: a guide who leaves in the middle of play must not start the belt
    // while a pour holds it.
    if (progress == 0) conveyorReady = true;  // the belt starts after the opening talk
    if (progress > 9) didGameOver(0.0f);
}

// Nothing is claimed here, because the play goes through the menu button and not through touches
// on sprites.
StoryLayer::TouchClaim Apple3::claimTouch(stage::Touch* /*touch*/) { return TouchClaim::PASSED_ON; }

// ---------------------------------------------------------------------------------------------------
// The belt
// ---------------------------------------------------------------------------------------------------
void Apple3::update(float dt) {
    elapsed += dt;
    // `elapsed` runs on while the belt is held. If a pour takes longer than kStepEvery, the next
    // step starts in the first frame after conveyorReady is set again.
    if (elapsed >= kStepEvery && conveyorReady && !conveyorRunning) {
        elapsed = 0.0f;
        beginChuanSong();
    }
}

void Apple3::beginChuanSong() {
    beltEffect_ = playEffect(kBeltSound);
    // The queue is ahead of the picture during a step: of A, B, C, D it drops A now, and B reaches
    // the tap only when the move ends. conveyorRunning keeps the button off until then.
    popSprite();
    conveyorRunning = true;
    // A full turn in the time of one step, so the gears stop with the belt and stand as before.
    for (stage::Sprite* gear : gears) gear->runAction(stage::RotateBy::create(kStepSeconds, -360.0f));
    conveyorNode->runAction(
        stage::Sequence::create(stage::MoveBy::create(kStepSeconds, {-kItemSpacing, 0.0f}), callBack([this] { endChuanSong(); })));
}

void Apple3::endChuanSong() {
    stage::AudioEngine::getInstance()->stopEffect(beltEffect_);
    conveyorRunning = false;
    // Sprite and list entry go in the same pass, so no pointer to a removed item stays behind. The
    // queue is not touched: an item this far left was taken out of it by an earlier popSprite.
    std::erase_if(conveyorItems, [](stage::Sprite* item) {
        if (item->getParent()->convertToWorldSpace(item->getPosition()).x >= kGoneLeftOf) return false;
        item->removeFromParent();
        return true;
    });
}

// ---------------------------------------------------------------------------------------------------
// The button: juice or a face
// ---------------------------------------------------------------------------------------------------
void Apple3::tapButton() {
    playEffect(kButtonSound);
    // The click is heard even when the press has no effect. While the belt runs, the front of the
    // queue is not under the tap yet.
    if (conveyorRunning || !_canTap || progress > 9 || conveyorQueue.empty()) return;
    lockedTouch();
    // Holds the front item in place. The hold and the lock end in noJuice, or for a cup in
    // didShowNumber, except that the belt stays halted after the tenth.
    conveyorReady = false;  // the belt halts
    if (conveyorQueue.front().isCup) {
        juiceApear();
    } else {
        noJuice();
    }
}

void Apple3::juiceApear() {
    // Counted when the pour begins, so cupRowAt and showNumber later see the new number, and no
    // press is accepted once the tenth pour has started.
    ++progress;
    pourEffect_ = playEffect(kPourSound);
    auto* water = dynamic_cast<stage::ParticleSystemQuad*>(getChildByTag(WATER_TAG));
    // The water is made on the first pour and then kept under its tag, hidden between pours. If
    // its file gives no particle system, the pour goes on without water.
    if (!water) {
        stage::RefPtr<stage::ParticleSystemQuad> made = stage::ParticleSystemQuad::create(kWaterFile);
        if (made) {
            made->setPosition(kWaterAt);
            addChild(made, 1, WATER_TAG);
            water = made.get();
        }
    }
    if (water) {
        water->resetSystem();
        water->setVisible(true);
    }
    stage::ClippingNode* clip = clipOf(conveyorQueue.front().sprite);
    stage::Node* stencil = clip ? clip->getStencil() : nullptr;
    // Used by exactly one of the branches below. Both reach juiceDidApear after 1.0 + 0.1 = 1.1 s,
    // so a cup without a stencil does not leave the belt halted.
    auto done = sequenceOf({stage::DelayTime::create(kPourPause), callBack([this] { juiceDidApear(); })});
    if (stencil) {
        stencil->runAction(sequenceOf({stage::MoveBy::create(kPourSeconds, {0.0f, kStencilRise}), done}));
    } else {
        runAction(sequenceOf({stage::DelayTime::create(kPourSeconds), done}));
    }
}

void Apple3::juiceDidApear() {
    stage::AudioEngine::getInstance()->stopEffect(pourEffect_);
    if (stage::Node* water = getChildByTag(WATER_TAG)) water->setVisible(false);
    stage::Sprite* cup = conveyorQueue.front().sprite;
    // The cup changes parent from the moving belt to the layer. Its place is converted first,
    // through world coordinates, so it does not jump on the screen.
    const Vec2 at = convertToNodeSpace(cup->getParent()->convertToWorldSpace(cup->getPosition()));
    // Holds the cup while it has no parent; otherwise the removal below could destroy it before
    // addChild.
    stage::RefPtr<stage::Sprite> keep(cup);
    cup->removeFromParentAndCleanup(false);
    // No longer a belt item, so endChuanSong must not look at it. It stays at the front of
    // conveyorQueue until the next step, and cupBack and cupDidBack fetch it from there.
    std::erase(conveyorItems, cup);
    cup->setPosition(at);
    addChild(keep, kFilledCupZ);
    filledCups.push_back(cup);
    cupBack();
}

void Apple3::cupBack() {
    stage::Sprite* cup = conveyorQueue.front().sprite;
    cup->runAction(sequenceOf({stage::MoveTo::create(kCupFlySeconds, cupRowAt(progress)), callBack([this] { cupDidBack(); })}));
    // A second action beside the flight, with the same 0.5 s, so the cup reaches its full size as
    // it lands.
    cup->runAction(stage::ScaleTo::create(kCupFlySeconds, 1.0f));
}

void Apple3::cupDidBack() {
    showNumber();
    playEffect(kCupSound);
    stage::Sprite* cup = conveyorQueue.front().sprite;
    // The flight's last step calls this while the scaling may still lack its final update;
    // stopping it and setting 1.0 makes the size exact.
    cup->stopAllActions();
    cup->setScale(1.0f);
    const stage::Size size = cup->getContentSize();
    const Vec2 centre{size.width / 2.0f, size.height / 2.0f};
    if (stage::RefPtr<stage::ParticleSystemQuad> sparkle = stage::ParticleSystemQuad::create(kSparkleFile)) {
        sparkle->setDuration(kSparkleDuration);
        sparkle->setLife(kSparkleLife);
        sparkle->setLifeVar(kSparkleLifeVar);
        sparkle->setPosition(centre);
        cup->addChild(sparkle, kSparkleZ);
    }
    // A splash of juice over the full cup's rim.
    if (stage::RefPtr<stage::ParticleSystemQuad> splash = stage::ParticleSystemQuad::create(kSplashFile)) {
        splash->setPosition({centre.x, size.height});
        cup->addChild(splash, 1, kSplashTag);
        splash->resetSystem();
    }
}

void Apple3::showNumber() {
    stage::RefPtr<stage::Sprite> number = createSprite(stage::formatString(kNumberFrame, progress).c_str());
    number->setPosition(kScreenCentre);
    number->runAction(sequenceOf({stage::DelayTime::create(kNumberFadeAfter), stage::FadeOut::create(kNumberFadeSeconds),
                                  stage::RemoveSelf::create()}));
    addChild(number, kNumberZ);  // a new picture for every cup; it goes once it has faded
    const KdSoundData voice = Game::getInstance()->playSound(stage::formatString(kNumberVoice, progress).c_str());
    // The next round waits for the spoken number. The praise below has its own fixed delay and
    // does not hold up the belt.
    scheduleOnce([this](float dt) { didShowNumber(dt); }, voice.delay, kDidShowNumberKey);
    runAction(stage::Sequence::create(stage::DelayTime::create(kPraiseAfter), callBack([this] { playV(); })));
}

void Apple3::didShowNumber(float /*dt*/) {
    unlockedTouch();
    // After the tenth cup conveyorReady is left false, so the belt stays still during the ending.
    if (progress >= 10) {
        gameOver();
    } else {
        conveyorReady = true;
    }
}

void Apple3::playV() {
    // Checked when the delay has passed, so the tenth cup gets no praise and the closing talk is
    // not disturbed.
    if (progress > 9) return;
    StoryLayer::playV();
}

void Apple3::noJuice() {
    // A monster costs nothing: `progress` stays, touch opens at once and the belt may go on. It
    // also stays at the front, so another press before the next step plays the face again.
    unlockedTouch();
    Game::getInstance()->playSound("nojuce");
    const WuTi& front = conveyorQueue.front();
    // Ends a face still playing from an earlier press, so that two do not run on one sprite.
    front.sprite->stopAllActions();
    // Without a matching animation only the voice is heard, and the belt is still released below.
    if (auto face = animationOf(Game::getInstance()->getAnimation(stage::formatString(kMonsterFace, front.monster).c_str()))) {
        front.sprite->runAction(face);
    }
    conveyorReady = true;
}

void Apple3::gameOver() {
    // didShowNumber has just opened touch; it is closed again before the guide starts the closing
    // talk.
    _canTap = false;
    tapMentor(0.0f);
}
