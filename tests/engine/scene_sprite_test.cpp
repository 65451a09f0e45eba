// Sprites: where the quad of a plain, trimmed, rotated or flipped frame lands and which texels it
// shows; premultiplied colour and cascading opacity in the submitted vertices; creation from files,
// frames and names (and what a missing one does), and the name it goes by while an animation runs;
// LayerColor's solid quad; SpriteBatchNode's children.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/actions/Animate.h"
#include "engine/assets/Animation.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPictures.h"

using namespace stage;

namespace {

// Keeps every quad with the texture and blend it was drawn with.
class RecordingRenderer : public Renderer {
public:
    struct Draw {
        const Texture2D* texture;
        Quad quad;
        BlendFunc blend;
    };
    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc blend) override {
        for (size_t i = 0; i < count; ++i) draws.push_back({texture, quads[i], blend});
    }
    void beginClipStencil(float) override {}
    void beginClipContent(bool) override {}
    void endClip() override {}
    std::vector<Draw> draws;
};

struct Pixel {
    uint8_t r, g, b, a;
    bool operator==(const Pixel&) const = default;
};

// An opaque picture whose every pixel has its own colour: r = x, g = y, b = tag.
std::vector<Pixel> distinctPicture(int w, int h, uint8_t tag) {
    std::vector<Pixel> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back({uint8_t(x), uint8_t(y), tag, 255});
    return p;
}

// An atlas of W x H transparent pixels into which pictures are copied, as a packer would.
class Atlas {
public:
    Atlas(int w, int h) : w_(w), h_(h), pixels_(size_t(w) * h, Pixel{0, 0, 0, 0}) {}
    // Copies a w x h picture to (x, y), turned 90 degrees clockwise when `rotated`: it then covers
    // h pixels across and w down, and the picture's top row becomes the footprint's right column.
    void put(const std::vector<Pixel>& picture, int w, int h, int x, int y, bool rotated) {
        for (int py = 0; py < h; ++py) {
            for (int px = 0; px < w; ++px) {
                int ax = rotated ? x + (h - 1 - py) : x + px;
                int ay = rotated ? y + px : y + py;
                pixels_[size_t(ay) * w_ + ax] = picture[size_t(py) * w + px];
            }
        }
    }
    RefPtr<Texture2D> texture() const {
        std::vector<uint8_t> bytes(pixels_.size() * 4);
        std::memcpy(bytes.data(), pixels_.data(), bytes.size());
        return Texture2D::createWithImage(Image::fromPremultipliedRgba(w_, h_, std::move(bytes)), "atlas.png");
    }

private:
    int w_, h_;
    std::vector<Pixel> pixels_;
};

// The texel a texture coordinate falls in.
Pixel texelAt(const Texture2D& t, float u, float v) {
    int x = static_cast<int>(u * t.getPixelsWide());
    int y = static_cast<int>(v * t.getPixelsHigh());
    const uint8_t* p = &t.getPixels()[(size_t(y) * t.getPixelsWide() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The texel shown at a corner of a quad: the corner's texture coordinate, nudged a little toward the
// middle so that it falls inside the corner texel and not on its edge.
Pixel texelAtCorner(const Texture2D& t, const Quad& q, const Vertex& corner) {
    float mu = (q.bl.u + q.br.u + q.tl.u + q.tr.u) / 4, mv = (q.bl.v + q.br.v + q.tl.v + q.tr.v) / 4;
    return texelAt(t, corner.u + (mu - corner.u) * 0.1f, corner.v + (mv - corner.v) * 0.1f);
}

void expectAt(const Vertex& v, float x, float y, const char* corner) {
    EXPECT_FLOAT_EQ(v.position.x, x) << corner;
    EXPECT_FLOAT_EQ(v.position.y, y) << corner;
}

class SpriteTest : public ::testing::Test {
protected:
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
        Director::resetInstance();
    }
    // Draws one node (and its children) with the identity as its parent's transform.
    std::vector<RecordingRenderer::Draw> drawn(Node& node) {
        RecordingRenderer renderer;
        node.visit(renderer, AffineTransform::IDENTITY);
        return renderer.draws;
    }
};

}  // namespace

TEST_F(SpriteTest, WholePictureCentredOnItsPosition) {
    Atlas atlas(64, 32);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(atlas.texture());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(64, 32));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    sprite->setPosition(100, 50);

    auto draws = drawn(*sprite);
    ASSERT_EQ(draws.size(), 1u);
    const Quad& q = draws[0].quad;
    expectAt(q.bl, 68, 34, "bl");
    expectAt(q.br, 132, 34, "br");
    expectAt(q.tl, 68, 66, "tl");
    expectAt(q.tr, 132, 66, "tr");
    // v = 0 is the top row of the picture, so the bottom corners sample v = 1.
    EXPECT_FLOAT_EQ(q.bl.u, 0); EXPECT_FLOAT_EQ(q.bl.v, 1);
    EXPECT_FLOAT_EQ(q.tr.u, 1); EXPECT_FLOAT_EQ(q.tr.v, 0);
    EXPECT_EQ(draws[0].texture, sprite->getTexture());
    EXPECT_EQ(draws[0].blend, kBlendPremultiplied);
}

