// Animate: plays an Animation (its frames, delay per frame and loops) on a sprite.
//
// Frame n of the run (counting on through the loops) shows from exactly n * delay seconds after the
// start: the frame is chosen from the elapsed time in double precision, never from a rounded progress,
// so frame boundaries that fall on frame times are met on that frame and not the next. The run lasts
// frames * delay * loops and ends showing the last frame. A loop count of 0 plays once.
//
// When the animation asks for it (restoreOriginalFrame), stop() — at the end or when interrupted — puts
// back the frame the sprite showed when the run started.
//
// Run on a node that is not a Sprite, it logs once and only takes its time.
// Depends on: Action, Animation (engine/assets), Sprite.
#pragma once

#include "engine/actions/Action.h"
#include "engine/assets/Animation.h"

namespace stage {

class Sprite;

class Animate : public ActionInterval {
public:
    // Null (and a log line) without an animation.
    static RefPtr<Animate> create(RefPtr<Animation> animation);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

    Animation* getAnimation() const { return animation_.get(); }
    // The index of the frame shown, -1 before the first step.
    int getCurrentFrameIndex() const { return shown_; }

private:
    explicit Animate(RefPtr<Animation> animation);
    // Shows the frame due `time` seconds after the start (the last one at or past the end).
    void showFrameAt(double time);

    RefPtr<Animation> animation_;
    unsigned loops_ = 1;
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> originalFrame_;
    int shown_ = -1;
};

}  // namespace stage
