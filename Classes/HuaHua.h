// HuaHua: the character page's tracing mode.
//
// The tracing picture (trace_image) shows a trail of dots ("yun.png") along every stroke, 10 points
// or less apart, and a little plane ("1.png" to "6.png", looping) at the start of the stroke to trace.
// The child puts a finger on the plane and follows the dots: each move collects at most the next dot
// within 50 points. Lifting the finger in the middle of a stroke puts the stroke's dots back; a
// completed stroke waits for the finger to lift before the plane goes to the next one. After the last
// stroke the plane goes away and "nitaibangle.mp3" plays. While nobody touches, a half-transparent
// hand ("6.png") flies along the current stroke at 100 points per second, again and again. Refresh
// (tag 1002) starts the character over.
//
// Only traceable strokes (two points or more) take part: a stroke the reader refused has no dots,
// and the plane, the hand and the tracing skip it. A character without a traceable stroke has
// nothing to trace: it is finished at once, with the plane hidden, and no win sound plays (the child
// did nothing to win). The layer is a plain layer of 500 x 250 that the page puts at (250, 90) on
// its background and removes (with clean-up) when another mode is chosen.
// Not here: choosing the character or the mode (HelloWorld).
// Depends on: ConfigPage, PageModeParts, SceneListeners, engine/scene (Layer, Sprite, SpriteBatchNode, Menu), engine/actions,
// engine/input, engine/audio.
#pragma once

#include <string>
#include <vector>

#include "Classes/ConfigPage.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace stage {
class Event;
class Menu;
class Sprite;
class SpriteBatchNode;
class Touch;
}  // namespace stage

class HuaHua : public stage::Layer {
public:
    static constexpr int kTagRefresh = 1002;
    static constexpr int kTagDots = 100;
    static constexpr int kZiZ = 5;
    static constexpr int kPlaneZ = 7;
    static constexpr int kHandZ = 8;
    static constexpr float kReach = 50.0f;          // how near the finger must come to the plane or a dot
    static constexpr float kDotSpacing = 10.0f;     // at most this far between two dots of a segment
    static constexpr float kHandSpeed = 100.0f;     // points per second of the demonstration
    static constexpr const char* kWinSound = "nitaibangle.mp3";

    static stage::RefPtr<HuaHua> create();

    ~HuaHua() override;
    // The layer itself: size, touch listener, per-frame update, refresh button.
    bool init() override;
    // Takes its own copy of the character and builds the picture, the dots, the plane and the hand.
    // `index` (the character's place on the page) is accepted and not used. Always true.
    virtual bool init(const config_zi& zi, int index);
    // Starts the demonstration when nothing else goes on.
    void update(float dt) override;

    // Shows the whole picture `file` in the tracing sprite (made on first use), its actions stopped.
    void setZi(const std::string& file);
    // Compass direction of b - a in degrees, clockwise from straight up.
    static float getAngle(stage::Vec2 a, stage::Vec2 b);
    // Turns the plane along the current segment of the current stroke; moves it there too if asked.
    void setPlane(bool moveIt);
    // true: the hand starts along the current stroke from the current dot; false: it hides.
    void zidong(bool on);
    // Moves the hand from dot `dot` of `stroke` to the next one, then moveCallBack.
    void getAnimation(int stroke, int dot);
    void moveCallBack(int dot);
    // The finger lifted: puts back the dots of a stroke left half-done, and the plane at its start.
    void isYiBi();
    // Refresh: every dot shown, back to the first stroke.
    void restar();
    // Lays out the dots of every stroke.
    void puman();
    void puman1();
    // WINSOUND plays "nitaibangle.mp3"; other values nothing.
    void playeSound(SoundType type);

    bool begin(stage::Touch* touch, stage::Event* event);
    void move(stage::Touch* touch, stage::Event* event);
    void end(stage::Touch* touch, stage::Event* event);
    void cancle(stage::Touch* touch, stage::Event* event);

    stage::Sprite* getZiSprite() const { return ziSprite; }
    stage::Sprite* getPlane() const { return plane; }
    stage::Sprite* getHand() const { return hand; }
    const std::vector<std::vector<stage::Sprite*>>& getDots() const { return dots; }
    int getCurrentStroke() const { return currentStroke; }
    int getCurrentDot() const { return currentDot; }
    StateType getTraceState() const { return traceState; }
    bool isFinished() const { return finished; }
    const config_zi& getConfig() const { return config; }
    std::string getDescription() const override { return "HuaHua"; }

private:
    // The dots of the current stroke (empty when there is no stroke to trace).
    const std::vector<stage::Sprite*>& strokeDots() const;
    // From stroke `from` on, the first stroke with dots, or -1.
    int nextTraceable(int from) const;

    config_zi config;
    stage::Sprite* ziSprite = nullptr;  // child of this layer
    stage::Sprite* plane = nullptr;     // child of ziSprite
    stage::Sprite* hand = nullptr;      // child of ziSprite
    std::vector<std::vector<stage::Sprite*>> dots;  // per stroke; children of the dot batch
    int currentStroke = 0;
    int currentDot = 0;
    StateType traceState = STATE_NORMAL;
    bool finished = false;
};
