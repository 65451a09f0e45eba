// Mouse1: the first episode of the Mouse story, and the trap that all three Mouse episodes share.
//
// A mouse sits below a trap of six parts: an alarm whose wires pulse with light and ring every second,
// a double door, a right pit, a left pit, a stone with its switch and a barricade with its switch. The
// child undoes the parts in a fixed order (Mouse 1: alarm, door, right pit, left pit, stone,
// barricade). A right tap plays the part's animation and then flies the part's character (关 开 立 坐
// 出 入) to the screen centre with its voice and, 1.3 s in, the praise voice; the mouse cheers and
// climbs one step (the right pit gives no step: the mouse only cheers). A wrong tap plays the
// animation and takes it back while the mouse looks disappointed. After the barricade the mouse has
// climbed out, the guide speaks its closing line and the go button leads to Mouse 2.
//
// Timings that matter: the guide's first voice, then "mouse1_1.wav" 4.5 s later and the leave 5.0 s
// after that; the alarm rings from the first frame after the opening talk and every second; each
// character flies in 0.5 s; the mouse walks each step in 1.0 s.
//
// Mouse2 and Mouse3 are this episode with another layout and their own differences: they give their
// own TrapLayout (pictures, places, order of the parts) and override the few steps that differ.
// Touch: the episode never claims a touch; the first part hit wins, and every part hit but the door
// also clicks ("m4.mp3"), done or not.
// Depends on: StoryLayer, Game (sounds, animations, scene changes), engine/scene, engine/actions,
// engine/audio.
#pragma once

#include <array>
#include <functional>

#include "Classes/StoryLayer.h"

namespace stage {
class ClippingNode;
}

class Mouse1 : public StoryLayer {
public:
    enum Mouse1Story {
        OPENING = 0,    // the guide's opening talk
        ALARM = 1,      // waiting for a tap on the alarm
        DOOR = 2,       // waiting for a tap on a door
        RIGHT_PIT = 3,  // waiting for a tap on the right pit
        LEFT_PIT = 4,   // waiting for a tap on the left pit
        STONE = 5,      // waiting for a tap on the stone switch
        BARRICADE = 6,  // waiting for a tap on the barricade switch
        FINISHED = 7,   // all six parts undone
    };
    // The six parts; also their indices in doneFlags.
    enum TrapPart { PART_ALARM = 0, PART_DOOR = 1, PART_RIGHT_PIT = 2, PART_LEFT_PIT = 3, PART_STONE = 4, PART_BARRICADE = 5 };
    static constexpr int kPartCount = 6;
    static constexpr int kMouseStory = 4;  // story index of the Mouse story in Game's flags
    static constexpr int kZiZ = 14;
    static constexpr float kZiFlySeconds = 0.5f;
    static constexpr float kPraiseDelay = 1.3f;
    static constexpr float kAlarmPeriod = 1.0f;
    static constexpr float kWalkSeconds = 1.0f;

    // How one sprite of the trap is placed.
    struct Placement {
        const char* frame;
        stage::Vec2 at;
        stage::Vec2 anchor = {0.5f, 0.5f};
        int z = 0;
        float scale = 1.0f;
    };
    // A switch's idle action: rocking by 5 degrees clockwise first or anticlockwise first (four 0.2 s
    // steps: +5, 0, -5, 0 or -5, 0, +5, 0), or pulsing (scale to 0.9, then to 1.0, 0.4 s each).
    enum class SwitchIdle { ROCK_CLOCKWISE_FIRST, ROCK_ANTICLOCKWISE_FIRST, PULSE };
    // Where a part succeeds and what comes after it.
    struct PartRule {
        int succeedsIn;
        int next;
    };
    // What the three Mouse episodes lay out and order differently.
    struct TrapLayout {
        const char* background;
        const char* animationFile;   // the episode's own animation file
        const char* rightDoor;
        const char* leftDoor;
        Placement mouth, leftPit, rightPit, stoneSwitch, barricadeSwitch;
        SwitchIdle stoneSwitchIdle, barricadeSwitchIdle;
        stage::Vec2 stoneAt, stoneStencilAt;
        int stoneClipZ;
        bool barricadeZInClip;       // the barricade at z-order 1 inside its clipping node (else added without one)
        Placement rightDown;         // shown when the right pit is undone
        Placement kk;                // shown when the left pit closes
        stage::Vec2 leftPitJumpTo;
        stage::Vec2 stoneJumpTo;
        stage::Vec2 stoneRiseTo;
        float stoneRiseSeconds;
        std::array<stage::Vec2, 5> walkTargets;  // by progress 1..5
        std::array<TrapPart, kPartCount> hitOrder;
        std::array<PartRule, kPartCount> rules;  // by TrapPart
    };
    // Mouse 1's layout (the base of the other two), and its walk targets, which Mouse 2 shares.
    static const TrapLayout kMouse1Layout;
    static constexpr std::array<stage::Vec2, 5> kMouse1WalkTargets = {
        {{528.8f, 68.6f}, {542.8f, 165.6f}, {560.8f, 298.6f}, {576.8f, 413.6f}, {618.8f, 536.6f}}};

