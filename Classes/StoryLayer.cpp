// The conventions every story episode shares: guide, touch lock, named sprites, voices, reminders,
// touch and key dispatch, go button and prop reward.
#include "Classes/StoryLayer.h"

#include <cassert>
#include <utility>
#include <vector>

#include "Classes/Check.h"
#include "Classes/KdAnimation.h"
#include "Classes/MenuKey.h"
#include "Classes/SceneListeners.h"
#include "Classes/SelectManager.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

namespace {

// Timer keys on the layer.
constexpr const char* kMentorDisapearKey = "mentorDisapear";
constexpr const char* kSecondVoiceKey = "playSound2";
constexpr const char* kRecordFinishKey = "recordFinishedStory";

constexpr stage::Vec2 kMentorFrameAt{940.0f, 530.0f};  // where the guide made from its frame starts
constexpr const char* kAppearSound = "s9.wav";
constexpr const char* kLeaveSound = "s10.mp3";
constexpr float kGoPulseScale = 1.4f;
constexpr int kGoZ = 15;
constexpr int kRewardShadeZ = 7;

constexpr float kGoPulseSeconds = 0.5f;
constexpr float kRewardScaleSeconds = 0.5f;
constexpr stage::Color4B kRewardShade{0, 0, 0, 100};
constexpr float kRemindPulseSeconds = 1.0f;
constexpr float kRemindSmallScale = 0.6f;
constexpr unsigned kOneHop = 1;

}  // namespace

// Delegates, so that the checks and the recording timer are set up in one place for both
// constructors.
StoryLayer::StoryLayer(const StoryEpisode& episode) : StoryLayer(episode, Settings{}) {}

StoryLayer::StoryLayer(const StoryEpisode& episode, const Settings& episodeSettings)
    : settings(episodeSettings), episode_(episode) {
    assert(episode.number >= 1 && episode.number <= 3 && "an episode is number 1, 2 or 3 of its story");
    assert(episode.story >= 0 && episode.story < Game::kStoryCount && "an episode belongs to one of the five stories");
    if (episode_.number == 3) {
        // Decided now, so that the story recorded at its finish still ends in the prop reward.
        firstCompletion_ = !Game::getInstance()->pass[static_cast<size_t>(episode_.story)];
        // The story is stored the moment its last episode's goal is met, not when the prop comes in
        // after the closing talk: a child who leaves during that talk (the back key, the selector) or
        // whose game is closed there keeps the finished story.
        if (firstCompletion_) {
            // Polls the goal rather than waiting for the ending to report it. recordFinishedStory
            // removes this timer itself, and a story already passed does not get one.
            schedule([this](float) {
                if (isEpisodeFinished()) recordFinishedStory();
            }, kRecordFinishKey);
        }
    }
}

StoryLayer::~StoryLayer() = default;

// Episode numbers start at 1 and the array at 0, so scenes[number] is already the following
// episode: episode 1 gives scenes[1], the second one. The last episode leads to the main scene.
SceneType StoryLayer::getNextScene() const {
    return episode_.number < 3 ? episode_.scenes[episode_.number] : SCENE_MAIN;
}

// ---------------------------------------------------------------------------------------------------
// The guide
// ---------------------------------------------------------------------------------------------------
void StoryLayer::initlizeMentor() {
    stage::RefPtr<stage::Sprite> mentor = settings.mentorFromFrame ? createSprite(kMentorFrame) : pictureSprite(kMentorPicture);
    mentor->setPosition(settings.mentorFromFrame ? kMentorFrameAt : kMentorStart);
    mentorSprite = mentor.get();
    addChild(mentor, kMentorZ);
}

// A relative jump ends at the guide's present place plus the offset, so it counts on the guide
// standing where the previous move should have left it. An absolute jump ends at its fixed point
// from anywhere. The sprite must exist; both callers test it first.
void StoryLayer::runMentorJump(bool down) {
    const MentorMoves& moves = settings.moves;
    const stage::Vec2 by = down ? moves.appearBy : moves.leaveBy;
    const stage::Vec2 to = down ? kMentorTalking : kMentorRest;
    if (moves.byRelativeJumps) {
        mentorSprite->runAction(stage::JumpBy::create(kMentorJumpSeconds, by, kMentorJumpHeight, kOneHop));
    } else {
        mentorSprite->runAction(stage::JumpTo::create(kMentorJumpSeconds, to, kMentorJumpHeight, kOneHop));
    }
}

