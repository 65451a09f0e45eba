// TextRasterizer: font look-up with fontconfig, rendering with SDL2_ttf; see the header.
#include "engine/render/internal/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/base/Log.h"

namespace stage {

namespace {

// ---------------------------------------------------------------------------------------------------
// Font look-up
// ---------------------------------------------------------------------------------------------------
struct MatchedFont {
    // An empty path means that fontconfig gave no usable file.
    FontFace face;
    FcCharSet* charset = nullptr;  // owned; null when unknown (a font file we opened ourselves)
};

// One instance serves the whole process. It holds the library start-up flags and the two caches,
// which shutdownSystemTextRasterizer() empties.
struct FontState {
    bool ttfStarted = false;
    bool fontconfigStarted = false;
    FontFace defaultFace;
    std::map<std::string, MatchedFont> bySystemName;            // system font name -> matched face
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open;  // (path, index, size) -> font
};

FontState& state() {
    static FontState s;
    return s;
}

MatchedFont matchWithFontconfig(const std::string& family) {
    // Fills a pattern, lets fontconfig complete it and copies out the best match. The caller owns
    // the returned charset and has to destroy it or keep it in the cache.
    MatchedFont result;
    FcPattern* pattern = FcPatternCreate();
    // With an empty family the pattern carries no name, and the language below steers the match.
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    // This yields the nearest font, not necessarily the family asked for, which is why callers
    // check the charset as well.
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // `file` belongs to `match`, so the path is copied into a string before the pattern is
            // destroyed.
            result.face.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) result.face.index = index;
            FcCharSet* charset = nullptr;
            // The charset also belongs to `match`; FcCharSetCopy takes a reference that outlives
            // it and is given back with FcCharSetDestroy.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch && charset)
                result.charset = FcCharSetCopy(charset);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return result;
}

bool fontconfigReady() {
    FontState& s = state();
    // A failed start leaves the flag false, so the next call tries again.
    if (!s.fontconfigStarted) s.fontconfigStarted = FcInit() == FcTrue;
    return s.fontconfigStarted;
}

// Decodes UTF-8 leniently (a broken byte counts as U+FFFD) for the coverage check.
std::vector<uint32_t> codepoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many bytes follow: 0xE5 >> 4 is 14, so 2. A stray
        // continuation byte such as 0x97 fits no case and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // i + extra is the index of the sequence's last byte. With 5 bytes, i = 3 and extra = 2 it
        // is 5, past the end, so the sequence is cut short and counts as broken.
        if (extra < 0 || (extra > 0 && i + size_t(extra) >= text.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload. For E5 AD 97 it is 0x0F, giving 5; the next
        // bytes make it 0x16D and then 0x5B57.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a good character right after a broken one is still
            // decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

bool covers(const FcCharSet* charset, const std::string& text) {
    // An unknown charset counts as covering the text.
    if (!charset) return true;
    for (uint32_t cp : codepoints(text)) {
        // Blanks and line breaks need no visible glyph, so a font lacking them is not turned down
        // for it.
        if (cp == '\n' || cp == '\r' || cp == '\t' || cp == ' ') continue;
        if (!FcCharSetHasChar(charset, cp)) return false;
    }
    return true;
}

// The face to draw `text` in for `style`.
FontFace chooseFace(const std::string& text, const LabelStyle& style) {
    FontState& s = state();
    if (style.fontIsFile) {
        std::string path = FileUtils::getInstance().fullPathForFilename(style.font);
        if (!path.empty()) return FontFace{path, 0};
        log("TextRasterizer: font file %s not found; using the default font", style.font.c_str());
        return s.defaultFace;
    }
    if (style.font.empty() || !fontconfigReady()) return s.defaultFace;
    auto it = s.bySystemName.find(style.font);
    // Each name is matched once; a match without a file is cached too, so fontconfig is not asked
    // again.
    if (it == s.bySystemName.end()) it = s.bySystemName.emplace(style.font, matchWithFontconfig(style.font)).first;
    const MatchedFont& m = it->second;
    // Coverage is tested for each text rather than cached: one Latin font name can give its own
    // face for "Hello" and the default face for a Chinese label.
    if (m.face.path.empty() || !covers(m.charset, text)) return s.defaultFace;
    return m.face;
}

TTF_Font* openFont(const FontFace& face, int size) {
    FontState& s = state();
    // SDL2_ttf opens a font at one size, so the size is part of the key and each size in use keeps
    // its own open font.
    auto key = std::make_tuple(face.path, face.index, size);
    auto it = s.open.find(key);
    if (it != s.open.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.path.c_str(), size, face.index);
    if (!font) log("TextRasterizer: cannot open %s (face %d): %s", face.path.c_str(), face.index, TTF_GetError());
    s.open.emplace(key, font);  // a failure is remembered too: it is logged once
    return font;
}

}  // namespace

FontFace findDefaultChineseFont() {
    if (fontconfigReady()) {
        MatchedFont m = matchWithFontconfig("Noto Sans CJK SC");
        // fontconfig offers a substitute when the named family is not installed, so the match is
        // accepted only if it has this character.
        bool chinese = m.charset && FcCharSetHasChar(m.charset, 0x5B57);  // 字
        // This match never enters the cache, so its charset is released here; the face is a plain
        // copy and stays valid.
        if (m.charset) FcCharSetDestroy(m.charset);
        if (chinese && !m.face.path.empty()) return m.face;
    }
    // Face 2 of the Noto collection is Simplified Chinese; face 0 of UKai is the mainland one.
    const FontFace known[] = {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
                              {"/usr/share/fonts/truetype/arphic/ukai.ttc", 0}};
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    for (const FontFace& f : known) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(f.path, ec)) return f;
    }
    return {};
}

