// Apple3: the last episode of the Apple story (a plain scene, no physics).
//
// A juice machine stands over a conveyor belt that carries cups and little monsters under its spout,
// one place (170 points) per step of 0.8 s, a step at most every 2.5 s once the guide's opening talk
// is over. The belt starts cup, monster, cup, monster; every item after that is a monster one time in
// three (the game's seeded random source), with a face 1 or 2 at even chances. The child presses the
// machine's blinking button ("dianjiqi.wav" on every press): with a cup under the spout the belt
// halts, juice pours in (the stencil over the cup's juice slides up), the full cup flies to the row
// along the bottom (cup k at (50 + (k - 1) * 100, 60)), sparkles, and its number shows and is said
// (0.8 s later the praise, not after the tenth); the belt goes on when the number voice is over. With
// a monster under the spout it pulls a face, "nojuce" plays and the belt goes on. A press while the
// belt moves, while touch is locked or after the tenth cup only clicks. After ten cups the guide says
// APPLE3_MENTOR2 and "apple2_2_1.wav" and leaves; the story's prop reward follows the first time
// (stored at once), the go button later; a touch then returns to the main scene.
//
// Depends on: AppleLayer, StoryLayer (prop reward, go button), Game.
#pragma once

#include <deque>
#include <vector>

#include "Classes/AppleLayer.h"

namespace stage {
class ClippingNode;
class ParticleSystemQuad;
}  // namespace stage

// One item on the belt.
struct WuTi {
    stage::Sprite* sprite = nullptr;  // owned by the belt (or, once filled, the layer)
    bool isCup = false;
    int monster = 0;                  // 1 or 2 for a monster, 0 for a cup
};

class Apple3 : public AppleLayer {
public:
    static constexpr float kSpoutX = 458.0f;
    static constexpr stage::Vec2 kConveyorAt{458.0f, 278.0f};
    static constexpr float kItemSpacing = 170.0f;
    static constexpr float kMonsterY = 20.0f;
    static constexpr stage::Vec2 kWaterAt{458.0f, 374.0f};
    static constexpr float kStepEvery = 2.5f;
    static constexpr float kStepSeconds = 0.8f;
    static constexpr stage::Vec2 kButtonAt{450.0f, 505.0f};
    static constexpr int CUP_CLIP_TAG = 1235;
    static constexpr int WATER_TAG = 1234;
    static constexpr int kGearCount = 8;
    static constexpr float kStencilRise = 71.0f;
    // Where filled cup k (1 to 10) lands.
    static stage::Vec2 cupRowAt(int k) { return {50.0f + static_cast<float>(k - 1) * 100.0f, 60.0f}; }

    static stage::RefPtr<Apple3> create();
    Apple3();
    bool init() override;
    std::string getDescription() const override { return "Apple3"; }

    // --- build -----------------------------------------------------------------------------------
    void initlize();
    void initlizeChuanSongDai();
    stage::RefPtr<stage::Sprite> createCup();
    using StoryLayer::addSprite;
    // the first four items' fixed order).
    void addSprite();
    void popSprite();

    // --- the belt and the button -----------------------------------------------------------------
    void beginChuanSong();
    void endChuanSong();
    void tapButton();
    void juiceApear();
    void juiceDidApear();
    void cupBack();
    void cupDidBack();
    void noJuice();
    void showNumber();
    void didShowNumber(float dt);
    void playSound(float dt);
    // The praise, and nothing once ten cups are full.
    void playV() override;
    void gameOver() override;
    void update(float dt) override;

    // --- for the tools and the tests -------------------------------------------------------------
    const std::deque<WuTi>& getConveyorQueue() const { return conveyorQueue; }
    const std::vector<stage::Sprite*>& getConveyorItems() const { return conveyorItems; }
    stage::Node* getConveyorNode() const { return conveyorNode; }
    stage::Sprite* getGear(int k) const { return gears.at(static_cast<size_t>(k)); }
    int getItemCount() const { return itemCount; }
    bool isConveyorReady() const { return conveyorReady; }
    bool isConveyorRunning() const { return conveyorRunning; }
    stage::Sprite* getFilledCup(int k) const { return filledCups.at(static_cast<size_t>(k - 1)); }
    size_t getFilledCupCount() const { return filledCups.size(); }

protected:
    void mentorSpeak() override;
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return progress > 9; }
    TouchClaim claimTouch(stage::Touch* touch) override;

private:
    // Puts a cup (monster 0) or monster 1 or 2 at the belt's next place.
    void placeItem(int monster);

    stage::Node* conveyorNode = nullptr;        // owned by the layer
    std::vector<stage::Sprite*> gears;          // owned by the layer
    std::deque<WuTi> conveyorQueue;             // front: the item under the spout
    std::vector<stage::Sprite*> conveyorItems;  // owned by conveyorNode
    std::vector<stage::Sprite*> filledCups;     // owned by the layer, in the order they landed
    int itemCount = 0;
    bool conveyorReady = false;
    bool conveyorRunning = false;
    unsigned beltEffect_ = 0;
    unsigned pourEffect_ = 0;
};
