// The scene graph drawn offscreen, checked at chosen pixels: sprites (position, anchor, tint,
// opacity, atlas frames that are rotated, trimmed or flipped), z-order, sprite batches, colour layers,
// clipping nodes, labels and the exact-fit stretch.
#include <gtest/gtest.h>

#include <set>

#include "engine/assets/SpriteFrame.h"
#include "engine/render/CountingRenderer.h"
#include "engine/render/internal/TextRasterizer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/render/RenderTestSupport.h"

using namespace render_test;

namespace {

// kBlack also stands for bare background: probes outside a shape expect it.
const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
const Color4B kBlack = Color4B::BLACK;

// One texture pixel becomes one point, so w and h are also the sprite's size in the scene.
RefPtr<Sprite> solidSprite(int w, int h, Color4B color) { return Sprite::createWithTexture(solidTexture(w, h, color)); }

}  // namespace

// Probes one pixel inside two opposite corners and one pixel outside each side, so a box that is
// shifted or has the wrong size by more than a pixel or so fails.
TEST_F(RenderTest, SpriteSitsAtItsPositionByItsAnchor) {
    struct Case {
        Vec2 anchor;
        Rect expectedBox;  // in pixels of the 1024 x 576 target
    };
    // The box starts at position minus anchor times size: for anchor (0.5, 0.5) that is 300 - 50 =
    // 250 and 300 - 20 = 280, for (1, 1) it is 200 and 260.
    for (Case c : {Case{{0.5f, 0.5f}, {250, 280, 100, 40}}, Case{{0, 0}, {300, 300, 100, 40}}, Case{{1, 1}, {200, 260, 100, 40}}}) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y);
        // The sprite of the case before would otherwise still light pixels that must be black.
        scene->removeAllChildren();
        RefPtr<Sprite> s = solidSprite(100, 40, kRed);
        s->setAnchorPoint(c.anchor);
        s->setPosition(300, 300);
        scene->addChild(s);
        Rect b = c.expectedBox;
        EXPECT_TRUE(colorNear(frameAt(int(b.getMinX()) + 1, int(b.getMinY()) + 1), kRed));
        EXPECT_TRUE(colorNear(target->readPixel(int(b.getMaxX()) - 1, int(b.getMaxY()) - 1), kRed));
        EXPECT_TRUE(colorNear(target->readPixel(int(b.getMinX()) - 1, int(b.getMidY())), kBlack));
        EXPECT_TRUE(colorNear(target->readPixel(int(b.getMaxX()) + 1, int(b.getMidY())), kBlack));
        EXPECT_TRUE(colorNear(target->readPixel(int(b.getMidX()), int(b.getMaxY()) + 1), kBlack));
        EXPECT_TRUE(colorNear(target->readPixel(int(b.getMidX()), int(b.getMinY()) - 1), kBlack));
    }
    // Scaled and rotated 90 degrees clockwise about the centre: 100 x 40 becomes 80 x 200 pixels.
    scene->removeAllChildren();
    RefPtr<Sprite> s = solidSprite(100, 40, kGreen);
    s->setPosition(512, 288);
    s->setScale(2.0f);
    s->setRotation(90.0f);
    scene->addChild(s);
    // The turned box covers x 472..552 and y 188..388. The first probe (474, 386) lies 2 pixels
    // inside its top-left corner, the next two lie 2 pixels outside the left and top edges.
    EXPECT_TRUE(colorNear(frameAt(512 - 38, 288 + 98), kGreen));
    EXPECT_TRUE(colorNear(target->readPixel(512 - 42, 288), kBlack));
    EXPECT_TRUE(colorNear(target->readPixel(512, 288 + 102), kBlack));
}

