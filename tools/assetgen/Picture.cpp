// Picture recipes: parsing and drawing (see Picture.h).
//
// NOTE: every thread draws with its own pango font map and context, so pictures can be drawn in
// parallel; cairo surfaces are never shared between threads.
#include "tools/assetgen/Picture.h"

#include <cairo.h>
#include <cairo-svg.h>
#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <set>

namespace assetgen {

namespace {

// Turns the recipes' degrees into the radians cairo and the trigonometric functions take.
constexpr double kPi = 3.14159265358979323846;
// Both family names are compared letter for letter with what pango reports, in requireFamily() for
// this one and in checkFonts() for the two of them, so they must be spelt as the installed fonts
// spell themselves.
const char* const kKaiFamily = "AR PL UKai CN";
const char* const kSansFamily = "Noto Sans CJK SC";

// A colour with straight (not premultiplied) components from 0 to 1. `none` means "do not paint"
// and differs from an alpha of 0: #00000000 still counts as a paint in fillAndStroke(), while
// "none" does not.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
    bool none = true;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Short forms are widened step by step to eight digits: #f80 becomes ff8800, then ff8800ff, which
// gives r=1, g=136/255, b=0, a=1. Colours are expressions evaluated for the frame being drawn, so
// a bad one is reported while drawing, not while the recipe is parsed.
Rgba parseColour(const std::string& text, const RecipeLine& where) {
    Rgba c;
    if (text == "none") return c;
    if (text.empty() || text[0] != '#') where.fail("colour '" + text + "' must be #rgb, #rrggbb, #rrggbbaa or none");
    std::string h = text.substr(1);
    for (char ch : h) {
        if (hexDigit(ch) < 0) where.fail("colour '" + text + "' has a character that is not hexadecimal");
    }
    // The order matters: a doubled three-digit colour has to pass through the next line to get its
    // opaque alpha. Any other length, such as five digits, matches neither step and fails on the
    // size check.
    if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() == 6) h += "ff";
    if (h.size() != 8) where.fail("colour '" + text + "' must be #rgb, #rrggbb, #rrggbbaa or none");
    auto byte = [&](int i) { return (hexDigit(h[i * 2]) * 16 + hexDigit(h[i * 2 + 1])) / 255.0; };
    c.r = byte(0);
    c.g = byte(1);
    c.b = byte(2);
    c.a = byte(3);
    c.none = false;
    return c;
}

const std::vector<std::string> kTransformKeys = {"dx", "dy", "rot", "sx", "sy", "scale", "px", "py", "alpha"};
// Not accepted on `use`, whose shapes bring their own paint; a `use` can only move, turn, scale
// and fade its part.
const std::vector<std::string> kPaintKeys = {"fill", "fill2", "stroke", "lw"};

// The attributes a shape of this kind may carry. A key added here has no effect until drawShape()
// or one of its helpers reads it, and a key that is read but not listed here is refused by
// parseShape().
std::vector<std::string> allowedKeys(const std::string& kind) {
    std::vector<std::string> keys = kTransformKeys;
    auto add = [&](std::initializer_list<const char*> more) {
        for (const char* k : more) keys.emplace_back(k);
    };
    if (kind != "use") keys.insert(keys.end(), kPaintKeys.begin(), kPaintKeys.end());
    if (kind == "rect") add({"x", "y", "w", "h", "r"});
    else if (kind == "circle") add({"cx", "cy", "r"});
    else if (kind == "ellipse") add({"cx", "cy", "rx", "ry"});
    else if (kind == "poly" || kind == "line") add({"points"});
    else if (kind == "star") add({"cx", "cy", "r", "ri", "n"});
    else if (kind == "arc") add({"cx", "cy", "r", "a1", "a2"});
    else if (kind == "text" || kind == "char") add({"text", "x", "y", "size", "font", "weight"});
    return keys;
}

// The gate for shape names. A new kind also needs its branches in allowedKeys(), parseShape(),
// naturalPivot() and drawShape(), which compare the same strings.
const std::set<std::string> kShapeKinds = {"rect", "circle", "ellipse", "poly", "line", "star",
                                           "arc",  "text",   "char",    "use"};

// Reads "x,y x,y ..." into pairs. Coordinates are plain numbers, not expressions, so a polygon
// cannot change its outline from frame to frame; it moves through dx, rot, scale and the other
// transform keys.
std::vector<std::pair<double, double>> parsePoints(const std::string& text, const RecipeLine& where) {
    std::vector<std::pair<double, double>> pts;
    std::string cur;
    auto flush = [&] {
        // Makes repeated, leading and trailing spaces harmless, since each space ends a point that
        // may be empty.
        if (cur.empty()) return;
        auto comma = cur.find(',');
        if (comma == std::string::npos) where.fail("point '" + cur + "' must be x,y");
        pts.emplace_back(parseNumber(cur.substr(0, comma), where), parseNumber(cur.substr(comma + 1), where));
        cur.clear();
    };
    for (char c : text) {
        if (c == ' ') flush();
        else cur += c;
    }
    // The last point has no space after it and would be lost without this call.
    flush();
    return pts;
}

// Checks one body line and turns it into a Shape. Attribute values are parsed into expressions
// here, so syntax faults show up at load time, but they get their numbers only when Painter
// evaluates them for a frame.
Shape parseShape(const RecipeLine& line) {
    Shape s;
    s.kind = line.keyword();
    s.where = line;
    if (!kShapeKinds.count(s.kind)) line.fail("unknown shape '" + s.kind + "'");
    line.allowKeys(allowedKeys(s.kind));
    auto bare = line.bareWords();
    if (s.kind == "use") {
        if (bare.size() != 1) line.fail("'use' takes one part name");
        s.partName = bare[0];
    } else if (!bare.empty()) {
        line.fail("unexpected word '" + bare[0] + "' (attributes are key=value)");
    }
    for (size_t i = 1; i < line.words.size(); ++i) {
        const Word& w = line.words[i];
        if (!w.hasValue) continue;
        // Points live in their own field and never enter `attrs`, which is why poly and line are
        // checked through s.points below instead of need().
        if (w.key == "points") {
            s.points = parsePoints(w.value, line);
            size_t need = s.kind == "poly" ? 3 : 2;
            if (s.points.size() < need) line.fail("'" + s.kind + "' needs at least " + std::to_string(need) + " points");
            continue;
        }
        s.attrs[w.key] = Expr::parse(w.value, line);
    }
    // The drawing code reads missing numbers as a fallback, often 0, so an omitted required key
    // would otherwise give a misplaced or invisible shape without a message. Keys that have a
    // useful default, such as a rectangle's r or a star's ri and n, are not demanded.
    auto need = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys) {
            if (!s.attrs.count(k)) line.fail("'" + s.kind + "' needs " + k + "=...");
        }
    };
    if (s.kind == "rect") need({"x", "y", "w", "h"});
    else if (s.kind == "circle") need({"cx", "cy", "r"});
    else if (s.kind == "ellipse") need({"cx", "cy", "rx", "ry"});
    else if (s.kind == "poly" || s.kind == "line") {
        // Reached with no points only when the attribute is missing; a list that is too short has
        // already failed in the loop above.
        if (s.points.empty()) line.fail("'" + s.kind + "' needs points=\"x,y x,y ...\"");
    } else if (s.kind == "star") need({"cx", "cy", "r"});
    else if (s.kind == "arc") need({"cx", "cy", "r", "a1", "a2"});
    else if (s.kind == "text" || s.kind == "char") need({"text", "x", "y", "size"});
    return s;
}

