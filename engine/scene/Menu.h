// Menu: a layer of menu items that turns touches into item presses.
//
// Placement. A menu is a layer: it fills the design space and ignores its anchor for its position, so
// its position is its origin and its items are placed relative to that origin. A new menu stands at
// the centre of the design space; the game always places its menus itself ("a menu at (974, 536)
// with its item at (0, 0)", "a menu at (0, 0) with items at screen positions", "a menu the size of its
// layer at (0, 0)"), and all three forms come out right because the anchor plays no part.
// Items keep their own anchor (the centre), so an item's position is its centre.
//
// Touch. The menu's TouchPress gives it one one-by-one touch listener with the menu's scene-graph
// priority, swallowing the touches it claims:
//   - began: claimed when the menu is enabled, it and all its ancestors are visible, and the touch
//     lies inside an enabled, visible item (tested in the item's own space, so scale and rotation
//     count; the front-most item wins). The item is selected. A menu tracks one touch at a time, and
//     only that touch moves, ends or cancels the press.
//   - moved: the pressed item follows the finger: moving off it unselects it, moving back on
//     selects it again. Other items are not picked up on the way.
//   - ended: the item is unselected and, if the touch ended inside it (and it is still an enabled,
//     visible item of this menu), activated.
//   - cancelled: the item is unselected and not activated.
// A disabled menu claims nothing. Leaving the running scene drops a press without firing. A menu
// removed with cleanup (which drops its listener) listens again when it enters a scene again.
//
// Children must be menu items (a programmer's mistake otherwise: it asserts, and in a build without
// assertions the child is refused). The check is the menu's acceptsChild(), which Node asks on every
// addChild, so it holds also for a child added through a plain Node pointer to the menu.
// Depends on: Layer, MenuItem, TouchPress.
#pragma once

#include <concepts>
#include <string>
#include <vector>

#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchPress.h"

namespace stage {

class Menu : public Layer {
public:
    static RefPtr<Menu> create();
    // create(itemA, itemB, ...); null items are skipped.
    template <class First, class... Rest>
        requires std::convertible_to<First, RefPtr<MenuItem>>
    static RefPtr<Menu> create(First&& first, Rest&&... rest) {
        std::vector<RefPtr<MenuItem>> items{RefPtr<MenuItem>(std::forward<First>(first)),
                                            RefPtr<MenuItem>(std::forward<Rest>(rest))...};
        return createWithArray(std::move(items));
    }
    static RefPtr<Menu> createWithArray(std::vector<RefPtr<MenuItem>> items);

    Menu();
    bool init() override;
    bool initWithArray(std::vector<RefPtr<MenuItem>> items);

    void setEnabled(bool enabled) { press_.setEnabled(enabled); }
    bool isEnabled() const { return press_.isEnabled(); }

    // Lines the items up through the menu's origin, in child order: vertically from the top down,
    // horizontally from left to right, `padding` points apart (scaled sizes count).
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    // The item being pressed, or null.
    MenuItem* getPressedItem() const { return trackedItem_.get(); }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    std::string getDescription() const override { return "Menu"; }

    static constexpr float kDefaultPadding = 5.0f;

protected:
    // Menu items only; anything else asserts (and is logged and refused without assertions).
    bool acceptsChild(const Node& child) const override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    // The front-most enabled, visible item under a location in world space, or null.
    MenuItem* itemAt(Vec2 worldLocation) const;
    // True when `item` is an enabled, visible item of this menu and the location lies inside it.
    bool isInside(const MenuItem* item, Vec2 worldLocation) const;
    // Unselects the pressed item (if any) and forgets it.
    void dropPress();

    TouchPress press_;
    RefPtr<MenuItem> trackedItem_;  // the pressed item, a child of this menu, while a touch is tracked
};

}  // namespace stage
