// The conventions every story episode shares: guide, touch lock, named sprites, voices, reminders,
// touch and key dispatch, go button and prop reward.
#include "Classes/StoryLayer.h"

#include <cassert>
#include <utility>
#include <vector>

#include "Classes/Check.h"
#include "Classes/KdAnimation.h"
#include "Classes/MenuKey.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Strings.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

namespace {

// Timer keys on the layer.
constexpr const char* kMentorDisapearKey = "mentorDisapear";

constexpr float kGoPulseSeconds = 0.5f;
constexpr float kRewardScaleSeconds = 0.5f;
constexpr stage::Color4B kRewardShade{0, 0, 0, 100};
constexpr float kRemindPulseSeconds = 1.0f;
constexpr float kRemindSmallScale = 0.6f;
constexpr unsigned kOneHop = 1;

}  // namespace

StoryLayer::StoryLayer(const StoryEpisode& episode) : episode_(episode) {
    assert(episode.number >= 1 && episode.number <= 3 && "an episode is number 1, 2 or 3 of its story");
    assert(episode.story >= 0 && episode.story < Game::kStoryCount && "an episode belongs to one of the five stories");
}

SceneType StoryLayer::getNextScene() const {
    return episode_.number < 3 ? episode_.scenes[episode_.number] : SCENE_MAIN;
}

// ---------------------------------------------------------------------------------------------------
// The guide
// ---------------------------------------------------------------------------------------------------
void StoryLayer::initlizeMentor() {
    stage::RefPtr<stage::Sprite> mentor = pictureSprite(kMentorPicture);
    mentor->setPosition(kMentorStart);
    mentorSprite = mentor.get();
    addChild(mentor, kMentorZ);
}

void StoryLayer::runMentorJump(bool down) {
    const stage::Vec2 by = down ? mentorMoves.appearBy : mentorMoves.leaveBy;
    const stage::Vec2 to = down ? kMentorTalking : kMentorRest;
    if (mentorMoves.byRelativeJumps) {
        mentorSprite->runAction(stage::JumpBy::create(kMentorJumpSeconds, by, kMentorJumpHeight, kOneHop));
    } else {
        mentorSprite->runAction(stage::JumpTo::create(kMentorJumpSeconds, to, kMentorJumpHeight, kOneHop));
    }
}

void StoryLayer::tapMentor(float /*dt*/) {
    if (mentorMoves.lockThroughLockedTouch) {
        lockedTouch();
    } else {
        _canTap = false;
    }
    playEffect(mentorMoves.appearSound);
    if (!mentorSprite) {
        mentorWait(0.0f);  // no guide to animate: the talk still comes, and with it open touch
        return;
    }
    mentorSprite->removeChildByTag(REMIND_TAG);
    mentorSprite->stopAllActions();
    mentorSprite->runAction(sequenceOf({animationOf(Game::getInstance()->getAnimation(MENTOR_APPEAR)),
                                        callBack([this] { mentorWait(0.0f); })}));
    runMentorJump(true);
}

void StoryLayer::mentorWait(float /*dt*/) {
    mentorShown = true;
    if (mentorSprite) {
        if (stage::RefPtr<stage::FiniteTimeAction> talk = animationOf(Game::getInstance()->getAnimation(MENTOR_WAIT))) {
            mentorSprite->runAction(stage::RepeatForever::create(talk));
        }
    }
    mentorSpeak();
}

void StoryLayer::mentorDisapear(float /*dt*/) {
    if (!mentorShown) return;
    mentorShown = false;
    Game::getInstance()->playSound(KDNULLSOUND);  // silences the voice
    playEffect(mentorMoves.leaveSound);
    if (!mentorSprite) {
        mentorDidDisapear(0.0f);
        return;
    }
    mentorSprite->stopAllActions();
    mentorSprite->runAction(sequenceOf({animationOf(Game::getInstance()->getAnimation(MENTOR_DISAPPER)),
                                        callBack([this] { mentorDidDisapear(0.0f); })}));
    runMentorJump(false);
}

void StoryLayer::mentorDidDisapear(float /*dt*/) {
    unlockedTouch();
    if (state == openingState) state = openingState + 1;  // the opening talk is over: play begins
    if (mentorSprite) mentorSprite->setSpriteFrame(std::string(kMentorFrame));
    mentorDidLeave();
}

void StoryLayer::speakInstruction(KdSoundName first, KdSoundName second, bool alsoSecond) {
    Game* game = Game::getInstance();
    KdSoundData voice = game->playSound(first);
    if (alsoSecond) voice = game->playSound(second);  // cuts the first at once
    scheduleMentorDisapear(voice.delay);
}

void StoryLayer::scheduleMentorDisapear(float delay) {
    scheduleOnce([this](float dt) { mentorDisapear(dt); }, delay, kMentorDisapearKey);
}

void StoryLayer::cancelMentorDisapear() { unschedule(kMentorDisapearKey); }

