// Menu: its children, the two layouts, and the item side of a press; the touch rules are in Menu.h and
// the press lifecycle (one touch, claiming, the enabled and visible checks) is TouchPress's. The
// pressed item is held by reference (trackedItem_) and let go of before it is unselected or activated,
// so an item's callback may remove the item or the whole menu. The layouts centre the items on the
// menu's origin by their scaled sizes.
#include "engine/scene/Menu.h"

#include <cassert>
#include <utility>

#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace stage {

Menu::Menu() = default;

RefPtr<Menu> Menu::create() { return createWithArray({}); }

RefPtr<Menu> Menu::createWithArray(std::vector<RefPtr<MenuItem>> items) {
    RefPtr<Menu> menu(new Menu());
    if (!menu->initWithArray(std::move(items))) return nullptr;
    return menu;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(std::vector<RefPtr<MenuItem>> items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2{win.width * 0.5f, win.height * 0.5f});
    for (auto& item : items) {
        if (item) addChild(RefPtr<Node>(std::move(item)), 0);
    }

    press_.listen(this, {.began = [this](Touch* touch) { return onTouchBegan(touch); },
                         .moved = [this](Touch* touch) { onTouchMoved(touch); },
                         .ended = [this](Touch* touch) { onTouchEnded(touch); },
                         .cancelled = [this](Touch*) { dropPress(); }});
    return true;
}

void Menu::onEnter() {
    press_.relisten();
    Layer::onEnter();
}

void Menu::onExit() {
    dropPress();
    Layer::onExit();
}

void Menu::cleanup() {
    dropPress();
    Layer::cleanup();
}

// ---------------------------------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------------------------------
bool Menu::acceptsChild(const Node& child) const {
    bool isItem = dynamic_cast<const MenuItem*>(&child) != nullptr;
    assert(isItem && "a menu holds only menu items");
    if (!isItem) log("Menu: refused a child that is not a menu item (%s)", child.getDescription().c_str());
    return isItem;
}

// ---------------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------------
void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& children = getChildren();
    float height = -padding;
    for (const auto& child : children) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height * 0.5f;
    for (const auto& child : children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2{0.0f, y - h * 0.5f});
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& children = getChildren();
    float width = -padding;
    for (const auto& child : children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width * 0.5f;
    for (const auto& child : children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2{x + w * 0.5f, 0.0f});
        x += w + padding;
    }
}

// ---------------------------------------------------------------------------------------------------
// Touch
// ---------------------------------------------------------------------------------------------------
bool Menu::isInside(const MenuItem* item, Vec2 worldLocation) const {
    if (!item || item->getParent() != this || !item->isVisible() || !item->isEnabled()) return false;
    return TouchPress::contains(*item, worldLocation);
}

MenuItem* Menu::itemAt(Vec2 worldLocation) const {
    const auto& children = getChildren();
    // Front-most first: the reverse of the drawing order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (isInside(item, worldLocation)) return item;
    }
    return nullptr;
}

// The press only asks while the menu is enabled, shown and pressing nothing.
bool Menu::onTouchBegan(Touch* touch) {
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    trackedItem_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!trackedItem_) return;
    bool inside = isInside(trackedItem_.get(), touch->getLocation());
    if (inside && !trackedItem_->isSelected()) {
        trackedItem_->selected();
    } else if (!inside && trackedItem_->isSelected()) {
        trackedItem_->unselected();
    }
}

void Menu::onTouchEnded(Touch* touch) {
    if (!trackedItem_) return;
    RefPtr<MenuItem> item = std::move(trackedItem_);
    bool inside = isInside(item.get(), touch->getLocation());
    if (item->isSelected()) item->unselected();
    if (inside) item->activate();
}

void Menu::dropPress() {
    press_.forget();
    if (!trackedItem_) return;
    RefPtr<MenuItem> item = std::move(trackedItem_);
    if (item->isSelected()) item->unselected();
}

}  // namespace stage