// Frames of one atlas: placement of the drawn rectangle in the box (trim offset, flips) and, checked
// against the pixels the atlas really holds, which corner of the picture each corner of the quad
// shows.
TEST_F(SpriteTest, FramesShowTheirPictureUprightWhereverThePackerPutIt) {
    const int w = 5, h = 3;  // the picture: wider than tall, so a wrong turn cannot go unnoticed
    Atlas atlas(32, 16);
    std::vector<Pixel> upright = distinctPicture(w, h, 1), turned = distinctPicture(w, h, 2);
    atlas.put(upright, w, h, 2, 1, false);
    atlas.put(turned, w, h, 20, 4, true);
    RefPtr<Texture2D> texture = atlas.texture();

    struct Case {
        const char* name;
        bool rotated;
        Vec2 offset;
        Size original;
        bool flipX, flipY;
        float x0, y0;  // expected bottom-left of the drawn rectangle in the sprite's own space
    };
    const Case cases[] = {
        {"plain", false, {0, 0}, {5, 3}, false, false, 0, 0},
        {"trimmed", false, {2, -1}, {11, 7}, false, false, 5, 1},
        {"rotated", true, {0, 0}, {5, 3}, false, false, 0, 0},
        {"rotated and trimmed", true, {-1, 1}, {9, 9}, false, false, 1, 4},
        {"trimmed, flipped x", false, {2, -1}, {11, 7}, true, false, 1, 1},
        {"trimmed, flipped y", false, {2, -1}, {11, 7}, false, true, 5, 3},
        {"rotated, flipped both", true, {0, 0}, {5, 3}, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect rect = c.rotated ? Rect(20, 4, w, h) : Rect(2, 1, w, h);
        RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, rect, c.rotated, c.offset, c.original);
        RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frame.get());
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->getContentSize(), c.original);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);  // own space = world space

        auto draws = drawn(*sprite);
        ASSERT_EQ(draws.size(), 1u);
        const Quad& q = draws[0].quad;
        expectAt(q.bl, c.x0, c.y0, "bl");
        expectAt(q.tr, c.x0 + w, c.y0 + h, "tr");

        // Corners of the picture as it should appear: flips mirror it.
        const std::vector<Pixel>& pic = c.rotated ? turned : upright;
        auto picture = [&](int x, int y) { return pic[size_t(y) * w + x]; };
        int left = c.flipX ? w - 1 : 0, right = c.flipX ? 0 : w - 1;
        int top = c.flipY ? h - 1 : 0, bottom = c.flipY ? 0 : h - 1;
        EXPECT_EQ(texelAtCorner(*texture, q, q.tl), picture(left, top)) << "top-left";
        EXPECT_EQ(texelAtCorner(*texture, q, q.tr), picture(right, top)) << "top-right";
        EXPECT_EQ(texelAtCorner(*texture, q, q.bl), picture(left, bottom)) << "bottom-left";
        EXPECT_EQ(texelAtCorner(*texture, q, q.br), picture(right, bottom)) << "bottom-right";
    }
}

