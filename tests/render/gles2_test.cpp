// The GLES2 backend on an offscreen EGL target: the context it gets, premultiplied colour, texture
// orientation, the exact-fit projection, batching, stencil clipping, texture lifetime and PNG output.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/CountingRenderer.h"
#include "tests/render/RenderTestSupport.h"

using namespace render_test;

namespace {

// A node that draws whatever the test gives it, in world coordinates.
class DrawNode : public Node {
public:
    // Runs anew each time the scene is drawn, so a test changes the next frame by replacing it or
    // by changing a variable it captured by reference. Such variables must live as long as frames
    // are drawn.
    std::function<void(Renderer&)> onDraw;
    // The node's transform is ignored: quads land where the callback puts them, in design points.
    void draw(Renderer& renderer, const AffineTransform&) override {
        if (onDraw) onDraw(renderer);
    }
};

// The scene keeps the node as its child, so the result can be dropped; a test holds on to it only
// to swap onDraw later.
RefPtr<DrawNode> addDrawNode(Scene* scene, std::function<void(Renderer&)> onDraw) {
    RefPtr<DrawNode> node = makeRef<DrawNode>();
    node->onDraw = std::move(onDraw);
    scene->addChild(node);
    return node;
}

}  // namespace

TEST_F(RenderTest, ContextIsGLES2WithRGBA8Depth24Stencil8) {
    OffscreenTarget::ContextInfo info = target->getContextInfo();
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(info.glVersion.rfind("OpenGL ES ", 0), 0u) << info.glVersion;
    EXPECT_EQ(info.clientVersion, 2);
    EXPECT_EQ(info.redBits, 8);
    EXPECT_EQ(info.greenBits, 8);
    EXPECT_EQ(info.blueBits, 8);
    EXPECT_EQ(info.alphaBits, 8);
    EXPECT_EQ(info.depthBits, 24);
    EXPECT_EQ(info.stencilBits, 8);
    EXPECT_EQ(target->getRenderer().getStencilBits(), 8);
}

