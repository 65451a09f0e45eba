// Mouse 2: its layout, order of parts and guide.
#include "Classes/Mouse2.h"

namespace {

// Equals Placement's default anchor, but it must be spelled out below because the z and scale
// values that follow it are positional.
constexpr stage::Vec2 kMiddle{0.5f, 0.5f};
constexpr stage::Vec2 kBottomMiddle{0.5f, 0.0f};

}  // namespace

// The rows of rules are indexed by TrapPart, so they stay in enum order, not play order. Following
// each next state gives ALARM, DOOR, STONE, RIGHT_PIT, LEFT_PIT, BARRICADE, FINISHED. hitOrder
// only decides which part is tested first for a tap.
const Mouse1::TrapLayout Mouse2::kMouse2Layout = {
    .background = "mouse/2/mouse2_bg.png",
    .animationFile = "mouse/1/mouse2_animation.xml",
    .rightDoor = "mouse2_rightdoor.png",
    .leftDoor = "mouse2_leftdoor.png",
    .mouth = {"mouse_mouth0.png", {511.7f, 339.1f}, kMiddle, 3, 0.85f},
    .leftPit = {"mouse2_left.png", {124.5f, 268.4f}, kBottomMiddle, 1},
    .rightPit = {"mouse2_right.png", {893.1f, 268.8f}, kBottomMiddle, 1},
    .stoneSwitch = {"mouse2_stoneSwitch.png", {63.7f, 147.0f}, kBottomMiddle, 4},
    .barricadeSwitch = {"mouse2_barricadeSwitch.png", {846.9f, 416.3f}, kBottomMiddle, 2},
    .stoneSwitchIdle = SwitchIdle::PULSE,
    .barricadeSwitchIdle = SwitchIdle::PULSE,
    .stoneAt = {512.0f, 43.8f},
    .stoneStencilAt = {512.0f, 16.0f},
    .stoneClipZ = 4,
    .barricadeZInClip = false,
    .rightDown = {"mouse2_rightdown.png", {923.5f, 332.3f}, kMiddle, 1},
    .kk = {"mouse_kk.png", {514.8f, 378.6f}, kMiddle, 13, 0.85f},
    .leftPitJumpTo = {81.8f, 274.6f},
    .stoneJumpTo = {512.0f, 100.0f},
    .stoneRiseTo = {512.0f, 140.8f},
    .stoneRiseSeconds = 0.5f,
    .walkTargets = Mouse1::kMouse1WalkTargets,
    .hitOrder = {PART_ALARM, PART_DOOR, PART_LEFT_PIT, PART_RIGHT_PIT, PART_STONE, PART_BARRICADE},
    .rules = {{
        {ALARM, DOOR},           // alarm
        {DOOR, STONE},           // door
        {RIGHT_PIT, LEFT_PIT},   // right pit
        {LEFT_PIT, BARRICADE},   // left pit
        {STONE, RIGHT_PIT},      // stone
        {BARRICADE, FINISHED},   // barricade
    }},
};

stage::RefPtr<Mouse2> Mouse2::create() { return stage::createWithInit<Mouse2>(); }

// While the base constructor runs, layout() still resolves to Mouse1's version, so nothing there
// may read the layout.
Mouse2::Mouse2() : Mouse1(2) {}

// Reaching FINISHED is enough to select the second line, whatever progress is.
void Mouse2::mentorSpeak() { speakInstruction(MOUSE2_MENTOR1, MOUSE2_MENTOR2, isState(FINISHED) || progress > 5); }

// Leaving with progress at 4 or less, as after the opening talk, does not end the episode; 5 does.
void Mouse2::mentorDidLeave() {
    if (progress > 4) gameOver();
}
