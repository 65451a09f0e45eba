// The character pages' pictures around the stroke order: for every character, the drawing of the thing
// it names turning into the character (the transformation and the opening), the character's wobble when
// it is pulled or tapped, its resting frame, and its list picture, thumbnail and carried frames.
//
// The drawing is a picture recipe part (assets/pictures/page*.pic) named by the page recipe
// (`zi 马 ... picture=thing_ma`), drawn about its origin in a 200 x 200 box; the character is drawn
// from the stroke data's outlines in the same ink and box as the stroke-order frames, so every frame
// that ends on the character looks like the stroke order's last frame. The frames are only drawn
// here; Strokes.cpp packs them into the atlases and names them in config.xml.
// Depends on cairo, Picture.h (parts), Sheets.h (frames) and Strokes.h (outlines).
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Picture.h"
#include "tools/assetgen/Sheets.h"
#include "tools/assetgen/Strokes.h"

namespace assetgen {

// The animation slots of a page character as config.xml names them. `path` is filled with the page
// and the character (1-based) and then holds the frame number's %d; `delay` is the slot's ani_delay.
struct ZiSlot {
    const char* path;
    int frames;  // 0 for the stroke order, whose count comes from the strokes
    double delay;
};
inline constexpr ZiSlot kZiSlots[6] = {
    {"zituo_page%d_zi%d_%%d.png", 4, 0.6},     // 0 carried (ani_delay is the whole loop)
    {"page%d_zi%d_bianxing%%d.png", 12, 1.0},  // 1 transformation (each frame ani_delay / 10)
    {"page%d_zi%d_dong%%d.png", 6, 1.0},       // 2 pull and tap
    {"page%d_zi%d_kaichang%%d.png", 10, 1.0},  // 3 opening: the drawing first, the character last
    {"page%d_zi%d_bihua%%d.png", 0, 1.2},      // 4 stroke order (Strokes.cpp)
    {"zituo_page%d_zi%d_suo%%d.png", 4, 0.8},  // 5 thumbnail (ani_delay is the whole loop)
};
// The resting frame (zi_end) and the list picture (zi_begin), filled with page and character.
inline constexpr const char* kZiEndName = "page%d_zi%d_zi.png";
inline constexpr const char* kZiListName = "page%d_zi%d_list.png";

// Side of the transformation, wobble and resting frames: the 200-pixel character box of the stroke
// order with room around it for a squash or an overshoot. The mode layers centre every frame on the
// same point, so the character stays where the stroke order draws it.
inline constexpr int kBoardFrameSize = 240;
// Side of the list picture, the thumbnail and the carried frames. The list shows them at 0.6 (72
// points in a pitch of 142) and hits them within 60 points of their centre (half the unscaled width,
// so neighbours never share a touch); carried at scale 2 they are 240 points, the size of the
// character's frames on the board. Four frames each keep a page's thumbnails and carried frames (up
// to 13 characters) in one atlas of at most 1024 x 1024.
inline constexpr int kListPictureSize = 120;

struct ZiArt {
    std::vector<SheetFrame> boardFrames;  // slots 1, 2, 3 and zi_end: into the character's atlases
    std::vector<SheetFrame> listFrames;   // slots 0 and 5: into the page's "zituo_page%d" atlas
    Image listPicture;                    // zi_begin
};

// Draws every picture of character `zi` (1-based) of page `page`; `thing` names the drawing's part.
ZiArt drawZiArt(const PictureBook& book, const std::string& thing, const CharacterStrokes& c, int page, int zi);

}  // namespace assetgen