TEST_F(RenderTest, SolidQuadsBlendPremultipliedOverTheClearColour) {
    addDrawNode(scene, [](Renderer& r) {
        Quad opaque = rectQuad({100, 100, 100, 100}, Color4B{255, 0, 0, 255});
        // Half-transparent green, premultiplied: (0, 128, 0, 128) over black gives (0, 128, 0).
        Quad half = rectQuad({300, 100, 100, 100}, Color4B{0, 128, 0, 128});
        r.drawQuads(nullptr, &opaque, 1, kBlendPremultiplied);
        r.drawQuads(nullptr, &half, 1, kBlendPremultiplied);
        // Half-transparent white over the red square.
        Quad over = rectQuad({150, 150, 100, 100}, Color4B{128, 128, 128, 128});
        // Must come after the red square, which it blends over: red is 128 + 255 * (1 - 128/255) =
        // 255, green and blue are 128 + 0 = 128.
        r.drawQuads(nullptr, &over, 1, kBlendPremultiplied);
    });
    // Nothing has been drawn yet: the callback above first runs inside frameAt(), so the clear
    // colour is in place for that frame.
    target->getRenderer().setClearColor(Color4F{0, 0, 0, 1});
    // frameAt() draws the frame and reads one pixel; the readPixel() calls after it look at that
    // same picture without drawing again.
    EXPECT_TRUE(colorNear(frameAt(120, 120), Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(350, 150), Color4B{0, 128, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(175, 175), Color4B{255, 128, 128, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(500, 400), Color4B{0, 0, 0, 255}));
    // Edges: the square covers x 100..199 exactly.
    EXPECT_TRUE(colorNear(target->readPixel(99, 120), Color4B::BLACK));
    // Pixel centres decide coverage: 100.5 is the first one inside an edge at 100, while 99.5 is
    // outside.
    EXPECT_TRUE(colorNear(target->readPixel(100, 120), Color4B{255, 0, 0, 255}));
    // x 140 stays left of the white square, which starts at 150 and would otherwise cover the
    // pixel at y 200.
    EXPECT_TRUE(colorNear(target->readPixel(140, 199), Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(140, 200), Color4B::BLACK));
}

TEST_F(RenderTest, TextureRowZeroIsTheTopOfTheQuad) {
    // Top half red, bottom half blue in the picture.
    RefPtr<Texture2D> tex = paintedTexture(8, 8, [](int, int y) { return y < 4 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255}; });
    addDrawNode(scene, [&](Renderer& r) {
        Quad q = rectQuad({0, 0, 80, 80});
        r.drawQuads(tex, &q, 1, kBlendPremultiplied);
    });
    // Target y runs upwards while picture rows run downwards. rectQuad() gives the top edge v = 0,
    // so y 70 of 80 has v of about 0.12, in the red rows, and y 10 has v of about 0.87, in the
    // blue ones.
    EXPECT_TRUE(colorNear(frameAt(40, 70), Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(40, 10), Color4B{0, 0, 255, 255}));
}

// A 2 x 1 picture, red beside blue, stretched over 200 points: smooth filtering blends the two at the
// middle, sharp filtering keeps the two halves pure. A change takes effect at the next draw of a
// texture that was uploaded already.
TEST_F(RenderTest, TextureFilteringIsSmoothByDefaultAndSharpOnRequest) {
    RefPtr<Texture2D> tex = paintedTexture(2, 1, [](int x, int) { return x == 0 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255}; });
    addDrawNode(scene, [&](Renderer& r) {
        Quad q = rectQuad({0, 0, 200, 20});
        r.drawQuads(tex, &q, 1, kBlendPremultiplied);
    });
    EXPECT_TRUE(tex->isAntiAliased());
    // The centre of pixel 90 has u = 90.5 / 200 = 0.4525, which lies 0.405 of the way from the red
    // texel's centre to the blue one's. Linear filtering gives roughly red 152 and blue 103; the
    // bounds below leave wide room for driver differences.
    const Color4B smooth = frameAt(90, 10);
    EXPECT_GT(smooth.r, 60) << "the middle mixes red and blue";
    EXPECT_GT(smooth.b, 30);
    tex->setAliasTexParameters();
    // With the nearest texel, u = 0.4525 falls in the left half and is pure red; pixel 110, at u =
    // 0.5525, falls in the right half and is pure blue.
    const Color4B sharp = frameAt(90, 10);
    EXPECT_TRUE(colorNear(sharp, Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(110, 10), Color4B{0, 0, 255, 255}));
    tex->setAntiAliasTexParameters();
    EXPECT_GT(frameAt(90, 10).b, 30);
}

