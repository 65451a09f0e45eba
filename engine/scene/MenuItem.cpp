// The menu items of MenuItem.h. The nodes an item shows are ordinary children; the raw pointers kept to
// them (normal_, selectedImage_, disabled_, label_) do not own and stay valid while the child is one,
// and every replacement goes through replaceImage() so that pointer and child change together. A sprite
// item shows exactly one node: a disabled item its disabled node, a pressed one its selected node, each
// falling back to the normal node. A toggle holds all its sub-items and keeps only the selected one as
// a child. activate() keeps the item and a copy of its callback alive for the length of the call.
#include "engine/scene/MenuItem.h"

#include <cassert>
#include <utility>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace stage {

// ---------------------------------------------------------------------------------------------------
// MenuItem
// ---------------------------------------------------------------------------------------------------
MenuItem::MenuItem() {
    // Set in the constructor, so every derived item has the centre anchor and the cascading
    // whichever init path it takes; initWithCallback() touches none of this.
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

RefPtr<MenuItem> MenuItem::create(Callback callback) {
    RefPtr<MenuItem> item(new MenuItem());
    if (!item->initWithCallback(std::move(callback))) return nullptr;
    return item;
}

// Only stores the callback and cannot fail, which is why the init methods of the derived items
// ignore its result.
bool MenuItem::initWithCallback(Callback callback) {
    callback_ = std::move(callback);
    return true;
}

// The single place where a callback is run: the toggle's override ends here too. A disabled item
// or one without a callback does nothing, and the base class leaves the selected state as it is.
void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may drop the last reference to this item (removing it or its menu) or replace
    // itself; both the item and the function must outlive the call.
    RefPtr<MenuItem> keepAlive(this);
    Callback callback = callback_;
    callback(this);
}

// The base class keeps only the flag. Derived items add the look, and must still call these so
// that isSelected(), which the Menu tests before each change, stays right.
void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// ---------------------------------------------------------------------------------------------------
// MenuItemSprite
// ---------------------------------------------------------------------------------------------------
MenuItemSprite::MenuItemSprite() = default;

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Node> normal, RefPtr<Node> selected, Callback callback) {
    return create(std::move(normal), std::move(selected), nullptr, std::move(callback));
}

RefPtr<MenuItemSprite> MenuItemSprite::create(RefPtr<Node> normal, RefPtr<Node> selected, RefPtr<Node> disabled,
                                              Callback callback) {
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    if (!item->initWithNormalSprite(std::move(normal), std::move(selected), std::move(disabled), std::move(callback))) {
        return nullptr;
    }
    return item;
}

// Each setter recomputes which node is visible, so the item is consistent after every step and
// null nodes simply leave their slot empty.
bool MenuItemSprite::initWithNormalSprite(RefPtr<Node> normal, RefPtr<Node> selected, RefPtr<Node> disabled,
                                          Callback callback) {
    initWithCallback(std::move(callback));
    setNormalImage(std::move(normal));
    setSelectedImage(std::move(selected));
    setDisabledImage(std::move(disabled));
    return true;
}

// `slot` is a reference to one of the three member pointers, so removing the old child, storing
// the new pointer and adding the new child happen in one place. A null image just empties the
// slot.
void MenuItemSprite::replaceImage(Node*& slot, RefPtr<Node> image) {
    // Setting the node already in place would otherwise remove it with cleanup and add it again.
    // It also ends the call early when both are null.
    if (image.get() == slot) return;
    if (slot) removeChild(slot, true);
    // Taken before addChild(), because the move there leaves `image` empty. The child list then
    // holds the reference and the slot only points.
    slot = image.get();
    if (image) {
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        image->setPosition(Vec2::ZERO);
        addChild(std::move(image), 0);
    }
    updateImagesVisibility();
}

// Only the normal node decides the item's size: a larger selected or disabled node does not widen
// it. The size is read again even when the same node is passed, and without a normal node it
// becomes zero.
void MenuItemSprite::setNormalImage(RefPtr<Node> image) {
    replaceImage(normal_, std::move(image));
    setContentSize(normal_ ? normal_->getContentSize() : Size::ZERO);
}

