// Chameleon2: the second episode of the Chameleon story.
//
// Six plants stand in a garden, each of one card's colour; the chameleon (the long) hides on one of
// them in its colour (at the plant's place plus (20, 15), behind it). A tap on the long while play is
// open makes its plant vanish and that plant's card rise out of it in a bubble and fly to the plant's
// landing place, with the card's voice; meanwhile the long runs, still in the old colour, to its next
// plant and takes that plant's colour. When a card lands the boy speaks (CHAMELEON2_BOY1 to 5) and
// touch opens. The long visits the plants in `placeOrder`, whose first five entries are shuffled at
// the start and whose last is plant 1, so every plant is visited once and plant 1 last. After the sixth
// card the boy walks in, hugs the long, the guide speaks and the boy runs off with it; from then on a
// touch leads to Chameleon 3.
//
// The card's plant is the plant the long sits on: its `longPlace`, which always names one of the six
// (a position that matches no plant exactly, after a run cut short, finds the nearest plant).
// Touch: the guide rectangle, then the long; the episode never claims a touch.
// Depends on: ChameleonLayer, StoryLayer, Game; the run pictures "chameleon/2/long%d_run_%d.png".
#pragma once

#include <array>
#include <vector>

#include "Classes/ChameleonLayer.h"

class Chameleon2 : public ChameleonLayer {
public:
    enum Chameleon2Story { CONSTRUCTED = 0, OPENING = 1, PLAYING = 2, ENDING = 4 };
    static constexpr int kPlantZ = 4, kLongZ = 4, kCardZ = 2, kBoyZ = 3;
    static constexpr int kBoyTag = 1024;
    static constexpr stage::Vec2 kLongOnPlant{20.0f, 15.0f};
    static constexpr stage::Vec2 kCardAbovePlant{0.0f, 110.0f};
    static constexpr std::array<stage::Vec2, 6> kPlantAt = {
        {{742.0f, 276.0f}, {529.0f, 73.0f}, {496.0f, 280.0f}, {219.0f, 273.0f}, {193.0f, 52.0f}, {838.0f, 55.0f}}};
    static constexpr std::array<stage::Vec2, 6> kCardLandAt = {
        {{714.0f, 350.0f}, {538.0f, 144.0f}, {488.0f, 356.0f}, {252.0f, 356.0f}, {222.0f, 129.0f}, {821.0f, 132.0f}}};
    static constexpr std::array<int, 6> kFirstPlaceOrder = {0, 5, 2, 3, 4, 1};
    static constexpr int kLastStep = 6;
    static constexpr stage::Vec2 kBoyFrom{-100.0f, 313.0f};
    static constexpr stage::Vec2 kBoyTo{544.0f, 313.0f};
    static constexpr stage::Vec2 kBoyRunBy{700.0f, 0.0f};
    static constexpr float kRunPointsPerSecond = 40.0f;
    static constexpr float kLongestRun = 1.0f;

    static stage::RefPtr<Chameleon2> create();
    Chameleon2();
    bool init() override;
    std::string getDescription() const override { return "Chameleon2"; }

    // --- build -----------------------------------------------------------------------------------
    // The plant's idle action, for ever: plants 0 and 1 squash, the others wobble.
    static void playAction(stage::Sprite* sprite, int n);
    // The number of the plant the long goes to next; on the first call (step 0) the first five entries
    // of placeOrder are shuffled (three swaps, each pair logged "%d  %d").
    int getNextPlace();
    // The long wears the whole picture "chameleon/2/long<longPlace>_run_0.png".
    void initLong();

    // --- play ------------------------------------------------------------------------------------
    void tapLong();
    void longRun();
    void longDidRun();
    void plantDidDisapear();
    // The seconds a run of that many points takes: distance / 40, at most 1.
    static float runSeconds(float distance);

    // --- the end ---------------------------------------------------------------------------------
    void gameOver() override;
    void boyAppear();
    void boyDidAppear();
    void boyHugLong();
    void boyDidHugLong();
    void didGameOver(float dt) override;

    // --- for the tools and the tests -------------------------------------------------------------
    int getStep() const { return step; }
    int getLongPlace() const { return longPlace; }
    int getCardPlant() const { return cardPlant; }
    const std::array<int, 6>& getPlaceOrder() const { return placeOrder; }
    stage::Sprite* getLong() const { return longSprite; }
    stage::Sprite* getCard() const { return cardSprite; }
    stage::Sprite* getPlant(int n) const { return plants.at(static_cast<size_t>(n)); }
    // The id of the looped running effect (one for the whole program, so that it can be stopped).
    static unsigned getRunEffect() { return runEffect_; }

protected:
    void mentorSpeak() override;
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return step == kLastStep; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    // The plant the long sits on: longPlace, or, should that ever name no plant, the plant nearest to
    // the long's place minus (20, 15). Never outside the six.
    int plantUnderLong() const;

    stage::Sprite* longSprite = nullptr;  // owned by the layer
    stage::Sprite* cardSprite = nullptr;  // owned by the layer
    std::vector<stage::Sprite*> plants;   // owned by the layer
    int longPlace = 0;
    int step = 0;
    int cardPlant = -1;
    std::array<int, 6> placeOrder = kFirstPlaceOrder;
    static inline unsigned runEffect_ = 0;
};