// Each case draws one sprite over black, where the result equals the premultiplied colour: channel
// times tint times alpha.
TEST_F(RenderTest, TintAndOpacityArePremultiplied) {
    struct Case {
        Color3B tint;
        uint8_t opacity;
        Color4B textureColor;  // straight
        Color4B expected;      // over black
    };
    // Worked for the fourth case: white tinted (0, 255, 255) stays at 0, 255, 255, and opacity 128
    // scales that to 0, 128, 128. The fifth gets its 128 from the texture's own alpha instead. The
    // expected alpha is 255 because the background is opaque.
    for (Case c : {Case{Color3B::WHITE, 255, kWhite, kWhite}, Case{Color3B::RED, 255, kWhite, kRed},
                   Case{Color3B::WHITE, 128, kWhite, {128, 128, 128, 255}}, Case{{0, 255, 255}, 128, kWhite, {0, 128, 128, 255}},
                   Case{Color3B::WHITE, 255, {255, 0, 0, 128}, {128, 0, 0, 255}},
                   Case{{128, 128, 128}, 255, {0, 0, 255, 255}, {0, 0, 128, 255}}}) {
        SCOPED_TRACE(testing::Message() << "opacity " << int(c.opacity) << " tint " << int(c.tint.r) << "," << int(c.tint.g));
        scene->removeAllChildren();
        RefPtr<Sprite> s = solidSprite(64, 64, c.textureColor);
        s->setPosition(100, 100);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        scene->addChild(s);
        EXPECT_TRUE(colorNear(frameAt(100, 100), c.expected));
    }
    // Opacity cascades to children when the parent asks for it.
    scene->removeAllChildren();
    RefPtr<Sprite> parent = solidSprite(10, 10, kWhite);
    parent->setPosition(600, 300);
    // Without this flag the child would keep its own opacity of 255 and show as full white.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    RefPtr<Sprite> child = solidSprite(10, 10, kWhite);
    // Child positions count from the parent's lower-left corner, here (595, 295), so the child's
    // centre lands on (700, 300).
    child->setPosition(105, 5);  // 100 points to the right of the parent's centre
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_TRUE(colorNear(frameAt(700, 300), Color4B{128, 128, 128, 255}));
}

TEST_F(RenderTest, AtlasFramesRotatedTrimmedAndFlipped) {
    // A 20 x 10 frame stored turned clockwise at (30, 5) of a 64 x 64 atlas, so it covers 10 across and
    // 20 down. The frame itself: top-left quarter blue, bottom-left red, right half green.
    const int fw = 20, fh = 10;
    // y counts down from the top of the frame here, as in the picture, while scene positions below
    // count up.
    auto frameColor = [&](int x, int y) { return x >= fw / 2 ? kGreen : (y < fh / 2 ? kBlue : kRed); };
    RefPtr<Texture2D> atlas = paintedTexture(64, 64, [&](int x, int y) {
        int sx = x - 30, sy = y - 5;
        // The stored block is fh wide and fw high. The rest of the atlas is white, a colour no
        // check expects, so sampling beyond the frame would show up.
        if (sx < 0 || sx >= fh || sy < 0 || sy >= fw) return Color4B{255, 255, 255, 255};
        // For example stored (0, 0) takes frame (0, 9), the red bottom-left corner: a clockwise
        // turn brings it to the top left.
        return frameColor(sy, fh - 1 - sx);  // stored(sx, sy) = frame(sy, h - 1 - sx)
    });
    // The rect gives the size before turning, 20 x 10, although the stored pixels cover 10 x 20;
    // the `true` marks the frame as turned.
    RefPtr<SpriteFrame> rotated = SpriteFrame::create(atlas, Rect{30, 5, fw, fh}, true, Vec2{0, 0}, Size{fw, fh});
    ASSERT_NE(rotated, nullptr);

    RefPtr<Sprite> s = Sprite::createWithSpriteFrame(rotated);
    s->setPosition(200, 200);
    s->setScale(4.0f);  // 80 x 40 points: x 160..240, y 180..220
    scene->addChild(s);
    // (175, 212) is 15 / 4 = 3.75 frame pixels from the left and 32 / 4 = 8 from the bottom, so in
    // the top-left quarter, which is blue.
    EXPECT_TRUE(colorNear(frameAt(175, 212), kBlue));
    EXPECT_TRUE(colorNear(target->readPixel(175, 188), kRed));
    EXPECT_TRUE(colorNear(target->readPixel(225, 212), kGreen));
    EXPECT_TRUE(colorNear(target->readPixel(225, 188), kGreen));
    EXPECT_TRUE(colorNear(target->readPixel(157, 200), kBlack));

    // Flipping mirrors the picture within its box and leaves the box in place, so the same probe
    // points serve again with their colours swapped.
    s->setFlippedX(true);
    EXPECT_TRUE(colorNear(frameAt(175, 212), kGreen));
    EXPECT_TRUE(colorNear(target->readPixel(225, 212), kBlue));
    EXPECT_TRUE(colorNear(target->readPixel(225, 188), kRed));
    // Undone first so that the next checks see the vertical flip alone.
    s->setFlippedX(false);
    s->setFlippedY(true);
    EXPECT_TRUE(colorNear(frameAt(175, 212), kRed));
    EXPECT_TRUE(colorNear(target->readPixel(175, 188), kBlue));

    // Trimmed: the 20 x 10 pixels were cut from a 30 x 10 picture, their centre 5 points right of its
    // centre. At scale 4 the box is x 440..560 and the pixels x 480..560.
    RefPtr<SpriteFrame> trimmed = SpriteFrame::create(atlas, Rect{30, 5, fw, fh}, true, Vec2{5, 0}, Size{30, fh});
    RefPtr<Sprite> t = Sprite::createWithSpriteFrame(trimmed);
    t->setPosition(500, 400);
    t->setScale(4.0f);
    scene->addChild(t);
    // The content size is that of the untrimmed picture, so anchor and position work as if nothing
    // had been cut away.
    EXPECT_EQ(t->getContentSize(), (Size{30, 10}));
    // x 470 is inside the sprite's box but left of the kept pixels, so the trimmed margin has to
    // stay empty.
    EXPECT_TRUE(colorNear(frameAt(470, 400), kBlack));
    EXPECT_TRUE(colorNear(target->readPixel(490, 410), kBlue));
    EXPECT_TRUE(colorNear(target->readPixel(550, 400), kGreen));
}

