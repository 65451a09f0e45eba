// The character pages' pictures around the stroke order (see PageArt.h).
//
// Every frame is one scene of up to three layers, drawn as vectors: the drawing of the thing, the
// character, and a ring of sparkles while one turns into the other. A layer has a pose (opacity,
// squash, turn, shift) about the frame's centre; the animations are lists of poses.
#include "tools/assetgen/PageArt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kZiBox = kZiPictureSize;  // the character's box, as in the stroke order
constexpr double kThingBox = 200;          // the box the drawings are made for
// A white rim around the list and carried character, in stroke data units: it keeps the character
// readable over the plate, the page's background and the board alike.
constexpr double kHaloWidth = 56;

std::string frameName(const char* pattern, int page, int zi, int frame) {
    char path[256], name[256];
    std::snprintf(path, sizeof path, pattern, page, zi);
    std::snprintf(name, sizeof name, path, frame);
    return name;
}

struct Pose {
    double alpha = 0;  // 0: not drawn
    double sx = 1, sy = 1, rot = 0, dx = 0, dy = 0;  // squash, degrees clockwise, shift (y down)
};

struct Scene {
    Pose thing, zi;
    double sparkle = 0;  // opacity of the sparkles
    double turn = 0;     // how far round the sparkles have come, 0 to 1
};

// Puts the pose's transform about the frame's centre on the context.
void applyPose(cairo_t* cr, const Pose& p, double size) {
    cairo_translate(cr, size / 2 + p.dx, size / 2 + p.dy);
    cairo_rotate(cr, p.rot * kPi / 180);
    cairo_scale(cr, p.sx, p.sy);
}

// Draws `paint` as one layer at the pose's opacity (a translucent layer fades as one piece).
template <typename F>
void drawLayer(cairo_t* cr, const Pose& p, double size, F paint) {
    if (p.alpha <= 0) return;
    cairo_save(cr);
    if (p.alpha < 1) cairo_push_group(cr);
    cairo_save(cr);
    applyPose(cr, p, size);
    paint();
    cairo_restore(cr);
    if (p.alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, p.alpha);
    }
    cairo_restore(cr);
}

// The character in ink, its box of side `box` centred on the current origin; with a halo, a white rim
// of that width (stroke data units) around it.
void paintCharacter(cairo_t* cr, const CharacterStrokes& c, double box, double halo) {
    cairo_translate(cr, -box / 2, -box / 2);
    mapBoxToStrokeData(cr, box);
    cairo_new_path(cr);
    appendCharacterOutline(cr, c);
    if (halo > 0) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, halo);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_stroke_preserve(cr);
    }
    setSourceColour(cr, kInkColour);
    cairo_fill(cr);
}

void paintSparkles(cairo_t* cr, double size, double alpha, double turn) {
    if (alpha <= 0) return;
    constexpr int kCount = 6;
    for (int i = 0; i < kCount; ++i) {
        const double a = 2 * kPi * (i / static_cast<double>(kCount) + turn * 0.35);
        const double radius = size * (0.36 + 0.05 * std::sin(3 * a));
        const double cx = size / 2 + radius * std::cos(a), cy = size / 2 + radius * std::sin(a);
        const double r = size * (0.045 + 0.02 * std::sin(kPi * turn + i));
        cairo_new_path(cr);
        for (int k = 0; k < 8; ++k) {
            const double b = -kPi / 2 + k * kPi / 4 + turn * kPi;
            const double rr = k % 2 ? r * 0.38 : r;
            cairo_line_to(cr, cx + rr * std::cos(b), cy + rr * std::sin(b));
        }
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1.0, 0.84, 0.31, alpha);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1.0, 0.56, 0.0, alpha);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// One frame of the board's size: the drawing, the character over it, the sparkles on top.
Image drawBoardScene(const PictureBook& book, const std::string& thing, const CharacterStrokes& c, const Scene& s) {
    const int size = kBoardFrameSize;
    return paintImage(size, size, [&](cairo_t* cr) {
        drawLayer(cr, s.thing, size, [&] {
            const double k = kZiBox / kThingBox;
            cairo_scale(cr, k, k);
            paintPart(cr, book, thing);
        });
        drawLayer(cr, s.zi, size, [&] { paintCharacter(cr, c, kZiBox, 0); });
        paintSparkles(cr, size, s.sparkle, s.turn);
    });
}

// The character alone at the list's size, with its white rim.
Image drawListCharacter(const CharacterStrokes& c, const Pose& p) {
    const int size = kListPictureSize;
    return paintImage(size, size, [&](cairo_t* cr) {
        // The character's box leaves room for the rim and the carried wiggle inside the picture.
        drawLayer(cr, p, size, [&] { paintCharacter(cr, c, size * 0.84, kHaloWidth); });
    });
}