bool installSystemTextRasterizer() {
    FontState& s = state();
    // The flag keeps a repeated install from starting SDL2_ttf twice, so the single TTF_Quit at
    // shutdown balances it.
    if (!s.ttfStarted) {
        if (TTF_Init() != 0) {
            log("TextRasterizer: SDL2_ttf does not start: %s; labels will be empty", TTF_GetError());
            return false;
        }
        s.ttfStarted = true;
    }
    // The default face is settled before the rasteriser is installed, because chooseFace() falls
    // back on it.
    s.defaultFace = findDefaultChineseFont();
    if (s.defaultFace.path.empty()) {
        log("TextRasterizer: no Chinese font found (install fonts-noto-cjk); labels will be empty");
        return false;
    }
    setTextRasterizer(rasterizeText);
    return true;
}

void shutdownSystemTextRasterizer() {
    // The order matters: the rasteriser is removed first so that labels stop calling it, fonts
    // close before TTF_Quit, and charsets are released before FcFini.
    setTextRasterizer(nullptr);
    FontState& s = state();
    // Null entries are remembered failures to open and have nothing to close.
    for (auto& [key, font] : s.open)
        if (font) TTF_CloseFont(font);
    s.open.clear();
    for (auto& [name, m] : s.bySystemName)
        if (m.charset) FcCharSetDestroy(m.charset);
    s.bySystemName.clear();
    if (s.fontconfigStarted) FcFini();  // frees fontconfig's configuration and caches
    s.fontconfigStarted = false;
    if (s.ttfStarted) TTF_Quit();
    s.ttfStarted = false;
}

// ---------------------------------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------------------------------
RefPtr<Texture2D> rasterizeText(const std::string& text, const LabelStyle& style) {
    FontState& s = state();
    if (text.empty() || !s.ttfStarted) return nullptr;
    // Rounds to whole points and keeps at least 1: a size of 0.2 rounds to 0 and becomes 1.
    int size = std::clamp(int(std::lround(style.size)), 1, 1024);
    FontFace face = chooseFace(text, style);
    if (face.path.empty()) return nullptr;
    TTF_Font* font = openFont(face, size);
    if (!font) return nullptr;

    int align = style.h == TextHAlignment::CENTER  ? TTF_WRAPPED_ALIGN_CENTER
                : style.h == TextHAlignment::RIGHT ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT;
    // Alignment is a setting of the font, and the cached font is shared between labels, so it is
    // set before every rendering.
    TTF_SetFontWrappedAlign(font, align);
    Uint32 wrap = style.dimensions.width > 0.0f ? Uint32(std::lround(style.dimensions.width)) : 0;  // 0: only at '\n'
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    if (!rendered) {
        log("TextRasterizer: cannot render \"%s\": %s", text.c_str(), TTF_GetError());
        return nullptr;
    }
    // The loop below reads alpha at byte 3 of each pixel, so the surface is first brought into a
    // known byte layout.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
    SDL_FreeSurface(rendered);
    if (!rgba) {
        log("TextRasterizer: cannot convert the text picture: %s", SDL_GetError());
        return nullptr;
    }

    int textW = rgba->w, textH = rgba->h;
    int boxW = style.dimensions.width > 0.0f ? int(std::lround(style.dimensions.width)) : textW;
    int boxH = style.dimensions.height > 0.0f ? int(std::lround(style.dimensions.height)) : textH;
    // A side such as 0.3 is above zero yet rounds to 0; the picture still gets one pixel.
    boxW = std::max(boxW, 1);
    boxH = std::max(boxH, 1);
    // Where the text block sits in the box (it is cut where it does not fit).
    int x0 = style.h == TextHAlignment::CENTER ? (boxW - textW) / 2 : style.h == TextHAlignment::RIGHT ? boxW - textW : 0;
    // Offsets turn negative when the text is larger than the box: 120 rows centred in 100 give
    // -10, so 10 rows are cut at the top and 10 at the bottom.
    int y0 = style.v == TextVAlignment::CENTER ? (boxH - textH) / 2 : style.v == TextVAlignment::BOTTOM ? boxH - textH : 0;

    // Starts fully transparent, so whatever part of the box the text does not reach stays empty.
    std::vector<uint8_t> pixels(size_t(boxW) * size_t(boxH) * 4, 0);
    Color4B c = style.color;
    SDL_LockSurface(rgba);
    for (int y = 0; y < textH; ++y) {
        int ty = y + y0;
        if (ty < 0 || ty >= boxH) continue;
        // Rows are stepped by the surface's pitch, which may be larger than its width times 4.
        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        for (int x = 0; x < textW; ++x) {
            int tx = x + x0;
            if (tx < 0 || tx >= boxW) continue;
            // White glyphs: the coverage is the alpha. Colour it, then premultiply.
            unsigned coverage = src[x * 4 + 3];
            // Coverage 128 with a style alpha of 128 gives 64; a red of 200 then becomes (200 * 64
            // + 127) / 255 = 50. Adding 127 rounds to nearest, and no channel can exceed the
            // alpha.
            unsigned a = coverage * c.a / 255;
            uint8_t* dst = &pixels[(size_t(ty) * size_t(boxW) + size_t(tx)) * 4];
            dst[0] = uint8_t((c.r * a + 127) / 255);
            dst[1] = uint8_t((c.g * a + 127) / 255);
            dst[2] = uint8_t((c.b * a + 127) / 255);
            dst[3] = uint8_t(a);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return Texture2D::createWithImage(Image::fromPremultipliedRgba(boxW, boxH, std::move(pixels)), "label:" + text);
}

}  // namespace stage