TEST_F(RenderTest, ZOrderDrawsNegativeChildrenUnderTheirParent) {
    // Parent red 100 x 100 at (300, 300); children overlap its right half.
    RefPtr<Sprite> parent = solidSprite(100, 100, kRed);
    // The parent's lower-left corner is (250, 250), the origin for the children: `under` covers x
    // 300..400, y 250..350 and `over` x 300..400, y 300..400.
    parent->setPosition(300, 300);
    RefPtr<Sprite> under = solidSprite(100, 100, kGreen);
    under->setPosition(100, 50);  // centred on the parent's right edge
    RefPtr<Sprite> over = solidSprite(100, 100, kBlue);
    over->setPosition(100, 100);  // centred on its top-right corner
    // Added before `under` although it is drawn after it, so the order of adding can't produce the
    // expected picture.
    parent->addChild(over, 1);
    parent->addChild(under, -1);
    scene->addChild(parent);
    EXPECT_TRUE(colorNear(frameAt(320, 280), kRed)) << "the parent covers its negative child";
    EXPECT_TRUE(colorNear(target->readPixel(380, 280), kGreen)) << "the negative child shows outside the parent";
    // (340, 340) lies in all three squares, whereas (380, 345) lies in the two children but right
    // of the parent.
    EXPECT_TRUE(colorNear(target->readPixel(340, 340), kBlue)) << "a positive child covers the parent";
    EXPECT_TRUE(colorNear(target->readPixel(380, 345), kBlue)) << "and the negative child";

    // Among siblings: a higher z is drawn later whatever the order of adding; reorder moves it.
    RefPtr<Sprite> a = solidSprite(50, 50, kWhite);
    RefPtr<Sprite> b = solidSprite(50, 50, Color4B{255, 255, 0, 255});
    a->setPosition(700, 300);
    b->setPosition(700, 300);
    scene->addChild(a, 5);
    scene->addChild(b, 2);
    EXPECT_TRUE(colorNear(frameAt(700, 300), kWhite));
    scene->reorderChild(b, 6);
    EXPECT_TRUE(colorNear(frameAt(700, 300), Color4B{255, 255, 0, 255}));
}

// The children share one texture, which is what lets them go out together; their differing z
// values must not split the batch.
TEST_F(RenderTest, SpriteBatchNodeDrawsItsChildrenInOneCall) {
    RefPtr<Texture2D> atlas = solidTexture(32, 32, kGreen);
    RefPtr<SpriteBatchNode> batch = SpriteBatchNode::createWithTexture(atlas);
    ASSERT_NE(batch, nullptr);
    for (int i = 0; i < 50; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(atlas, Rect{0, 0, 16, 16});
        // Runs from x 20 to 20 + 49 * 20 = 1000, the two ends that are probed below.
        s->setPosition(float(20 + i * 20), 100);
        // Gives z -1, 0, 1 in turn, so the batch has to sort its children.
        batch->addChild(s, i % 3 - 1);
    }
    scene->addChild(batch);
    RefPtr<Sprite> other = solidSprite(16, 16, kRed);
    other->setPosition(500, 500);
    scene->addChild(other);
    EXPECT_TRUE(colorNear(frameAt(20, 100), kGreen));
    EXPECT_TRUE(colorNear(target->readPixel(1000, 100), kGreen));
    EXPECT_EQ(target->getRenderer().getFrameStats().drawCalls, 2u) << "the batch, then the other sprite";
    // 50 children and the one separate sprite.
    EXPECT_EQ(target->getRenderer().getFrameStats().quads, 51u);
}