void MenuItemSprite::setSelectedImage(RefPtr<Node> image) { replaceImage(selectedImage_, std::move(image)); }
void MenuItemSprite::setDisabledImage(RefPtr<Node> image) { replaceImage(disabled_, std::move(image)); }

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    // Nothing to redraw when the state does not change; the visibility depends on the flag set
    // just below, so the update must come after it.
    if (enabled_ == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Being disabled wins over being selected: a disabled item that is still selected shows its
// disabled node, or the normal one if it has none. With no normal node and nothing to replace it,
// `shown` is null and every node present is hidden.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    if (!enabled_) {
        if (disabled_) shown = disabled_;
    } else if (selected_ && selectedImage_) {
        shown = selectedImage_;
    }
    for (Node* image : {normal_, selectedImage_, disabled_}) {
        if (image) image->setVisible(image == shown);
    }
}

// ---------------------------------------------------------------------------------------------------
// MenuItemImage
// ---------------------------------------------------------------------------------------------------
namespace {
// A sprite of the picture, or null for an empty name or a picture that cannot load (Sprite logs it).
RefPtr<Node> spriteOrNull(const std::string& file) {
    if (file.empty()) return nullptr;
    return Sprite::create(file);
}
// A null frame gives a null node, so passing null to a sprite frame setter clears that slot.
RefPtr<Node> spriteOrNull(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return Sprite::createWithSpriteFrame(frame);
}
}  // namespace

RefPtr<MenuItemImage> MenuItemImage::create() {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    if (!item->initWithFiles("", "", "", nullptr)) return nullptr;
    return item;
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                            Callback callback) {
    return create(normalFile, selectedFile, "", std::move(callback));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                            const std::string& disabledFile, Callback callback) {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    if (!item->initWithFiles(normalFile, selectedFile, disabledFile, std::move(callback))) return nullptr;
    return item;
}

bool MenuItemImage::initWithFiles(const std::string& normalFile, const std::string& selectedFile,
                                  const std::string& disabledFile, Callback callback) {
    // A picture that gives no sprite arrives as a null node, which initWithNormalSprite() accepts,
    // so a missing picture does not make the creation fail.
    return initWithNormalSprite(spriteOrNull(normalFile), spriteOrNull(selectedFile), spriteOrNull(disabledFile),
                                std::move(callback));
}

// spriteOrNull() returns a node reference, so each of these calls reaches the MenuItemSprite
// setter that the header's using declarations keep visible beside the string overload.
void MenuItemImage::setNormalImage(const std::string& file) { setNormalImage(spriteOrNull(file)); }
void MenuItemImage::setSelectedImage(const std::string& file) { setSelectedImage(spriteOrNull(file)); }
void MenuItemImage::setDisabledImage(const std::string& file) { setDisabledImage(spriteOrNull(file)); }
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(spriteOrNull(frame)); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) { setSelectedImage(spriteOrNull(frame)); }
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) { setDisabledImage(spriteOrNull(frame)); }

// ---------------------------------------------------------------------------------------------------
// MenuItemToggle
// ---------------------------------------------------------------------------------------------------
MenuItemToggle::MenuItemToggle() = default;

RefPtr<MenuItemToggle> MenuItemToggle::createWithCallback(Callback callback, std::vector<RefPtr<MenuItem>> items) {
    RefPtr<MenuItemToggle> toggle(new MenuItemToggle());
    if (!toggle->initWithItems(std::move(callback), std::move(items))) return nullptr;
    return toggle;
}