// A plain TEST, since the fixture would make a 1024 x 576 target first. It therefore does the
// fixture's set-up and tear-down steps itself.
TEST(RenderExactFit, DesignSpaceStretchesOverA1280x720Target) {
    Director::resetInstance();
    auto target = OffscreenTarget::create(Size{1280, 720});
    ASSERT_NE(target, nullptr);
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // The bottom-left design quarter (512 x 288 points) must cover 640 x 360 pixels.
    addDrawNode(scene, [](Renderer& r) {
        Quad q = rectQuad({0, 0, 512, 288}, Color4B{255, 255, 0, 255});
        Quad corner = rectQuad({1014, 566, 10, 10}, Color4B{0, 255, 255, 255});
        r.drawQuads(nullptr, &q, 1, kBlendPremultiplied);
        r.drawQuads(nullptr, &corner, 1, kBlendPremultiplied);
    });
    drawFrame(*target);
    EXPECT_TRUE(colorNear(target->readPixel(0, 0), Color4B{255, 255, 0, 255}));
    // 1280 / 1024 and 720 / 576 are both 1.25, so the quad ends at pixel 640 across and 360 up:
    // (639, 359) is the last pixel inside it.
    EXPECT_TRUE(colorNear(target->readPixel(639, 359), Color4B{255, 255, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(641, 100), Color4B::BLACK));
    EXPECT_TRUE(colorNear(target->readPixel(100, 361), Color4B::BLACK));
    // 10 design points at the top right are 12.5 pixels.
    EXPECT_TRUE(colorNear(target->readPixel(1279, 719), Color4B{0, 255, 255, 255}));
    // The corner quad starts at 1014 * 1.25 = 1267.5 and 566 * 1.25 = 707.5. Pixel 1267 has its
    // centre right on that edge and could go either way, so the checks use 1268 inside and 1265
    // outside.
    EXPECT_TRUE(colorNear(target->readPixel(1268, 708), Color4B{0, 255, 255, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(1265, 705), Color4B::BLACK));
    // The same order as the fixture's TearDown: the target goes before the Director is reset.
    target.reset();
    Director::resetInstance();
}

// The same submissions through the GLES2 backend and the counting one give the same draw calls.
TEST_F(RenderTest, BatchesBreakOnlyOnTextureBlendAndClipping) {
    RefPtr<Texture2D> a = solidTexture(4, 4, Color4B{255, 0, 0, 255}, "a");
    RefPtr<Texture2D> b = solidTexture(4, 4, Color4B{0, 255, 0, 255}, "b");
    struct Case {
        const char* name;
        std::function<void(Renderer&)> submit;
        unsigned drawCalls;
    };
    // The cases submit this one quad over and over. Position plays no part in batching, so only
    // texture, blend mode, clipping and quad count differ between them.
    Quad q = rectQuad({10, 10, 10, 10});
    // The two draw calls expected for this many hold for any batch limit from 10000 up to 19999
    // quads.
    std::vector<Quad> many(20000, q);
    std::vector<Case> cases = {
        {"one texture, 100 submissions", [&](Renderer& r) { for (int i = 0; i < 100; ++i) r.drawQuads(a, &q, 1, kBlendPremultiplied); }, 1},
        {"alternating textures", [&](Renderer& r) { for (int i = 0; i < 10; ++i) r.drawQuads(i % 2 ? a : b, &q, 1, kBlendPremultiplied); }, 10},
        {"solid quads batch too", [&](Renderer& r) { for (int i = 0; i < 10; ++i) r.drawQuads(nullptr, &q, 1, kBlendPremultiplied); }, 1},
        {"blend change", [&](Renderer& r) {
             r.drawQuads(a, &q, 1, kBlendPremultiplied);
             r.drawQuads(a, &q, 1, kBlendAdditive);
             // Going back to the first blend mode opens a third batch. Quads are not moved into an
             // earlier batch of the same state, as that would change the order in which they
             // blend.
             r.drawQuads(a, &q, 1, kBlendPremultiplied);
         }, 3},
        {"clipping around the same texture", [&](Renderer& r) {
             r.drawQuads(a, &q, 1, kBlendPremultiplied);
             // Each clip step ends the batch before it, although the texture stays the same: one
             // draw call before the clip, one for the stencil shape, one for the content and one
             // after endClip(). The clip steps add none of their own to the count.
             r.beginClipStencil(1.0f);
             r.drawQuads(a, &q, 1, kBlendPremultiplied);
             r.beginClipContent(false);
             r.drawQuads(a, &q, 1, kBlendPremultiplied);
             r.endClip();
             r.drawQuads(a, &q, 1, kBlendPremultiplied);
         }, 4},
        {"20000 quads exceed one batch", [&](Renderer& r) { r.drawQuads(a, many.data(), many.size(), kBlendPremultiplied); }, 2},
        {"nothing", [](Renderer&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This renderer serves all the cases in turn, so its statistics must start over with each
        // frame. The counting renderer is made anew for each case.
        GLES2Renderer& gl = target->getRenderer();
        // The submissions come straight from the case and not from a scene, so the frame is opened
        // and closed by hand.
        target->beginFrame(Size{1024, 576});
        c.submit(gl);
        // The last batch may still be waiting for more quads when submit() returns, so the counts
        // are read only after the frame has ended.
        target->endFrame();
        CountingRenderer counting;
        counting.beginFrame(Size{1024, 576}, Size{1024, 576});
        c.submit(counting);
        counting.endFrame();
        EXPECT_EQ(gl.getFrameStats().drawCalls, c.drawCalls);
        EXPECT_EQ(counting.getFrameStats().drawCalls, c.drawCalls);
        // The table has no quad counts; here the two renderers are only held against each other.
        EXPECT_EQ(gl.getFrameStats().quads, counting.getFrameStats().quads);
    }
}

TEST_F(RenderTest, StencilClipsNormalInvertedAndNested) {
    // Stencil: a square 200..400 x 200..400. Content: red over the whole screen.
    auto clipped = [](bool inverted) {
        // `inverted` is captured by value because the returned callback outlives the call that
        // made it.
        return [inverted](Renderer& r) {
            Quad stencil = rectQuad({200, 200, 200, 200});
            Quad content = rectQuad({0, 0, 1024, 576}, Color4B{255, 0, 0, 255});
            // A clip takes a fixed order of calls: beginClipStencil(), the shape,
            // beginClipContent(), the content, endClip().
            r.beginClipStencil(1.0f);
            r.drawQuads(nullptr, &stencil, 1, kBlendPremultiplied);
            r.beginClipContent(inverted);
            r.drawQuads(nullptr, &content, 1, kBlendPremultiplied);
            r.endClip();
        };
    };
    RefPtr<DrawNode> node = addDrawNode(scene, clipped(false));
    EXPECT_TRUE(colorNear(frameAt(300, 300), Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(100, 100), Color4B::BLACK)) << "outside the stencil";
    node->onDraw = clipped(true);
    // The stencil quad is white, so black here shows two things: the content is kept out, and the
    // shape itself leaves no colour in the picture.
    EXPECT_TRUE(colorNear(frameAt(300, 300), Color4B::BLACK)) << "inverted: hidden inside";
    EXPECT_TRUE(colorNear(target->readPixel(100, 100), Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(500, 300), Color4B{255, 0, 0, 255}));

    // Nested: inside square A (0..500), outside square B (200..400): a frame-shaped region. After
    // both end, drawing is unclipped again.
    node->onDraw = [](Renderer& r) {
        Quad a = rectQuad({0, 0, 500, 500});
        Quad b = rectQuad({200, 200, 200, 200});
        Quad red = rectQuad({0, 0, 1024, 576}, Color4B{255, 0, 0, 255});
        Quad blue = rectQuad({900, 0, 124, 100}, Color4B{0, 0, 255, 255});
        r.beginClipStencil(1.0f);
        r.drawQuads(nullptr, &a, 1, kBlendPremultiplied);
        r.beginClipContent(false);
        // Opened inside the content of the first clip, so the shape B is added to A and does not
        // replace it.
        r.beginClipStencil(1.0f);
        r.drawQuads(nullptr, &b, 1, kBlendPremultiplied);
        // Inverts the inner clip only. The red quad covers the whole screen and must survive just
        // where a pixel is inside A and outside B.
        r.beginClipContent(true);
        r.drawQuads(nullptr, &red, 1, kBlendPremultiplied);
        // One endClip() for each beginClipStencil(), the inner clip first.
        r.endClip();
        r.endClip();
        // Lies wholly outside A (x from 900), so it shows only if both clips have really ended.
        r.drawQuads(nullptr, &blue, 1, kBlendPremultiplied);
    };
    EXPECT_TRUE(colorNear(frameAt(100, 100), Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(300, 300), Color4B::BLACK));
    // Outside B but also outside A: the inverted inner clip must not let content escape the outer
    // one.
    EXPECT_TRUE(colorNear(target->readPixel(600, 300), Color4B::BLACK));
    EXPECT_TRUE(colorNear(target->readPixel(950, 50), Color4B{0, 0, 255, 255}));
}

TEST_F(RenderTest, AlphaThresholdDecidesWhichStencilPixelsCount) {
    // Stencil picture: left half alpha 0.2, right half alpha 0.8, on a quad 0..512 x 0..576.
    RefPtr<Texture2D> mask = paintedTexture(2, 1, [](int x, int) { return Color4B{255, 255, 255, uint8_t(x == 0 ? 51 : 204)}; });
    struct Case {
        float threshold;
        bool leftCounts, rightCounts;
    };
    // A threshold of 1 switches the alpha test off, so even alpha 0.2 counts. Below 1 it is a real
    // comparison: 0 lets both halves through, 0.5 only the right one (0.8), and 0.9 neither.
    for (Case c : {Case{1.0f, true, true}, Case{0.0f, true, true}, Case{0.5f, false, true}, Case{0.9f, false, false}}) {
        SCOPED_TRACE(c.threshold);
        // The node of the previous round holds that round's `c` by reference, so it has to leave
        // the scene before the next frame is drawn.
        scene->removeAllChildren();
        addDrawNode(scene, [&](Renderer& r) {
            Quad stencil = rectQuad({0, 0, 512, 576});
            // Nearest-looking sampling: the two texels meet in the middle of the quad; the test
            // points are far from that seam.
            Quad content = rectQuad({0, 0, 1024, 576}, Color4B{0, 255, 0, 255});
            r.beginClipStencil(c.threshold);
            r.drawQuads(mask, &stencil, 1, kBlendPremultiplied);
            r.beginClipContent(false);
            r.drawQuads(nullptr, &content, 1, kBlendPremultiplied);
            r.endClip();
        });
        Color4B green{0, 255, 0, 255};
        // The texel centres lie at x 128 and 384, and filtering mixes the two alphas between them.
        // Pixels 20 and 490 are outside that span.
        EXPECT_TRUE(colorNear(frameAt(20, 300), c.leftCounts ? green : Color4B::BLACK));
        EXPECT_TRUE(colorNear(target->readPixel(490, 300), c.rightCounts ? green : Color4B::BLACK));
        EXPECT_TRUE(colorNear(target->readPixel(800, 300), Color4B::BLACK)) << "outside the stencil quad";
    }
}

TEST_F(RenderTest, TexturesUploadOnFirstUseAndAreFreedWithTheLastOwner) {
    RefPtr<Texture2D> tex = solidTexture(4, 4, Color4B{255, 255, 255, 255});
    EXPECT_EQ(tex->getBackendObject(), nullptr) << "nothing is uploaded before it is drawn";
    RefPtr<DrawNode> node = addDrawNode(scene, [&](Renderer& r) {
        Quad q = rectQuad({0, 0, 10, 10});
        // `tex` is captured by reference and tested because the test sets it to null later. A copy
        // in the callback would be one more owner and would keep the texture alive.
        if (tex) r.drawQuads(tex, &q, 1, kBlendPremultiplied);
    });
    drawFrame(*target);
    ASSERT_NE(tex->getBackendObject(), nullptr);
    // The GL name has to be fetched while the texture still exists; afterwards it is the only
    // handle left to ask GL about.
    GLuint name = target->getRenderer().getTextureName(tex);
    // glIsTexture() answers for the context that is current, so the target's own is selected
    // first.
    target->makeCurrent();
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_TRUE(tex->hasPixels()) << "the CPU copy stays for hit tests and other contexts";

    tex = nullptr;  // the last owner lets go
    // A frame is drawn before the check, so a deletion put off until the renderer next runs is
    // counted as well.
    drawFrame(*target);
    target->makeCurrent();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(RenderTest, OneTextureDrawsInTwoTargets) {
    RefPtr<Texture2D> tex = solidTexture(4, 4, Color4B{0, 0, 255, 255});
    addDrawNode(scene, [&](Renderer& r) {
        Quad q = rectQuad({0, 0, 1024, 576});
        r.drawQuads(tex, &q, 1, kBlendPremultiplied);
    });
    EXPECT_TRUE(colorNear(frameAt(10, 10), Color4B{0, 0, 255, 255}));
    // This target has a context of its own, so the picture has to be uploaded again there although
    // the first target has it already.
    auto second = OffscreenTarget::create(Size{64, 36});
    ASSERT_NE(second, nullptr);
    drawFrame(*second);
    EXPECT_TRUE(colorNear(second->readPixel(5, 5), Color4B{0, 0, 255, 255}));
    // Destroying the second target may take down only what belongs to it. frameAt() then makes the
    // first context current again before drawing.
    second.reset();
    // Back in the first target after the second context is gone.
    EXPECT_TRUE(colorNear(frameAt(10, 10), Color4B{0, 0, 255, 255}));
}

TEST_F(RenderTest, WritesTheFrameAsPNG) {
    addDrawNode(scene, [](Renderer& r) {
        Quad q = rectQuad({0, 288, 1024, 288}, Color4B{255, 128, 0, 255});  // top half orange
        r.drawQuads(nullptr, &q, 1, kBlendPremultiplied);
    });
    drawFrame(*target);
    std::string path = (std::filesystem::temp_directory_path() / "zg_render_png_test.png").string();
    ASSERT_TRUE(target->writePNG(path));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FileUtils::readFile(path, bytes));
    Image image = Image::decodePng(bytes.data(), bytes.size(), "shot");
    // Removed before the size checks, since a failing ASSERT returns at once and would leave the
    // file behind.
    std::remove(path.c_str());
    ASSERT_EQ(image.getWidth(), 1024);
    ASSERT_EQ(image.getHeight(), 576);
    // Picture rows count from the top, so the quad at y 288 to 576 fills rows 0 to 287. Row 10 is
    // therefore orange and row 500 is background, which shows that the file is not upside down.
    // Four bytes make a pixel.
    const uint8_t* top = &image.getPixels()[(10 * 1024 + 10) * 4];
    const uint8_t* bottom = &image.getPixels()[(500 * 1024 + 10) * 4];
    EXPECT_EQ(top[0], 255); EXPECT_EQ(top[1], 128); EXPECT_EQ(top[2], 0); EXPECT_EQ(top[3], 255);
    EXPECT_EQ(bottom[0], 0); EXPECT_EQ(bottom[1], 0); EXPECT_EQ(bottom[2], 0);

    // The capture starts after the successful write, so the message found can only come from the
    // failing one.
    ScopedLogCapture capture;
    EXPECT_FALSE(target->writePNG("/nonexistent-dir/x.png"));
    EXPECT_TRUE(capture.contains("cannot write"));
}

// Each Director frame a host runs is a frame of its own, cleared: a moving square leaves no trail, and
// the Director keeps the renderer it had.
TEST_F(RenderTest, DirectorFramesRunByTheHostAreClearedEachFrame) {
    float x = 100;
    addDrawNode(scene, [&](Renderer& r) {
        Quad q = rectQuad({x, 100, 50, 50}, Color4B{255, 255, 255, 255});
        r.drawQuads(nullptr, &q, 1, kBlendPremultiplied);
    });
    Director* director = Director::getInstance();
    runFrame(*target, 1.0f / 60.0f);
    // The callback reads `x` by reference, so the square moves without touching the node.
    x = 400;
    runFrame(*target, 1.0f / 60.0f);
    EXPECT_TRUE(colorNear(target->readPixel(425, 125), Color4B::WHITE));
    EXPECT_TRUE(colorNear(target->readPixel(125, 125), Color4B::BLACK)) << "the first frame was cleared away";
    // Two frames of one quad each, yet the count is 1: the statistics cover the last frame only.
    EXPECT_EQ(target->getRenderer().getFrameStats().drawCalls, 1u);
    // Just the two runFrame() calls count; starting the scene in SetUp adds no frame.
    EXPECT_EQ(director->getTotalFrames(), 2u);
    EXPECT_EQ(director->getRenderer(), nullptr) << "the Director draws through the target only for the frame";
}

// Untinted batches take a shader without colour; a batch with any tinted quad, and every batch
// after an untinted one, must still show its colours.
TEST_F(RenderTest, TintedAndUntintedQuadsMixWithinAndAcrossBatches) {
    RefPtr<Texture2D> white = solidTexture(4, 4, Color4B::WHITE, "white");
    RefPtr<Texture2D> other = solidTexture(4, 4, Color4B::WHITE, "other");
    addDrawNode(scene, [&](Renderer& r) {
        // rectQuad() colours a quad opaque white unless told otherwise, which is what makes it
        // untinted.
        Quad plain = rectQuad({0, 0, 100, 100});
        Quad red = rectQuad({100, 0, 100, 100}, Color4B{255, 0, 0, 255});
        Quad plain2 = rectQuad({200, 0, 100, 100});
        Quad halfGreen = rectQuad({300, 0, 100, 100}, Color4B{0, 128, 0, 128});
        r.drawQuads(white, &plain, 1, kBlendPremultiplied);
        r.drawQuads(white, &red, 1, kBlendPremultiplied);       // same batch as `plain`
        r.drawQuads(other, &plain2, 1, kBlendPremultiplied);    // an untinted batch
        r.drawQuads(white, &halfGreen, 1, kBlendPremultiplied); // a tinted one after it
    });
    EXPECT_TRUE(colorNear(frameAt(50, 50), Color4B::WHITE));
    EXPECT_TRUE(colorNear(target->readPixel(150, 50), Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(250, 50), Color4B::WHITE));
    EXPECT_TRUE(colorNear(target->readPixel(350, 50), Color4B{0, 128, 0, 255}));
    // The three batches are plain with red, then plain2 on the other texture, then halfGreen. The
    // first texture's return cannot join its earlier batch.
    EXPECT_EQ(target->getRenderer().getFrameStats().drawCalls, 3u);
    // The next frame starts with the colour attribute in whatever state the last batch left.
    EXPECT_TRUE(colorNear(frameAt(150, 50), Color4B{255, 0, 0, 255}));
}

// A texture with nothing to upload draws nothing and says so once, not every frame.
TEST_F(RenderTest, ATextureWithoutPixelsIsLoggedOnceAndSkipped) {
    RefPtr<Texture2D> tex = solidTexture(4, 4, Color4B::WHITE, "emptied.png");
    // Done before the first draw, so there is neither a CPU copy nor an uploaded one to fall back
    // on.
    tex->releasePixels();
    addDrawNode(scene, [&](Renderer& r) {
        Quad q = rectQuad({0, 0, 100, 100});
        r.drawQuads(tex, &q, 1, kBlendPremultiplied);
        Quad solid = rectQuad({200, 0, 100, 100}, Color4B{0, 0, 255, 255});
        r.drawQuads(nullptr, &solid, 1, kBlendPremultiplied);
    });
    ScopedLogCapture capture;
    // Three frames meet the same texture, so a message given on each would be counted three times
    // below.
    for (int i = 0; i < 3; ++i) drawFrame(*target);
    EXPECT_TRUE(colorNear(target->readPixel(50, 50), Color4B::BLACK));
    EXPECT_TRUE(colorNear(target->readPixel(250, 50), Color4B{0, 0, 255, 255})) << "the rest of the frame still draws";
    // Lines are counted, since merely finding the texture's name would not show a repeated
    // message.
    EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                            [](const std::string& l) { return l.find("emptied.png") != std::string::npos; }),
              1);
}

#ifdef NDEBUG
// Drawing that no host framed is a programmer's mistake (a debug build asserts): the GL state is not
// set up, so nothing may reach the device. It is dropped, said once, and framed frames draw as ever.
TEST_F(RenderTest, DrawingOutsideAFrameIsDroppedAndSaidOnce) {
    GLES2Renderer& gl = target->getRenderer();
    // The scene is empty, so this frame leaves a black picture and statistics of zero, against
    // which the dropped calls are measured.
    drawFrame(*target);  // a frame that ended: what follows is outside any
    target->makeCurrent();
    ScopedLogCapture capture;
    Quad q = rectQuad({0, 0, 100, 100}, Color4B{255, 0, 0, 255});
    for (int i = 0; i < 3; ++i) {
        gl.drawQuads(nullptr, &q, 1, kBlendPremultiplied);
        // Neither beginClipContent() nor endClip() follows. The call must be dropped whole, or an
        // open clip would carry over into the framed drawing at the end.
        gl.beginClipStencil(1.0f);
    }
    // Would send on any quads that had been collected in spite of the missing frame.
    gl.flush();
    EXPECT_EQ(gl.getFrameStats().quads, 0u);
    EXPECT_EQ(gl.getFrameStats().clips, 0u);
    EXPECT_TRUE(colorNear(target->readPixel(50, 50), Color4B::BLACK));
    // Six dropped calls of two kinds give a single line between them.
    EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                            [](const std::string& l) { return l.find("outside beginFrame()/endFrame()") != std::string::npos; }),
              1);
    addDrawNode(scene, [&](Renderer& r) { r.drawQuads(nullptr, &q, 1, kBlendPremultiplied); });
    EXPECT_TRUE(colorNear(frameAt(50, 50), Color4B{255, 0, 0, 255}));
}
#endif

