// ChameleonLayer: what the three Chameleon episodes share on top of StoryLayer.
//
// The Chameleon episodes depart from the other stories' conventions in the same few ways, which are
// StoryLayer settings here: the guide is made from the sprite frame "mentor.png" at (940, 530), z-order
// 10, and the guide rectangle is tested before the episode's own objects; the opening talk is state 1,
// and the guide's first leave moves it to 2; touch is locked and opened plainly (no failed-check
// lines); the background stands at z-order 1 and the go button at 10; an error voice is
// "c1_error<errorCount % 5 + 1>" with the episode's own counter, which starts at 0 with each episode.
//
// Each episode opens the same way: the background, then its objects, then (beginOpening) the
// listeners, the opening state with touch shut, an opening voice after whose length the guide (or the
// first step) comes, the animation files and the episode selector. The shuffles draw through
// drawIndex(), from the game's one random source.
//
// Not here: any episode's objects, states or voices (Chameleon1, Chameleon2, Chameleon3).
// Depends on: StoryLayer, Game (sounds, animations, progress), engine/base/Random.
#pragma once

#include <functional>

#include "Classes/StoryLayer.h"

class ChameleonLayer : public StoryLayer {
public:
    static constexpr int kChameleonStory = 0;  // story index of the Chameleon story in Game's flags
    static constexpr int kBackgroundZ = 1;
    static constexpr int kGoButtonZ = 10;
    static constexpr int kOpeningState = 1;
    static constexpr int kPlayState = 2;
    static constexpr int kCardCount = 6;
    // The colour cards "chameleon_zi_0.png" to "_5.png", and their voices CHAMELEON_ZI1 to 6.
    static constexpr const char* kCardFrameFormat = "chameleon_zi_%d.png";
    static constexpr const char* kCardVoiceFormat = "CHAMELEON_ZI%d";
    static constexpr const char* kErrorVoiceFormat = "c1_error%d";

    // A uniformly drawn index in 0 .. bound - 1, from the game's random source.
    static int drawIndex(int bound);
    // For the tests: the draws come from this function instead (null: the random source again).
    using IndexDrawer = int (*)(int bound);
    static void setIndexDrawer(IndexDrawer drawer) { indexDrawer_ = drawer; }

protected:
    // `adjust` changes the Chameleon settings where one episode differs (Chameleon 3's ending).
    explicit ChameleonLayer(int number, const std::function<void(Settings&)>& adjust = nullptr);

    // The end of every episode's build (see the file comment): the animation files are the guide's,
    // then `firstFile` and `secondFile`.
    void beginOpening(KdSoundName voice, std::function<void()> then, const char* firstFile, const char* secondFile);
    // Plays the guide's voice and schedules its leave after the voice's length.
    void speak(KdSoundName voice);
    // Plays the voice, then calls `then` once it is over.
    void playThen(KdSoundName voice, std::function<void()> then, const char* key);
    // A card sprite showing "chameleon_zi_<n>.png".
    stage::RefPtr<stage::Sprite> createCard(int n);
    // The card's voice CHAMELEON_ZI<n + 1>.
    static KdSoundData sayCard(int n);

private:
    static Settings chameleonSettings(const std::function<void(Settings&)>& adjust);
    static inline IndexDrawer indexDrawer_ = nullptr;
};
