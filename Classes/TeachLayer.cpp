// The tutorial overlay: dimming, the spot, hint positions and the touch filter.
#include "Classes/TeachLayer.h"

#include "Classes/Game.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"

namespace {

TeachLayer* instance = nullptr;

// Where the spot first shows, before the first hint moves it.
constexpr stage::Vec2 kSpotStart{968.0f, 56.0f};
// The side of the square spot used when the spot's frame is missing, so the tutorial can still be
// followed (a spot of no size would let no touch through at all).
constexpr float kFallbackSpotSide = 40.0f;

}  // namespace

TeachLayer* TeachLayer::getInstance() {
    if (!instance) {
        // Owned by the singleton: a main scene that removes it does not end it.
        instance = stage::createWithInit<TeachLayer>().detach();
    }
    return instance;
}

void TeachLayer::destroyInstance() {
    if (!instance) return;
    TeachLayer* old = instance;
    instance = nullptr;
    old->removeFromParentAndCleanup(true);
    old->cleanup();
    old->release();
}

bool TeachLayer::init() {
    if (!stage::Layer::init()) return false;
    hintIndex = Game::getInstance()->teachStep;
    hintPositions = {};
    hintPositions[0] = {972.0f, 52.0f};  // the story button
    hintPositions[1] = {410.0f, 57.0f};  // a cell of the story table
    hintPositions[2] = {53.0f, 61.0f};   // the character button
    hintPositions[3] = {163.0f, 49.0f};  // the first cell of the character table

    stage::RefPtr<stage::ClippingNode> clipper = stage::ClippingNode::create();
    addChild(clipper, 1);
    clipper->addChild(stage::LayerColor::create(stage::Color4B(0, 0, 0, kDimOpacity)));

    stage::RefPtr<stage::Sprite> spot = stage::Sprite::createWithSpriteFrameName(kSpotFrame);
    if (!spot) {
        stage::log("TeachLayer: no sprite frame %s; the spot is a plain square", kSpotFrame);
        spot = stage::Sprite::create();
        spot->setTextureRect(stage::Rect(0.0f, 0.0f, kFallbackSpotSide, kFallbackSpotSide));
    }
    spot->setScale(kSpotScale);
    spot->setPosition(kSpotStart);
    spotlight = spot.get();
    // Inverted: the dimming shows everywhere except the picture's shape. The picture is also the small
    // "new" mark of a character cell, so the spot's full size is a disc too faint to see there; the
    // threshold lets that disc count, at half its alpha so the rim is as smooth as its filtered edge.
    clipper->setStencil(spot);
    clipper->setInverted(true);
    clipper->setAlphaThreshold(kSpotAlphaThreshold);

    touchListener_ = stage::EventListenerTouchOneByOne::create();
    touchListener_->onTouchBegan = [this](stage::Touch* touch, stage::Event* event) { return touchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
    return true;
}

void TeachLayer::onEnter() {
    // The previous main scene's clean-up removed the listener; each scene the overlay joins gets it back.
    if (!touchListener_->isRegistered()) getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
    stage::Layer::onEnter();
}

void TeachLayer::beginTeach() {
    // The spot is taken up from the saved progress each time, not counted on from the last room: a
    // child who leaves the room half way through a step (the back key, the back button) comes back to
    // that step's first spot, over something that is there to tap.
    hintIndex = Game::getInstance()->teachStep;
    teaching = true;
}

void TeachLayer::endTeach() { teaching = false; }

stage::Vec2 TeachLayer::getHintPosition(int index) const {
    if (index < 0 || index >= kHintCount) return stage::Vec2::ZERO;
    return hintPositions[static_cast<size_t>(index)];
}

void TeachLayer::showHint(int index) {
    spotlight->setVisible(true);
    spotlight->setPosition(getHintPosition(index));
}

void TeachLayer::teach() {
    if (!teaching) return;
    showHint(hintIndex);
    ++hintIndex;
}

void TeachLayer::hideSpot() {
    if (teaching) spotlight->setVisible(false);
}

void TeachLayer::teachAgain() {
    if (!teaching || hintIndex <= 0) return;
    // A cell's spot over a table that has gone would light an empty place and lead nowhere: the
    // button before it opens the table again, and its sliding out counts on to the cell once more.
    if (isCellHint(hintIndex - 1)) --hintIndex;
    showHint(hintIndex - 1);
}

bool TeachLayer::touchBegan(stage::Touch* touch, stage::Event* event) {
    // The stencil lives in the clipping node's space, which is this layer's (both at the origin).
    stage::Vec2 point = convertToNodeSpace(touch->getLocation());
    // The spot stays: only a tap that moves the tutorial on changes it (the room sees to that). A
    // hidden spot lets nothing through: while a table slides the whole room is dimmed, and a touch on
    // the table passing under the spot's place must not open a lesson the child was not shown.
    if (!spotlight->isVisible() || !spotlight->getBoundingBox().containsPoint(point)) event->stopPropagation();
    return false;
}
