// Apple2: the second episode of the Apple story, in a scene with a physics world.
//
// Ten apples lie stacked on a shelf on the left; on the right stands a machine whose open hopper is a
// U of three walls. The boy speaks first (APPLE2_BOY1) and touch is open already: an apple can be
// dragged before the guide has said APPLE2_MENTOR1. An apple dragged into the release rectangle drops
// at once; one let go elsewhere simply falls (no error voice here). Every apple that lies in the
// count rectangle is counted, several in one frame if they land together; its number shows and is
// said, 0.6 s later the praise (not after the tenth). One that bounces out over a wall is not counted
// and can be picked again. Ten apples: the boy's line (APPLE2_BOY2), then the machine crushes them
// (a picture animation over the scene) and the go button leads to Apple 3.
//
// Apples slide and stack without turning: rotation off, no bounce, friction 1.0.
// Depends on: AppleLayer, StoryLayer, engine/physics, Game.
#pragma once

#include <array>
#include <vector>

#include "Classes/AppleLayer.h"

class Apple2 : public AppleLayer {
public:
    enum Apple2Story { OPENING = 0, PLAYING = 1 };

    static constexpr std::array<stage::Vec2, 10> kStartAt = {{{94.0f, 208.0f},
                                                              {161.4f, 208.0f},
                                                              {228.5f, 208.0f},
                                                              {295.3f, 208.0f},
                                                              {125.1f, 260.0f},
                                                              {193.7f, 260.0f},
                                                              {259.7f, 260.0f},
                                                              {157.1f, 310.0f},
                                                              {225.1f, 310.0f},
                                                              {188.1f, 361.8f}}};
    static constexpr std::array<stage::Vec2, 2> kShelf = {{{54.6f, 167.2f}, {360.6f, 167.2f}}};
    static constexpr std::array<stage::Vec2, 4> kHopper = {{{477.0f, 422.0f}, {500.0f, 180.0f}, {775.0f, 175.0f}, {798.0f, 432.0f}}};
    static constexpr stage::Rect kReleaseRect{450.0f, 150.0f, 390.0f, 300.0f};
    static constexpr stage::Rect kCountRect{500.0f, 180.0f, 290.0f, 250.0f};
    static constexpr stage::Vec2 kNumberAt{619.0f, 445.0f};
    static constexpr float kAppleScale = 0.75f;

    static stage::RefPtr<Apple2> create();
    Apple2();
    bool init() override;
    std::string getDescription() const override { return "Apple2"; }

    // --- build -----------------------------------------------------------------------------------
    void initlizeWorld() override;
    void initlize();
    void initlizeApple();

    // --- play ------------------------------------------------------------------------------------
    bool tapedApple(int index);
    void shuiganpao();
    void showNumber();
    void numberAppear();
    void numberDidAppear() override;
    // The praise, and nothing once ten apples are in.
    void playV() override;

    // --- the end ---------------------------------------------------------------------------------
    void gameOver() override;
    void playAction(float dt);
    void actionEnd(stage::Sprite* sprite);

    // --- platform call-backs ---------------------------------------------------------------------
    void touchMoved(stage::Touch* touch, stage::Event* event) override;
    void touchEnded(stage::Touch* touch, stage::Event* event) override;
    void update(float dt) override;

    // --- for the tools and the tests -------------------------------------------------------------
    stage::Sprite* getCrushing() const { return crushing_; }

protected:
    void mentorSpeak() override;
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return progress > 9; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    std::vector<stage::Sprite*> movableApples;  // the same ten as `apples`; owned by the layer
    stage::Sprite* crushing_ = nullptr;         // the crushing picture in the overlay; owned by the layer
};
