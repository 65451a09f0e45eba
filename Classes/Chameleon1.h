// Chameleon1: the first episode of the Chameleon story.
//
// The chameleon (the long) sleeps on the left, snoring: a bubble at its nostril, snore marks drifting
// up. A bottle breathes at the right edge. Each tap on the long while it waits (state 2) changes its
// colour and, 0.2 s later, throws a colour card out of it (a jump to (843, 388)), where the card bobs
// with its voice; the child drags the card into the bottle (released over 910..1024 by 0..235) and
// the bottle fills by one band, with "y2.wav" and, 0.2 s later, a praise file; a drop elsewhere brings
// the card back with an error voice. The first card also calls the guide and shows a hint hand. After
// the sixth card the long, angry, runs off to the right, the guide speaks, the boy speaks, and the go
// button leads to Chameleon 2.
//
// `step` counts colour changes: 1 before the first, 2 to 7 while the six cards are played (step - 1
// is the number of the card out, and after a drop the number of cards in the bottle), 8 once the go
// button is up. The episode ends only after the sixth card is in the bottle (state 4): a guide called
// while the sixth card is still out speaks and leaves like any other time.
// Touch: the guide rectangle, then the long, then the card (only while it is out); only a touch on
// the card is claimed, so that its moves and end arrive.
// Depends on: ChameleonLayer, StoryLayer, Game.
#pragma once

#include <array>

#include "Classes/ChameleonLayer.h"

class Chameleon1 : public ChameleonLayer {
public:
    enum Chameleon1Story {
        CONSTRUCTED = 0,
        OPENING = 1,   // the opening voice and the guide's first talk
        WAITING = 2,   // waiting for a tap on the long
        CARD_OUT = 3,  // a card is out, waiting to be dragged
        ENDING = 4,
    };
    static constexpr int kBubbleTag = 123;
    static constexpr int kHuLuTags[3] = {234, 235, 236};
    static constexpr int kHandTag = 1213;
    static constexpr int kLongZ = 2, kCardZ = 3, kBottleZ = 4, kHandZ = 10;
    static constexpr stage::Vec2 kLongAt{483.0f, 122.0f};
    static constexpr stage::Vec2 kBottleAt{970.0f, 2.0f};
    static constexpr stage::Vec2 kCardOutAt{600.0f, 307.0f};
    static constexpr stage::Vec2 kCardRestAt{843.0f, 388.0f};
    static constexpr stage::Rect kDropRect{910.0f, 0.0f, 114.0f, 235.0f};
    static constexpr stage::Vec2 kHandFrom{880.0f, 317.0f};
    static constexpr stage::Vec2 kHandTo{999.0f, 91.0f};
    static constexpr float kHandRotation = -19.35f;
    static constexpr int kLastStep = 7;  // six cards: steps 2 to 7
    static constexpr const char* kPraiseFiles[5] = {"nitailihaile.mp3", "nihaobango.mp3", "nizhencongming.mp3",
                                                    "nizuodehenhao.mp3", "zaijiezailio.mp3"};

    static stage::RefPtr<Chameleon1> create();
    Chameleon1();
    bool init() override;
    std::string getDescription() const override { return "Chameleon1"; }

    // --- build -----------------------------------------------------------------------------------
    void initlizeLong();
    // The three snore marks: each starts its loop 0, 0.6 and 1.2 s after the build.
    void actionHuLu();
    void actionHuLu1();
    void actionHuLu2();
    // One pass of the mark with the tag: from (447, 106) of the long, scale 0, turned -30 degrees, to
    // (597, 234) upright at full size in 1.8 s; then actionHuLuEnd starts it again.
    void actionHuLuBegin(int tag);
    void actionHuLuEnd(int tag);

    // --- the opening -----------------------------------------------------------------------------
    void longDong();
    void longDongEnd();

    // --- play ------------------------------------------------------------------------------------
    void tapLong();
    void longDidChangeColor();
    void ziDidAppear();
    // With the first card only: the guide and the hint hand.
    void remind();
    using StoryLayer::addRemind;
    void addRemind();
    void endRemind();
    void tapZi();
    void ziIn();
    void ziDidIn();
    // The praise file for the current step ("step % 5" into kPraiseFiles).
    void playV() override;
    void ziBack();
    // The card moves back to where it waits (0.5 s, touch shut), then ziDidBack.
    void ziReturn();
    void ziDidBack();
    void runSound();

    // --- the end ---------------------------------------------------------------------------------
    void gameOver() override;
    void longRun();
    void longDidRun();
    // The go button; step 8; touch open.
    void didGameOver(float dt) override;

    // --- platform call-backs ---------------------------------------------------------------------
    void touchMoved(stage::Touch* touch, stage::Event* event) override;
    void touchEnded(stage::Touch* touch, stage::Event* event) override;
    // A drag the system cancels is no drop: the card goes back where it waits, without an error voice
    // (left where the finger was, over the long or the guide, it could never be picked up again).
    void touchCancelled(stage::Touch* touch, stage::Event* event) override;

    // --- for the tools and the tests -------------------------------------------------------------
    int getStep() const { return step; }
    stage::Sprite* getLong() const { return longSprite; }
    stage::Sprite* getBottle() const { return bottleSprite; }
    stage::Sprite* getZi() const { return ziSprite; }
    const std::array<int, 6>& getZiOrder() const { return ziOrder; }

protected:
    void mentorSpeak() override;
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return step > kLastStep; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    stage::Sprite* longSprite = nullptr;    // owned by the layer
    stage::Sprite* bottleSprite = nullptr;  // owned by the layer
    stage::Sprite* ziSprite = nullptr;      // owned by the layer
    int step = 1;
    std::array<int, 6> ziOrder = {0, 1, 2, 3, 4, 5};
    bool dragging_ = false;  // the touch now held is dragging the card
};