    static stage::RefPtr<Mouse1> create();
    Mouse1();
    bool init() override;
    std::string getDescription() const override { return "Mouse1"; }

    // --- build -----------------------------------------------------------------------------------
    void initlizeTrap();
    void initlizeAlarm();
    void initlizeDoor();
    void initlizePit();
    void initlizeLeftPit();
    void initlizeRightPit();
    void initlizeStone();
    void initlizeBarricade();
    void initlizeMouse();

    // --- the guide's second voice (Mouse 1 only) ---------------------------------------------------
    void playSound2(float dt);

    // --- alarm light -----------------------------------------------------------------------------
    void update(float dt) override;

    // --- touch -----------------------------------------------------------------------------------
    bool isTapTrap(stage::Touch* touch);
    // Each takes the point in this layer's space; a hit calls the part's tap handler.
    bool isTapAlarm(stage::Vec2 point);
    bool isTapDoor(stage::Vec2 point);
    bool isTapLeftPit(stage::Vec2 point);
    bool isTapRightPit(stage::Vec2 point);
    bool isTapStone(stage::Vec2 point);
    bool isTapBarricade(stage::Vec2 point);
    void tapedAlarm();
    void tapedDoor();
    void tapedLeftPit();
    void tapedRightPit();
    void tapedStone();
    void tapedBarricade();

    // --- the parts' actions ----------------------------------------------------------------------
    void doorOpen();
    void doorDidOpen();
    void rightJump();
    void rightDidJump();
    void leftJump();
    void leftDidJump();
    void stoneApear();
    void stoneDidApear();
    void barricadeDisapear();
    void barricadeDidDisapear();
    void closeRightPit();
    void closeLeftPit();

    // --- the characters --------------------------------------------------------------------------
    // Flies "mouse_zi<index>.png" from `from` to the screen centre (0.5 s, scale 0 -> 1), then `then`;
    // the praise voice 1.3 s after the start.
    void ziAction(const char* index, stage::Vec2 from, std::function<void()> then);
    // One part's character in three steps: it appears (flies in from the part), has appeared (its
    // voice, and the disappear step after the voice), disappears (hidden, the mouse cheers).
    struct ZiStep {
        const char* index;        // the picture "mouse_zi<index>.png"
        KdSoundName voice;
        const char* from;         // the named sprite it flies from; null: between the two doors
        bool removesWires;        // the alarm's: its wires go (with their lights) as it appears
        bool stepsOnArrival;      // the door's: progress + 1 when it has arrived
        void (Mouse1::*close)();  // closes a pit as it goes (which opens touch), or null
        bool opensTouch;          // touch opens as it goes (the barricade's keeps it locked)
        bool cheersOnly;          // the mouse cheers without a step (the right pit's)
        const char* disappearKey; // the timer of its disappear step
    };
    // By TrapPart: the alarm's 关, the door's 开, the right pit's 立, the left pit's 坐, the stone's 出
    // and the barricade's 入.
    static const std::array<ZiStep, kPartCount> kZiSteps;
    void ziAppear(TrapPart part);
    void ziDidAppear(TrapPart part);
    void ziDisappear(TrapPart part);
    void guanAppear() { ziAppear(PART_ALARM); }
    void guanDidAppear() { ziDidAppear(PART_ALARM); }
    void guanDisappear(float /*dt*/) { ziDisappear(PART_ALARM); }
    void kaiAppear() { ziAppear(PART_DOOR); }
    void kaiDidAppear() { ziDidAppear(PART_DOOR); }
    void kaiDisappear(float /*dt*/) { ziDisappear(PART_DOOR); }
    void liAppear() { ziAppear(PART_RIGHT_PIT); }
    void liDidAppear() { ziDidAppear(PART_RIGHT_PIT); }
    void liDisappear(float /*dt*/) { ziDisappear(PART_RIGHT_PIT); }
    void zuoAppear() { ziAppear(PART_LEFT_PIT); }
    void zuoDidAppear() { ziDidAppear(PART_LEFT_PIT); }
    void zuoDisappear(float /*dt*/) { ziDisappear(PART_LEFT_PIT); }
    void chuAppear() { ziAppear(PART_STONE); }
    void chuDidAppear() { ziDidAppear(PART_STONE); }
    void chuDisappear(float /*dt*/) { ziDisappear(PART_STONE); }
    void ruAppear() { ziAppear(PART_BARRICADE); }
    void ruDidAppear() { ziDidAppear(PART_BARRICADE); }
    void ruDisappear(float /*dt*/) { ziDisappear(PART_BARRICADE); }