TEST_F(SpriteTest, ColourAndOpacityArePremultipliedAndCascadeOnlyWhereAsked) {
    Atlas atlas(4, 4);
    RefPtr<Node> parent = Node::create();
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 255));
    RefPtr<Sprite> sprite = Sprite::createWithTexture(atlas.texture());
    sprite->setColor(Color3B(200, 100, 50));
    sprite->setOpacity(128);
    parent->addChild(sprite);

    auto colourOf = [&] {
        auto draws = drawn(*parent);
        EXPECT_EQ(draws.size(), 1u);
        return draws.empty() ? Color4B() : draws[0].quad.tr.color;
    };
    // rgb * 128 / 255, rounded; the parent's look does not pass down by default.
    EXPECT_EQ(colourOf(), Color4B(100, 50, 25, 128));

    parent->setCascadeOpacityEnabled(true);  // 128 * 128 / 255 = 64
    EXPECT_EQ(colourOf(), Color4B(50, 25, 13, 64));

    parent->setCascadeColorEnabled(true);  // green taken out by the parent's colour
    EXPECT_EQ(colourOf(), Color4B(50, 0, 13, 64));

    sprite->setOpacity(0);
    EXPECT_EQ(colourOf(), Color4B(0, 0, 0, 0)) << "a transparent sprite still submits its quad (stencils use it)";
}

TEST_F(SpriteTest, SpriteFramesByNameAndThePictureTheyCameFrom) {
    Atlas atlas(16, 16);
    RefPtr<Texture2D> texture = atlas.texture();
    SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 4)), "a.png");
    SpriteFrameCache::getInstance().addSpriteFrame(
        SpriteFrame::create(texture, Rect(8, 0, 4, 6), true, Vec2(1, 0), Size(6, 6)), "b.png");

    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("a.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getResourceName(), "a.png");
    EXPECT_EQ(sprite->getContentSize(), Size(8, 4));

    sprite->setSpriteFrame("b.png");
    EXPECT_EQ(sprite->getResourceName(), "b.png");
    EXPECT_EQ(sprite->getContentSize(), Size(6, 6));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_TRUE(sprite->isFrameDisplayed(SpriteFrameCache::getInstance().getSpriteFrameByName("b.png").get()));
    EXPECT_FALSE(sprite->isFrameDisplayed(SpriteFrameCache::getInstance().getSpriteFrameByName("a.png").get()));

    ScopedLogCapture capture;
    sprite->setSpriteFrame("nope.png");
    EXPECT_TRUE(capture.contains("Sprite: no sprite frame nope.png"));
    EXPECT_EQ(sprite->getResourceName(), "b.png") << "a missing frame leaves the sprite as it was";
    EXPECT_EQ(sprite->getContentSize(), Size(6, 6));

    EXPECT_FALSE(Sprite::createWithSpriteFrameName("nope.png"));
    EXPECT_EQ(capture.lines().size(), 2u);

    // A frame set by pointer (what an animation does) goes by the name the cache has for it.
    sprite->setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName("a.png").get());
    EXPECT_EQ(sprite->getResourceName(), "a.png");
    EXPECT_EQ(sprite->getContentSize(), Size(8, 4));
}

