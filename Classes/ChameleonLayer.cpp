// What the three Chameleon episodes share: their settings, the opening steps, the random draws, the
// voices and the cards.
#include "Classes/ChameleonLayer.h"

#include <utility>

#include "engine/base/Random.h"
#include "engine/base/Strings.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kOpeningKey = "opening";  // the timer after the opening voice

}  // namespace

// The episode's adjust runs last, so its values win over the shared ones; an empty function leaves
// them as they are. It is static because the constructor calls it before the StoryLayer base
// exists.
StoryLayer::Settings ChameleonLayer::chameleonSettings(const std::function<void(Settings&)>& adjust) {
    Settings s;
    s.mentorFromFrame = true;
    s.openingState = kOpeningState;
    s.mentorBeforeObjects = true;
    s.quietLock = true;  // the episodes set and clear _canTap plainly
    s.errorVoice = kErrorVoiceFormat;
    s.ownErrorCount = true;
    s.backgroundZ = kBackgroundZ;
    s.go.z = kGoButtonZ;
    if (adjust) adjust(s);
    return s;
}

ChameleonLayer::ChameleonLayer(int number, const std::function<void(Settings&)>& adjust)
    : StoryLayer({kChameleonStory, {SCENE_CHAMELEON1, SCENE_CHAMELEON2, SCENE_CHAMELEON3}, number},
                 chameleonSettings(adjust)) {}

int ChameleonLayer::drawIndex(int bound) {
    // With at most one choice nothing is drawn, so neither the test drawer nor the random source
    // is called.
    if (bound <= 1) return 0;
    // The remainder brings a large test value into range: 7 with a bound of 6 gives 1.
    if (indexDrawer_) return indexDrawer_(bound) % bound;
    return stage::Random::getInstance().nextInt(0, bound - 1);
}

void ChameleonLayer::beginOpening(KdSoundName voice, std::function<void()> then, const char* firstFile,
                                  const char* secondFile) {
    listenForTouches();
    listenForKeys();
    // The state is set before the voice starts, so a step that runs after it, such as the guide's
    // talk in Chameleon 3, finds the opening state and picks its words by it.
    setState(kOpeningState);
    _canTap = false;
    playThen(voice, std::move(then), kOpeningKey);
    addAnimationFiles({"mentor/mentor_animation.xml", firstFile, secondFile});
    addSelectButton();
}

void ChameleonLayer::speak(KdSoundName voice) { scheduleMentorDisapear(Game::getInstance()->playSound(voice).delay); }

void ChameleonLayer::playThen(KdSoundName voice, std::function<void()> then, const char* key) {
    // Playing the voice also yields its length, which becomes the timer's delay; the step waits on
    // that time, not on a signal from the audio.
    const float delay = Game::getInstance()->playSound(voice).delay;
    scheduleOnce([then = std::move(then)](float) { then(); }, delay, key);
}

stage::RefPtr<stage::Sprite> ChameleonLayer::createCard(int n) {
    return createSprite(stage::formatString(kCardFrameFormat, n).c_str());
}

KdSoundData ChameleonLayer::sayCard(int n) {
    // Cards count from 0 but voices from 1: card 0 says CHAMELEON_ZI1 and card 5 CHAMELEON_ZI6.
    return Game::getInstance()->playSound(stage::formatString(kCardVoiceFormat, n + 1).c_str());
}
