// Text pictures: the look of a piece of text, and the one rasteriser that turns text into a picture.
//
// The scene's labels keep a LabelStyle and ask the installed rasteriser for their pictures. A host
// installs one (the system fonts' in render/internal/TextRasterizer.h, or a test's own) with
// setTextRasterizer(); without one there are no text pictures and labels fall back to a size estimate.
// Each installation (removal included) moves the generation on, so a picture made with an earlier
// rasteriser can tell it is out of date.
//
// This is the render module's half of text: it knows nothing of labels or nodes, so the scene can
// draw text through it and a backend can provide it without either depending on the other.
// Main thread only. Depends on: engine/base (types), Texture2D (the pictures).
#pragma once

#include <functional>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace stage {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// Everything about a label's look that its picture depends on.
struct LabelStyle {
    std::string font;     // system font name ("" = the default) or font file
    float size = 12.0f;   // points
    Size dimensions;      // zero: as large as the text
    TextHAlignment h = TextHAlignment::LEFT;
    TextVAlignment v = TextVAlignment::TOP;
    Color4B color = Color4B::WHITE;
    bool fontIsFile = false;  // true for labels made with createWithTTF
    bool operator==(const LabelStyle&) const = default;
};

// Renders text in a style to a texture (premultiplied, like every texture); null when it cannot.
using TextRasterizer = std::function<RefPtr<Texture2D>(const std::string& text, const LabelStyle& style)>;

// Installs the rasteriser for all text (an empty function removes it).
void setTextRasterizer(TextRasterizer rasterizer);
// The installed rasteriser; an empty function when there is none.
const TextRasterizer& getTextRasterizer();
// Moves on with every setTextRasterizer() call; starts at 1.
unsigned getTextRasterizerGeneration();

}  // namespace stage
