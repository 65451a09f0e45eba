// Scale9Sprite: where its nine parts land when stretched and which texels each one shows, for plain
// pictures, rectangles of them and rotated atlas frames; headless, through a recording renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Scale9Sprite.h"

using namespace stage;

namespace {

struct RecordingRenderer : Renderer {
    std::vector<Quad> quads;
    int calls = 0;
    void drawQuads(const Texture2D*, const Quad* q, size_t n, BlendFunc) override {
        quads.insert(quads.end(), q, q + n);
        ++calls;
    }
    void beginClipStencil(float) override {}
    void beginClipContent(bool) override {}
    void endClip() override {}
};

RefPtr<Texture2D> blankTexture(int w, int h) {
    return Texture2D::createWithImage(Image::fromStraightRgba(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255)), "t");
}

RecordingRenderer drawn(Scale9Sprite& s) {
    RecordingRenderer r;
    s.draw(r, AffineTransform::IDENTITY);
    return r;
}

// The quad whose bottom-left corner is at p.
const Quad* quadAt(const RecordingRenderer& r, Vec2 p) {
    for (const Quad& q : r.quads)
        if (std::abs(q.bl.position.x - p.x) < 1e-3f && std::abs(q.bl.position.y - p.y) < 1e-3f) return &q;
    return nullptr;
}

class Scale9Test : public ::testing::Test {
protected:
    void SetUp() override { Director::resetInstance(); }
    void TearDown() override { Director::resetInstance(); }
};

}  // namespace

TEST_F(Scale9Test, CornersKeepTheirSizeEdgesAndCentreStretch) {
    // The panel of the promotion list: rectangle (0, 0, 988, 170) of a picture, inner (20, 20, 948, 130).
    RefPtr<Texture2D> tex = blankTexture(1000, 200);
    RefPtr<SpriteFrame> frame = SpriteFrame::createWithTexture(tex, Rect{0, 0, 988, 170});
    RefPtr<Scale9Sprite> s = Scale9Sprite::createWithSpriteFrame(frame, Rect{20, 20, 948, 130});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), (Size{988, 170}));
    EXPECT_FLOAT_EQ(s->getInsetRight(), 20.0f);
    EXPECT_FLOAT_EQ(s->getInsetBottom(), 20.0f);
    s->setPreferredSize(Size{988, 208});
    RecordingRenderer r = drawn(*s);
    EXPECT_EQ(r.calls, 1);
    ASSERT_EQ(r.quads.size(), 9u);
    // Bottom-left corner: 20 x 20 points showing the picture's bottom-left 20 x 20 pixels.
    const Quad* bl = quadAt(r, {0, 0});
    ASSERT_NE(bl, nullptr);
    EXPECT_FLOAT_EQ(bl->tr.position.x, 20.0f);
    EXPECT_FLOAT_EQ(bl->tr.position.y, 20.0f);
    EXPECT_FLOAT_EQ(bl->bl.v, 170.0f / 200.0f);
    EXPECT_FLOAT_EQ(bl->tl.v, 150.0f / 200.0f);
    EXPECT_FLOAT_EQ(bl->tr.u, 20.0f / 1000.0f);
    // Left edge: stretched from 130 to 168 points high, same texels.
    const Quad* left = quadAt(r, {0, 20});
    ASSERT_NE(left, nullptr);
    EXPECT_FLOAT_EQ(left->tl.position.y, 188.0f);
    EXPECT_FLOAT_EQ(left->tl.v, 20.0f / 200.0f);
    EXPECT_FLOAT_EQ(left->bl.v, 150.0f / 200.0f);
    // Top-right corner ends at the box's corner and the picture's.
    const Quad* tr = quadAt(r, {968, 188});
    ASSERT_NE(tr, nullptr);
    EXPECT_FLOAT_EQ(tr->tr.position.x, 988.0f);
    EXPECT_FLOAT_EQ(tr->tr.position.y, 208.0f);
    EXPECT_FLOAT_EQ(tr->tr.u, 988.0f / 1000.0f);
    EXPECT_FLOAT_EQ(tr->tr.v, 0.0f);
}

TEST_F(Scale9Test, ZeroInsetsAreTheMiddleThirdAndSmallBoxesShrinkTheCaps) {
    RefPtr<Scale9Sprite> s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(blankTexture(90, 30), Rect{0, 0, 90, 30}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getEffectiveCapInsets(), (Rect{30, 10, 30, 10}));
    // 30 points wide: the two 30-point caps share it, the centre column vanishes.
    s->setContentSize(Size{30, 30});
    RecordingRenderer r = drawn(*s);
    EXPECT_EQ(r.quads.size(), 6u);
    float maxX = 0;
    for (const Quad& q : r.quads) maxX = std::max(maxX, q.tr.position.x);
    EXPECT_FLOAT_EQ(maxX, 30.0f);
    const Quad* bl = quadAt(r, {0, 0});
    ASSERT_NE(bl, nullptr);
    EXPECT_FLOAT_EQ(bl->br.position.x, 15.0f);
    EXPECT_FLOAT_EQ(bl->br.u, 30.0f / 90.0f) << "the cap shows all its texels, squeezed";
}

TEST_F(Scale9Test, RotatedFramesSampleTheTurnedFootprint) {
    // A 40 x 20 frame stored turned clockwise at (10, 5): it covers x 10..30, y 5..45 of the atlas.
    RefPtr<Texture2D> atlas = blankTexture(64, 64);
    RefPtr<SpriteFrame> frame = SpriteFrame::create(atlas, Rect{10, 5, 40, 20}, true, Vec2{}, Size{40, 20});
    RefPtr<Scale9Sprite> s = Scale9Sprite::createWithSpriteFrame(frame, Rect{10, 5, 20, 10});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), (Size{40, 20}));
    RecordingRenderer r = drawn(*s);
    ASSERT_EQ(r.quads.size(), 9u);
    // The picture's top-left corner is the footprint's top-right; its bottom-right the bottom-left.
    const Quad* topLeft = quadAt(r, {0, 15});
    ASSERT_NE(topLeft, nullptr);
    EXPECT_FLOAT_EQ(topLeft->tl.u, 30.0f / 64.0f);
    EXPECT_FLOAT_EQ(topLeft->tl.v, 5.0f / 64.0f);
    const Quad* bottomRight = quadAt(r, {30, 0});
    ASSERT_NE(bottomRight, nullptr);
    EXPECT_FLOAT_EQ(bottomRight->br.u, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(bottomRight->br.v, 45.0f / 64.0f);
}

TEST_F(Scale9Test, TintAndMissingPictures) {
    RefPtr<Scale9Sprite> s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(blankTexture(9, 9), Rect{0, 0, 9, 9}));
    s->setColor(Color3B{255, 0, 0});
    s->setOpacity(128);
    RecordingRenderer r = drawn(*s);
    ASSERT_FALSE(r.quads.empty());
    EXPECT_EQ(r.quads[0].bl.color, (Color4B{128, 0, 0, 128}));
    EXPECT_EQ(Scale9Sprite::create("no-such-picture.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    RecordingRenderer empty = drawn(*Scale9Sprite::create());
    EXPECT_EQ(empty.calls, 0);
}