    // --- the mouse -------------------------------------------------------------------------------
    void mouseHappy();
    void mouseOnlyHappy();
    void mouseShiWang();
    void mouseWant();
    void mouseQianJin();
    void mouseQianJinEnd();

    // The Mouse episodes show no reminder marker.
    void addRemind(stage::Sprite* /*sprite*/) override {}
    void removeRemind(stage::Sprite* /*sprite*/) override {}

    // --- for the tools and the tests -------------------------------------------------------------
    bool isMouseBusy() const { return mouseBusy; }
    bool isAlarmRinging() const { return alarmRinging; }
    stage::Sprite* getZiSprite() const { return ziSprite; }
    const TrapLayout& getLayout() const { return layout(); }
    // The walk target for a progress of 1 to 5 (clamped).
    stage::Vec2 walkTarget(int forProgress) const;

protected:
    // For Mouse2 and Mouse3: their number in the story.
    explicit Mouse1(int number);

    virtual const TrapLayout& layout() const { return kMouse1Layout; }
    // The music goes on in the later episodes; Mouse 1 runs without it.
    virtual bool stopsAudio() const { return true; }
    // After the background: what an episode adds before the rest (Mouse 3's cheese).
    virtual void initlizeBeforeTrap() {}
    // The end of the build: lock, the opening talk and the selector (Mouse 3 differs).
    virtual void startOpening();
    // The mouse has climbed out (mouseQianJinEnd in FINISHED).
    virtual void mouseDidClimbOut();

    void mentorSpeak() override;
    void mentorDidLeave() override;
    bool isEpisodeFinished() const override { return isState(FINISHED); }
    // A tap on a part is the part's; the episode never claims a touch.
    TouchClaim claimTouch(stage::Touch* touch) override { return isTapTrap(touch) ? TouchClaim::NOT_CLAIMED : TouchClaim::PASSED_ON; }

    // A part's action is over: in its right state it succeeds (done flag, next state, then
    // `succeed`), otherwise it fails (touch open, the disappointed mouse, then `fail`).
    void settlePart(TrapPart part, const std::function<void()>& succeed, const std::function<void()>& fail);
    // The idle action of a switch.
    static stage::RefPtr<stage::Action> switchIdle(SwitchIdle idle);

    stage::Sprite* ziSprite = nullptr;  // owned by the layer
    bool mouseBusy = false;
    bool alarmRinging = true;

private:
    // Stops the looped steps of a walk, if any: only them, so that a voice playing meanwhile (the
    // guide called during the walk, the next part's character) goes on.
    void stopWalkSteps();
    unsigned walkEffect_ = 0;  // the looped "laoshuzou.wav" of the walk under way; NO_EFFECT (0) for none
};