TEST_F(RenderTest, LayerColorFillsItsBoxWithItsOpacity) {
    // Created without a size, this layer has to fill the design space: the white probes around the
    // veil rely on it.
    RefPtr<LayerColor> white = LayerColor::create(kWhite);
    scene->addChild(white);
    // A layer is placed by its lower-left corner, so the veil covers x 100..300 and y 50..150.
    RefPtr<LayerColor> veil = LayerColor::create(Color4B{0, 0, 255, 128}, 200, 100);
    veil->setPosition(100, 50);
    scene->addChild(veil);
    // Opacity 128 lets 127 / 255 of the white through: red and green become 127, and blue is 128 +
    // 127 = 255.
    EXPECT_TRUE(colorNear(frameAt(150, 100), Color4B{127, 127, 255, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(310, 100), kWhite));
    EXPECT_TRUE(colorNear(target->readPixel(150, 160), kWhite));
    veil->setOpacity(0);
    EXPECT_TRUE(colorNear(frameAt(150, 100), kWhite));
    // Full opacity has to come back before the colour check, or the white below would still show
    // through.
    veil->setOpacity(255);
    veil->setColor(Color3B::BLACK);
    EXPECT_TRUE(colorNear(frameAt(150, 100), kBlack));
}

TEST_F(RenderTest, InvertedClippingHidesContentInsideTheStencilsOpaquePixels) {
    // The game's spotlight: a dark veil everywhere except in the shape of a picture. The stencil
    // picture is 100 x 100, opaque only in its left half.
    RefPtr<Texture2D> shape = paintedTexture(100, 100, [](int x, int) { return x < 50 ? kWhite : Color4B{0, 0, 0, 0}; });
    // The stencil is given to the clipping node and not added to the scene, so it shapes the
    // content without being seen itself.
    RefPtr<Sprite> stencil = Sprite::createWithTexture(shape);
    stencil->setPosition(300, 300);  // x 250..350, opaque 250..300
    RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    // At threshold 0 a stencil pixel counts as soon as its alpha is above 0, which leaves out the
    // transparent right half.
    clip->setAlphaThreshold(0.0f);
    // The red layer fills the design space, so red or black at a probe tells directly whether the
    // content is shown there.
    clip->addChild(LayerColor::create(kRed));
    scene->addChild(clip);

    EXPECT_TRUE(colorNear(frameAt(270, 300), kBlack)) << "inside the opaque pixels: hidden";
    EXPECT_TRUE(colorNear(target->readPixel(330, 300), kRed)) << "transparent stencil pixels do not count";
    EXPECT_TRUE(colorNear(target->readPixel(100, 100), kRed)) << "outside the stencil: shown";
    EXPECT_TRUE(colorNear(target->readPixel(270, 400), kRed));

    // With the default threshold the whole quad counts.
    clip->setAlphaThreshold(1.0f);
    // (330, 300) was red a moment ago; now the transparent half counts as stencil too and, being
    // inverted, hides the content.
    EXPECT_TRUE(colorNear(frameAt(330, 300), kBlack));
    // Not inverted: only inside.
    clip->setInverted(false);
    // Back to 0, or the transparent half would count as inside and show red at (330, 300).
    clip->setAlphaThreshold(0.0f);
    EXPECT_TRUE(colorNear(frameAt(270, 300), kRed));
    EXPECT_TRUE(colorNear(target->readPixel(330, 300), kBlack));
    EXPECT_TRUE(colorNear(target->readPixel(100, 100), kBlack));
    // A moving stencil reveals the content bit by bit.
    stencil->setPositionY(350);  // opaque part now y 300..400
    // The change to the stencil is enough: the next frame clips to its new place. y 280 falls out
    // of the shape and y 380, above the old one, comes in.
    EXPECT_TRUE(colorNear(frameAt(270, 280), kBlack));
    EXPECT_TRUE(colorNear(target->readPixel(270, 380), kRed));
}

TEST_F(RenderTest, LabelPixelsFallInsideItsBox) {
    // Labels need a rasterizer to turn text into pixels, so it is installed before the label is
    // made and shut down at the end of the test.
    ASSERT_TRUE(installSystemTextRasterizer());
    RefPtr<Label> label = Label::createWithSystemFont("字", "", 64);
    ASSERT_NE(label, nullptr);
    label->setPosition(512, 288);
    scene->addChild(label);
    drawFrame(*target);
    Rect box = label->getBoundingBox();
    // The limits are wide because the glyph's exact size depends on the system's font.
    EXPECT_GT(box.size.width, 40.0f);
    EXPECT_GT(box.size.height, 50.0f);
    EXPECT_LT(box.size.width, 100.0f);
    EXPECT_LT(box.size.height, 120.0f);

    // Lit pixels: many inside the box, none outside.
    std::vector<uint8_t> px = target->readPixels();
    // The pixels come with the top row first while y counts up, hence 575 - y: y 0 is the last
    // row. The + 1 picks the green channel. `px` is captured by reference, so the lambda reads the
    // new picture after `px` is assigned again.
    auto lit = [&](int x, int y) { return px[(size_t(575 - y) * 1024 + size_t(x)) * 4 + 1] > 128; };
    std::set<std::pair<int, int>> first;
    int outside = 0;
    // The window is 260 x 280 around the label's centre, well beyond the largest box accepted
    // above, so stray pixels near the box are found.
    for (int y = 150; y < 430; ++y)
        for (int x = 380; x < 640; ++x) {
            if (!lit(x, y)) continue;
            // Tests the pixel's centre, half a point in from its lower-left corner.
            if (box.containsPoint(Vec2{float(x) + 0.5f, float(y) + 0.5f})) first.insert({x, y});
            else ++outside;
        }
    EXPECT_GT(first.size(), 300u);
    EXPECT_EQ(outside, 0);

    // A different character lights different pixels: real glyphs, not a box for a missing one.
    label->setString("学");
    drawFrame(*target);
    px = target->readPixels();
    size_t same = 0, litNow = 0;
    for (int y = 150; y < 430; ++y)
        for (int x = 380; x < 640; ++x)
            if (lit(x, y)) {
                ++litNow;
                // Counts pixels lit in both pictures; count() on a set gives 0 or 1.
                same += first.count({x, y});
            }
    EXPECT_GT(litNow, 300u);
    // The overlap is measured against the smaller glyph, so a thin one lying wholly inside a thick
    // one would still be taken as the same.
    EXPECT_LT(double(same), 0.8 * double(std::min(litNow, first.size())));

    // The text colour and the node's opacity both apply.
    label->setTextColor(Color4B{255, 0, 0, 255});
    label->setString("一");
    drawFrame(*target);
    // Read again because the new string changes the label's size.
    Rect b = label->getBoundingBox();
    px = target->readPixels();
    int red = 0, other = 0;
    for (int y = int(b.getMinY()); y < int(b.getMaxY()); ++y)
        for (int x = int(b.getMinX()); x < int(b.getMaxX()); ++x) {
            const uint8_t* p = &px[(size_t(575 - y) * 1024 + size_t(x)) * 4];
            // Smoothed edge pixels over black are darker reds and count in neither group. Green or
            // blue above 30 means that the text colour was not applied cleanly.
            if (p[0] > 200 && p[1] < 30 && p[2] < 30) ++red;
            else if (p[1] > 30 || p[2] > 30) ++other;
        }
    EXPECT_GT(red, 50);
    EXPECT_EQ(other, 0);
    shutdownSystemTextRasterizer();
}

TEST_F(RenderTest, LabelWithDimensionsAlignsItsTextInTheBox) {
    ASSERT_TRUE(installSystemTextRasterizer());
    RefPtr<Label> label = Label::createWithSystemFont("一", "", 40, Size{300, 100}, TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    // With the anchor at the lower-left corner, the position is the corner of the box and the
    // limits below can be read off directly.
    label->setAnchorPoint(Vec2{0, 0});
    label->setPosition(100, 100);  // box x 100..400, y 100..200
    scene->addChild(label);
    drawFrame(*target);
    EXPECT_EQ(label->getContentSize(), (Size{300, 100}));
    std::vector<uint8_t> px = target->readPixels();
    int minX = 1024, maxY = -1;
    // Scans the whole picture, since the label is alone in the scene and a lit pixel can only be
    // its text.
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 1024; ++x)
            if (px[(size_t(575 - y) * 1024 + size_t(x)) * 4] > 128) {
                minX = std::min(minX, x);
                maxY = std::max(maxY, y);
            }
    // The 40-point character fits in the last 100 points of the box, x 300..400; centred or
    // left-aligned text would start further left.
    EXPECT_GT(minX, 300) << "right-aligned: the stroke sits at the right of the box";
    // y counts up, so maxY is the highest lit row, and it must stay below the box's middle at 150.
    EXPECT_LT(maxY, 150) << "bottom-aligned";
    shutdownSystemTextRasterizer();
}

TEST(RenderExactFitScene, SpritesStretchWithTheDesignSpaceOn1280x720) {
    // This test doesn't use the fixture, so it starts from a fresh Director itself and resets it
    // again at the end.
    Director::resetInstance();
    auto target = OffscreenTarget::create(Size{1280, 720});
    ASSERT_NE(target, nullptr);
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    RefPtr<Sprite> s = solidSprite(100, 100, kRed);
    s->setPosition(512, 288);
    scene->addChild(s);
    RefPtr<Sprite> corner = solidSprite(10, 10, kGreen);
    // Anchored by its top-right corner to the far corner of the design space, so it must touch the
    // last pixel of the target.
    corner->setAnchorPoint(Vec2{1, 1});
    corner->setPosition(1024, 576);
    scene->addChild(corner);
    drawFrame(*target);
    // 100 points are 125 pixels both ways here (1280 / 1024 = 720 / 576 = 1.25).
    EXPECT_TRUE(colorNear(target->readPixel(640 - 60, 360 - 60), kRed));
    // Half of 125 is 62.5, so an offset of 60 pixels from the centre is inside the square and 65
    // is outside.
    EXPECT_TRUE(colorNear(target->readPixel(640 + 60, 360 + 60), kRed));
    EXPECT_TRUE(colorNear(target->readPixel(640 - 65, 360), kBlack));
    EXPECT_TRUE(colorNear(target->readPixel(640, 360 + 65), kBlack));
    EXPECT_TRUE(colorNear(target->readPixel(1279, 719), kGreen));
    // 10 points are 12.5 pixels, so the corner square covers x from 1267.5 and y from 707.5: 1268
    // is in, 1265 is out.
    EXPECT_TRUE(colorNear(target->readPixel(1268, 708), kGreen));
    EXPECT_TRUE(colorNear(target->readPixel(1265, 719), kBlack));
    target.reset();
    Director::resetInstance();
}

// Draw calls without a GPU: the counting renderer sees the same batches through the Director.
TEST(RenderCounting, CountsTheScenesBatchesHeadless) {
    Director::resetInstance();
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    RefPtr<Texture2D> atlas = solidTexture(8, 8, kGreen);
    // All ten use the same texture and follow one another, so they can merge into one batch.
    for (int i = 0; i < 10; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(atlas);
        s->setPosition(float(i * 10), 10);
        scene->addChild(s);
    }
    RefPtr<ClippingNode> clip = ClippingNode::create(Sprite::createWithTexture(atlas));
    clip->addChild(Sprite::createWithTexture(atlas));
    scene->addChild(clip);
    CountingRenderer counting;
    // Turned on before the frame so that the quads' corner positions are kept for the last check.
    counting.setRecordingQuads(true);
    // The Director gets the address of a local object, so it is set back to null once the frame is
    // counted.
    Director::getInstance()->setRenderer(&counting);
    // Both sizes are the same, so recorded positions are in plain design points.
    counting.beginFrame(Size{1024, 576}, Size{1024, 576});
    Director::getInstance()->mainLoop(1.0f / 60.0f);
    counting.endFrame();
    Director::getInstance()->setRenderer(nullptr);
    // 10 sprites, the stencil, the clipped sprite.
    EXPECT_EQ(counting.getFrameStats().drawCalls, 3u);
    // 10 + 1 + 1: the stencil is a quad too, although it only marks where the content may show.
    EXPECT_EQ(counting.getFrameStats().quads, 12u);
    EXPECT_EQ(counting.getFrameStats().clips, 1u);
    ASSERT_EQ(counting.getDrawCalls().size(), 3u);
    // The order is fixed: call 0 is the ten sprites, call 1 marks the stencil, and call 2 draws
    // the content inside one level of clipping.
    EXPECT_TRUE(counting.getDrawCalls()[1].markingStencil);
    EXPECT_EQ(counting.getDrawCalls()[2].clipDepth, 1u);
    // Quad 3 is the fourth sprite, centred at x 30 and 8 points wide, so its left edge is at 26.
    EXPECT_FLOAT_EQ(counting.getRecordedQuads()[3].bl.position.x, 30.0f - 4.0f);
    Director::resetInstance();
}
