// Key codes of the engine's keyboard events.
//
// The game knows two keys of the device: the menu key, whose code is 18 (the game compares the
// released key's code with that number), and the back key. Every other released key counts as back
// for the game. The desktop host maps Escape and Backspace to BACK and F1 to MENU with toDeviceKey();
// other keys are not passed to the game at all, since it would take any of them for the back key.
// Depends on nothing.
#pragma once

namespace stage {

enum class KeyCode : int {
    NONE = 0,
    BACK = 1,  // the device's back key
    BACKSPACE = 8,
    TAB = 9,
    ENTER = 13,
    MENU = 18,  // the device's menu key: its value is part of the game's contract
    ESCAPE = 27,
    SPACE = 32,
    LEFT_ARROW = 37,
    UP_ARROW = 38,
    RIGHT_ARROW = 39,
    DOWN_ARROW = 40,
    F1 = 112,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

static_assert(static_cast<int>(KeyCode::MENU) == 18, "the game identifies the menu key by the number 18");

// The device key a desktop key stands for: Escape and Backspace are the back key, F1 the menu key;
// any other key is itself.
constexpr KeyCode toDeviceKey(KeyCode desktopKey) {
    switch (desktopKey) {
        case KeyCode::ESCAPE:
        case KeyCode::BACKSPACE: return KeyCode::BACK;
        case KeyCode::F1: return KeyCode::MENU;
        default: return desktopKey;
    }
}

}  // namespace stage