TEST_F(RenderTest, ANewDesignSizeTakesEffectOnTheNextFrame) {
    addDrawNode(scene, [](Renderer& r) {
        Quad q = rectQuad({0, 0, 256, 144}, Color4B{255, 255, 255, 255});
        r.drawQuads(nullptr, &q, 1, kBlendPremultiplied);
    });
    EXPECT_TRUE(colorNear(frameAt(300, 100), Color4B::BLACK)) << "a quarter of 1024 x 576";
    Director::getInstance()->setDesignResolutionSize(Size{512, 288});
    // The design size has halved, so a point now covers 2 pixels: the same 256 x 144 quad reaches
    // pixel 512 across and 288 up. (500, 280) is inside and x 520 is outside.
    EXPECT_TRUE(colorNear(frameAt(500, 280), Color4B::WHITE)) << "half of 512 x 288";
    EXPECT_TRUE(colorNear(target->readPixel(520, 100), Color4B::BLACK));
    Director::getInstance()->setDesignResolutionSize(Size{1024, 576});
    EXPECT_TRUE(colorNear(frameAt(300, 100), Color4B::BLACK));
}

namespace {
// The process's resident memory in bytes. The first two fields of statm are total and resident
// size in pages, hence the product with the page size. Gives 0 where the file cannot be opened or
// parsed.
size_t residentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}
}  // namespace