TEST_F(SpriteTest, TheNameFollowsTheFrameAnAnimationShows) {
    Atlas atlas(16, 16);
    RefPtr<Texture2D> texture = atlas.texture();
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    cache.addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8)), "stand.png");
    std::vector<RefPtr<SpriteFrame>> walk;
    for (int i = 0; i < 3; ++i) {
        walk.push_back(SpriteFrame::createWithTexture(texture, Rect(float(i * 4), 8, 4, 4)));
        cache.addSpriteFrame(walk.back(), formatString("walk%d.png", i + 1));
    }
    RefPtr<Animation> animation = Animation::create(walk, 0.1f, 1);
    animation->setRestoreOriginalFrame(true);

    struct Case {
        const char* what;
        RefPtr<Sprite> sprite;
        const char* restored;  // the name once the animation has put the first picture back
    };
    const Case cases[] = {
        {"made from a frame name", Sprite::createWithSpriteFrameName("stand.png"), "stand.png"},
        // The frame put back is made of the picture's texture and rectangle; the cache does not hold
        // it, so the name given when the sprite was made comes back.
        {"made from a bare texture", Sprite::createWithTexture(texture, Rect(0, 0, 8, 8)), "atlas.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.sprite);
        RefPtr<Animate> animate = Animate::create(animation);
        animate->startWithTarget(c.sprite.get());
        const std::pair<float, const char*> steps[] = {{0.05f, "walk1.png"}, {0.1f, "walk2.png"}, {0.04f, "walk2.png"},
                                                       {0.06f, "walk3.png"}};
        for (const auto& [dt, name] : steps) {
            animate->step(dt);
            EXPECT_EQ(c.sprite->getResourceName(), name);
        }
        animate->stop();
        EXPECT_EQ(c.sprite->getResourceName(), c.restored);
    }

    // A frame the cache does not hold goes by its picture, named under the resources root as the game
    // names it; naming a frame again wins over it.
    FileUtils::getInstance().setResourceRoot("/game/Resources");
    RefPtr<Texture2D> picture = Texture2D::createWithImage(
        Image::fromPremultipliedRgba(2, 2, std::vector<uint8_t>(16, 255)), "/game/Resources/loading/wait2.png");
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("walk1.png");
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(picture, Rect(0, 0, 2, 2)).get());
    EXPECT_EQ(sprite->getResourceName(), "loading/wait2.png");
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 2, 2)).get());
    EXPECT_EQ(sprite->getResourceName(), "atlas.png") << "a picture from outside the resources keeps its path";
    sprite->setSpriteFrame(walk[2].get());
    EXPECT_EQ(sprite->getResourceName(), "walk3.png");
    sprite->setSpriteFrame("stand.png");
    EXPECT_EQ(sprite->getResourceName(), "stand.png");
    sprite->setTextureRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(sprite->getResourceName(), "stand.png") << "a rectangle of the same texture keeps the name";
}

TEST_F(SpriteTest, PlainPictureGivesAFrameThatRestoresIt) {
    Atlas atlas(16, 8);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(atlas.texture(), Rect(2, 2, 6, 4));
    RefPtr<SpriteFrame> original = sprite->getSpriteFrame();
    ASSERT_TRUE(original);
    EXPECT_EQ(original->getTexture(), sprite->getTexture());
    EXPECT_EQ(original->getRect(), Rect(2, 2, 6, 4));
    EXPECT_TRUE(sprite->isFrameDisplayed(original.get()));

    sprite->setTextureRect(Rect(0, 0, 16, 8));
    EXPECT_FALSE(sprite->isFrameDisplayed(original.get()));
    sprite->setSpriteFrame(original.get());
    EXPECT_EQ(sprite->getTextureRect(), Rect(2, 2, 6, 4));
    EXPECT_EQ(sprite->getContentSize(), Size(6, 4));

    EXPECT_FALSE(Sprite::create()->getSpriteFrame()) << "an empty sprite shows no frame";
}

TEST_F(SpriteTest, EmptySpriteDrawsNothingAndAColouredRectangleDrawsSolid) {
    RefPtr<Sprite> empty = Sprite::create();
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_TRUE(drawn(*empty).empty());

    empty->setTextureRect(Rect(0, 0, 10, 20));
    empty->setColor(Color3B::RED);
    auto draws = drawn(*empty);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, nullptr);
    EXPECT_EQ(draws[0].quad.bl.color, Color4B(255, 0, 0, 255));
    expectAt(draws[0].quad.bl, -5, -10, "bl");
}