// Brings the guide in: touch is shut, then the appear animation and the jump run side by side. The
// end of the animation, not of the jump, leads on to mentorWait.
void StoryLayer::tapMentor(float /*dt*/) {
    guideOut_ = true;
    // lockedTouch reports a lock that is already shut, unless settings.quietLock is set; the plain
    // assignment says nothing.
    if (settings.moves.lockThroughLockedTouch) {
        lockedTouch();
    } else {
        _canTap = false;
    }
    playEffect(settings.moves.appearSound ? settings.moves.appearSound : kAppearSound);
    if (!mentorSprite) {
        mentorWait(0.0f);  // no guide to animate: the talk still comes, and with it open touch
        return;
    }
    mentorSprite->removeChildByTag(REMIND_TAG);
    // Has to come before the new actions start, since it would stop those as well.
    mentorSprite->stopAllActions();
    mentorSprite->runAction(sequenceOf({animationOf(Game::getInstance()->getAnimation(MENTOR_APPEAR)),
                                        callBack([this] { mentorWait(0.0f); })}));
    runMentorJump(true);
}

// mentorShown turns true here and not in tapMentor, so a touch while the guide is still coming in
// cannot send it away: mentorDisapear returns at once until then.
void StoryLayer::mentorWait(float /*dt*/) {
    mentorShown = true;
    if (mentorSprite) {
        if (stage::RefPtr<stage::FiniteTimeAction> talk = animationOf(Game::getInstance()->getAnimation(MENTOR_WAIT))) {
            // Loops until mentorDisapear stops the sprite's actions.
            mentorSprite->runAction(stage::RepeatForever::create(talk));
        }
    }
    mentorSpeak();
}

// Both a timer and a touch can ask the guide to leave. The flag is cleared first, so whichever
// comes second finds it false and does nothing, and the leave sound and jump are not started
// twice.
void StoryLayer::mentorDisapear(float /*dt*/) {
    if (!mentorShown) return;
    mentorShown = false;
    Game::getInstance()->playSound(KDNULLSOUND);  // silences the voice
    playEffect(settings.moves.leaveSound ? settings.moves.leaveSound : kLeaveSound);
    // Without a sprite there is no animation to wait for, but the closing step must still run,
    // because it is what can open touch and start play.
    if (!mentorSprite) {
        mentorDidDisapear(0.0f);
        return;
    }
    mentorSprite->stopAllActions();
    mentorSprite->runAction(sequenceOf({animationOf(Game::getInstance()->getAnimation(MENTOR_DISAPPER)),
                                        callBack([this] { mentorDidDisapear(0.0f); })}));
    runMentorJump(false);
}

// mentorDidLeave comes last, so an episode's own step there already sees the new state, the touch
// lock as it will stay and the resting picture.
void StoryLayer::mentorDidDisapear(float /*dt*/) {
    guideOut_ = false;
    if (leaveOpensTouch()) unlockedTouch();
    // Just the departure that ends the opening state moves play on. With openingState 0 the first
    // one sets state to 1; a later one in state 3 leaves it at 3.
    if (state == settings.openingState) state = settings.openingState + 1;  // the opening talk is over: play begins
    // From the first departure on, the resting guide shows kMentorFrame even if it was made from
    // kMentorPicture.
    if (mentorSprite) mentorSprite->setSpriteFrame(std::string(kMentorFrame));
    mentorDidLeave();
}

// The guide stays for the length of the voice that is really heard. With voices of 4 s and 6 s and
// alsoSecond set, it leaves after 6 s, not 10 s.
void StoryLayer::speakInstruction(KdSoundName first, KdSoundName second, bool alsoSecond) {
    Game* game = Game::getInstance();
    KdSoundData voice = game->playSound(first);
    if (alsoSecond) voice = game->playSound(second);  // cuts the first at once
    scheduleMentorDisapear(voice.delay);
}