// ---------------------------------------------------------------------------------------------
// Drawing

struct ThreadText {
    // Both objects are owned by this struct and belong to one thread.
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    ThreadText() {
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        // Grey anti-aliasing without hinting: the same outlines at every size and on every machine with
        // the same fonts, so the pictures come out byte for byte the same.
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, opts);
        cairo_font_options_destroy(opts);
    }
    // The context was created from the map, so it is released first.
    ~ThreadText() {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
};

// Built the first time a thread draws text or checks the fonts, then reused until that thread
// ends. The reference must not be handed to another thread.
ThreadText& threadText() {
    thread_local ThreadText t;
    return t;
}

// Any other name goes to pango as a family name. Only the short name "kai" makes drawText() check
// that no substitute font was used.
std::string familyFor(const std::string& font) {
    if (font == "kai") return kKaiFamily;
    if (font == "sans") return kSansFamily;
    return font;
}

// Draws shapes onto a borrowed cairo context for one frame. drawShapes() and drawShape() call each
// other to follow `use` into parts, and the same frame context serves the whole descent, so
// expressions inside a part follow the frame of the picture that uses it. The book and the cairo
// context must outlive the painter.
class Painter {
public:
    Painter(const PictureBook& book, cairo_t* cr, const FrameContext& f) : book_(book), cr_(cr), f_(f) {}

