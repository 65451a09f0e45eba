// Apple1: the first episode of the Apple story, in a scene with a physics world.
//
// Ten apples hang on a tree on the left; a basket stands on the right. The boy opens ("apple1_boy1"),
// all apples shake, and the guide says APPLE1_MENTOR1. The child drags apples one by one: an apple
// dragged to x 725 or more is let go at once and falls into the basket; one let go elsewhere falls to
// the ground with an error voice ("a_error%d", counted over the whole program) and stays the apple
// under the next touch: a touch on empty ground pulls it to the finger, and a lift drops it again with
// the next error voice, until it is counted or another apple is picked. An apple that comes to lie in
// one of the basket's rows in play (more rows as the pile grows) is counted: it goes to its basket
// slot, its number shows and is said, and 0.8 s later the praise plays (not after the tenth). Ten
// apples bring the boy's closing line, 5.0 s later "apple1_3_1.wav", 3.0 s later the go button to
// Apple 2. While touch is open, one random tree apple shakes with a glow every 4 s without a touch.
//
// Every per-frame update: lost apples are put back, at most one apple is counted, then the hint.
// Depends on: AppleLayer, StoryLayer, engine/physics, Game.
#pragma once

#include <array>
#include <vector>

#include "Classes/AppleLayer.h"

class Apple1 : public AppleLayer {
public:
    enum Apple1Story { OPENING = 0, PLAYING = 1 };

    static constexpr std::array<stage::Vec2, 10> kTreeAt = {{{62.0f, 267.0f},
                                                             {70.0f, 424.0f},
                                                             {165.0f, 347.0f},
                                                             {172.0f, 530.0f},
                                                             {276.0f, 500.0f},
                                                             {381.0f, 462.0f},
                                                             {482.0f, 525.0f},
                                                             {585.0f, 481.0f},
                                                             {622.0f, 333.0f},
                                                             {531.0f, 186.0f}}};
    static constexpr std::array<stage::Vec2, 10> kBasketSlots = {{{750.3f, 160.0f},
                                                                  {816.6f, 160.0f},
                                                                  {881.2f, 160.0f},
                                                                  {943.2f, 160.0f},
                                                                  {780.7f, 212.0f},
                                                                  {848.1f, 212.0f},
                                                                  {911.2f, 212.0f},
                                                                  {812.3f, 263.0f},
                                                                  {879.3f, 263.0f},
                                                                  {843.3f, 314.0f}}};
    static constexpr std::array<stage::Rect, 5> kBasketRows = {{{725.0f, 0.0f, 299.0f, 82.0f},
                                                                {725.0f, 82.0f, 265.0f, 58.0f},
                                                                {760.0f, 139.0f, 200.0f, 60.0f},
                                                                {810.0f, 196.0f, 122.0f, 58.0f},
                                                                {844.0f, 254.0f, 60.0f, 60.0f}}};
    static constexpr float kReleaseX = 725.0f;
    static constexpr stage::Vec2 kNumberAt{850.0f, 377.0f};
    static constexpr int SHADOW_TAG = 1122;
    static constexpr int LIGHT_TAG = 1234;
    static constexpr float kHintSeconds = 4.0f;
    static constexpr float kPickedScale = 0.6f;

    static stage::RefPtr<Apple1> create();
    Apple1();
    bool init() override;
    std::string getDescription() const override { return "Apple1"; }

    // --- build -----------------------------------------------------------------------------------
    void initlizeWorld() override;
    void initlize();
    void initlizeApple();

    // --- the shakes ------------------------------------------------------------------------------
    void appleShake(int index);
    void appleShake(stage::Sprite* apple);
    void appleDidShake(stage::Sprite* apple);
    void appleShakeAll(float dt);
    void appleDidShakeAll(float dt);
    void appleShakeRandom();

    // --- play ------------------------------------------------------------------------------------
    // Picks apple `index` unless it is already in the basket; true if it was picked.
    bool tapedApple(int index);
    // A new apple with a falling body replaces _currentApple where it is.
    void appleFalling();
    void shuiganpao();
    void isAppleInBasket();
    void appleInBasket(int index);
    // The number rows of the basket that count at the present `progress`.
    int rowsInPlay() const;
    void showNumber();
    void numberAppear();
    void numberDidAppear() override;
    void gameOver() override;
    void playSound2(float dt);

    // --- platform call-backs ---------------------------------------------------------------------
    bool touchBegan(stage::Touch* touch, stage::Event* event) override;
    void touchMoved(stage::Touch* touch, stage::Event* event) override;
    void touchEnded(stage::Touch* touch, stage::Event* event) override;
    void update(float dt) override;

    // --- for the tools and the tests -------------------------------------------------------------
    size_t getTreeAppleCount() const { return treeApples.size(); }
    size_t getFallingAppleCount() const { return fallingApples.size(); }
    bool isOnTree(const stage::Sprite* apple) const;

protected:
    void mentorSpeak() override;
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return progress > 9; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    std::vector<stage::RefPtr<stage::Sprite>> treeApples;     // retained: not yet picked
    std::vector<stage::RefPtr<stage::Sprite>> fallingApples;  // retained: with a body, not yet counted
};
