// Label: the size estimate of a label without a rasteriser (Latin, CJK, lines, wrapping, dimensions),
// and with one: when the rasteriser is called (lazily, once per change), what it is given, and the
// quad drawn from its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"

using namespace stage;

namespace {

// Creates labels and compares the size they report, the calls a fake rasteriser records and the
// quads they hand to a recording renderer. Asking a label for its size or drawing it is what makes
// it render, so the tests change labels first and count calls afterwards. The rasteriser's calls
// pile up in one list over a whole test, while each draw() of the fixture returns the quads of its
// own pass alone. The rasteriser is static state shared by labels, so the fixture takes it out
// again after each test.
class RecordingRenderer : public Renderer {
public:
    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc) override {
        for (size_t i = 0; i < count; ++i) draws.push_back({texture, quads[i]});
    }
    void beginClipStencil(float) override {}
    void beginClipContent(bool) override {}
    void endClip() override {}
    struct Draw {
        const Texture2D* texture;
        Quad quad;
    };
    std::vector<Draw> draws;
};

class LabelTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The installed lambda holds this fixture's pointer; left in place, it would write to a
        // dead calls list in a later test.
        Label::setRasterizer(nullptr);
        Director::resetInstance();
    }
    // Installs a rasteriser that records its calls and makes a picture 3 points wide per byte of text
    // and 7 high (or nothing at all when `fails`).
    void installRasterizer(bool fails = false) {
        // The flag is copied, as the lambda outlives this call. A null picture is how a rasteriser
        // reports failure.
        Label::setRasterizer([this, fails](const std::string& text, const LabelStyle& style) -> RefPtr<Texture2D> {
            calls.push_back({text, style});
            if (fails) return nullptr;
            // The width follows the byte count, so the picture's size tells which text was
            // rendered.
            int w = static_cast<int>(text.size()) * 3, h = 7;
            return Texture2D::createWithImage(Image::fromPremultipliedRgba(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255)),
                                              "text");
        });
    }
    std::vector<RecordingRenderer::Draw> draw(Node& node) {
        RecordingRenderer renderer;
        node.visit(renderer, AffineTransform::IDENTITY);
        return renderer.draws;
    }
    struct Call {
        std::string text;
        LabelStyle style;
    };
    std::vector<Call> calls;
};

}  // namespace

TEST_F(LabelTest, WithoutRasterizerTheSizeIsEstimatedAndNothingIsDrawn) {
    struct Case {
        const char* text;
        float size;
        Size dimensions;
        Size expected;
    };
    // Worked rows: "Hello" is 5 x 12 = 60 wide; the CJK row is 7 x 24 + 6 x 14.4 = 254.4. When
    // only the width is set, the label reports that width, 100, and not the 96 its longest line
    // takes. Empty text keeps the height of one line. Each stray byte of the cut-off sequence
    // counts as a Latin character, 2 x 6 = 12.
    const Case cases[] = {
        {"Hello", 20, {}, {60, 24}},                           // 0.6 x size per Latin character
        {"正在加载请稍后......", 24, {}, {254.4f, 28.8f}},     // 7 CJK at 24, 6 dots at 14.4
        {"ab\nabcd", 10, {}, {24, 24}},                        // the widest line; 1.2 x size per line
        {"abcdefghij", 20, {100, 0}, {100, 48}},               // wraps after 8 characters: two lines
        {"abcdefghij", 20, {50, 40}, {50, 40}},                // both dimensions set: they are the size
        {"", 16, {}, {0, 19.2f}},
        {"\xE4\xB8", 10, {}, {12, 12}},                        // a cut-off sequence: two odd bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RefPtr<Label> label = Label::createWithSystemFont(c.text, "", c.size, c.dimensions);
        ASSERT_TRUE(label);
        Size size = label->getContentSize();
        EXPECT_NEAR(size.width, c.expected.width, 1e-3);
        EXPECT_NEAR(size.height, c.expected.height, 1e-3);
        EXPECT_EQ(label->getResourceName(), c.text);
        EXPECT_TRUE(draw(*label).empty());
    }
}

