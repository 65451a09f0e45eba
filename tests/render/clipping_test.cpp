// A picture sinking into the ground: an inverted clipping node whose stencil is a sprite of the same
// picture, the content moved down onto it step by step, drawn offscreen — first on a plain layer, then
// on a layer that has zoomed (moved and scaled about its centre), where the stencil must follow the
// layer's transform exactly as the content does.
#include <gtest/gtest.h>

#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "tests/render/RenderTestSupport.h"

using namespace render_test;

namespace {

const Color4B kRed{255, 0, 0, 255};
const Color4B kBlack = Color4B::BLACK;

}  // namespace

TEST_F(RenderTest, APictureSinkingOntoItsOwnStencilVanishesBitByBit) {
    struct Case {
        const char* name;
        Vec2 layerAt;
        float layerScale;
    } const cases[] = {{"plain layer", {0, 0}, 1.0f}, {"zoomed layer", {0, -288}, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        RefPtr<Layer> layer = Layer::create();
        layer->setPosition(c.layerAt);
        layer->setScale(c.layerScale);
        scene->addChild(layer);

        // A 300 x 70 plank at (509, 452), its stencil 67 points lower.
        RefPtr<Texture2D> plank = solidTexture(300, 70, kRed, "plank");
        RefPtr<Sprite> stencil = Sprite::createWithTexture(plank);
        stencil->setPosition(509, 385);
        RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
        clip->setInverted(true);
        layer->addChild(clip, 1);
        RefPtr<Sprite> content = Sprite::createWithTexture(plank);
        content->setPosition(509, 452);
        clip->addChild(content, 1);

        // Layer points to target pixels.
        auto pixel = [&](float x, float y) {
            Vec2 w = layer->convertToWorldSpace({x, y});
            return frameAt(static_cast<int>(w.x), static_cast<int>(w.y));
        };
        // Up (y 417..487, the stencil 350..420): all of it shows but its lowest three points.
        EXPECT_TRUE(colorNear(pixel(509, 480), kRed));
        EXPECT_TRUE(colorNear(pixel(509, 430), kRed));
        EXPECT_TRUE(colorNear(pixel(509, 418), kBlack)) << "inside the stencil";
        // Half way down: only the upper half of it shows.
        content->setPositionY(452 - 33.5f);
        EXPECT_TRUE(colorNear(pixel(509, 445), kRed));
        EXPECT_TRUE(colorNear(pixel(509, 410), kBlack));
        EXPECT_TRUE(colorNear(pixel(509, 460), kBlack)) << "above the plank: nothing";
        // All the way down: gone.
        content->setPositionY(385);
        for (float y : {352.0f, 385.0f, 418.0f}) EXPECT_TRUE(colorNear(pixel(509, y), kBlack)) << y;
    }
}
