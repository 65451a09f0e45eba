// The Mouse story's barricade sinking out of sight, drawn offscreen from the generated resources: the
// barricade's own picture sinks onto a stencil of itself (an inverted clipping node) while it shakes
// 2 points sideways, and at the bottom nothing of it may show at the tunnel's edge — neither on the
// plain layer of every Mouse episode nor on Mouse 3's layer zoomed to twice its size.
//
// Uses the sheets the Mouse scene XML lists (ZG_RESOURCES, the generated resources) and the places the
// Mouse episodes give the barricade: at (509, 452.1) over its stencil at (509, 385.1), sunk by 67.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "tests/render/RenderTestSupport.h"

using namespace render_test;

namespace {

constexpr Vec2 kStencilAt{509.0f, 385.1f};
constexpr float kSinkBy = 67.0f;
constexpr float kShake = 2.0f;  // the barricade shakes between its place and 2 points to the left
const Color4B kGround{90, 160, 220, 255};

class MouseSinkTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        const char* resources = std::getenv("ZG_RESOURCES");
        ASSERT_NE(resources, nullptr) << "ZG_RESOURCES names the generated resources";
        FileUtils::getInstance().setResourceRoot(resources);
        // The sheets the loading scene loads for the Mouse episodes, as their scene XML lists them.
        const std::string xml = FileUtils::getInstance().getStringFromFile("mouse/mouse_scene.xml");
        ASSERT_FALSE(xml.empty()) << "mouse/mouse_scene.xml is not in " << resources;
        for (size_t at = xml.find("path=\""); at != std::string::npos; at = xml.find("path=\"", at + 1)) {
            const size_t from = at + 6;
            const std::string sheet = xml.substr(from, xml.find('"', from) - from);
            EXPECT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet + ".plist")) << sheet;
        }
        ASSERT_NE(SpriteFrameCache::getInstance().getSpriteFrameByName("mouse_barricade.png"), nullptr);
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        RenderTest::TearDown();
    }
};

}  // namespace

TEST_F(MouseSinkTest, TheSunkBarricadeShowsNothingWhileItShakes) {
    struct Case {
        const char* name;
        Vec2 layerAt;
        float layerScale;
    } const cases[] = {{"plain layer", {0, 0}, 1.0f}, {"Mouse 3's zoomed layer", {0, -288}, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        scene->addChild(LayerColor::create(kGround));
        RefPtr<Layer> layer = Layer::create();
        layer->setPosition(c.layerAt);
        layer->setScale(c.layerScale);
        scene->addChild(layer);

        RefPtr<Sprite> stencil = Sprite::createWithSpriteFrameName("mouse_barricade.png");
        stencil->setPosition(kStencilAt);
        RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
        clip->setInverted(true);
        layer->addChild(clip, 1);
        RefPtr<Sprite> barricade = Sprite::createWithSpriteFrameName("mouse_barricade.png");
        clip->addChild(barricade, 1);

        // Before it sinks it shows: a sanity check that the picture is drawn at all.
        barricade->setPosition(kStencilAt.x, kStencilAt.y + kSinkBy);
        const Vec2 up = layer->convertToWorldSpace({kStencilAt.x, kStencilAt.y + kSinkBy});
        frameAt(0, 0);
        std::vector<uint8_t> shown = target->readPixels();
        const int width = target->getWidth(), height = target->getHeight();
        int drawn = 0;
        const Size size = barricade->getContentSize();
        for (int y = static_cast<int>(up.y - size.height * 0.5f * c.layerScale); y < up.y + size.height * 0.5f * c.layerScale; ++y) {
            for (int x = static_cast<int>(up.x - size.width * 0.5f * c.layerScale); x < up.x + size.width * 0.5f * c.layerScale; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const uint8_t* p = &shown[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                drawn += !colorNear({p[0], p[1], p[2], 255}, kGround, 3);
            }
        }
        EXPECT_GT(drawn, 100) << "the barricade is drawn above its stencil";

        // Sunk, at every point of its shake: every pixel around the stencil is the ground.
        for (float dx : {0.0f, -0.5f, -1.0f, -1.5f, -kShake}) {
            SCOPED_TRACE(dx);
            barricade->setPosition(kStencilAt.x + dx, kStencilAt.y);
            frameAt(0, 0);
            std::vector<uint8_t> pixels = target->readPixels();
            // The stencil's box on screen, with 6 pixels of border.
            const Vec2 lo = layer->convertToWorldSpace({kStencilAt.x - size.width * 0.5f - 6, kStencilAt.y - size.height * 0.5f - 6});
            const Vec2 hi = layer->convertToWorldSpace({kStencilAt.x + size.width * 0.5f + 6, kStencilAt.y + size.height * 0.5f + 6});
            int showing = 0, firstX = -1, firstY = -1;
            for (int y = std::max(0, static_cast<int>(lo.y)); y < std::min(height, static_cast<int>(hi.y)); ++y) {
                for (int x = std::max(0, static_cast<int>(lo.x)); x < std::min(width, static_cast<int>(hi.x)); ++x) {
                    const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                    if (colorNear({p[0], p[1], p[2], 255}, kGround, 3)) continue;
                    if (showing++ == 0) firstX = x, firstY = y;
                }
            }
            EXPECT_EQ(showing, 0) << "pixels of the sunk barricade show, the first at (" << firstX << ", " << firstY << ")";
        }
    }
}