    // Shapes are painted in recipe order, so later ones cover earlier ones. `depth` counts how
    // many parts are currently nested and is 0 for a picture's own shapes.
    void drawShapes(const std::vector<Shape>& shapes, double alpha, int depth) {
        for (const Shape& s : shapes) drawShape(s, alpha, depth);
    }

private:
    // The expression is evaluated anew on each call with the painter's frame, so nothing is cached
    // between frames.
    double num(const Shape& s, const char* key, double fallback) const {
        auto it = s.attrs.find(key);
        return it == s.attrs.end() ? fallback : it->second.number(f_);
    }
    std::string str(const Shape& s, const char* key, const std::string& fallback) const {
        auto it = s.attrs.find(key);
        return it == s.attrs.end() ? fallback : it->second.text(f_);
    }
    // The fallback goes through the same parser as recipe text, so it must be a valid colour or
    // "none".
    Rgba colour(const Shape& s, const char* key, const char* fallback) const {
        return parseColour(str(s, key, fallback), s.where);
    }

    // The point shapes turn and scale about unless px/py say otherwise.
    std::pair<double, double> naturalPivot(const Shape& s) const {
        const std::string& k = s.kind;
        if (k == "rect") return {num(s, "x", 0) + num(s, "w", 0) / 2, num(s, "y", 0) + num(s, "h", 0) / 2};
        if (k == "circle" || k == "ellipse" || k == "star" || k == "arc") return {num(s, "cx", 0), num(s, "cy", 0)};
        if (k == "text" || k == "char") return {num(s, "x", 0), num(s, "y", 0)};
        if (k == "poly" || k == "line") {
            // Middle of the box around the vertices, not their average: points 0,0 10,0 10,20 turn
            // about (5,10). The start values lie far outside any picture, so the first point
            // replaces them.
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            for (auto [x, y] : s.points) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
            return {(x0 + x1) / 2, (y0 + y1) / 2};
        }
        // A `use` turns and scales about its part's own origin.
        return {0, 0};
    }

    // Cairo applies the last call to the coordinates first: the shape is brought to its pivot,
    // scaled along its own axes, turned, put back, then shifted. So dx and dy are not affected by
    // rot or scale, and the pivot is given in coordinates before the shift. A rectangle with x=10
    // w=20 has its pivot at x=20; with sx=0.5 its edges at 10 and 30 move to 15 and 25.
    void applyTransform(const Shape& s) {
        cairo_translate(cr_, num(s, "dx", 0), num(s, "dy", 0));
        auto [npx, npy] = naturalPivot(s);
        double px = num(s, "px", npx), py = num(s, "py", npy);
        double scale = num(s, "scale", 1);
        // The common scale multiplies the single ones: scale=2 with sx=0.5 gives 1 across and 2
        // down. Negative values are kept and mirror the shape about its pivot.
        double sx = num(s, "sx", 1) * scale, sy = num(s, "sy", 1) * scale;
        double rot = num(s, "rot", 0);
        if (rot == 0 && sx == 1 && sy == 1) return;
        cairo_translate(cr_, px, py);
        cairo_rotate(cr_, rot * kPi / 180.0);
        // A scale of exactly zero makes cairo's matrix singular; a sliver is as good as nothing.
        cairo_scale(cr_, std::fabs(sx) < 1e-4 ? 1e-4 : sx, std::fabs(sy) < 1e-4 ? 1e-4 : sy);
        cairo_translate(cr_, -px, -py);
    }