TEST_F(SpriteTest, PictureFilesLoadThroughTheTextureCache) {
    stage::test::TempDir root("zg_sprite");
    std::vector<uint8_t> picture = stage::test::rgbaPng(6, 4, 200);
    ASSERT_FALSE(picture.empty());
    root.write("pic.png", picture);
    FileUtils::getInstance().setResourceRoot(root.path());

    RefPtr<Sprite> sprite = Sprite::create("pic.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getResourceName(), "pic.png");
    EXPECT_EQ(sprite->getContentSize(), Size(6, 4));
    EXPECT_EQ(Sprite::create("pic.png")->getTexture(), sprite->getTexture()) << "one texture per picture";
    RefPtr<Sprite> part = Sprite::create("pic.png", Rect(1, 1, 2, 2));
    EXPECT_EQ(part->getContentSize(), Size(2, 2));

    ScopedLogCapture capture;
    EXPECT_FALSE(Sprite::create("missing.png"));
    EXPECT_TRUE(capture.contains("Sprite: cannot load missing.png"));

    sprite->setTexture(std::string("missing.png"));
    EXPECT_EQ(sprite->getResourceName(), "pic.png") << "a missing picture leaves the sprite as it was";
}

TEST_F(SpriteTest, LayerColorFillsItsBoxFromItsBottomLeftCorner) {
    RefPtr<LayerColor> layer = LayerColor::create(Color4B(0, 0, 0, 200), 100, 50);
    layer->setPosition(10, 20);
    auto draws = drawn(*layer);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, nullptr);
    expectAt(draws[0].quad.bl, 10, 20, "bl");
    expectAt(draws[0].quad.tr, 110, 70, "tr");
    EXPECT_EQ(draws[0].quad.tl.color, Color4B(0, 0, 0, 200));

    layer->changeWidthAndHeight(30, 40);
    layer->setColor(Color3B(255, 255, 255));
    layer->setOpacity(51);
    draws = drawn(*layer);
    ASSERT_EQ(draws.size(), 1u);
    expectAt(draws[0].quad.tr, 40, 60, "tr after resize");
    EXPECT_EQ(draws[0].quad.tl.color, Color4B(51, 51, 51, 51));

    EXPECT_EQ(LayerColor::create(Color4B::WHITE)->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_EQ(LayerColor::create()->getOpacity(), 0) << "a plain colour layer starts transparent";
}

TEST_F(SpriteTest, BatchNodeTakesOnlySpritesOfItsTexture) {
    Atlas atlas(8, 8), other(8, 8);
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::createWithTexture(atlas.texture());
    ASSERT_TRUE(batch);
    batch->addChild(Sprite::createWithTexture(batch->getTexture(), Rect(0, 0, 4, 4)));
    batch->addChild(Sprite::createWithTexture(batch->getTexture(), Rect(4, 4, 4, 4)), 1, 7);
    EXPECT_EQ(batch->getChildrenCount(), 2u);
    EXPECT_TRUE(batch->getChildByTag(7));

    RefPtr<Sprite> stranger = Sprite::createWithTexture(other.texture());
    EXPECT_DEBUG_DEATH(batch->addChild(stranger), "batch");
    EXPECT_DEBUG_DEATH(batch->addChild(Node::create(), 0), "only sprites");
    Node* asNode = batch.get();  // Node asks the batch, so a plain Node pointer is checked too
    EXPECT_DEBUG_DEATH(asNode->addChild(Node::create(), 0, "plain"), "only sprites");
    EXPECT_EQ(batch->getChildrenCount(), 2u);

    auto draws = drawn(*batch);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, batch->getTexture());
    EXPECT_EQ(draws[1].texture, batch->getTexture());

    ScopedLogCapture capture;
    EXPECT_FALSE(SpriteBatchNode::create("missing.png"));
    EXPECT_TRUE(capture.contains("SpriteBatchNode: cannot load missing.png"));
}
