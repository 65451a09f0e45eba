// Chameleon3: the last episode of the Chameleon story.
//
// The six colour cards lie scattered and tilted at half size round a road of six coloured stones that
// leads to the chameleon's house, each card glowing. The child drags each card onto its own stone
// (card n onto place n): a drop whose card box meets its own place's rectangle snaps the card straight
// onto it, shrinks it a little and, 0.81 s later, says the card and, 0.8 s after that, praises
// ("c1_right<placed % 5 + 1>"); a drop anywhere else sends it back with an error voice. Touch stays
// open while a card settles, so another card may be dragged meanwhile; each card counts once. When all
// six are placed the boy carries the long home, the guide speaks, and the story's prop reward (the
// first time) or the go button ends the episode; a touch then returns to the main scene.
//
// The reward stores the progress at once, as the other stories' third episodes do: a child who closes
// the game before the room has saved keeps the finished story.
// Touch: the guide rectangle, then (only in play) the lowest-numbered card whose box holds the point:
// if it is not yet placed it is dragged and the touch claimed; if it is, the touch does nothing.
// Depends on: ChameleonLayer, StoryLayer (prop reward, go button), Game.
#pragma once

#include <array>
#include <vector>

#include "Classes/ChameleonLayer.h"

class Chameleon3 : public ChameleonLayer {
public:
    enum Chameleon3Story { CONSTRUCTED = 0, OPENING = 1, PLAYING = 2, ENDING = 3 };
    struct Spot {
        stage::Vec2 at;
        float rotation;
    };
    static constexpr std::array<Spot, 6> kSpots = {{{{42.0f, 321.0f}, -23.0f},
                                                    {{307.0f, 502.0f}, -22.0f},
                                                    {{539.0f, 530.0f}, 31.0f},
                                                    {{719.0f, 520.0f}, 29.0f},
                                                    {{784.0f, 396.0f}, 27.0f},
                                                    {{259.0f, 162.0f}, -22.0f}}};
    static constexpr std::array<stage::Rect, 6> kPlaces = {{{266.0f, 281.0f, 120.0f, 120.0f},
                                                           {566.0f, 288.0f, 120.0f, 120.0f},
                                                           {361.0f, 147.0f, 120.0f, 120.0f},
                                                           {505.0f, 143.0f, 120.0f, 120.0f},
                                                           {669.0f, 149.0f, 120.0f, 120.0f},
                                                           {413.0f, 287.0f, 120.0f, 120.0f}}};
    static constexpr std::array<stage::Vec2, 6> kSettledAt = {
        {{323.0f, 345.0f}, {624.0f, 351.0f}, {420.0f, 209.0f}, {563.0f, 206.0f}, {725.0f, 212.0f}, {472.0f, 351.0f}}};
    static constexpr float kCardScale = 0.5f;
    static constexpr float kSettledScale = 0.61f;
    static constexpr int kCardZ = 4, kBoyZ = 6, kHouseZ = 1;
    static constexpr stage::Vec2 kBoyAt{177.0f, 402.0f};
    static constexpr stage::Vec2 kBoyHomeAt{921.0f, 389.0f};
    static constexpr stage::Vec2 kHouseAt{937.0f, 348.0f};
    static constexpr float kSettleSeconds = 0.81f;  // the jump, the shrink and the pause of a right drop
    static constexpr float kPraiseAfter = 0.8f;

    static stage::RefPtr<Chameleon3> create();
    Chameleon3();
    bool init() override;
    std::string getDescription() const override { return "Chameleon3"; }

    // --- build -----------------------------------------------------------------------------------
    // Six swaps of two entries of ziOrder, each drawn among all six.
    void isRandom();

    // --- play ------------------------------------------------------------------------------------
    void tapZi(int n);
    void ziok();
    void ziDidOK(stage::Sprite* card);
    void ziback();
    // The dragged card moves back to its scatter spot in 0.2 s (its tilt unchanged).
    void ziReturn();
    // The praise "c1_right<placed % 5 + 1>", by `placed` when it plays.
    void playV() override;

    // --- the end ---------------------------------------------------------------------------------
    void gameOver() override;
    void didBackHome();

    // --- platform call-backs ---------------------------------------------------------------------
    void touchMoved(stage::Touch* touch, stage::Event* event) override;
    void touchEnded(stage::Touch* touch, stage::Event* event) override;
    // A drag the system cancels is no drop: the card goes back to its scatter spot, without an error
    // voice (left where the finger was, in the guide's corner or under the selector's tab, it could
    // never be picked up again).
    void touchCancelled(stage::Touch* touch, stage::Event* event) override;

    // --- for the tools and the tests -------------------------------------------------------------
    int getPlaced() const { return placed; }
    bool isCardDone(int n) const { return done.at(static_cast<size_t>(n)); }
    stage::Sprite* getCard(int n) const { return cards.at(static_cast<size_t>(n)); }
    stage::Sprite* getBoy() const { return boySprite; }
    const std::array<int, 6>& getZiOrder() const { return ziOrder; }
    int getZiIndex() const { return ziIndex; }

protected:
    void mentorSpeak() override;
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return placed > 5; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    int numberOf(const stage::Sprite* card) const;

    stage::Sprite* boySprite = nullptr;  // owned by the layer
    stage::Sprite* ziSprite = nullptr;   // the card being dragged; owned by the layer
    stage::Vec2 dragStart{0.0f, 0.0f};
    int ziIndex = 0;
    std::vector<stage::Sprite*> cards;   // owned by the layer
    int placed = 0;
    std::array<int, 6> ziOrder = {0, 1, 2, 3, 4, 5};
    std::array<bool, 6> done{};
};
