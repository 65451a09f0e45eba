// Sprite sheets: which frames go together, packing them into one atlas, and the frame list beside it.
//
// A sheet recipe (`sheet NAME ... end`) lists picture names; a numbered picture brings all its frames.
// Each frame is trimmed to the box of its visible pixels (kept with an even margin difference, so every
// offset is a whole number of points), packed with a skyline packer into the smallest power-of-two atlas
// that holds it, and described in NAME.plist: frame rect in the atlas (top-left origin), offset of the
// trimmed rect's centre from the source centre (points, y up), never rotated, source colour rect and
// source size, then the atlas size and file name. Depends on Picture.h for images; nothing else.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Picture.h"
#include "tools/assetgen/RecipeText.h"

namespace assetgen {

struct SheetRecipe {
    std::string name;                  // base name: NAME.png and NAME.plist
    std::vector<std::string> entries;  // picture recipe names, in order
    bool trim = true;
    int padding = 2;
    int maxSize = 2048;
    RecipeLine where;
};

std::vector<SheetRecipe> parseSheetRecipes(const std::vector<RecipeBlock>& blocks);

struct SheetFrame {
    std::string name;  // frame name in the list, e.g. "main_lock.png"
    Image image;
};

// Where one frame went.
struct PlacedFrame {
    std::string name;
    int x = 0, y = 0;           // in the atlas
    int width = 0, height = 0;  // trimmed size
    int sourceX = 0, sourceY = 0;  // trimmed rect inside the source (top-left origin)
    int sourceWidth = 0, sourceHeight = 0;
    int offsetX = 0, offsetY = 0;  // trimmed centre minus source centre, y up
};

struct PackedSheet {
    int width = 0, height = 0;
    std::vector<PlacedFrame> frames;  // in the order given
    Image atlas;
};

// The visible box of an image, widened so that (box size - image size) is even in both directions.
// A fully transparent image keeps its central pixel or two.
void trimmedBox(const Image& image, int* x, int* y, int* w, int* h);

// Packs the frames; throws AssetError when they do not fit in maxSize x maxSize.
PackedSheet packSheet(const SheetRecipe& recipe, const std::vector<SheetFrame>& frames);
// The frame list text for a packed sheet.
std::string frameListPlist(const PackedSheet& sheet, const std::string& textureFileName);

std::string xmlEscape(const std::string& s);

}  // namespace assetgen