// Offscreen there is no swap: every frame must still reach the driver, or a software rasteriser
// queues all of them (the scripted driver draws thousands). Memory stays flat over many frames.
TEST_F(RenderTest, ManyFramesWithoutReadBackDoNotPileUp) {
    addDrawNode(scene, [](Renderer& r) {
        Quad q = rectQuad({0, 0, 1024, 576}, Color4B{10, 20, 30, 255});
        // The blend mode alternates, so the eight quads cannot share a batch: each frame costs
        // eight full-screen draw calls, enough work for a queue to build up if frames were held
        // back.
        for (int i = 0; i < 8; ++i) r.drawQuads(nullptr, &q, 1, i % 2 ? kBlendPremultiplied : kBlendAdditive);
    });
    // Lets buffers and driver allocations reach their working size, so that the first reading does
    // not count them as growth.
    for (int i = 0; i < 30; ++i) runFrame(*target, 1.0f / 60.0f);  // warm up
    (void)target->readPixel(0, 0);
    // The pixel read just before makes GL finish the drawing queued so far, so pending work is not
    // in the figure; the second reading is taken the same way.
    size_t before = residentBytes();
    for (int i = 0; i < 300; ++i) runFrame(*target, 1.0f / 60.0f);
    (void)target->readPixel(0, 0);
    size_t after = residentBytes();
    // One 1024 x 576 RGBA picture is 2.25 MB. Fourteen kept pictures out of the 300 frames would
    // already break the 30 MB limit, while small allocator noise does not.
    EXPECT_LT(after, before + size_t(30) * 1024 * 1024) << "grew from " << before / 1048576 << " MB to " << after / 1048576 << " MB";
}