bool MenuItemToggle::initWithItems(Callback callback, std::vector<RefPtr<MenuItem>> items) {
    initWithCallback(std::move(callback));
    for (auto& item : items) {
        // Nulls are dropped here and in addSubItem(), so the rest of the class can use the entries
        // without checking them.
        if (item) subItems_.push_back(std::move(item));
    }
    // Starting from kNone makes setSelectedIndex(0) a real change; an index equal to the current
    // one would be ignored. With no items the call is out of range and kNone stays.
    selectedIndex_ = kNone;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(RefPtr<MenuItem> item) {
    assert(item && "a toggle's sub-items must not be null");
    if (!item) return;
    subItems_.push_back(std::move(item));
    // kNone here means the list was empty until now, so index 0 is the item just added and it
    // becomes the one shown.
    if (selectedIndex_ == kNone) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    // kNone is the largest size_t value, so it fails this comparison and gives null like any index
    // past the end.
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(size_t index) {
    if (index >= subItems_.size() || index == selectedIndex_) return;
    // Must run before selectedIndex_ changes, since getSelectedItem() reads it. The child is
    // removed without cleanup because it may be shown again, and subItems_ keeps it alive
    // meanwhile.
    if (MenuItem* current = getSelectedItem()) removeChild(current, false);
    selectedIndex_ = index;
    MenuItem* item = subItems_[index].get();
    Size size = item->getContentSize();
    setContentSize(size);
    // The sub-item is anchored at its centre, so half the size makes it fill the toggle's box: an
    // 80 by 40 item goes to (40, 20). The toggle takes the size of whichever item it shows.
    item->setPosition(Vec2{size.width * 0.5f, size.height * 0.5f});
    addChild(RefPtr<Node>(item), 0);
}

void MenuItemToggle::activate() {
    // Checked here as well as in the base class, which would stop the callback but only after the
    // index had moved.
    if (!enabled_) return;
    // With three items, index 2 goes to 3 % 3 = 0. A single item stays at 0, yet the callback
    // still runs. Moving first lets the callback read the new index from its sender.
    if (!subItems_.empty()) setSelectedIndex((selectedIndex_ + 1) % subItems_.size());
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

// The Menu unselects an item before activating it, so this reaches the sub-item that was pressed
// and not the one activate() moves to.
void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Covers the sub-items not shown too, so one that is switched to later already has the
    // toggle's state.
    for (auto& item : subItems_) item->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------------
// MenuItemLabel
// ---------------------------------------------------------------------------------------------------
MenuItemLabel::MenuItemLabel() = default;

RefPtr<MenuItemLabel> MenuItemLabel::create(RefPtr<Node> label, Callback callback) {
    RefPtr<MenuItemLabel> item(new MenuItemLabel());
    if (!item->initWithLabel(std::move(label), std::move(callback))) return nullptr;
    return item;
}

bool MenuItemLabel::initWithLabel(RefPtr<Node> label, Callback callback) {
    assert(label && "a label item needs a label");
    // Without assertions a null label makes the init fail, and create() returns null. The other
    // methods rely on this and use label_ unchecked.
    if (!label) return false;
    initWithCallback(std::move(callback));
    // The pointer and the colour are read while `label` still holds the node; the addChild() below
    // moves it away. fitToLabel() needs label_ set.
    label_ = label.get();
    enabledColor_ = label->getColor();
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(Vec2::ZERO);
    addChild(std::move(label), 0);
    fitToLabel();
    return true;
}

void MenuItemLabel::fitToLabel() {
    if (auto* text = dynamic_cast<Label*>(label_)) {
        setContentSize(text->getContentSize());
    } else {
        setContentSize(label_->getContentSize());
    }
}

void MenuItemLabel::setString(const std::string& text) {
    // For a node that is not a Label the text is ignored and the size stays.
    if (auto* label = dynamic_cast<Label*>(label_)) {
        label->setString(text);
        fitToLabel();
    }
}

void MenuItemLabel::selected() {
    // zoomed_ keeps a repeated call from enlarging twice and saving the enlarged scale as the
    // normal one. A scale of 0.5 becomes 0.6 while pressed and returns to 0.5. A disabled label
    // does not grow, but is still marked selected.
    if (enabled_ && !zoomed_) {
        unselectedScale_ = getScaleX();
        setScale(unselectedScale_ * kSelectedZoom);
        zoomed_ = true;
    }
    MenuItem::selected();
}

void MenuItemLabel::unselected() {
    // Tests zoomed_ and not enabled_, so an item disabled during a press still gets its scale
    // back.
    if (zoomed_) {
        setScale(unselectedScale_);
        zoomed_ = false;
    }
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // More than a shortcut: disabling twice would save the grey as enabledColor_ and lose the
    // label's own colour.
    if (enabled_ == enabled) return;
    if (enabled) {
        label_->setColor(enabledColor_);
    } else {
        // Read at the moment of disabling, so a colour given to the label since its creation is
        // the one restored later.
        enabledColor_ = label_->getColor();
        label_->setColor(disabledColor_);
    }
    MenuItem::setEnabled(enabled);
}

}  // namespace stage
