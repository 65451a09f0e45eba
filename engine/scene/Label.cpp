// Label: text and style, the size estimate, and the picture built lazily; the rules are in Label.h.
// Every change marks the label dirty; a change that can alter the size (text, font, size, dimensions)
// also puts the estimate in place at once, while colour and alignment keep the size of the last build.
// The picture is rebuilt when dirty or when another rasteriser has been installed since the last build
// (its generation number), so labels made before the host installs one get real pictures on their next
// draw. The picture's row 0 is its top, hence the v coordinates in draw() run from 1 at the bottom.
#include "engine/scene/Label.h"

#include <algorithm>
#include <utility>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace stage {

namespace {

constexpr float kLatinWidth = 0.6f;   // of the font size, per character
constexpr float kWideWidth = 1.0f;    // CJK and other full-width characters
constexpr float kLineHeight = 1.2f;   // of the font size, per line

// Reads one UTF-8 code point at text[i] and advances i; a malformed or cut-off sequence counts its
// lead byte as one character.
char32_t nextCodePoint(const std::string& text, size_t& i) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 9;
    if (extra == 0 || extra == 9 || i + extra >= text.size()) {
        ++i;
        return lead;
    }
    char32_t cp = extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t k = 1; k <= extra; ++k) {
        auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += 1 + extra;
    return cp;
}

bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------------
Label::Label() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

RefPtr<Label> Label::create() {
    RefPtr<Label> label = createWithInit<Label>();
    if (label) label->changed();
    return label;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                          Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    RefPtr<Label> label(new Label());
    label->text_ = text;
    label->style_.font = font;
    label->style_.size = size;
    label->style_.dimensions = dimensions;
    label->style_.h = hAlignment;
    label->style_.v = vAlignment;
    label->changed();
    return label;
}

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                   Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (path.empty()) {
        log("Label: cannot find font %s", fontFile.c_str());
        return nullptr;
    }
    RefPtr<Label> label = createWithSystemFont(text, path, size, dimensions, hAlignment, vAlignment);
    label->style_.fontIsFile = true;
    return label;
}

void Label::setRasterizer(TextRasterizer newRasterizer) { setTextRasterizer(std::move(newRasterizer)); }

bool Label::hasRasterizer() { return static_cast<bool>(getTextRasterizer()); }

// ---------------------------------------------------------------------------------------------------
// Text and style
// ---------------------------------------------------------------------------------------------------
void Label::changed() {
    dirty_ = true;
    // The estimate stands in until the next rebuild, so positions computed meanwhile are close.
    Node::setContentSize(estimateSize(text_, style_));
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    changed();
}

void Label::setTextColor(Color4B color) {
    if (color == style_.color) return;
    style_.color = color;
    // The size does not depend on the colour: keep the exact size of the last build.
    dirty_ = true;
}

void Label::setSystemFontName(const std::string& font) {
    if (font == style_.font) return;
    style_.font = font;
    style_.fontIsFile = false;
    changed();
}

void Label::setSystemFontSize(float size) {
    if (size == style_.size) return;
    style_.size = size;
    changed();
}

void Label::setDimensions(float width, float height) {
    Size dimensions(width, height);
    if (dimensions == style_.dimensions) return;
    style_.dimensions = dimensions;
    changed();
}

void Label::setAlignment(TextHAlignment h) { setAlignment(h, style_.v); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == style_.h && v == style_.v) return;
    style_.h = h;
    style_.v = v;
    dirty_ = true;
}

Size Label::estimateSize(const std::string& text, const LabelStyle& style) {
    float wrapWidth = style.dimensions.width;
    float widest = 0.0f;
    int lines = 1;
    float line = 0.0f;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = nextCodePoint(text, i);
        if (cp == U'\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
            continue;
        }
        float advance = style.size * (isWide(cp) ? kWideWidth : kLatinWidth);
        if (wrapWidth > 0.0f && line > 0.0f && line + advance > wrapWidth) {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
        }
        line += advance;
    }
    widest = std::max(widest, line);
    Size size(widest, static_cast<float>(lines) * style.size * kLineHeight);
    if (style.dimensions.width > 0.0f) size.width = style.dimensions.width;
    if (style.dimensions.height > 0.0f) size.height = style.dimensions.height;
    return size;
}

// ---------------------------------------------------------------------------------------------------
// The picture
// ---------------------------------------------------------------------------------------------------
void Label::updateTexture() {
    bool haveRasterizer = hasRasterizer();
    unsigned generation = getTextRasterizerGeneration();
    if (!dirty_ && builtWithRasterizer_ == generation) return;
    dirty_ = false;
    builtWithRasterizer_ = generation;
    texture_ = nullptr;
    if (haveRasterizer) texture_ = getTextRasterizer()(text_, style_);
    Node::setContentSize(texture_ ? texture_->getContentSize() : estimateSize(text_, style_));
}

Size Label::getContentSize() const {
    const_cast<Label*>(this)->updateTexture();
    return Node::getContentSize();
}

Rect Label::getBoundingBox() const {
    const_cast<Label*>(this)->updateTexture();
    return Node::getBoundingBox();
}

Texture2D* Label::getTexture() const {
    const_cast<Label*>(this)->updateTexture();
    return texture_.get();
}

void Label::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // Before the transform is taken: the anchor in points depends on the size of the new picture.
    if (isVisible()) updateTexture();
    Node::visit(renderer, parentToWorld);
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!texture_) return;
    Size size = Node::getContentSize();
    Quad q;
    q.bl.position = nodeToWorld.apply(Vec2{0, 0});
    q.br.position = nodeToWorld.apply(Vec2{size.width, 0});
    q.tl.position = nodeToWorld.apply(Vec2{0, size.height});
    q.tr.position = nodeToWorld.apply(Vec2{size.width, size.height});
    q.bl.u = 0; q.bl.v = 1;
    q.br.u = 1; q.br.v = 1;
    q.tl.u = 0; q.tl.v = 0;
    q.tr.u = 1; q.tr.v = 0;
    Color4B color = premultipliedColor(getDisplayedColor(), getDisplayedOpacity());
    q.bl.color = q.br.color = q.tl.color = q.tr.color = color;
    renderer.drawQuads(texture_.get(), &q, 1, blend_);
}

}  // namespace stage