// A timer that fires after a touch has already sent the guide away is stopped by the mentorShown
// test in mentorDisapear.
void StoryLayer::scheduleMentorDisapear(float delay) {
    scheduleOnce([this](float dt) { mentorDisapear(dt); }, delay, kMentorDisapearKey);
}

void StoryLayer::cancelMentorDisapear() { unschedule(kMentorDisapearKey); }

void StoryLayer::scheduleSecondVoice(float after, std::function<void()> step) {
    // A talk that was cut short must not end this one early, nor add its second voice to it.
    unschedule(kSecondVoiceKey);
    // No departure is pending from here until `step` runs, so `step` has to arrange it, as
    // playSecondVoice does; otherwise the guide stays until a touch.
    cancelMentorDisapear();
    scheduleOnce([step = std::move(step)](float) { step(); }, after, kSecondVoiceKey);
}

// The guide may have been sent away while the second voice was pending; then neither the voice nor
// a new departure timer is started. `leaveAfter` counts from the start of this voice.
void StoryLayer::playSecondVoice(const char* file, float leaveAfter) {
    if (!mentorShown) return;
    playEffect(file);
    scheduleMentorDisapear(leaveAfter);
}

// ---------------------------------------------------------------------------------------------------
// The touch lock
// ---------------------------------------------------------------------------------------------------
void StoryLayer::lockedTouch() {
    // The check only reports; the lock is shut either way. Calls are meant to alternate with
    // unlockedTouch, and settings.quietLock silences the report for an episode that does not keep
    // to that.
    if (!_canTap && !settings.quietLock) reportFailedCheck("lockedTouch", kLockedTouchLine, "!_canTap");
    _canTap = false;
}

