/*
 * Constructors set how scenes and layers are anchored; init() then sizes both from the Director's
 * window size.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace stage {

Scene::Scene() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
}

RefPtr<Scene> Scene::create() { return createWithInit<Scene>(); }

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::Layer() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
}

RefPtr<Layer> Layer::create() { return createWithInit<Layer>(); }

bool Layer::init() {
    // Read once at init, so this code does not resize the layer if the window size changes later.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace stage
