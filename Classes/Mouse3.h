// Mouse3: the last episode of the Mouse story — Mouse 1 plus these differences:
//
// - its own pictures and places for the doors, the pits and the switches (kMouse3Layout: Mouse 1's
//   layout with what differs), a piece of cheese at the top of the screen, and the last walk step
//   just below it; the loading scene's music goes on;
// - the guide moves by relative jumps with its own sounds ("zhiyinchu.mp3" down, "zhiyinru.mp3" up),
//   says MOUSE3_MENTOR1 (cut at once by MOUSE3_MENTOR2 once the trap is undone) and has no second voice;
// - the episode selector is added when the layer enters the running scene, not while it is built, and
//   on the scene rather than on the layer, so that the zoom does not scale it;
// - the ending: the view zooms in on the upper middle of the scene (the layer moves down by 288 and
//   doubles in size in 1.0 s, showing layer x 256..768, y 288..576 over the whole screen, the guide
//   shrinking to keep its size and corner); the mouse eats the cheese; the guide comes down with
//   MOUSE3_MENTOR2. Then, the first time the story is finished, the prop reward: the Mouse prop over a
//   dark layer with its sparkle (the selector hidden), the story's flags set (pass, light, lock
//   cleared, Game's newPropFlag) and saved at once; on later completions the go button. A touch then
//   returns to the main scene.
// Depends on: Mouse1, StoryLayer (go button, prop reward).
#pragma once

#include "Classes/Mouse1.h"

class Mouse3 : public Mouse1 {
public:
    using Mouse3Story = Mouse1::Mouse1Story;
    static const TrapLayout kMouse3Layout;

    static constexpr const char* kCheeseFrame = "mouse3_cheese.png";
    static constexpr stage::Vec2 kCheeseAt{509.3f, 537.9f};
    static constexpr int kCheeseZ = 15;
    static constexpr stage::Vec2 kZoomMoveBy{0.0f, -288.0f};
    static constexpr float kZoomScale = 2.0f;
    static constexpr float kZoomSeconds = 1.0f;
    static constexpr float kZoomPause = 0.5f;
    static constexpr stage::Vec2 kMentorZoomMoveBy{-225.0f, 28.0f};
    static constexpr float kMentorZoomScale = 0.5f;
    static constexpr const char* kEatingFrame = "chi000.png";
    static constexpr stage::Vec2 kEatingAt{515.0f, 502.6f};
    static constexpr int kEatingZ = 12;

    static stage::RefPtr<Mouse3> create();
    Mouse3();
    std::string getDescription() const override { return "Mouse3"; }

    // The episode selector, once the layer is on screen.
    void onEnter() override;

    // The ending: zoom, eating, the guide's last talk.
    void gameOver() override;
    void zoomIn();
    void zoomDidIn();
    void jixuchi();

protected:
    const TrapLayout& layout() const override { return kMouse3Layout; }
    bool stopsAudio() const override { return false; }
    void initlizeBeforeTrap() override;
    void startOpening() override;
    void mouseDidClimbOut() override;
    void mentorSpeak() override;
    void mentorDidLeave() override;

private:
    bool selectorAdded_ = false;
};