    // Sets the fill as the context's source. The path must already be in place, because the
    // gradient from fill (top) to fill2 (bottom) is fitted to its extents. Only closed shapes with
    // a fill get here, so fill2 alone paints nothing and has no effect on lines, arcs or text.
    void setPaint(const Shape& s, const Rgba& c, double alpha) {
        auto it = s.attrs.find("fill2");
        if (it != s.attrs.end()) {
            Rgba c2 = parseColour(it->second.text(f_), s.where);
            double x0, y0, x1, y1;
            cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
            // Only y differs between the two ends, so the gradient runs straight down in the
            // shape's own coordinates and turns with it.
            cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
            cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a * alpha);
            cairo_pattern_add_color_stop_rgba(p, 1, c2.r, c2.g, c2.b, c2.a * alpha);
            cairo_set_source(cr_, p);
            // The context holds its own reference after cairo_set_source, so this one can be
            // dropped.
            cairo_pattern_destroy(p);
            return;
        }
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * alpha);
    }

    // Paints the current path and uses it up. The fill goes first, so the outline covers the edge:
    // with lw=2, one unit lies inside the shape and one outside.
    void fillAndStroke(const Shape& s, double alpha, bool closedShape) {
        Rgba fill = colour(s, "fill", "none");
        Rgba stroke = colour(s, "stroke", "none");
        // Open shapes are never filled; without a stroke they are drawn as a line in their fill
        // colour, black if that is missing too. An explicit fill=none leaves nothing to draw and
        // fails on the next line.
        if (!closedShape && stroke.none) stroke = colour(s, "fill", "#000000");
        if (fill.none && stroke.none) s.where.fail("'" + s.kind + "' draws nothing: give fill= or stroke=");
        if (closedShape && !fill.none) {
            setPaint(s, fill, alpha);
            // A plain fill clears the path, so it must be preserved when the stroke still needs
            // it.
            if (stroke.none) cairo_fill(cr_);
            else cairo_fill_preserve(cr_);
        }
        if (!stroke.none) {
            cairo_set_source_rgba(cr_, stroke.r, stroke.g, stroke.b, stroke.a * alpha);
            // The width is measured under the shape's transform, so scaling a shape scales its
            // outline too.
            cairo_set_line_width(cr_, num(s, "lw", 2));
            cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr_);
        }
        // The path is not part of what cairo_save and cairo_restore keep, so a leftover would join
        // the next shape.
        cairo_new_path(cr_);
    }

    // Draws one shape between a save and a restore, so its transform and paint do not reach its
    // neighbours. The shape's own alpha multiplies the one passed in.
    void drawShape(const Shape& s, double parentAlpha, int depth) {
        double alpha = parentAlpha * num(s, "alpha", 1);
        // A shape faded out in this frame is skipped before its other attributes are evaluated.
        if (alpha <= 0) return;
        cairo_save(cr_);
        applyTransform(s);
        const std::string& k = s.kind;
        if (k == "use") {
            auto it = book_.parts.find(s.partName);
            if (it == book_.parts.end()) s.where.fail("no part named '" + s.partName + "'");
            // Loading checks only that parts exist, so a part that uses itself is caught here. A
            // `use` at depth 16 is still drawn and one at depth 17 fails, which leaves room for 17
            // nested parts.
            if (depth > 16) s.where.fail("parts use each other in a loop");
            if (alpha < 1) {
                // A translucent part fades as one piece, not shape by shape.
                cairo_push_group(cr_);
                // The part is drawn at full opacity because the group is faded once as a whole
                // below; passing alpha on as well would turn 0.5 into 0.25.
                drawShapes(it->second, 1.0, depth + 1);
                cairo_pop_group_to_source(cr_);
                cairo_paint_with_alpha(cr_, alpha);
            } else {
                drawShapes(it->second, 1.0, depth + 1);
            }
        } else if (k == "rect") {
            double x = num(s, "x", 0), y = num(s, "y", 0), w = num(s, "w", 0), h = num(s, "h", 0);
            // The corner radius is limited to half the shorter side, or the arcs would overlap:
            // w=20 h=10 r=8 uses 5 and gives fully round ends. Zero or less draws a plain
            // rectangle.
            double r = std::min({num(s, "r", 0), w / 2, h / 2});
            if (r > 0) {
                // Keeps cairo from drawing a line from an earlier point to the first arc. The
                // straight sides need no calls, since cairo_arc connects each arc to the end of
                // the one before.
                cairo_new_sub_path(cr_);
                cairo_arc(cr_, x + w - r, y + r, r, -kPi / 2, 0);
                cairo_arc(cr_, x + w - r, y + h - r, r, 0, kPi / 2);
                cairo_arc(cr_, x + r, y + h - r, r, kPi / 2, kPi);
                cairo_arc(cr_, x + r, y + r, r, kPi, 3 * kPi / 2);
                cairo_close_path(cr_);
            } else {
                cairo_rectangle(cr_, x, y, w, h);
            }
            fillAndStroke(s, alpha, true);
        } else if (k == "circle" || k == "ellipse") {
            double cx = num(s, "cx", 0), cy = num(s, "cy", 0);
            double rx = k == "circle" ? num(s, "r", 0) : num(s, "rx", 0);
            double ry = k == "circle" ? rx : num(s, "ry", 0);
            // A radius animated down to zero or below simply leaves the shape out of that frame.
            if (rx > 0 && ry > 0) {
                // The unit circle is stretched only while the path is built. The scale is undone
                // before painting, so the outline keeps an even width around an ellipse.
                cairo_save(cr_);
                cairo_translate(cr_, cx, cy);
                cairo_scale(cr_, rx, ry);
                cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr_);
                fillAndStroke(s, alpha, true);
            }
        } else if (k == "poly" || k == "line") {
            // parseShape() guarantees at least two points for a line and three for a poly.
            cairo_move_to(cr_, s.points[0].first, s.points[0].second);
            for (size_t i = 1; i < s.points.size(); ++i) cairo_line_to(cr_, s.points[i].first, s.points[i].second);
            if (k == "poly") cairo_close_path(cr_);
            fillAndStroke(s, alpha, k == "poly");
        } else if (k == "star") {
            double cx = num(s, "cx", 0), cy = num(s, "cy", 0), r = num(s, "r", 0);
            double ri = num(s, "ri", r * 0.45);
            // A fractional count is cut, so 5.9 gives 5 points, and fewer than three are raised to
            // three.
            int n = std::max(3, static_cast<int>(num(s, "n", 5)));
            for (int i = 0; i < 2 * n; ++i) {
                // Starts at the top, since y points down, and goes clockwise. Outer and inner
                // corners alternate: with n=5 they are 36 degrees apart, at -90, -54, -18 and so
                // on.
                double a = -kPi / 2 + i * kPi / n;
                double rr = (i % 2 == 0) ? r : ri;
                if (i == 0) cairo_move_to(cr_, cx + rr * std::cos(a), cy + rr * std::sin(a));
                else cairo_line_to(cr_, cx + rr * std::cos(a), cy + rr * std::sin(a));
            }
            cairo_close_path(cr_);
            fillAndStroke(s, alpha, true);
        } else if (k == "arc") {
            // Degrees run clockwise from the right. When a2 is below a1, cairo adds full turns to
            // it: a1=270 a2=90 goes from the top through the right side to the bottom.
            double a1 = num(s, "a1", 0) * kPi / 180, a2 = num(s, "a2", 0) * kPi / 180;
            cairo_arc(cr_, num(s, "cx", 0), num(s, "cy", 0), num(s, "r", 0), a1, a2);
            fillAndStroke(s, alpha, false);
        } else if (k == "text" || k == "char") {
            drawText(s, alpha);
        }
        cairo_restore(cr_);
    }

    // Pango quietly takes a glyph from another font when the chosen one lacks it; for the characters
    // the game teaches that would be a wrong hand, so every run of the text must come from `family`.
    static void requireFamily(PangoLayout* layout, const char* family, const std::string& text, const Shape& s) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
            // Pango marks the end of each line with a null run. `continue` in a do-while still
            // evaluates the condition, so the iterator moves on.
            if (!run) continue;
            PangoFontDescription* desc = pango_font_describe(run->item->analysis.font);
            std::string got = pango_font_description_get_family(desc) ? pango_font_description_get_family(desc) : "";
            pango_font_description_free(desc);
            if (got != family) {
                // fail() throws, so the iterator has to be released before it.
                pango_layout_iter_free(iter);
                s.where.fail("\"" + text + "\" is not all in " + family + " (part of it comes from " + got + ")");
            }
        } while (pango_layout_iter_next_run(iter));
        pango_layout_iter_free(iter);
    }

    // Lays the text out with this thread's pango context, then paints its outline as a cairo path,
    // so that text can have a border and a fill like the other shapes.
    void drawText(const Shape& s, double alpha) {
        ThreadText& tt = threadText();
        // Brings the shared pango context in line with this cairo context's current transform
        // before anything is laid out.
        pango_cairo_update_context(cr_, tt.context);
        PangoLayout* layout = pango_layout_new(tt.context);
        std::string text = str(s, "text", "");
        pango_layout_set_text(layout, text.c_str(), -1);
        PangoFontDescription* desc = pango_font_description_new();
        std::string font = str(s, "font", s.kind == "char" ? "kai" : "sans");
        pango_font_description_set_family(desc, familyFor(font).c_str());
        // An absolute size is in drawing units and does not depend on a screen resolution, unlike
        // a size in points.
        pango_font_description_set_absolute_size(desc, num(s, "size", 20) * PANGO_SCALE);
        if (str(s, "weight", "normal") == "bold") pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        // Affects only text of several lines, whose lines are centred on one another; the block as
        // a whole is placed by its ink below.
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        // Must come after the font is set, because the runs are those of the layout in its final
        // font.
        if (font == "kai") requireFamily(layout, kKaiFamily, text, s);

        // Centre the ink of the text on (x, y): glyphs sit where the eye expects them.
        PangoRectangle ink, logical;
        // The ink box leaves out the blank margins around glyphs. Pango counts 1024 units to one
        // drawing unit: ink.x=2048 and ink.width=20480 mean 2 and 20, so for x=100 the layout
        // starts at 88 and the ink covers 90 to 110.
        pango_layout_get_extents(layout, &ink, &logical);
        double inkX = ink.x / static_cast<double>(PANGO_SCALE), inkY = ink.y / static_cast<double>(PANGO_SCALE);
        double inkW = ink.width / static_cast<double>(PANGO_SCALE), inkH = ink.height / static_cast<double>(PANGO_SCALE);
        cairo_move_to(cr_, num(s, "x", 0) - (inkX + inkW / 2), num(s, "y", 0) - (inkY + inkH / 2));
        pango_cairo_layout_path(cr_, layout);
        Rgba fill = colour(s, "fill", "#000000");
        Rgba stroke = colour(s, "stroke", "none");
        if (!stroke.none) {
            // Outline first, then the fill over its inner half: a clean border around the letters.
            cairo_set_source_rgba(cr_, stroke.r, stroke.g, stroke.b, stroke.a * alpha);
            // Half of the stroke falls inside the letters and is hidden by an opaque fill, so the
            // width is doubled to leave lw units visible outside.
            cairo_set_line_width(cr_, num(s, "lw", 2) * 2);
            cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr_);
        }
        if (!fill.none) {
            cairo_set_source_rgba(cr_, fill.r, fill.g, fill.b, fill.a * alpha);
            cairo_fill(cr_);
        }
        // With fill=none the preserved path is still there after the stroke and would be added to
        // the next shape.
        cairo_new_path(cr_);
        g_object_unref(layout);
    }

    const PictureBook& book_;
    cairo_t* cr_;
    FrameContext f_;
};

