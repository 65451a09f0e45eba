// LayerColor: the fill colour kept as the node's colour and opacity, and the one quad that draws it
// (see LayerColor.h). A layer made without a size takes the window's size when it is made and does not
// follow later changes. The quad is untextured (null texture) and carries the displayed colour and
// opacity, inherited from the parents, premultiplied.
#include "engine/scene/LayerColor.h"

#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace stage {

RefPtr<LayerColor> LayerColor::create() { return createWithInit<LayerColor>(); }

RefPtr<LayerColor> LayerColor::create(Color4B color) {
    RefPtr<LayerColor> layer(new LayerColor());
    if (!layer->initWithColor(color)) return nullptr;
    return layer;
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    RefPtr<LayerColor> layer(new LayerColor());
    if (!layer->initWithColor(color, width, height)) return nullptr;
    return layer;
}

bool LayerColor::init() { return initWithColor(Color4B::TRANSPARENT); }

bool LayerColor::initWithColor(Color4B color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Size size = getContentSize();
    if (size.empty()) return;
    Quad q;
    q.bl.position = nodeToWorld.apply(Vec2{0, 0});
    q.br.position = nodeToWorld.apply(Vec2{size.width, 0});
    q.tl.position = nodeToWorld.apply(Vec2{0, size.height});
    q.tr.position = nodeToWorld.apply(Vec2{size.width, size.height});
    Color4B color = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
    renderer.drawQuads(nullptr, &q, 1, blend_);
}

}  // namespace stage