// ---------------------------------------------------------------------------------------------------
// The touch lock
// ---------------------------------------------------------------------------------------------------
void StoryLayer::lockedTouch() {
    if (!_canTap) reportFailedCheck("lockedTouch", kLockedTouchLine, "!_canTap");
    _canTap = false;
}

void StoryLayer::unlockedTouch() {
    if (_canTap) reportFailedCheck("unlockedTouch", kUnlockedTouchLine, "_canTap");
    _canTap = true;
}

// ---------------------------------------------------------------------------------------------------
// Named sprites
// ---------------------------------------------------------------------------------------------------
stage::RefPtr<stage::Sprite> StoryLayer::createSprite(const char* frameName) {
    stage::RefPtr<stage::Sprite> sprite = stage::Sprite::createWithSpriteFrameName(frameName ? frameName : "");
    // The engine has logged the missing frame; an empty sprite keeps the episode's steps working.
    return sprite ? sprite : stage::Sprite::create();
}

void StoryLayer::addSprite(stage::Sprite* sprite, const char* name) {
    if (!sprite || !name) return;
    namedSprites.emplace(name, sprite);  // keeps the first sprite of a name
}

stage::Sprite* StoryLayer::getSprite(const char* name) {
    auto found = name ? namedSprites.find(name) : namedSprites.end();
    if (found == namedSprites.end()) {
        reportFailedCheck("getSprite", kGetSpriteLine, "1");
        return nullptr;
    }
    return found->second;
}

void StoryLayer::removeSprite(const char* name) {
    auto found = name ? namedSprites.find(name) : namedSprites.end();
    if (found == namedSprites.end()) return;
    stage::Sprite* sprite = found->second;
    namedSprites.erase(found);
    sprite->removeFromParent();
}

bool StoryLayer::isTapSprite(stage::Node* sprite, stage::Vec2 point) {
    if (!sprite) {
        reportFailedCheck("isTapSprite", kIsTapSpriteLine, "1");
        return false;
    }
    // The point is in this layer's space; the box is in the sprite's parent's.
    stage::Node* parent = sprite->getParent();
    if (parent && parent != this) point = parent->convertToNodeSpace(convertToWorldSpace(point));
    return sprite->getBoundingBox().containsPoint(point);
}

// ---------------------------------------------------------------------------------------------------
// Voices
// ---------------------------------------------------------------------------------------------------
void StoryLayer::playV() {
    Game::getInstance()->playSound(stage::formatString("a_right%d", progress % 5 + 1).c_str());
}

KdSoundData StoryLayer::playError() {
    const int number = errorCount_ % 5 + 1;
    ++errorCount_;
    return Game::getInstance()->playSound(stage::formatString("a_error%d", number).c_str());
}

// ---------------------------------------------------------------------------------------------------
// Reminders
// ---------------------------------------------------------------------------------------------------
void StoryLayer::addRemind(stage::Sprite* sprite) {
    if (!sprite) return;
    stage::RefPtr<stage::Sprite> marker = createSprite(kRemindFrame);
    const stage::Size size = sprite->getContentSize();
    marker->setPosition(size.width * 0.5f, size.height * 0.5f);
    marker->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(kRemindPulseSeconds, kRemindSmallScale),
                                stage::ScaleTo::create(kRemindPulseSeconds, 1.0f))));
    sprite->addChild(marker, kRemindZ, REMIND_TAG);
}

void StoryLayer::removeRemind(stage::Sprite* sprite) {
    if (sprite) sprite->removeChildByTag(REMIND_TAG);
}

// ---------------------------------------------------------------------------------------------------
// The end
// ---------------------------------------------------------------------------------------------------
void StoryLayer::gameOver() {
    _canTap = false;
    didGameOver(0.0f);
}

void StoryLayer::didGameOver(float /*dt*/) {
    if (episode_.number < 3) {
        showGo();
        _canTap = true;
        return;
    }
    if (Game::getInstance()->pass[static_cast<size_t>(episode_.story)]) {
        showGo();
    } else {
        showDaoJu();
    }
}

stage::Sprite* StoryLayer::addGoButtonSprite() {
    const GoButton place = goButton();
    stage::RefPtr<stage::Sprite> go = pictureSprite(kGoButtonPicture);
    go->setPosition(place.at);
    go->setScale(place.restScale);
    go->runAction(stage::RepeatForever::create(stage::Sequence::create(stage::ScaleTo::create(kGoPulseSeconds, place.pulseScale),
                                                                       stage::ScaleTo::create(kGoPulseSeconds, place.restScale))));
    addChild(go, place.z);
    return go.get();
}

void StoryLayer::showGo() { goButton_ = addGoButtonSprite(); }

