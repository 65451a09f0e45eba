// The character pages' stroke content: each character's strokes from the stroke data set, drawn stroke
// by stroke, traced, and named by voice.
//
//   page NUMBER folder=scene/yanse       (in assets/pages/*.page; the pages in order, 1 to 5)
//     zi 红 voice="红，红色的红"           one line per character, in the page's order
//   end
// For each page and character this makes the stroke-order frames (packed into the atlases
// "page%d_zi%d_%d.png" / ".plist", as few and as small as fit), the tracing picture and the tracing
// points of every stroke, the character's voice and one voice per stroke kind (横, 竖钩 ...), and the two
// files that describe the pages, "config.xml" and "config_bihua.xml" (read by position by the game).
// The stroke data (outlines and medians from hanzi-writer-data, kinds from cnchar-order) is read by
// strokes.mjs beside this file in one run of node (build time only).
// With them go the pictures of PageArt.h (transformation, opening, wobble, resting frame into the same
// atlases; list picture, thumbnails and carried frames into the page's "zituo_page%d" atlas) and the
// touch voices. Not here: the pictures all pages share (buttons, board, background), which are plain
// picture recipes. Depends on cairo, PageArt.h, Sheets.h, Sounds.h, Process.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/Picture.h"
#include "tools/assetgen/RecipeText.h"
#include "tools/assetgen/Sounds.h"

struct _cairo;  // cairo_t (cairo.h), for the functions that draw onto a caller's context

namespace assetgen {

// A point of the stroke data: its 1024 box, y up, the box's bottom at y = -124 and its top at 900.
struct DataPoint {
    double x = 0, y = 0;
};
inline constexpr double kStrokeBoxSize = 1024;
inline constexpr double kStrokeBoxBottom = -124;  // so display y (y down from the top) is 900 - y

// One stroke: its outline as drawing commands, its centre line in writing order and its kind.
struct StrokeData {
    std::string kind;       // 横折
    std::string kindName;   // hengzhe (toneless pinyin, for the voice's file name)
    std::string path;       // SVG path text (M L Q C Z, absolute)
    std::vector<DataPoint> median;
};

struct CharacterStrokes {
    std::string character;
    std::vector<StrokeData> strokes;
};

// Parses the output of strokes.mjs; `where` names the recipe line for errors.
std::vector<CharacterStrokes> parseStrokeListing(const std::string& text, const RecipeLine& where);
// Runs strokes.mjs for the characters (one run of node) and parses its answer.
std::vector<CharacterStrokes> readStrokeData(const std::vector<std::string>& characters, const RecipeLine& where,
                                             const std::string& scratchPrefix);

// Side of the square stroke-order frames and tracing pictures, in pixels.
inline constexpr int kZiPictureSize = 200;
// The ink of the strokes written (0xRRGGBB), which the character of the pages' other pictures shares.
inline constexpr uint32_t kInkColour = 0x2b2b2b;
// Capacities of the game's page records: characters per page, stroke boundaries, tracing points.
inline constexpr int kMaxPageZi = 13;
inline constexpr int kMaxStepBoundaries = 20;
inline constexpr int kMaxTracePoints = 25;

// A stroke data point in a picture of side `size` with its origin at the lower-left corner, y up.
DataPoint toPicturePoint(const DataPoint& p, double size);
// The tracing points of a stroke: its median in picture coordinates, thinned to at most
// kMaxTracePoints (first and last kept, the rest evenly picked).
std::vector<DataPoint> tracePoints(const StrokeData& stroke, double size);
// Frames a stroke takes in the stroke-order sequence (longer strokes take more, 2 to 5).
int framesForStroke(const StrokeData& stroke);
// Draws the character with strokes 0 .. done-1 whole and stroke `done` revealed along its median up to
// `progress` (0 to 1) of its length, over a pale ghost of the whole character (ghost=false: no ghost).
Image drawStrokeFrame(const CharacterStrokes& c, size_t done, double progress, int size, bool ghost = true);
// The tracing picture: the whole character, pale, to be covered with dots.
Image drawTracePicture(const CharacterStrokes& c, int size);
// The character's outline alone, filled opaque (what every whole-character picture must cover).
Image drawOutline(const CharacterStrokes& c, int size);
// For pictures composed elsewhere: maps a box of side `size` (origin top-left, y down, as the context
// stands) onto the stroke data's coordinates, and appends every stroke's outline to the current path
// in those coordinates. The same box as the stroke-order frames: a character put in the same box
// lands where they show it.
void mapBoxToStrokeData(::_cairo* cr, double size);
void appendCharacterOutline(::_cairo* cr, const CharacterStrokes& c);
// Sets the context's source to the opaque colour 0xRRGGBB.
void setSourceColour(::_cairo* cr, uint32_t rgb);

struct PageRecipe {
    int number = 0;
    std::string folder;  // one of the search paths: where the page's files go
    struct Zi {
        std::string character, voiceText;
        std::string picture;    // the part that draws the thing the character names
        std::string touchText;  // what the touch voice says (looped while the character is carried)
        RecipeLine where;
    };
    std::vector<Zi> zi;
    RecipeLine where;
};
std::vector<PageRecipe> parsePageRecipes(const std::vector<RecipeBlock>& blocks, const std::vector<std::string>& searchPaths);

// What the page stage gives the generator: files to write and voices for the sound stage.
struct PageOutput {
    struct File {
        std::string path, bytes, source;
    };
    std::vector<File> files;
    std::vector<SoundRecipe> voices;
};
// `book` holds the parts that the pages' `picture=` names.
PageOutput makePages(const std::vector<PageRecipe>& pages, const PictureBook& book, int jobs, const std::string& scratchPrefix);

}  // namespace assetgen