// Write callback for libpng; the io pointer is the string that encodePng() registers.
void appendPng(png_structp writer, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<const char*>(data), length);
}

// Write callback for the SVG surface, which delivers the document in pieces.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// One name per frame, in the order of the frame list, so entry i belongs to the picture drawn with
// frameIndex i.
std::vector<std::string> PictureRecipe::outputNames() const {
    if (!isSequence()) return {name};
    std::vector<std::string> out;
    for (int n : frames) out.push_back(fillNumber(name, n));
    return out;
}

// `number` is the one in the file name and `index` counts from 0: for frames 5, 6, 7 and i=1 they
// are 6 and 1, with a count of 3. For a sequence, i must be below the number of frames; a single
// picture ignores it and gets the default context.
FrameContext PictureRecipe::frameContext(size_t i) const {
    FrameContext f;
    if (!isSequence()) return f;
    f.number = frames[i];
    f.index = static_cast<int>(i);
    f.count = static_cast<int>(frames.size());
    return f;
}

// Returns null for an unknown name. The pointer goes into the `pictures` vector, so adding more
// recipes can invalidate it.
const PictureRecipe* PictureBook::find(const std::string& name) const {
    for (const PictureRecipe& p : pictures) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// Adds to whatever the book already holds. Within one call parts may be used before they are
// defined, because uses are checked at the end; a part from another call must have been added
// earlier.
void addPictureRecipes(PictureBook& book, const std::vector<RecipeBlock>& blocks) {
    for (const RecipeBlock& block : blocks) {
        const RecipeLine& h = block.header;
        std::vector<Shape> shapes;
        // The body is parsed before the header is looked at, so a faulty shape is reported ahead
        // of a faulty header.
        for (const RecipeLine& line : block.body) shapes.push_back(parseShape(line));
        if (h.keyword() == "part") {
            h.allowKeys({});
            auto bare = h.bareWords();
            if (bare.size() != 1) h.fail("'part' takes one name");
            if (book.parts.count(bare[0])) h.fail("part '" + bare[0] + "' is defined twice");
            book.parts[bare[0]] = std::move(shapes);
            continue;
        }
        if (h.keyword() != "picture") h.fail("expected 'picture' or 'part', found '" + h.keyword() + "'");
        h.allowKeys({"size", "frames", "file"});
        auto bare = h.bareWords();
        if (bare.size() != 1) h.fail("'picture' takes one name, then size=WxH");
        PictureRecipe p;
        p.name = bare[0];
        p.where = h;
        std::string size = h.require("size");
        auto x = size.find('x');
        if (x == std::string::npos) h.fail("size=" + size + " must be WxH");
        p.width = static_cast<int>(parseNumber(size.substr(0, x), h));
        p.height = static_cast<int>(parseNumber(size.substr(x + 1), h));
        // Checked after the conversion to int, so 0.5 becomes 0 and is refused.
        if (p.width <= 0 || p.height <= 0 || p.width > 4096 || p.height > 4096) h.fail("size=" + size + " is out of range");
        if (auto frames = h.get("frames")) {
            // Frames and the %d in the name go together: a sequence without it would give each
            // frame the same name, and the branch below refuses a % that nothing would fill.
            p.frames = parseFrameList(*frames, h);
            if (!hasNumberSlot(p.name)) h.fail("a picture with frames= needs one %d in its name");
        } else if (p.name.find('%') != std::string::npos) {
            h.fail("'" + p.name + "' has a % but no frames=");
        }
        p.alsoFile = h.getOr("file", "no") == "yes";
        if (book.find(p.name)) h.fail("picture '" + p.name + "' is defined twice");
        p.shapes = std::move(shapes);
        book.pictures.push_back(std::move(p));
    }
    // Every part a picture or part uses must exist.
    auto checkUses = [&](const std::vector<Shape>& shapes) {
        // Only the existence of parts is checked; loops between them are found while drawing.
        for (const Shape& s : shapes) {
            if (s.kind == "use" && !book.parts.count(s.partName)) s.where.fail("no part named '" + s.partName + "'");
        }
    };
    for (const auto& [name, shapes] : book.parts) checkUses(shapes);
    for (const PictureRecipe& p : book.pictures) checkUses(p.shapes);
}

Image drawPicture(const PictureBook& book, const PictureRecipe& recipe, size_t frameIndex) {
    return paintImage(recipe.width, recipe.height, [&](cairo_t* cr) {
        Painter painter(book, cr, recipe.frameContext(frameIndex));
        painter.drawShapes(recipe.shapes, 1.0, 0);
    });
}

// Runs `paint` on a fresh, fully transparent surface and returns a copy of its pixels. The owning
// pointers release the context and the surface even when `paint` throws, as it does on a recipe
// fault.
Image paintImage(int width, int height, const std::function<void(cairo_t*)>& paint) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    {
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GRAY);
        paint(cr.get());
    }
    return imageOfSurface(surface.get());
}

