// TeachLayer: the first-run tutorial's spotlight over the main scene.
//
// The whole screen is dimmed (black, opacity 200) except one spot in the shape of the enlarged
// "main_tanhao.png" frame (its pixels of alpha above kSpotAlphaThreshold) over the next thing to tap.
// A touch inside the spot goes on to the room below; any other touch, and every touch while the spot
// is hidden, is stopped here, so nothing behind the overlay hears it. teach() moves the spot to the
// next of the hint positions (story button, a story cell, character button, first character cell) and
// counts on; past the twentieth position the spot goes to (0, 0).
//
// The spot stays until the tutorial moves on: a tap through it that opens nothing leaves it where it
// is. The room hides it (hideSpot) while a table slides, and when the slide is over either shows the
// next hint (teach, a table has slid out) or shows the spot again on what is to be tapped now
// (teachAgain): back on the button when the table the spot lay on has slid back behind it. So the
// child always has the spot to tap, whichever way the table went.
//
// beginTeach() takes the hint index up from the saved progress (Game::teachStep), so every room the
// tutorial begins in starts at the first spot of the step the child has reached, however the last
// room was left.
//
// One overlay for the whole run (the singleton owns it): each main scene that shows the tutorial adds
// it as a child, beginTeach() switches it on, endTeach() off. Its touch listener is registered again
// whenever it enters a scene, since the engine drops a node's listeners when its scene is cleaned up.
// Not here: when the overlay shows and when teachStep is saved (the main scene decides).
// Depends on: engine/scene (Layer, LayerColor, ClippingNode, Sprite), engine/input, Game.
#pragma once

#include <array>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"

namespace stage {
class Sprite;
class Touch;
class Event;
}  // namespace stage

class TeachLayer : public stage::Layer {
public:
    static constexpr int kHintCount = 20;
    static constexpr uint8_t kDimOpacity = 200;
    static constexpr float kSpotScale = 3.0f;
    // The alpha the spot's clipping counts: just above zero, so a faint part of the picture lights the
    // spot too, and half of that part's alpha, so the rim runs along its smooth, filtered edge (at
    // threshold 0 the rim would follow the blocks of the enlarged pixels).
    static constexpr float kSpotAlphaThreshold = 0.01f;
    static constexpr const char* kSpotFrame = "main_tanhao.png";

    // The overlay, made and initialised on the first call.
    static TeachLayer* getInstance();
    // Tests only: drops the overlay; the next getInstance() makes a fresh one.
    static void destroyInstance();

    bool init() override;

    // The tutorial runs in the current main scene, from the spot of the saved step / no longer does.
    void beginTeach();
    void endTeach();
    // Shows the spot at the next hint position (only while the tutorial runs).
    void teach();
    // The tutorial's target is moving (a table slides): no spot, and no touch through, until the room
    // shows one again (only while the tutorial runs).
    void hideSpot();
    // Shows the spot again on what is to be tapped now: the hint before the last one when the last lay
    // on a table cell (its table has slid back: the button that opens it), else the last one again
    // (only while the tutorial runs, once a hint was shown).
    void teachAgain();
    // Lets a touch inside the shown spot through and stops every other; never claims.
    bool touchBegan(stage::Touch* touch, stage::Event* event);

    bool isTeaching() const { return teaching; }
    int getHintIndex() const { return hintIndex; }
    stage::Sprite* getSpotlight() const { return spotlight; }
    // The spot position of a hint index; (0, 0) for an index outside the table.
    stage::Vec2 getHintPosition(int index) const;
    // Hints come in pairs, a button and then the first cell of the table it opens: true for the cells.
    static bool isCellHint(int index) { return index % 2 == 1; }

    void onEnter() override;
    std::string getDescription() const override { return "TeachLayer"; }

private:
    // The spot, shown at hint `index`.
    void showHint(int index);

    stage::Sprite* spotlight = nullptr;  // the clipping node's stencil (owned by it)
    int hintIndex = 0;
    std::array<stage::Vec2, kHintCount> hintPositions{};
    bool teaching = false;
    stage::RefPtr<stage::EventListenerTouchOneByOne> touchListener_;
};
