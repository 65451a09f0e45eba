// PageModeParts: the mode layers' shared buttons and sounds (see the header).
#include "Classes/PageModeParts.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Strings.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"

namespace pagemode {

// The pattern must hold two integer places, for the page and then the look:
// "refresh_page%d_%d.png" becomes refresh_page4_1.png, refresh_page4_2.png and
// refresh_page4_3.png.
stage::RefPtr<stage::MenuItemImage> button(const char* pattern, stage::Vec2 position, int tag,
                                           stage::MenuItem::Callback action) {
    auto picture = [pattern](int look) { return stage::formatString(pattern, kButtonPage, look); };
    stage::RefPtr<stage::MenuItemImage> item =
        stage::MenuItemImage::create(picture(1), picture(2), picture(3), std::move(action));
    item->setTag(tag);
    item->setPosition(position);
    return item;
}

stage::Menu* addMenu(stage::Node* layer, std::vector<stage::RefPtr<stage::MenuItem>> items) {
    stage::RefPtr<stage::Menu> menu = stage::Menu::createWithArray(std::move(items));
    // With the layer's size and the origin as position, item positions can be given in the layer's
    // own coordinates.
    menu->setContentSize(layer->getContentSize());
    menu->setPosition(stage::Vec2(0.0f, 0.0f));
    layer->addChild(menu);
    return menu.get();
}

// `sprite` is the caller's own pointer, filled in here. It must start as null, and be null again
// if the sprite ever leaves the layer, or the next call would use a dead object. `z` counts on the
// first call alone.
stage::Sprite* readyZiSprite(stage::Node* layer, stage::Sprite*& sprite, int z) {
    if (!sprite) {
        stage::RefPtr<stage::Sprite> made = stage::Sprite::create();
        made->setPosition(kZiPosition);
        sprite = made.get();
        layer->addChild(made, z);
    }
    sprite->stopAllActions();
    return sprite;
}

unsigned playEffect(const std::string& file, bool loop) {
    return stage::AudioEngine::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

}  // namespace pagemode
