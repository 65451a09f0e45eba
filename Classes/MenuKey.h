// MENU_KEY: the device's menu key as the game's key handlers see it.
//
// Key handlers take the released key as the engine's key code number; the menu key is 18, and every
// other released key is the device's back key. Depends on: engine/input/KeyCode.h.
#pragma once

#include "engine/input/KeyCode.h"

inline constexpr int MENU_KEY = static_cast<int>(stage::KeyCode::MENU);
static_assert(MENU_KEY == 18, "the game tells the menu key by the number 18");