void StoryLayer::unlockedTouch() {
    if (_canTap && !settings.quietLock) reportFailedCheck("unlockedTouch", kUnlockedTouchLine, "_canTap");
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

// Walks up the parents, so a sprite nested in another sprite counts as well as a direct child. The
// layer itself counts as inside; null does not.
bool StoryLayer::isInLayer(const stage::Node* node) const {
    for (; node; node = node->getParent()) {
        if (node == this) return true;
    }
    return false;
}

void StoryLayer::addSprite(stage::Sprite* sprite, const char* name) {
    if (!sprite || !name) return;
    assert(isInLayer(sprite) && "a sprite is named once it is in the layer, so that its name can go with it");
    auto found = namedSprites.find(name);
    // A name whose sprite has left the layer is free again, and the new sprite takes over the old
    // entry below.
    if (found != namedSprites.end() && isInLayer(found->second.get())) return;  // the first sprite of a name stays
    // The map holds its own reference, so a sprite removed from the layer still exists when a
    // later call asks whether it is in there.
    namedSprites.insert_or_assign(name, stage::RefPtr<stage::Sprite>(sprite));
}

// An unknown name, a null name and a name whose sprite has left the layer all end in the same
// report and a null result, which callers must be ready for.
stage::Sprite* StoryLayer::getSprite(const char* name) {
    auto found = name ? namedSprites.find(name) : namedSprites.end();
    if (found != namedSprites.end() && !isInLayer(found->second.get())) {
        namedSprites.erase(found);  // removed or replaced: the name went with it
        // The erased iterator is no longer valid, so it is set to the end, which also leads into
        // the report below.
        found = namedSprites.end();
    }
    if (found == namedSprites.end()) {
        reportFailedCheck("getSprite", kGetSpriteLine, "1");
        return nullptr;
    }
    return found->second.get();
}

void StoryLayer::removeSprite(const char* name) {
    auto found = name ? namedSprites.find(name) : namedSprites.end();
    if (found == namedSprites.end()) return;
    // The reference is moved out before the entry is erased, so the sprite lives until it has been
    // taken from its parent. Unlike getSprite, an unknown name is passed over without a report.
    stage::RefPtr<stage::Sprite> sprite = std::move(found->second);
    namedSprites.erase(found);
    if (isInLayer(sprite.get())) sprite->removeFromParent();
}

// Also clears out names whose sprites have left the layer. The returned pointers are not owned by
// the caller.
std::map<std::string, stage::Sprite*> StoryLayer::getNamedSprites() {
    std::map<std::string, stage::Sprite*> live;
    for (auto it = namedSprites.begin(); it != namedSprites.end();) {
        if (isInLayer(it->second.get())) {
            live.emplace(it->first, it->second.get());
            ++it;
        } else {
            // erase already gives the next entry, so this branch must not advance the iterator
            // again.
            it = namedSprites.erase(it);
        }
    }
    return live;
}

bool StoryLayer::isTapSprite(stage::Node* sprite, stage::Vec2 point) {
    if (!sprite) {
        reportFailedCheck("isTapSprite", kIsTapSpriteLine, "1");
        return false;
    }
    // The point is in this layer's space; the box is in the sprite's parent's.
    stage::Node* parent = sprite->getParent();
    // A direct child of the layer needs no conversion. For a nested sprite the point goes through
    // world space, which takes in any move or scale of the layer and of the nodes between.
    if (parent && parent != this) point = parent->convertToNodeSpace(convertToWorldSpace(point));
    return sprite->getBoundingBox().containsPoint(point);
}

// ---------------------------------------------------------------------------------------------------
// Voices
// ---------------------------------------------------------------------------------------------------
void StoryLayer::playV() {
    // Five voices in turn: progress 0 plays a_right1, 4 plays a_right5 and 5 starts again with
    // a_right1.
    Game::getInstance()->playSound(stage::formatString("a_right%d", progress % 5 + 1).c_str());
}

KdSoundData StoryLayer::playError() {
    // Taken by reference, so the increment below reaches whichever counter the settings choose.
    // The number is worked out before it, so counter 0 gives voice 1 and counter 5 gives voice 1
    // again.
    int& counter = settings.ownErrorCount ? errorCount : programErrorCount_;
    const int number = counter % 5 + 1;
    ++counter;
    // An episode's own errorVoice is a pattern too and needs one integer place for the number.
    const char* voice = settings.errorVoice ? settings.errorVoice : kErrorVoice;
    return Game::getInstance()->playSound(stage::formatString(voice, number).c_str());
}

// ---------------------------------------------------------------------------------------------------
// Reminders
// ---------------------------------------------------------------------------------------------------
void StoryLayer::addRemind(stage::Sprite* sprite) {
    if (!sprite) return;
    stage::RefPtr<stage::Sprite> marker = createSprite(kRemindFrame);
    const stage::Size size = sprite->getContentSize();
    // The marker is a child of the sprite, so its centre is half the sprite's size, not the
    // sprite's position.
    marker->setPosition(size.width * 0.5f, size.height * 0.5f);
    marker->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(kRemindPulseSeconds, kRemindSmallScale),
                                stage::ScaleTo::create(kRemindPulseSeconds, 1.0f))));
    // The tag is how removeRemind and tapMentor find the marker again.
    sprite->addChild(marker, kRemindZ, REMIND_TAG);
}

void StoryLayer::removeRemind(stage::Sprite* sprite) {
    if (sprite) sprite->removeChildByTag(REMIND_TAG);
}

// ---------------------------------------------------------------------------------------------------
// The end
// ---------------------------------------------------------------------------------------------------
void StoryLayer::gameOver() {
    // Closes touch at the goal; didGameOver decides how it opens again. An episode with a closing
    // scene of its own overrides this method.
    _canTap = false;
    didGameOver(0.0f);
}

void StoryLayer::didGameOver(float /*dt*/) {
    // For episodes 1 and 2 touch opens together with the go button, and the next touch then goes
    // to the following episode through touchBegan.
    if (episode_.number < 3) {
        showGo();
        _canTap = true;
        return;
    }
    // If touch is closed here, showGo opens it again at once, while the prop reward leaves that to
    // didEnd.
    if (settings.endingClearsTouch) _canTap = false;
    if (firstCompletion_) {
        showDaoJu();
    } else {
        showGo();
    }
}

