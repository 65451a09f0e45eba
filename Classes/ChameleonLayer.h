// ChameleonLayer: what the three Chameleon episodes share on top of StoryLayer.
//
// The Chameleon episodes depart from the other stories' conventions in the same few ways: the guide is
// made from the sprite frame "mentor.png" at (940, 530), z-order 10, and the guide rectangle is tested
// before the episode's own objects; the opening talk is state 1, and the guide's first leave moves it
// to 2; every leave sets `_canTap` plainly (no failed-check line when it is open already); the go
// button stands at z-order 10; an error voice is "c1_error<errorCount % 5 + 1>" with a counter of the
// episode's own that starts at 0 with each episode. Two of the episodes drag cards: their touch-began
// step says so with claimTouch(), and only then do the moves and the end of that touch arrive.
//
// Each episode opens the same way: the background at z-order 1, then its objects, then an opening
// voice after whose length the guide (or the first step) comes; the animation files and the episode
// selector come last. The random draws of the shuffles go through drawIndex().
//
// Not here: any episode's objects, states or voices (Chameleon1, Chameleon2, Chameleon3).
// Depends on: StoryLayer, Game (sounds, animations, progress).
#pragma once

#include <initializer_list>

#include "Classes/StoryLayer.h"

class ChameleonLayer : public StoryLayer {
public:
    static constexpr int kChameleonStory = 0;  // story index of the Chameleon story in Game's flags
    static constexpr stage::Vec2 kMentorAt{940.0f, 530.0f};
    static constexpr int kBackgroundZ = 1;
    static constexpr int kGoButtonZ = 10;
    static constexpr int kOpeningState = 1;
    static constexpr int kPlayState = 2;
    static constexpr int kCardCount = 6;
    // The colour cards "chameleon_zi_0.png" to "_5.png", and their voices CHAMELEON_ZI1 to 6.
    static constexpr const char* kCardFrameFormat = "chameleon_zi_%d.png";
    static constexpr const char* kCardVoiceFormat = "CHAMELEON_ZI%d";
    static constexpr const char* kErrorVoiceFormat = "c1_error%d";

    // Creates mentorSprite from the sprite frame "mentor.png" at (940, 530), z-order 10.
    void initlizeMentor() override;
    // Touch back on (plainly), state 1 becomes 2, the frame "mentor.png" again, then the episode's end
    // test (mentorDidLeave).
    void mentorDidDisapear(float dt) override;
    // The shared dispatch; the touch is claimed only when the episode's objects asked for it.
    bool touchBegan(stage::Touch* touch, stage::Event* event) override;

    // The error voice "c1_error<errorCount % 5 + 1>"; errorCount counts on.
    KdSoundData playError();
    int getErrorCount() const { return errorCount; }

    // A uniformly drawn index in 0 .. bound - 1, from the game's one random source.
    static int drawIndex(int bound);
    // For the tests: the draws come from this function instead (null: the random source again).
    using IndexDrawer = int (*)(int bound);
    static void setIndexDrawer(IndexDrawer drawer) { indexDrawer_ = drawer; }

protected:
    explicit ChameleonLayer(int number);

    // The touch now beginning is a drag: its moves and its end will come (from tapObjects).
    void claimTouch() { touchClaimed_ = true; }
    // The end of every episode's build: touch and key listeners, the opening state with touch shut,
    // the opening voice with `then` after it, the guide's file, the story's and the episode's own
    // animation files (in that order), and the episode selector.
    void beginOpening(KdSoundName voice, std::function<void()> then, const char* firstFile, const char* secondFile);
    // The background picture, centred, at z-order 1.
    void addChameleonBackground(const char* pictureFile);
    // Plays the guide's voice and schedules its leave after the voice's length.
    void speak(KdSoundName voice);
    // Plays the voice, then calls `then` once it is over.
    void playThen(KdSoundName voice, std::function<void()> then, const char* key);
    // A card sprite showing "chameleon_zi_<n>.png".
    stage::RefPtr<stage::Sprite> createCard(int n);
    // The card's voice CHAMELEON_ZI<n + 1>.
    static KdSoundData sayCard(int n);

    GoButton goButton() const override {
        GoButton go;
        go.z = kGoButtonZ;
        return go;
    }

    int errorCount = 0;

private:
    bool touchClaimed_ = false;
    static inline IndexDrawer indexDrawer_ = nullptr;
};
