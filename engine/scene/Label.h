// Label: a line (or block) of text drawn as one textured quad.
//
// A label has its text, a font (a system font name, "" for the default, or a font file), a size in
// points, a text colour, optional dimensions (a box to wrap and align the text in; zero means "as
// large as the text") and a horizontal and vertical alignment inside that box.
//
// The pixels come from the text rasteriser the host installs (render/TextStyle.h, or setRasterizer()
// here, which is the same installation; the render module provides one over the system's fonts). With
// a rasteriser, a label builds its texture lazily: the first time it is drawn, or its size asked
// through Label::getContentSize() or Label::getBoundingBox(), after the text or style changed. The
// content size is then the texture's size. Without a rasteriser (headless hosts, tests) a label draws
// nothing and its size is an estimate: per line, 0.6 x size per Latin character and 1 x size per CJK
// (wide) character, wrapped at the dimensions' width when one is set; height 1.2 x size per line; a
// dimension that is set replaces the estimate. The estimate is also the size between a change and the
// next rebuild.
//
// The text colour is part of the rasterised picture; the node's colour and opacity tint the quad as
// for a sprite (so fades work). getResourceName() is the text: the scripted driver finds labels by it.
// The anchor is the centre by default.
//
// NOTE: Node::getContentSize() and Node::getBoundingBox() are not virtual: called through a plain Node
// pointer they return the size as of the last rebuild (or the estimate), without rebuilding.
// Depends on: Node, Texture2D, FileUtils (font files), Renderer.h, TextStyle.h (style, rasteriser).
#pragma once

#include <functional>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/Node.h"

namespace stage {

class Label : public Node {
public:
    static RefPtr<Label> create();
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& font, float size,
                                              Size dimensions = Size::ZERO,
                                              TextHAlignment hAlignment = TextHAlignment::LEFT,
                                              TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null (and a log line) when the font file is not found.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                       Size dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    // Installs the rasteriser for every label (an empty function removes it). Labels rebuild with the
    // new one the next time they are drawn or measured.
    static void setRasterizer(TextRasterizer rasterizer);
    static bool hasRasterizer();

    Label();
    bool init() override { return true; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setTextColor(Color4B color);
    Color4B getTextColor() const { return style_.color; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return style_.font; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return style_.size; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return style_.dimensions; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, style_.v); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(style_.h, v); }
    TextHAlignment getHorizontalAlignment() const { return style_.h; }
    TextVAlignment getVerticalAlignment() const { return style_.v; }
    const LabelStyle& getStyle() const { return style_; }

    // The size after bringing the picture up to date (see the NOTE above).
    Size getContentSize() const override;
    Rect getBoundingBox() const override;
    // The rasterised picture, rebuilt first when out of date; null without a rasteriser.
    Texture2D* getTexture() const;

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override { return "Label"; }
    std::string getResourceName() const override { return text_; }

    // The headless size estimate for a text in a style (see above).
    static Size estimateSize(const std::string& text, const LabelStyle& style);

private:
    void changed();
    // Rebuilds the picture if the text, the style or the rasteriser changed since the last build.
    void updateTexture();

    std::string text_;
    LabelStyle style_;
    RefPtr<Texture2D> texture_;
    bool dirty_ = true;
    unsigned builtWithRasterizer_ = 0;  // generation of the rasteriser the picture was built with
    BlendFunc blend_ = kBlendPremultiplied;
};

}  // namespace stage
