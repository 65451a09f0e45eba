// What the three Chameleon episodes share: the guide from its frame, the guide's leave, the claimed
// touches of the dragging episodes, the error voice, the random draws and the opening helpers.
#include "Classes/ChameleonLayer.h"

#include <chrono>
#include <random>
#include <utility>

#include "engine/base/Strings.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kOpeningKey = "opening";  // the timer after the opening voice

}  // namespace

ChameleonLayer::ChameleonLayer(int number)
    : StoryLayer({kChameleonStory, {SCENE_CHAMELEON1, SCENE_CHAMELEON2, SCENE_CHAMELEON3}, number}) {
    mentorBeforeObjects = true;
    openingState = kOpeningState;
}

void ChameleonLayer::initlizeMentor() {
    stage::RefPtr<stage::Sprite> mentor = createSprite(kMentorFrame);
    mentor->setPosition(kMentorAt);
    mentorSprite = mentor.get();
    addChild(mentor, kMentorZ);
}

void ChameleonLayer::mentorDidDisapear(float /*dt*/) {
    // The Chameleon episodes open touch plainly: a card settling during the talk may have opened it.
    _canTap = true;
    if (state == kOpeningState) state = kPlayState;
    if (mentorSprite) mentorSprite->setSpriteFrame(std::string(kMentorFrame));
    mentorDidLeave();
}

bool ChameleonLayer::touchBegan(stage::Touch* touch, stage::Event* event) {
    touchClaimed_ = false;
    StoryLayer::touchBegan(touch, event);
    return touchClaimed_;
}

KdSoundData ChameleonLayer::playError() {
    const int number = errorCount % 5 + 1;
    ++errorCount;
    return Game::getInstance()->playSound(stage::formatString(kErrorVoiceFormat, number).c_str());
}

int ChameleonLayer::drawIndex(int bound) {
    if (bound <= 1) return 0;
    if (indexDrawer_) return indexDrawer_(bound) % bound;
    // NOTE: the one place the shuffles draw from; the engine's seeded random source replaces it.
    static std::mt19937 generator(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    return std::uniform_int_distribution<int>(0, bound - 1)(generator);
}

void ChameleonLayer::beginOpening(KdSoundName voice, std::function<void()> then, const char* firstFile,
                                  const char* secondFile) {
    listenForTouches();
    listenForKeys();
    setState(kOpeningState);
    _canTap = false;
    playThen(voice, std::move(then), kOpeningKey);
    addAnimationFiles({"mentor/mentor_animation.xml", firstFile, secondFile});
    addSelectButton();
}

void ChameleonLayer::addChameleonBackground(const char* pictureFile) {
    stage::RefPtr<stage::Sprite> background = pictureSprite(pictureFile);
    background->setPosition(kScreenCentre);
    addChild(background, kBackgroundZ);
}

void ChameleonLayer::speak(KdSoundName voice) { scheduleMentorDisapear(Game::getInstance()->playSound(voice).delay); }

void ChameleonLayer::playThen(KdSoundName voice, std::function<void()> then, const char* key) {
    const float delay = Game::getInstance()->playSound(voice).delay;
    scheduleOnce([then = std::move(then)](float) { then(); }, delay, key);
}

stage::RefPtr<stage::Sprite> ChameleonLayer::createCard(int n) {
    return createSprite(stage::formatString(kCardFrameFormat, n).c_str());
}

KdSoundData ChameleonLayer::sayCard(int n) {
    return Game::getInstance()->playSound(stage::formatString(kCardVoiceFormat, n + 1).c_str());
}