TEST_F(LabelTest, RasterizerIsCalledLazilyOncePerChange) {
    installRasterizer();
    RefPtr<Label> label = Label::createWithSystemFont("hi", "Kai", 24, Size(0, 0), TextHAlignment::CENTER);
    label->setPosition(100, 100);
    // "hi" must never reach the rasteriser: the first rendering takes the state left by the last
    // setter.
    label->setString("hello");
    label->setTextColor(Color4B(0, 79, 112, 255));
    EXPECT_TRUE(calls.empty()) << "nothing is rendered before the label is drawn or measured";

    EXPECT_EQ(label->getContentSize(), Size(15, 7)) << "the picture's size";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "hello");
    EXPECT_EQ(calls[0].style.font, "Kai");
    EXPECT_EQ(calls[0].style.size, 24);
    EXPECT_EQ(calls[0].style.h, TextHAlignment::CENTER);
    EXPECT_EQ(calls[0].style.color, Color4B(0, 79, 112, 255));

    auto draws = draw(*label);
    draw(*label);
    EXPECT_EQ(calls.size(), 1u) << "an unchanged label is not rendered again";
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, label->getTexture());
    // Anchored at its centre: 15 x 7 around (100, 100); v = 0 at the picture's top.
    EXPECT_FLOAT_EQ(draws[0].quad.bl.position.x, 92.5f);
    // Half of 15 is 7.5 and half of 7 is 3.5, which gives the corners 92.5, 96.5 and 107.5.
    EXPECT_FLOAT_EQ(draws[0].quad.bl.position.y, 96.5f);
    EXPECT_FLOAT_EQ(draws[0].quad.tr.position.x, 107.5f);
    EXPECT_FLOAT_EQ(draws[0].quad.bl.v, 1.0f);
    EXPECT_FLOAT_EQ(draws[0].quad.tr.v, 0.0f);

    label->setString("hello");
    label->setTextColor(Color4B(0, 79, 112, 255));
    draw(*label);
    EXPECT_EQ(calls.size(), 1u) << "setting what it already has is no change";

    label->setString("a longer text");
    // Both changes come before one draw, so a single call covers them. Zero opacity does not stop
    // the label from being rendered or drawn; its quad just comes out transparent.
    label->setOpacity(0);
    draws = draw(*label);
    ASSERT_EQ(calls.size(), 2u) << "drawing rebuilds a changed label";
    EXPECT_EQ(calls[1].text, "a longer text");
    ASSERT_EQ(draws.size(), 1u);
    // 13 characters x 3 = 39; a transform taken too early would centre the quad by the old width
    // of 15.
    EXPECT_FLOAT_EQ(draws[0].quad.tr.position.x - draws[0].quad.bl.position.x, 39.0f)
        << "the transform is taken after the rebuild, with the new size";
    EXPECT_EQ(draws[0].quad.bl.color, Color4B(0, 0, 0, 0)) << "the node's opacity fades the quad";

    label->setVisible(false);
    label->setString("hidden");
    draw(*label);
    EXPECT_EQ(calls.size(), 2u) << "an invisible label is not rendered";
}

TEST_F(LabelTest, FailingOrRemovedRasterizerFallsBackToTheEstimate) {
    installRasterizer(/*fails=*/true);
    RefPtr<Label> label = Label::createWithSystemFont("abc", "", 10);
    EXPECT_TRUE(draw(*label).empty());
    draw(*label);
    EXPECT_EQ(calls.size(), 1u) << "a failed rendering is not retried every frame";
    // The estimate for three characters at size 10: 3 x 6 = 18 wide, one line of 12 high.
    EXPECT_EQ(label->getContentSize(), Size(18, 12));

    installRasterizer();
    // The text has not changed, so it is the change of rasteriser alone that makes the label
    // render again, now 3 x 3 = 9 wide.
    EXPECT_EQ(label->getContentSize(), Size(9, 7)) << "a new rasteriser renders labels again";
    EXPECT_EQ(draw(*label).size(), 1u);

    Label::setRasterizer(nullptr);
    EXPECT_TRUE(draw(*label).empty());
    EXPECT_EQ(label->getContentSize(), Size(18, 12));
}

TEST_F(LabelTest, TrueTypeLabelNeedsItsFontFile) {
    // Must exist before the label is created, or the message would be logged without being
    // captured.
    ScopedLogCapture capture;
    EXPECT_FALSE(Label::createWithTTF("x", "fonts/missing.ttf", 12));
    EXPECT_TRUE(capture.contains("Label: cannot find font fonts/missing.ttf"));
}