// Zero in a field of settings.go stands for the default: screen centre, rest scale 1, pulse scale
// 1.4, z-order 15. A button therefore cannot be asked for at exactly (0, 0) or at z-order 0. Both
// scales are absolute: a rest scale of 0.5 with the default pulse swings between 0.5 and 1.4, once
// a second.
stage::Sprite* StoryLayer::addGoButtonSprite() {
    const GoButton& place = settings.go;
    const float rest = place.restScale > 0.0f ? place.restScale : 1.0f;
    const float pulse = place.pulseScale > 0.0f ? place.pulseScale : kGoPulseScale;
    stage::RefPtr<stage::Sprite> go = pictureSprite(kGoButtonPicture);
    go->setPosition(place.at == stage::Vec2::ZERO ? kScreenCentre : place.at);
    go->setScale(rest);
    go->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::ScaleTo::create(kGoPulseSeconds, pulse), stage::ScaleTo::create(kGoPulseSeconds, rest))));
    addChild(go, place.z != 0 ? place.z : kGoZ);
    return go.get();
}

void StoryLayer::showGo() {
    goButton_ = addGoButtonSprite();
    if (settings.endingClearsTouch) _canTap = true;
}

// Touch stays shut from here until didEnd, half a second later when the prop has reached full
// size, unless the settings leave touch alone.
void StoryLayer::showDaoJu() {
    const PropReward& reward = settings.reward;
    if (!reward.leavesTouchAlone) lockedTouch();
    playEffect(kRewardSound);
    // The dark layer dims the whole episode; the selector above it would stay bright (and, on a
    // zoomed layer, oversized), so it goes for the rest of the episode.
    SelectManager::getInstance()->hideButton(selectorParent());

    stage::RefPtr<stage::Sprite> prop = pictureSprite(stage::formatString("main/main_daoju%d_1.png", episode_.story).c_str());
    // The prop becomes a child of the dark layer, so this place is in that layer's space and
    // follows its position and scale.
    prop->setPosition(kScreenCentre);

    stage::RefPtr<stage::LayerColor> shade = stage::LayerColor::create(kRewardShade, 1024.0f, 576.0f);
    shade->setPosition(reward.shadeAt);
    // Lets the layer still fit the screen when the episode is zoomed: on a story layer doubled in
    // size, a shade scale of 0.5 gives 1024 * 0.5 * 2 = 1024 points again.
    shade->setScale(reward.shadeScale > 0.0f ? reward.shadeScale : 1.0f);
    addChild(shade, reward.shadeZ != 0 ? reward.shadeZ : kRewardShadeZ);
    rewardLayer_ = shade.get();

    if (stage::RefPtr<stage::ParticleSystemQuad> sparkle = stage::ParticleSystemQuad::create(kSparkleFile)) {
        const stage::Size size = prop->getContentSize();
        sparkle->setPosition(size.width * 0.5f, size.height * 0.5f);
        // Behind the prop, and as its child it grows with it from scale 0.
        prop->addChild(sparkle, -1);
    }

    shade->addChild(prop);
    prop->setScale(0.0f);
    prop->runAction(stage::Sequence::create(stage::ScaleTo::create(kRewardScaleSeconds, 1.0f),
                                            stage::CallFunc::create([this] { didEnd(); })));

    // If the constructor's timer has already stored the story, this call finds it passed and
    // changes nothing.
    recordFinishedStory();
}

// Can be reached from the timer and from showDaoJu. The test of `pass` lets the first call alone
// set the flags and save, so newPropFlag is not raised a second time for the same story.
void StoryLayer::recordFinishedStory() {
    unschedule(kRecordFinishKey);
    Game* game = Game::getInstance();
    const size_t story = static_cast<size_t>(episode_.story);
    if (game->pass[story]) return;
    game->lock[story] = false;  // the story's character page opens
    game->light[story] = true;
    game->pass[story] = true;
    game->newPropFlag = 1;
    // With leavesSavingToRoom the flags are set in memory and nothing is saved at this point.
    if (!settings.reward.leavesSavingToRoom) game->saveData();
}

void StoryLayer::didEnd() { unlockedTouch(); }