// Expects an ARGB32 image surface, which stays the caller's. The copied pixels are 32-bit values
// with alpha in the top byte and colours premultiplied by it; encodePng() relies on that form.
Image imageOfSurface(cairo_surface_t* surface) {
    // Finishes pending drawing, so that the memory read below is up to date.
    cairo_surface_flush(surface);
    Image img;
    img.width = cairo_image_surface_get_width(surface);
    img.height = cairo_image_surface_get_height(surface);
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < img.height; ++y) {
        // Copied row by row because cairo's stride may be wider than the pixels of a row, while
        // Image has no gaps.
        std::memcpy(&img.pixels[static_cast<size_t>(y) * img.width], data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(img.width) * 4);
    }
    return img;
}

// Draws a part under the transform already set on the context, so the caller decides its place and
// size. There is no frame here, so expressions see a default context, and the error carries no
// recipe line.
void paintPart(cairo_t* cr, const PictureBook& book, const std::string& name) {
    auto it = book.parts.find(name);
    if (it == book.parts.end()) throw AssetError("no part named '" + name + "'");
    Painter painter(book, cr, FrameContext{});
    painter.drawShapes(it->second, 1.0, 0);
}

// Case-sensitive, and the bare text ".svg" does not count as a name.
bool isSvgName(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".svg") == 0; }

