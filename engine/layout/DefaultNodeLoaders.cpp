// The default loaders of the node kinds that show something: colour layers, sprites, menus, menu
// items and labels. A missing picture is logged and the node is made without it, so one bad name in a
// layout costs one picture, not the whole scene.
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/layout/NodeLoader.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"

namespace stage {

RefPtr<Node> LayerColorLoader::createNode(const NodeDescription& description) {
    const NodeProperties& p = description.properties;
    Color4B color(p.color.value_or(Color3B::WHITE), p.opacity.value_or(255));
    Size size = p.contentSize.value_or(Director::getInstance()->getWinSize());
    return LayerColor::create(color, size.width, size.height);
}

RefPtr<Node> SpriteLoader::createNode(const NodeDescription& description) {
    if (description.image.empty()) return Sprite::create();
    RefPtr<Sprite> sprite = description.imageSource == ImageSource::SpriteFrame
                                ? Sprite::createWithSpriteFrameName(description.image)
                                : Sprite::create(description.image);
    if (sprite) return sprite;
    // Sprite has said which picture it could not find.
    log("NodeGraphReader: sprite \"%s\" made without its picture", description.image.c_str());
    return Sprite::create();
}

RefPtr<Node> MenuLoader::createNode(const NodeDescription&) { return Menu::create(); }

RefPtr<Node> MenuItemImageLoader::createNode(const NodeDescription& description) {
    RefPtr<MenuItemImage> item;
    if (description.imageSource == ImageSource::File) {
        // MenuItemImage logs and leaves out a picture it cannot load.
        item = MenuItemImage::create(description.image, description.selectedImage, description.disabledImage);
    } else {
        item = MenuItemImage::create();
        if (!item) return nullptr;
        auto frameFor = [](const std::string& name) -> RefPtr<SpriteFrame> {
            if (name.empty()) return nullptr;
            RefPtr<SpriteFrame> frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
            if (!frame) log("NodeGraphReader: menu item made without its frame \"%s\"", name.c_str());
            return frame;
        };
        if (auto frame = frameFor(description.image)) item->setNormalSpriteFrame(frame.get());
        if (auto frame = frameFor(description.selectedImage)) item->setSelectedSpriteFrame(frame.get());
        if (auto frame = frameFor(description.disabledImage)) item->setDisabledSpriteFrame(frame.get());
    }
    if (item) item->setEnabled(description.enabled);
    return item;
}

RefPtr<Node> LabelLoader::createNode(const NodeDescription& description) {
    return Label::createWithSystemFont(description.text, description.fontName, description.fontSize);
}

void LabelLoader::applyProperties(Node& node, const NodeDescription& description) {
    NodeProperties withoutSize = description.properties;
    withoutSize.contentSize.reset();
    applyNodeProperties(node, withoutSize);
    if (description.properties.contentSize) {
        if (auto* label = dynamic_cast<Label*>(&node)) {
            label->setDimensions(description.properties.contentSize->width, description.properties.contentSize->height);
        }
    }
}

}  // namespace stage