// ---------------------------------------------------------------------------------------------------
// Touch and keys
// ---------------------------------------------------------------------------------------------------
bool StoryLayer::touchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    // Comes before the lock test, so a touch sends a talking guide away even while touch is shut.
    // The same touch then goes on to the tests below.
    if (mentorShown) mentorDisapear(0.0f);
    if (!_canTap) return false;
    // Once the episode is finished, a touch anywhere leaves it. The go button is just a picture
    // and its place is not tested.
    if (isEpisodeFinished()) {
        playEffect(kOpenSound);
        Game::getInstance()->loadingScene(getNextScene());
        return false;
    }
    // The guide is hit through a fixed rectangle in the layer's space, not through its sprite, so
    // it answers there even when the sprite is missing.
    const bool onGuide = kMentorHitRect.containsPoint(convertToNodeSpace(touch->getLocation()));
    // Settles who wins where the guide's rectangle overlaps an object: here the guide, otherwise
    // whatever claimTouch finds.
    if (settings.mentorBeforeObjects && onGuide) {
        tapMentor(0.0f);
        return false;
    }
    // CLAIMED keeps the touch, so its later phases arrive. NOT_CLAIMED ends it without trying the
    // guide, and PASSED_ON lets the guide have it.
    switch (claimTouch(touch)) {
        case TouchClaim::CLAIMED: return true;
        case TouchClaim::NOT_CLAIMED: return false;
        case TouchClaim::PASSED_ON: break;
    }
    if (!settings.mentorBeforeObjects && onGuide) {
        tapMentor(0.0f);
        return false;
    }
    return settings.claimsEmptyTouch;
}

// Each released key except MENU_KEY leaves for the main scene, not just the back key, and the
// touch lock does not hold it back.
void StoryLayer::keyReleased(int key, stage::Event* /*event*/) {
    if (key == MENU_KEY) return;
    Game::getInstance()->loadingScene(SCENE_MAIN);
}

// ---------------------------------------------------------------------------------------------------
// Building blocks
// ---------------------------------------------------------------------------------------------------
void StoryLayer::listenForKeys() { listeners::forKeys(this, &StoryLayer::keyReleased); }

void StoryLayer::listenForTouches() {
    listeners::forTouches(this, &StoryLayer::touchBegan, &StoryLayer::touchMoved, &StoryLayer::touchEnded,
                          &StoryLayer::touchCancelled);
}

void StoryLayer::addBackground(const char* pictureFile) {
    stage::RefPtr<stage::Sprite> background = pictureSprite(pictureFile);
    background->setPosition(kScreenCentre);
    addChild(background, settings.backgroundZ);
}

void StoryLayer::addAnimationFiles(std::initializer_list<const char*> files) {
    for (const char* file : files) KdAnimation::getInstance()->addAnimationData(file);
}

// addSelectButton and showDaoJu both ask here, so the selector is hidden in the same node it was
// put into. With selectorOnParent this is null until the layer has been added to something.
stage::Node* StoryLayer::selectorParent() { return settings.selectorOnParent ? getParent() : this; }

void StoryLayer::addSelectButton() {
    stage::Node* parent = selectorParent();
    assert(parent && "the selector goes on the layer's parent once the layer has one");
    Game::getInstance()->addSelectButton(parent, episode_.scenes[0], episode_.scenes[1], episode_.scenes[2], episode_.number);
}

// Null when there is no animation to show; sequenceOf leaves such a step out, so callers can pass
// the result straight on.
stage::RefPtr<stage::FiniteTimeAction> StoryLayer::animationOf(const stage::RefPtr<stage::Animation>& animation,
                                                               unsigned times) {
    if (!animation) return nullptr;
    stage::RefPtr<stage::Animate> animate = stage::Animate::create(animation);
    if (!animate) return nullptr;
    if (times == 1) return animate;
    return stage::Repeat::create(animate, times);
}

// Null steps are dropped, so a missing animation does not keep the call-back after it from
// running: in tapMentor just the step to mentorWait is left. With no steps at all, a delay of 0
// still gives the caller an action to run.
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
    // Falls back to an empty sprite, since callers such as addBackground use the result without
    // testing it.
    return sprite ? sprite : stage::Sprite::create();
}
