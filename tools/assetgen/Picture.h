// Picture recipes and their drawing with cairo and pango.
//
// A recipe names a picture (or a numbered sequence of frames), its size in pixels and a list of shapes
// drawn in order on a transparent canvas (origin top-left, y down, like cairo). `part` blocks are named
// shape lists that pictures include with `use`. Every numeric attribute may change per frame (Expr.h),
// which is how animations move. Characters are drawn with the Kai font; labels with a CJK sans font.
// This file does not pack sheets or decide where files go (Sheets.h, Generator.h).
// Depends on cairo, pango (pangocairo) and fontconfig through pango.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/assetgen/Expr.h"
#include "tools/assetgen/RecipeText.h"

struct _cairo;  // cairo_t (cairo.h), for the functions that draw onto a caller's context
struct _cairo_surface;  // cairo_surface_t

namespace assetgen {

struct Shape {
    std::string kind;  // rect circle ellipse poly line star arc text char use
    std::map<std::string, Expr> attrs;
    std::vector<std::pair<double, double>> points;  // poly and line
    std::string partName;                           // use
    RecipeLine where;
};

struct PictureRecipe {
    std::string name;         // file or frame name; holds one %d when `frames` is not empty
    int width = 0;
    int height = 0;
    std::vector<int> frames;  // frame numbers of a sequence; empty for a single picture
    std::vector<Shape> shapes;
    bool alsoFile = false;    // written as a file even when a sheet takes it
    RecipeLine where;

    bool isSequence() const { return !frames.empty(); }
    // The concrete names, in frame order (one for a single picture).
    std::vector<std::string> outputNames() const;
    FrameContext frameContext(size_t i) const;
};

struct PictureBook {
    std::vector<PictureRecipe> pictures;
    std::map<std::string, std::vector<Shape>> parts;
    const PictureRecipe* find(const std::string& name) const;
};

// Reads `picture` and `part` blocks; fails on unknown shapes or attributes, on parts used but not
// defined, and on names used twice.
void addPictureRecipes(PictureBook& book, const std::vector<RecipeBlock>& blocks);

// Premultiplied ARGB pixels (cairo's ARGB32 in native byte order), row after row without padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint8_t alphaAt(int x, int y) const { return static_cast<uint8_t>(pixels[static_cast<size_t>(y) * width + x] >> 24); }
};

// Draws one frame (index into recipe.frames, 0 for a single picture).
Image drawPicture(const PictureBook& book, const PictureRecipe& recipe, size_t frameIndex);
// Paints the part NAME onto a cairo context as it stands (its own coordinates, under the context's
// transform), for code that composes pictures itself (the character pages' animations). Fails when
// there is no such part.
void paintPart(::_cairo* cr, const PictureBook& book, const std::string& name);
// PNG bytes of the image (RGBA, not premultiplied), the same bytes for the same pixels.
std::string encodePng(const Image& image);
// The pixels of a cairo ARGB32 image surface (flushed first), without its row padding.
Image imageOfSurface(::_cairo_surface* surface);
// A width x height picture painted by `paint` onto a fresh transparent context (grey antialiasing);
// the surface and context are freed whether or not `paint` throws.
Image paintImage(int width, int height, const std::function<void(::_cairo*)>& paint);
// The same frame as SVG text (vectors; characters as glyph outlines), for a picture whose name ends in
// .svg: the desktop's scalable icon.
std::string drawSvgPicture(const PictureBook& book, const PictureRecipe& recipe, size_t frameIndex);
bool isSvgName(const std::string& name);

// Fails unless the Kai font and the label font are installed (pango would otherwise fall back to some
// other font without a word, and the characters would not be in a Kai hand).
void checkFonts();

}  // namespace assetgen
