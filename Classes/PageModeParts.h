// PageModeParts: what the character page's three mode layers (BiHuaLayer, HuaHua, BianXing) share:
// their size and where the character stands in them, their buttons, and how they play sounds.
//
// Every mode layer is 500 x 250, placed by the page at (250, 90) on its background; the character
// (or the tracing picture) stands at (265, 115) in it. Their buttons are menu items with a normal,
// a selected and a disabled picture whose patterns take the page number and then the look (1, 2, 3);
// the page number is always 4, whatever the page, because every page shares the fourth page's
// buttons. All their sounds are plain effects at pitch 1, pan 0, gain 1.
// Depends on: engine/scene (Menu, MenuItem, Sprite), engine/audio.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/MenuItem.h"

namespace stage {
class Menu;
class Node;
class Sprite;
}  // namespace stage

namespace pagemode {

inline constexpr float kWidth = 500.0f;
inline constexpr float kHeight = 250.0f;
inline constexpr stage::Vec2 kZiPosition{265.0f, 115.0f};
inline constexpr stage::Vec2 kRefreshPosition{560.0f, 230.0f};
inline constexpr const char* kClickSound = "s1.wav";
inline constexpr const char* kRefreshPictures = "refresh_page%d_%d.png";
inline constexpr int kButtonPage = 4;
// Frame delays of the character's animations are given in tenths of a second.
inline constexpr float kDelayUnit = 10.0f;

// A button of the pictures `pattern` (page number, then look) at `position` with `tag`.
stage::RefPtr<stage::MenuItemImage> button(const char* pattern, stage::Vec2 position, int tag,
                                           stage::MenuItem::Callback action);
// Gives `layer` a menu the size of the layer at (0, 0) holding `items`; returns the menu (a child of
// the layer).
stage::Menu* addMenu(stage::Node* layer, std::vector<stage::RefPtr<stage::MenuItem>> items);
// The character sprite of a mode layer, made on first use (an empty sprite at kZiPosition, a child of
// `layer` at `z`), with its actions stopped, ready to be shown something else.
stage::Sprite* readyZiSprite(stage::Node* layer, stage::Sprite*& sprite, int z);
// Plays `file` as an effect; returns its id.
unsigned playEffect(const std::string& file, bool loop = false);

}  // namespace pagemode