void StoryLayer::showDaoJu() {
    const PropReward reward = propReward();
    Game* game = Game::getInstance();
    const size_t story = static_cast<size_t>(episode_.story);
    if (reward.locksTouch) lockedTouch();
    playEffect(kRewardSound);

    stage::RefPtr<stage::Sprite> prop = pictureSprite(stage::formatString("main/main_daoju%d_1.png", episode_.story).c_str());
    prop->setPosition(kScreenCentre);

    stage::RefPtr<stage::LayerColor> shade = stage::LayerColor::create(kRewardShade, 1024.0f, 576.0f);
    shade->setPosition(reward.shadeAt);
    shade->setScale(reward.shadeScale);
    addChild(shade, reward.shadeZ);
    rewardLayer_ = shade.get();

    if (stage::RefPtr<stage::ParticleSystemQuad> sparkle = stage::ParticleSystemQuad::create(kSparkleFile)) {
        const stage::Size size = prop->getContentSize();
        sparkle->setPosition(size.width * 0.5f, size.height * 0.5f);
        prop->addChild(sparkle, -1);
    }

    shade->addChild(prop);
    prop->setScale(0.0f);
    prop->runAction(stage::Sequence::create(stage::ScaleTo::create(kRewardScaleSeconds, 1.0f),
                                            stage::CallFunc::create([this] { didEnd(); })));

    if (!game->pass[story]) {
        game->lock[story] = false;  // the story's character page opens
        game->light[story] = true;
        game->pass[story] = true;
        game->newPropFlag = 1;
        if (reward.savesAtOnce) game->saveData();
    }
}

void StoryLayer::didEnd() { unlockedTouch(); }

// ---------------------------------------------------------------------------------------------------
// Touch and keys
// ---------------------------------------------------------------------------------------------------
bool StoryLayer::touchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    if (mentorShown) mentorDisapear(0.0f);
    if (!_canTap) return false;
    if (isEpisodeFinished()) {
        playEffect(kOpenSound);
        Game::getInstance()->loadingScene(getNextScene());
        return false;
    }
    const stage::Vec2 point = convertToNodeSpace(touch->getLocation());
    if (mentorBeforeObjects && kMentorHitRect.containsPoint(point)) {
        tapMentor(0.0f);
        return false;
    }
    if (!tapObjects(touch) && !mentorBeforeObjects && kMentorHitRect.containsPoint(point)) tapMentor(0.0f);
    return false;
}

void StoryLayer::keyReleased(int key, stage::Event* /*event*/) {
    if (key == MENU_KEY) return;
    Game::getInstance()->loadingScene(SCENE_MAIN);
}

// ---------------------------------------------------------------------------------------------------
// Building blocks
// ---------------------------------------------------------------------------------------------------
void StoryLayer::listenForKeys() {
    stage::RefPtr<stage::EventListenerKeyboard> keys = stage::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](stage::KeyCode key, stage::Event* event) { keyReleased(static_cast<int>(key), event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void StoryLayer::listenForTouches() {
    stage::RefPtr<stage::EventListenerTouchOneByOne> touches = stage::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](stage::Touch* touch, stage::Event* event) { return touchBegan(touch, event); };
    touches->onTouchMoved = [this](stage::Touch* touch, stage::Event* event) { touchMoved(touch, event); };
    touches->onTouchEnded = [this](stage::Touch* touch, stage::Event* event) { touchEnded(touch, event); };
    touches->onTouchCancelled = [this](stage::Touch* touch, stage::Event* event) { touchCancelled(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
}

void StoryLayer::addBackground(const char* pictureFile) {
    stage::RefPtr<stage::Sprite> background = pictureSprite(pictureFile);
    background->setPosition(kScreenCentre);
    addChild(background, 0);
}

void StoryLayer::addAnimationFiles(std::initializer_list<const char*> files) {
    for (const char* file : files) KdAnimation::getInstance()->addAnimationData(file);
}

void StoryLayer::addSelectButton() {
    Game::getInstance()->addSelectButton(this, episode_.scenes[0], episode_.scenes[1], episode_.scenes[2], episode_.number);
}

stage::RefPtr<stage::FiniteTimeAction> StoryLayer::animationOf(const stage::RefPtr<stage::Animation>& animation,
                                                               unsigned times) {
    if (!animation) return nullptr;
    stage::RefPtr<stage::Animate> animate = stage::Animate::create(animation);
    if (!animate) return nullptr;
    if (times == 1) return animate;
    return stage::Repeat::create(animate, times);
}

stage::RefPtr<stage::FiniteTimeAction> StoryLayer::sequenceOf(
    std::initializer_list<stage::RefPtr<stage::FiniteTimeAction>> steps) {
    std::vector<stage::RefPtr<stage::FiniteTimeAction>> present;
    for (const auto& step : steps) {
        if (step) present.push_back(step);
    }
    if (present.empty()) return stage::DelayTime::create(0.0f);
    if (present.size() == 1) return present.front();
    return stage::Sequence::create(std::move(present));
}

stage::RefPtr<stage::FiniteTimeAction> StoryLayer::callBack(std::function<void()> function) {
    return stage::CallFunc::create(std::move(function));
}

unsigned StoryLayer::playEffect(const char* file, bool loop) {
    return stage::AudioEngine::getInstance()->playEffect(file ? file : "", loop, 1.0f, 0.0f, 1.0f);
}

stage::RefPtr<stage::Sprite> StoryLayer::pictureSprite(const char* file) {
    stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create(file ? file : "");
    return sprite ? sprite : stage::Sprite::create();
}