TEST_F(RenderTest, ATexturesPixelsGoAfterTheUploadOnlyWhenTheHostAsksAndItStillDraws) {
    RefPtr<Texture2D> kept = solidTexture(8, 8, Color4B{0, 255, 0, 255}, "kept");
    RefPtr<Texture2D> released = solidTexture(8, 8, Color4B{255, 0, 0, 255}, "released");
    auto draw = [&](const RefPtr<Texture2D>& tex) {
        // Captured by value, so the node itself keeps the texture alive for later frames.
        addDrawNode(scene, [tex](Renderer& r) {
            Quad q = rectQuad({0, 0, 80, 80});
            r.drawQuads(tex, &q, 1, kBlendPremultiplied);
        });
    };
    draw(kept);
    EXPECT_TRUE(colorNear(frameAt(40, 40), Color4B{0, 255, 0, 255}));
    EXPECT_TRUE(kept->hasPixels()) << "kept by default: tests and other renderers read them";

    // A static switch that holds for textures in general, not just for `released`. It has to be on
    // before the first draw, since that is when the upload happens.
    Texture2D::setReleasePixelsAfterUpload(true);
    // Takes away the node that draws `kept` at the same place, so the pixel read next can only
    // come from `released`.
    scene->removeAllChildren();
    draw(released);
    EXPECT_TRUE(colorNear(frameAt(40, 40), Color4B{255, 0, 0, 255}));
    EXPECT_FALSE(released->hasPixels());
    EXPECT_EQ(released->getByteSize(), 8u * 8 * 4) << "its size is still known";
    // With the CPU copy gone this frame cannot upload again; it has to find the texture made by
    // the frame before.
    EXPECT_TRUE(colorNear(frameAt(40, 40), Color4B{255, 0, 0, 255})) << "drawn again from the GPU copy";
    // Put back because the switch outlives this test, and others here expect the pixels to stay
    // after a draw.
    Texture2D::setReleasePixelsAfterUpload(false);
}
