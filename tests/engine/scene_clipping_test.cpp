// ClippingNode: the renderer calls a clip makes (and in which order, with which threshold and
// inversion), the stencil drawn in the clipping node's space, nesting, and the stencil's life: it
// enters, runs its actions, exits and is cleaned up with the clipping node without being its child.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/assets/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace stage;

namespace {

// Writes each call as a line: "stencil 0.5", "content inverted", "end", "quad NAME @x,y" (the centre of
// the quad, NAME the sprite's tag).
class RecordingRenderer : public Renderer {
public:
    void drawQuads(const Texture2D*, const Quad* quads, size_t count, BlendFunc) override {
        for (size_t i = 0; i < count; ++i) {
            const Quad& q = quads[i];
            float cx = (q.bl.position.x + q.tr.position.x) / 2, cy = (q.bl.position.y + q.tr.position.y) / 2;
            calls.push_back("quad @" + std::to_string(int(cx)) + "," + std::to_string(int(cy)));
        }
    }
    void beginClipStencil(float threshold) override {
        char text[32];
        std::snprintf(text, sizeof text, "stencil %g", threshold);
        calls.push_back(text);
    }
    void beginClipContent(bool inverted) override { calls.push_back(inverted ? "content inverted" : "content"); }
    void endClip() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

RefPtr<Texture2D> whiteTexture() {
    return Texture2D::createWithImage(Image::fromPremultipliedRgba(10, 10, std::vector<uint8_t>(400, 255)), "white");
}

RefPtr<Sprite> spriteAt(float x, float y) {
    RefPtr<Sprite> s = Sprite::createWithTexture(whiteTexture());
    s->setPosition(x, y);
    return s;
}

class ClippingTest : public ::testing::Test {
protected:
    void SetUp() override { Director::resetInstance(); }
    void TearDown() override { Director::resetInstance(); }
    std::vector<std::string> draw(Node& node) {
        RecordingRenderer renderer;
        node.visit(renderer, AffineTransform::IDENTITY);
        return renderer.calls;
    }
    using Calls = std::vector<std::string>;
};

}  // namespace

TEST_F(ClippingTest, StencilMarksThenChildrenDrawThenTheClipEnds) {
    RefPtr<ClippingNode> clip = ClippingNode::create(spriteAt(30, 80));
    clip->setPosition(100, 0);
    clip->addChild(spriteAt(5, 5));
    clip->addChild(spriteAt(-5, -5), -1);
    EXPECT_EQ(clip->getChildrenCount(), 2u) << "the stencil is not a child";
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(clip->isInverted());

    // The stencil is drawn in the clipping node's space: (30, 80) inside a node at (100, 0).
    EXPECT_EQ(draw(*clip), (Calls{"stencil 1", "quad @130,80", "content", "quad @95,-5", "quad @105,5", "end"}));

    clip->setInverted(true);
    clip->setAlphaThreshold(0.0f);
    EXPECT_EQ(draw(*clip), (Calls{"stencil 0", "quad @130,80", "content inverted", "quad @95,-5", "quad @105,5", "end"}));
}

TEST_F(ClippingTest, WithoutStencilOrVisibilityThereIsNoClip) {
    struct Case {
        const char* name;
        bool stencil, clipVisible, stencilVisible;
        Calls expected;
    };
    const Case cases[] = {
        {"no stencil: children drawn unclipped", false, true, true, {"quad @5,5"}},
        {"invisible clipping node: nothing at all", true, false, true, {}},
        {"invisible stencil: an empty mark", true, true, false, {"stencil 1", "content", "quad @5,5", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<ClippingNode> clip = c.stencil ? ClippingNode::create(spriteAt(0, 0)) : ClippingNode::create();
        clip->addChild(spriteAt(5, 5));
        clip->setVisible(c.clipVisible);
        if (clip->getStencil()) clip->getStencil()->setVisible(c.stencilVisible);
        EXPECT_EQ(draw(*clip), c.expected);
    }
}

TEST_F(ClippingTest, ClipsNestInsideEachOther) {
    RefPtr<ClippingNode> outer = ClippingNode::create(spriteAt(0, 0));
    RefPtr<ClippingNode> inner = ClippingNode::create(spriteAt(1, 1));
    inner->setInverted(true);
    inner->addChild(spriteAt(2, 2));
    outer->addChild(inner);
    outer->addChild(spriteAt(3, 3), 1);
    EXPECT_EQ(draw(*outer), (Calls{"stencil 1", "quad @0,0", "content", "stencil 1", "quad @1,1", "content inverted",
                                   "quad @2,2", "end", "quad @3,3", "end"}));
}

TEST_F(ClippingTest, StencilEntersRunsAndLeavesWithTheClippingNode) {
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);

    RefPtr<Sprite> stencil = spriteAt(40, 46);
    // What the game does to reveal a cup's juice: the stencil moves while the content stays.
    stencil->runAction(MoveBy::create(1.0f, Vec2(0, 71)));
    RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
    EXPECT_FALSE(stencil->isRunning());

    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning()) << "the stencil enters with its clipping node";
    Director::getInstance()->mainLoop(0.5f);
    Director::getInstance()->mainLoop(0.5f);
    EXPECT_FLOAT_EQ(stencil->getPositionY(), 117.0f) << "its action ran";

    // A new stencil enters at once; the old one leaves, keeping what it has.
    RefPtr<Sprite> replacement = spriteAt(0, 0);
    clip->setStencil(replacement);
    EXPECT_TRUE(replacement->isRunning());
    EXPECT_FALSE(stencil->isRunning());

    replacement->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    clip->removeFromParent();
    EXPECT_FALSE(replacement->isRunning()) << "the stencil exits with its clipping node";
    EXPECT_EQ(replacement->getNumberOfRunningActions(), 0u) << "and is cleaned up with it";
}
