// TextRasterizer: label pictures drawn with SDL2_ttf in the system's fonts, Chinese included.
//
// Fonts: a label's font file (createWithTTF) is found through the resource search paths; a system
// font name is matched through fontconfig. Whatever font is chosen must cover every character of the
// text, else the default font is used: Noto Sans CJK SC (fontconfig's best match for Simplified
// Chinese, then the known Debian paths of Noto Sans CJK and AR PL UKai). So "" and a Latin font name
// both show Chinese text instead of empty boxes.
//
// Pictures: the text is rendered anti-aliased in white, then coloured with the style's colour and
// premultiplied. Lines break at '\n' and, when the style has a width, at that width; lines are
// aligned left, centre or right. With dimensions, the picture is the box (each zero side taken from
// the text) and the text block sits in it by the horizontal and vertical alignment. Sizes are points
// of the design space, one pixel each. Empty text gives no picture (the label keeps its size
// estimate).
//
// Install once the host is up: installSystemTextRasterizer() (desktop, offscreen rendering). Main
// thread only (SDL2_ttf is not thread-safe). Fonts stay open until shutdownSystemTextRasterizer().
// Internal to the engine and its hosts: the game draws text through labels.
// Depends on: SDL2_ttf, fontconfig, TextStyle.h (the style and setTextRasterizer), FileUtils, Texture2D.
#pragma once
#ifdef STAGE_PUBLIC_HEADERS_ONLY
#error "an engine-internal header (engine/<module>/internal/): the game includes public engine headers only"
#endif

#include <string>

#include "engine/render/TextStyle.h"

namespace stage {

// Initialises SDL2_ttf and installs the rasteriser with setTextRasterizer(); false (and a log line)
// when no usable font is found, and labels keep drawing nothing.
bool installSystemTextRasterizer();
// Removes the rasteriser and closes the fonts.
void shutdownSystemTextRasterizer();

// The rasteriser itself (installSystemTextRasterizer() installs this), for tools that call it directly.
RefPtr<Texture2D> rasterizeText(const std::string& text, const LabelStyle& style);

// The default font file and face index, or an empty path when none is installed.
struct FontFace {
    std::string path;
    int index = 0;
};
FontFace findDefaultChineseFont();

}  // namespace stage