// The vector counterpart of drawPicture(), returning the document's text. `svg` is declared before
// the surface because the surface writes into it until it is finished.
std::string drawSvgPicture(const PictureBook& book, const PictureRecipe& recipe, size_t frameIndex) {
    std::string svg;
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(appendToString, &svg, recipe.width, recipe.height);
    // Pixel units, so the document's size is the recipe's size.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    Painter painter(book, cr, recipe.frameContext(frameIndex));
    // Context and surface are raw pointers here, so a recipe fault thrown while drawing must
    // release them before it travels on.
    try {
        painter.drawShapes(recipe.shapes, 1.0, 0);
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the document. The status is read after that, to include write
    // errors, and before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw AssetError(std::string("SVG drawing failed: ") + cairo_status_to_string(status));
    // cairo names the document's surfaces from a counter of the whole process ("surface7"), which
    // differs with the pictures drawn before; they are renumbered in the order they appear so that
    // the same recipe always gives the same bytes.
    static const std::regex surfaceId("surface([0-9]+)");
    // Maps cairo's number to ours. A document naming surface7, surface9 and surface7 again comes
    // out with 1, 2 and 1, so references still point to the right definition.
    std::map<std::string, int> renumbered;
    std::string out;
    auto last = svg.cbegin();
    for (std::sregex_iterator it(svg.begin(), svg.end(), surfaceId), end; it != end; ++it) {
        out.append(last, (*it)[0].first);
        // emplace leaves an existing entry alone and returns it, so only a number seen for the
        // first time takes the next free value.
        const auto slot = renumbered.emplace((*it)[1].str(), static_cast<int>(renumbered.size()) + 1).first;
        out += "surface" + std::to_string(slot->second);
        last = (*it)[0].second;
    }
    // The text after the last match; without any match this copies the whole document.
    out.append(last, svg.cend());
    return out;
}

// Written with libpng at zlib level 1 and no row filter: the game decodes these files on every scene
// change, and inflating them is most of its loading time; level 1 without filters decodes about three
// times faster for a few percent more bytes. The straight colours are cairo's own un-premultiplication
// ((c * 255 + a / 2) / a, all zero where a is 0), so the pixels are those cairo's writer stored. No
// time or text chunk is written, so the same pixels give the same bytes.
std::string encodePng(const Image& image) {
    std::string png;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer) throw AssetError("PNG encoding failed: out of memory");
    png_infop info = png_create_info_struct(writer);
    // Made before setjmp on purpose: a jump back must not pass over the creation of an object with
    // a destructor.
    std::vector<unsigned char> row(static_cast<size_t>(image.width) * 4);
    // libpng reports errors by longjmp: nothing with a destructor is made between here and the end.
    if (!info || setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        throw AssetError("PNG encoding failed");
    }
    png_set_write_fn(writer, &png, appendPng, nullptr);
    png_set_compression_level(writer, 1);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(writer, info);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* pixel = &image.pixels[static_cast<size_t>(y) * image.width];
        unsigned char* out = row.data();
        for (int x = 0; x < image.width; ++x, out += 4) {
            uint32_t p = pixel[x];
            unsigned a = p >> 24;
            // Also keeps the divisions below from dividing by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // The added a / 2 rounds to the nearest value: a stored 64 at alpha 128 gives (16320 +
            // 64) / 128 = 128, and at alpha 255 the colour is unchanged. Shifting the bytes out
            // gives red, green, blue, alpha in that order whatever the machine's byte order.
            out[0] = static_cast<unsigned char>((((p >> 16) & 0xff) * 255 + a / 2) / a);
            out[1] = static_cast<unsigned char>((((p >> 8) & 0xff) * 255 + a / 2) / a);
            out[2] = static_cast<unsigned char>(((p & 0xff) * 255 + a / 2) / a);
            out[3] = static_cast<unsigned char>(a);
        }
        png_write_row(writer, row.data());
    }
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return png;
}

// Pango offers a substitute for a missing font instead of failing, so each family is loaded and
// the name of the font actually obtained is compared with the one asked for. Throws for the first
// that differs.
void checkFonts() {
    ThreadText& tt = threadText();
    for (const char* family : {kKaiFamily, kSansFamily}) {
        PangoFontDescription* desc = pango_font_description_from_string(family);
        pango_font_description_set_absolute_size(desc, 20 * PANGO_SCALE);
        PangoFont* font = pango_font_map_load_font(tt.fontMap, tt.context, desc);
        // Stays empty when pango finds no font at all, which then fails the comparison as well.
        std::string got;
        if (font) {
            PangoFontDescription* real = pango_font_describe(font);
            got = pango_font_description_get_family(real) ? pango_font_description_get_family(real) : "";
            pango_font_description_free(real);
            g_object_unref(font);
        }
        pango_font_description_free(desc);
        if (got != family) {
            throw AssetError(std::string("the font '") + family + "' is not installed (pango offers '" + got +
                             "'); scripts/setup installs fonts-arphic-ukai and fonts-noto-cjk");
        }
    }
}

}  // namespace assetgen