double ease(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The drawing giving way to the character over `steps` frames (u from 0 to 1): the drawing shrinks and
// narrows as it fades, the character grows out of it, taller first, and the sparkles turn round them.
Scene morph(double u) {
    Scene s;
    const double out = ease(u * 1.25), in = ease(u * 1.25 - 0.25);
    s.thing = {1 - out, 1 - 0.45 * out, 1 - 0.2 * out, 10 * std::sin(kPi * u), 0, 0};
    s.zi = {in, 0.55 + 0.45 * in, 0.75 + 0.25 * in + 0.08 * std::sin(kPi * in), 0, 0, 0};
    s.sparkle = std::sin(kPi * std::clamp(u, 0.0, 1.0));
    s.turn = u;
    return s;
}

Scene drawingAlone(double sx = 1, double sy = 1, double dy = 0) {
    Scene s;
    s.thing = {1, sx, sy, 0, 0, dy};
    return s;
}

Scene characterAlone(double sx = 1, double sy = 1, double rot = 0, double dy = 0) {
    Scene s;
    s.zi = {1, sx, sy, rot, 0, dy};
    return s;
}

}  // namespace

ZiArt drawZiArt(const PictureBook& book, const std::string& thing, const CharacterStrokes& c, int page, int zi) {
    if (!book.parts.count(thing)) throw AssetError("no part named '" + thing + "' for the drawing of " + c.character);
    ZiArt art;
    auto board = [&](int slot, const std::vector<Scene>& scenes) {
        if (static_cast<int>(scenes.size()) != kZiSlots[slot].frames) throw AssetError("slot frame count mismatch");
        for (size_t i = 0; i < scenes.size(); ++i) {
            art.boardFrames.push_back({frameName(kZiSlots[slot].path, page, zi, static_cast<int>(i)),
                                       drawBoardScene(book, thing, c, scenes[i])});
        }
    };
    // 1, the transformation: the drawing gathers itself, turns into the character, which pops a little
    // past its size and settles on the resting frame.
    std::vector<Scene> transform = {drawingAlone(), drawingAlone(1.06, 0.94, 2)};
    for (int i = 1; i <= 7; ++i) transform.push_back(morph(i / 8.0));
    transform.push_back(characterAlone(1.1, 1.1));
    transform.push_back(characterAlone(0.96, 0.96));
    transform.push_back(characterAlone());
    board(1, transform);
    // 2, pulled or tapped: the character squashes and wobbles like jelly.
    board(2, {characterAlone(1.1, 0.9, 0, 8), characterAlone(0.92, 1.08, -5, -6), characterAlone(1.06, 0.95, 4, 3),
              characterAlone(0.96, 1.04, -3, -2), characterAlone(1.02, 0.98, 1.5, 1), characterAlone(0.99, 1.01, 0, 0)});
    // 3, the opening: the drawing first, hopping once, then the same turn into the character.
    std::vector<Scene> opening = {drawingAlone(), drawingAlone(1.05, 0.95, 4), drawingAlone(0.96, 1.05, -14),
                                  drawingAlone(1.0, 1.0, -6)};
    for (int i = 1; i <= 4; ++i) opening.push_back(morph(i / 5.0));
    opening.push_back(characterAlone(1.08, 1.08));
    opening.push_back(characterAlone());
    board(3, opening);
    // The resting frame: the character as the transformation ends on it.
    art.boardFrames.push_back({frameName(kZiEndName, page, zi, 0), drawBoardScene(book, thing, c, characterAlone())});

    // 0, carried: the character hops and rocks under the finger, squashed at the bottom of each hop.
    // 5, thumbnail: it breathes gently in the list, starting from the list picture.
    const Pose carried[] = {{1, 1.06, 0.94, 0, 0, 3}, {1, 1, 1, 8, 0, -4}, {1, 0.96, 1.04, 0, 0, -6}, {1, 1, 1, -8, 0, -4}};
    const Pose thumbnail[] = {{1, 1, 1, 0, 0, 0}, {1, 1.04, 1.04, 0, 0, -2}, {1, 1.06, 1.06, 0, 0, -3}, {1, 1.03, 1.03, 0, 0, -1}};
    static_assert(std::size(carried) == kZiSlots[0].frames && std::size(thumbnail) == kZiSlots[5].frames);
    for (int i = 0; i < kZiSlots[0].frames; ++i) {
        art.listFrames.push_back({frameName(kZiSlots[0].path, page, zi, i), drawListCharacter(c, carried[i])});
    }
    for (int i = 0; i < kZiSlots[5].frames; ++i) {
        art.listFrames.push_back({frameName(kZiSlots[5].path, page, zi, i), drawListCharacter(c, thumbnail[i])});
    }
    // The list picture is the thumbnail's first frame, so the list does not jump when it starts.
    art.listPicture = drawListCharacter(c, Pose{1, 1, 1, 0, 0, 0});
    return art;
}

}  // namespace assetgen
