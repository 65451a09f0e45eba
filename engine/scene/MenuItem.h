// Menu items: the buttons a Menu holds.
//
//   MenuItem         the base: enabled and selected state, a callback run by activate().
//   MenuItemSprite   shows a normal, a selected (while pressed) and a disabled node.
//   MenuItemImage    a MenuItemSprite whose nodes are sprites from picture files or sprite frames.
//   MenuItemToggle   cycles through sub-items; activating moves to the next one, then calls back.
//   MenuItemLabel    a label as a button (grey when disabled, a little larger while pressed).
//
// An item is a node with its anchor at the centre; its box is its content size. The Menu decides when
// an item is selected, unselected and activated (see Menu.h): items do no touch handling of their own.
// Items pass their colour and opacity on to the nodes they show (cascading), so tinting or fading an
// item tints or fades its pictures.
//
// The callback receives the item (for a toggle, the toggle) as its sender. It may remove the item or
// the whole menu: the item is kept alive until the callback returns.
// Depends on: Node, Sprite, Label, SpriteFrame.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace stage {

class Label;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static RefPtr<MenuItem> create(Callback callback = nullptr);
    MenuItem();
    bool init() override { return true; }
    bool initWithCallback(Callback callback);

    // Runs the callback when the item is enabled.
    virtual void activate();
    // Pressed and released looks; the Menu calls them as the finger goes on and off the item.
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // The item's box in its parent's space (the bounding box of its content).
    Rect rect() const { return getBoundingBox(); }

    std::string getDescription() const override { return "MenuItem"; }

protected:
    bool enabled_ = true;
    bool selected_ = false;

private:
    Callback callback_;
};

// ---------------------------------------------------------------------------------------------------
// MenuItemSprite
// ---------------------------------------------------------------------------------------------------
class MenuItemSprite : public MenuItem {
public:
    // The selected and disabled nodes may be null: the normal one is shown instead.
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected, Callback callback = nullptr);
    static RefPtr<MenuItemSprite> create(RefPtr<Node> normal, RefPtr<Node> selected, RefPtr<Node> disabled,
                                         Callback callback = nullptr);
    MenuItemSprite();
    bool initWithNormalSprite(RefPtr<Node> normal, RefPtr<Node> selected, RefPtr<Node> disabled, Callback callback);

    // Each node becomes a child of the item with its anchor at (0, 0), filling the item's box; the
    // normal node's size is the item's size. Replacing a node removes the old one.
    void setNormalImage(RefPtr<Node> image);
    void setSelectedImage(RefPtr<Node> image);
    void setDisabledImage(RefPtr<Node> image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    std::string getDescription() const override { return "MenuItemSprite"; }

protected:
    // Shows the one node that fits the state: disabled, selected, or normal.
    void updateImagesVisibility();

private:
    void replaceImage(Node*& slot, RefPtr<Node> image);

    // Children of this item (owned through the child list).
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// MenuItemImage
// ---------------------------------------------------------------------------------------------------
class MenuItemImage : public MenuItemSprite {
public:
    // Pictures through the texture cache. An empty name means "no such picture" (the normal one shows
    // in its place). A picture that cannot load is logged by Sprite and left out, so an item whose
    // normal picture is missing exists but shows nothing and has size zero: the menu around it keeps
    // working.
    static RefPtr<MenuItemImage> create();
    static RefPtr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                        Callback callback = nullptr);
    static RefPtr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                        const std::string& disabledFile, Callback callback = nullptr);

    MenuItemImage() = default;
    bool initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                       const std::string& disabledFile, Callback callback);

    using MenuItemSprite::setDisabledImage;
    using MenuItemSprite::setNormalImage;
    using MenuItemSprite::setSelectedImage;
    void setNormalImage(const std::string& file);
    void setSelectedImage(const std::string& file);
    void setDisabledImage(const std::string& file);
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

    std::string getDescription() const override { return "MenuItemImage"; }
};

// ---------------------------------------------------------------------------------------------------
// MenuItemToggle
// ---------------------------------------------------------------------------------------------------
class MenuItemToggle : public MenuItem {
public:
    // createWithCallback(callback, itemA, itemB, ...): shows the first item; null items are skipped.
    template <class First, class... Rest>
        requires std::convertible_to<First, RefPtr<MenuItem>>
    static RefPtr<MenuItemToggle> createWithCallback(Callback callback, First&& first, Rest&&... rest) {
        std::vector<RefPtr<MenuItem>> items{RefPtr<MenuItem>(std::forward<First>(first)),
                                            RefPtr<MenuItem>(std::forward<Rest>(rest))...};
        return createWithCallback(std::move(callback), std::move(items));
    }
    static RefPtr<MenuItemToggle> createWithCallback(Callback callback, std::vector<RefPtr<MenuItem>> items);

    MenuItemToggle();
    bool initWithItems(Callback callback, std::vector<RefPtr<MenuItem>> items);

    // Shows the item at `index` (no callback). An index out of range is ignored.
    void setSelectedIndex(size_t index);
    size_t getSelectedIndex() const { return selectedIndex_; }
    MenuItem* getSelectedItem() const;
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return subItems_; }
    void addSubItem(RefPtr<MenuItem> item);

    // Moves to the next item (after the last: the first), then runs the callback.
    void activate() override;
    void selected() override;
    void unselected() override;
    // Enables or disables every sub-item with the toggle.
    void setEnabled(bool enabled) override;

    std::string getDescription() const override { return "MenuItemToggle"; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    std::vector<RefPtr<MenuItem>> subItems_;  // retained; only the selected one is a child
    size_t selectedIndex_ = kNone;
};

// ---------------------------------------------------------------------------------------------------
// MenuItemLabel
// ---------------------------------------------------------------------------------------------------
class MenuItemLabel : public MenuItem {
public:
    static RefPtr<MenuItemLabel> create(RefPtr<Node> label, Callback callback = nullptr);
    MenuItemLabel();
    bool initWithLabel(RefPtr<Node> label, Callback callback);

    Node* getLabel() const { return label_; }
    // For a Label: changes its text and the item's size with it.
    void setString(const std::string& text);
    void setDisabledColor(Color3B color) { disabledColor_ = color; }
    Color3B getDisabledColor() const { return disabledColor_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    std::string getDescription() const override { return "MenuItemLabel"; }

    static constexpr float kSelectedZoom = 1.2f;

private:
    void fitToLabel();

    Node* label_ = nullptr;  // a child
    Color3B disabledColor_{126, 126, 126};
    Color3B enabledColor_ = Color3B::WHITE;  // the label's colour before it was greyed
    float unselectedScale_ = 1.0f;
    bool zoomed_ = false;
};

}  // namespace stage
