// The character pages' stroke content (see Strokes.h).
#include "tools/assetgen/Strokes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "tools/assetgen/Generator.h"
#include "tools/assetgen/PageArt.h"
#include "tools/assetgen/Process.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen {

namespace {

// Turns page recipes into the stroke-order frames, tracing pictures, atlases and XML lists of the
// character pages, along with recipes for their voices. Stroke outlines and medians come from a
// node script whose listing is parsed and checked once, so the drawing code can rely on complete
// strokes. makePages drives the rest: it draws and packs each character in parallel, then writes
// files and XML serially in page order. Drawing happens in the stroke data's own coordinates,
// mapped to pixels by mapBoxToStrokeData, while tracing points are converted by toPicturePoint.
// The voices are returned as recipes and still need their pinyin.
const std::string& strokesScript() {
    static const std::string script = ZG_STROKES_SCRIPT;
    return script;
}

// Always passes three integers; printf ignores the ones the format does not use, so one helper
// serves patterns with one, two or three numbers. Text beyond 255 characters is cut.
std::string formatted(const char* format, int a, int b = 0, int c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Appends an SVG path of absolute M, L, Q, C and Z commands to the cairo path (a quadratic segment
// becomes the cubic with the same curve).
void appendSvgPath(cairo_t* cr, const std::string& path, const RecipeLine& where) {
    // Tokens are split at white space only, so "M 10 20" is read while "M10 20" is refused.
    std::istringstream in(path);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    size_t at = 0;
    char command = 0;
    double cx = 0, cy = 0;
    // Every coordinate goes through here, so an outline that stops halfway through a command fails
    // instead of reading past the tokens.
    auto next = [&]() {
        if (at >= tokens.size()) where.fail("stroke outline ends inside a command: " + path);
        return parseNumber(tokens[at++], where);
    };
    while (at < tokens.size()) {
        const std::string& token = tokens[at];
        // Without a letter the previous command is repeated with new coordinates, as SVG allows:
        // "L 10 20 30 40" draws two lines. Numbers before the first command end up in the
        // unknown-command branch.
        if (std::isalpha(static_cast<unsigned char>(token[0]))) {
            if (token.size() != 1) where.fail("stroke outline command '" + token + "' is not one letter");
            command = token[0];
            ++at;
            if (command == 'Z') {
                cairo_close_path(cr);
                continue;
            }
        }
        if (command == 'M' || command == 'L') {
            cx = next();
            cy = next();
            command == 'M' ? cairo_move_to(cr, cx, cy) : cairo_line_to(cr, cx, cy);
        } else if (command == 'Q') {
            // Separate declarations keep the reads in order; as arguments of one call they could
            // be evaluated in any order.
            const double qx = next(), qy = next(), x = next(), y = next();
            // Each cubic control point lies two thirds of the way from an end point to the
            // quadratic one. From (0,0) by (30,60) to (60,0) they are (20,40) and (40,40). The
            // start must still be the old current point here, so that is updated afterwards.
            cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), x + 2.0 / 3 * (qx - x),
                           y + 2.0 / 3 * (qy - y), x, y);
            cx = x;
            cy = y;
        } else if (command == 'C') {
            const double x1 = next(), y1 = next(), x2 = next(), y2 = next();
            cx = next();
            cy = next();
            cairo_curve_to(cr, x1, y1, x2, y2, cx, cy);
        } else {
            where.fail("stroke outline has the unknown command '" + std::string(1, command) + "': " + path);
        }
    }
}

// Length of the polyline in stroke data units. It sets both the number of frames and how far the
// brush has run, so progress is even along the stroke however its points are spaced.
double medianLength(const StrokeData& s) {
    double total = 0;
    for (size_t i = 1; i < s.median.size(); ++i) {
        total += std::hypot(s.median[i].x - s.median[i - 1].x, s.median[i].y - s.median[i - 1].y);
    }
    return total;
}

// A cairo canvas in the stroke data's coordinates: x right, y up, the box's top at y 900.
struct Canvas {
    // The order of these fields matters: members are initialised as declared, and the context is
    // created from the surface.
    cairo_surface_t* surface;
    cairo_t* cr;
    int size;
    explicit Canvas(int s) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s, s)), cr(cairo_create(surface)), size(s) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        mapBoxToStrokeData(cr, s);
    }
    // Released in the reverse order of creation. Copying is disabled because two copies would
    // release the same handles.
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    void colour(uint32_t rgb) { setSourceColour(cr, rgb); }
    void fillStroke(const StrokeData& s, const RecipeLine& where) {
        cairo_new_path(cr);
        appendSvgPath(cr, s.path, where);
        cairo_fill(cr);
    }
    Image image() { return imageOfSurface(surface); }
};

constexpr uint32_t kGhostColour = 0xe3e3e3;     // the strokes still to come
constexpr uint32_t kWritingColour = 0xe53935;   // the stroke being written
// The next two colours belong to the tracing picture, which draws the edge first and lays the fill
// over its inner half.
constexpr uint32_t kTraceFill = 0xd0d0d0;       // the tracing picture
constexpr uint32_t kTraceEdge = 0x9a9a9a;
// Width of the brush that uncovers a stroke along its median, in stroke data units: wider than any
// stroke of the data, so that the outline (the clip) alone decides the shape.
constexpr double kRevealBrush = 160;
// The touch voice's espeak-ng pitch and speed (the other voices speak at 55 and 150).
constexpr int kTouchVoicePitch = 72;
constexpr int kTouchVoiceSpeed = 165;
// Seconds of quiet after the touch voice's words, so that looped it calls the character about once a
// second instead of chattering.
constexpr double kTouchVoiceRest = 0.45;
}  // namespace

// Reads a line-based listing: "char" opens a character, "stroke" opens a stroke in it, and "path"
// and "median" fill the latest stroke. A line starting with "!" carries the script's own error
// message. Each line depends on those before it, so anything out of place is an error.
std::vector<CharacterStrokes> parseStrokeListing(const std::string& text, const RecipeLine& where) {
    std::vector<CharacterStrokes> out;
    std::istringstream lines(text);
    std::string line;
    size_t expected = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "!") where.fail("stroke data: " + line.substr(2));
        if (keyword == "char") {
            CharacterStrokes c;
            words >> c.character >> expected;
            out.push_back(std::move(c));
            continue;
        }
        if (out.empty()) where.fail("stroke data: '" + line + "' before any character");
        // Looked up again for each line, because adding a character may move the vector's contents
        // and leave an older reference dangling.
        std::vector<StrokeData>& strokes = out.back().strokes;
        if (keyword == "stroke") {
            StrokeData s;
            words >> s.kind >> s.kindName;
            if (s.kindName.empty()) where.fail("stroke data: a stroke of " + out.back().character + " has no kind");
            strokes.push_back(std::move(s));
        } else if (keyword == "path" && !strokes.empty()) {
            // Takes the raw rest of the line after "path " because the outline itself contains
            // spaces.
            strokes.back().path = line.substr(5);
        } else if (keyword == "median" && !strokes.empty()) {
            double x, y;
            while (words >> x >> y) strokes.back().median.push_back({x, y});
        } else {
            where.fail("stroke data: unexpected line '" + line + "'");
        }
    }
    // Checked at the end, when all lines of a stroke have been seen. Drawing reads the first
    // median point without a test, and a stroke needs two points to have a direction.
    for (const CharacterStrokes& c : out) {
        if (c.strokes.empty()) where.fail("stroke data: " + c.character + " has no strokes");
        for (const StrokeData& s : c.strokes) {
            if (s.path.empty() || s.median.size() < 2) {
                where.fail("stroke data: a stroke of " + c.character + " lacks its outline or has a median of fewer than two points");
            }
        }
    }
    return out;
}

// Writes one character a line, lets the node script produce the listing and parses it. A character
// used twice is listed twice, so the answer lines up with the request by position.
std::vector<CharacterStrokes> readStrokeData(const std::vector<std::string>& characters, const RecipeLine& where,
                                             const std::string& scratchPrefix) {
    std::string list;
    for (const std::string& c : characters) list += c + "\n";
    writeWholeFile(scratchPrefix + ".chars", list);
    try {
        runProgram({"node", strokesScript(), scratchPrefix + ".chars", scratchPrefix + ".strokes"}, scratchPrefix + ".err");
    } catch (const AssetError& e) {
        // Adds the recipe line and an installation hint to the error, since a missing package is a
        // likely reason for node to fail.
        throw AssetError(where.where() + std::string(e.what()) +
                         " (the strokes are read by node with the npm packages hanzi-writer-data and cnchar-order: "
                         "scripts/setup installs them into tools/node_modules)");
    }
    std::vector<CharacterStrokes> data = parseStrokeListing(readWholeFile(scratchPrefix + ".strokes"), where);
    if (data.size() != characters.size()) where.fail("stroke data came back for " + std::to_string(data.size()) + " of " + std::to_string(characters.size()) + " characters");
    // Callers pair data and characters by index alone, so a swapped or skipped entry must stop
    // here or a character would get another one's strokes.
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i].character != characters[i]) where.fail("stroke data came back for " + data[i].character + " in place of " + characters[i]);
    }
    return data;
}

// Scales the box to the picture and moves its bottom edge to 0. The origin is the lower left
// corner and y still points up, unlike pixel rows.
DataPoint toPicturePoint(const DataPoint& p, double size) {
    const double k = size / kStrokeBoxSize;
    return {p.x * k, (p.y - kStrokeBoxBottom) * k};
}

// Converts the median to picture points, drops near repeats and thins the rest to kMaxTracePoints.
// Distance is measured to the last point kept, so a chain of tiny steps still yields a point once
// it has moved half a unit.
std::vector<DataPoint> tracePoints(const StrokeData& stroke, double size) {
    std::vector<DataPoint> points;
    for (const DataPoint& p : stroke.median) {
        DataPoint q = toPicturePoint(p, size);
        // A repeated point has no direction to turn the plane to.
        if (!points.empty() && std::hypot(q.x - points.back().x, q.y - points.back().y) < 0.5) continue;
        points.push_back(q);
    }
    if (points.size() <= static_cast<size_t>(kMaxTracePoints)) return points;
    std::vector<DataPoint> thinned;
    for (int i = 0; i < kMaxTracePoints; ++i) {
        // Picks evenly spaced indexes including the first and last: from 9 points with a limit of
        // 5 it would take 0, 2, 4, 6 and 8.
        thinned.push_back(points[static_cast<size_t>(std::lround(i * (points.size() - 1.0) / (kMaxTracePoints - 1)))]);
    }
    return thinned;
}

// One frame per 150 units of median, within 2 to 5: a length of 400 gives 3, one of 100 still
// gives 2, and one of 900 stops at 5.
int framesForStroke(const StrokeData& stroke) {
    return std::clamp(static_cast<int>(std::ceil(medianLength(stroke) / 150)), 2, 5);
}

// Draws in layers: all strokes in the ghost colour if asked, the finished ones in ink, then the
// current one. Partly written it is shown in the writing colour; at progress 1 it is filled in ink
// like the finished ones. With done at or past the stroke count only finished strokes appear.
Image drawStrokeFrame(const CharacterStrokes& c, size_t done, double progress, int size, bool ghost) {
    Canvas canvas(size);
    const RecipeLine where{};
    cairo_t* cr = canvas.cr;
    if (ghost) {
        canvas.colour(kGhostColour);
        for (const StrokeData& s : c.strokes) canvas.fillStroke(s, where);
    }
    canvas.colour(kInkColour);
    for (size_t i = 0; i < done && i < c.strokes.size(); ++i) canvas.fillStroke(c.strokes[i], where);
    if (done < c.strokes.size() && progress > 0) {
        const StrokeData& s = c.strokes[done];
        if (progress >= 1) {
            canvas.fillStroke(s, where);
        } else {
            // Uncover the outline with a wide round brush run along the median up to the progress.
            cairo_save(cr);
            cairo_new_path(cr);
            appendSvgPath(cr, s.path, where);
            cairo_clip(cr);
            // The distance still to cover. With segments of 100 and 200 and progress 0.5 it starts
            // at 150: the first segment is drawn whole, leaving 50, and the second stops at a
            // quarter of its length.
            double left = medianLength(s) * progress;
            cairo_new_path(cr);
            cairo_move_to(cr, s.median[0].x, s.median[0].y);
            for (size_t i = 1; i < s.median.size() && left > 0; ++i) {
                const DataPoint a = s.median[i - 1], b = s.median[i];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                // A segment of zero length takes the second branch, so there is no division by
                // zero.
                const double t = len > left ? left / len : 1;
                cairo_line_to(cr, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
                left -= len;
            }
            cairo_set_line_width(cr, kRevealBrush);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            canvas.colour(kWritingColour);
            cairo_stroke(cr);
            // Removes the clip along with the other settings; otherwise later drawing on this
            // canvas would stay inside this stroke.
            cairo_restore(cr);
        }
    }
    return canvas.image();
}

Image drawTracePicture(const CharacterStrokes& c, int size) {
    Canvas canvas(size);
    const RecipeLine where{};
    cairo_t* cr = canvas.cr;
    // Each stroke gets its edge and then its fill before the next begins, so where strokes cross,
    // the later one lies on top with its edge intact. Half of the 14-unit line is covered by the
    // fill, which leaves 7 units visible.
    for (const StrokeData& s : c.strokes) {
        cairo_new_path(cr);
        appendSvgPath(cr, s.path, where);
        canvas.colour(kTraceEdge);
        cairo_set_line_width(cr, 14);
        // Keeps the path, which the fill below uses again; a plain stroke call would clear it.
        cairo_stroke_preserve(cr);
        canvas.colour(kTraceFill);
        cairo_fill(cr);
    }
    return canvas.image();
}

Image drawOutline(const CharacterStrokes& c, int size) {
    Canvas canvas(size);
    canvas.colour(0);
    for (const StrokeData& s : c.strokes) canvas.fillStroke(s, RecipeLine{});
    return canvas.image();
}

// Cairo applies the latest transformation to a point first, so the move is in data units and the
// flip and scale follow. The top of the box, y 900, moves to 0 and lands on the first pixel row;
// the bottom edge lands at size.
void mapBoxToStrokeData(cairo_t* cr, double size) {
    const double k = size / kStrokeBoxSize;
    cairo_scale(cr, k, -k);
    cairo_translate(cr, 0, -(kStrokeBoxSize + kStrokeBoxBottom));
}

// Only adds to the current path. The caller decides whether to clear it first and whether to fill,
// stroke or clip afterwards.
void appendCharacterOutline(cairo_t* cr, const CharacterStrokes& c) {
    for (const StrokeData& s : c.strokes) appendSvgPath(cr, s.path, RecipeLine{});
}

void setSourceColour(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

// Reads the pages and checks what makePages takes for granted: numbers running from 1, a known
// folder, and a number of characters within the limit.
std::vector<PageRecipe> parsePageRecipes(const std::vector<RecipeBlock>& blocks, const std::vector<std::string>& searchPaths) {
    std::vector<PageRecipe> pages;
    for (const RecipeBlock& block : blocks) {
        const RecipeLine& h = block.header;
        if (h.keyword() != "page") h.fail("expected 'page NUMBER folder=...' here, not '" + h.keyword() + "'");
        h.allowKeys({"folder"});
        const std::vector<std::string> bare = h.bareWords();
        PageRecipe page;
        page.where = h;
        // A missing or repeated number becomes 0, which matches no position, so the order check
        // below also reports this case.
        page.number = bare.size() == 1 ? static_cast<int>(parseNumber(bare[0], h)) : 0;
        if (page.number != static_cast<int>(pages.size()) + 1) {
            h.fail("pages come in order from 1: this one should be page " + std::to_string(pages.size() + 1));
        }
        page.folder = h.require("folder");
        if (std::find(searchPaths.begin(), searchPaths.end(), page.folder) == searchPaths.end()) {
            h.fail("folder=" + page.folder + " is not one of the game's search paths");
        }
        for (const RecipeLine& line : block.body) {
            if (line.keyword() != "zi") line.fail("a page holds 'zi CHARACTER voice=\"...\" picture=PART' lines");
            line.allowKeys({"voice", "picture", "touch"});
            const std::vector<std::string> zi = line.bareWords();
            if (zi.size() != 1) line.fail("'zi' takes one character");
            // The touch voice says the character alone unless the line gives it words of its own.
            page.zi.push_back({zi[0], line.require("voice"), line.require("picture"), line.getOr("touch", zi[0] + "！"), line});
        }
        if (page.zi.empty() || page.zi.size() > static_cast<size_t>(kMaxPageZi)) {
            h.fail("a page holds 1 to " + std::to_string(kMaxPageZi) + " characters, not " + std::to_string(page.zi.size()));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

namespace {

// Packs the frames into as few atlases as hold them, none above 1024 x 1024, keeping their order: each
// atlas takes the longest run of the frames left that fits (found by halving).
std::vector<PackedSheet> packInAtlases(const std::vector<SheetFrame>& frames, const RecipeLine& where) {
    SheetRecipe sheet;
    sheet.maxSize = 1024;
    sheet.where = where;
    std::vector<PackedSheet> out;
    // Tries to pack frames from up to but not including to, and keeps the result only when asked.
    // Any AssetError from the packer counts as not fitting.
    auto fits = [&](size_t from, size_t to, PackedSheet* packed) {
        try {
            PackedSheet p = packSheet(sheet, std::vector<SheetFrame>(frames.begin() + from, frames.begin() + to));
            if (packed) *packed = std::move(p);
            return true;
        } catch (const AssetError&) {
            return false;
        }
    };
    for (size_t from = 0; from < frames.size();) {
        size_t good = from, bad = frames.size() + 1;  // frames [from, good) fit, [from, bad) do not
        if (fits(from, frames.size(), nullptr)) good = frames.size();
        // With 10 frames of which 6 fit, the tries after the full run are 5 (fits), 8 (no), 6
        // (fits) and 7 (no), leaving good at 6. Halving presumes that if a run does not fit, no
        // longer one does.
        while (good < frames.size() && bad - good > 1) {
            const size_t mid = (good + bad) / 2;
            (fits(from, mid, nullptr) ? good : bad) = mid;
        }
        // Nothing fits, not even one frame. Without this stop the outer loop would never move on.
        if (good == from) where.fail("the frame " + frames[from].name + " does not fit in a 1024 x 1024 atlas");
        out.emplace_back();
        fits(from, good, &out.back());
        from = good;
    }
    return out;
}

}  // namespace

// Works in three stages: collect the characters of all pages and read their strokes in one run of
// the script, draw and encode each character as a parallel job, then assemble files, XML and
// voices in page order. The serial last stage keeps the output order independent of how the jobs
// were scheduled.
PageOutput makePages(const std::vector<PageRecipe>& pages, const PictureBook& book, int jobs, const std::string& scratchPrefix) {
    PageOutput out;
    if (pages.empty()) return out;
    struct Job {
        int page, zi;  // 1-based
        const PageRecipe* recipe;
        // Points into the caller's pages, which must stay unchanged while the jobs exist.
        const PageRecipe::Zi* entry;
        CharacterStrokes strokes;
        std::vector<int> steps;  // stroke boundaries, ending with the frame count
        std::vector<std::string> atlasPng, atlasPlist;
        std::string tracePng, listPng;
        std::vector<SheetFrame> listFrames;  // for the page's thumbnail and carried atlas
    };
    std::vector<Job> jobs_;
    std::vector<std::string> characters;
    for (const PageRecipe& p : pages) {
        for (size_t i = 0; i < p.zi.size(); ++i) {
            jobs_.push_back({p.number, static_cast<int>(i) + 1, &p, &p.zi[i], {}, {}, {}, {}, {}, {}, {}});
            characters.push_back(p.zi[i].character);
        }
    }
    std::vector<CharacterStrokes> data = readStrokeData(characters, pages.front().where, scratchPrefix);
    for (size_t i = 0; i < jobs_.size(); ++i) {
        jobs_[i].strokes = std::move(data[i]);
        // A character with N strokes has N + 1 boundaries, because the start of the first stroke
        // and the end of the last both count.
        if (jobs_[i].strokes.strokes.size() + 1 > static_cast<size_t>(kMaxStepBoundaries)) {
            jobs_[i].entry->where.fail(jobs_[i].entry->character + " has " + std::to_string(jobs_[i].strokes.strokes.size()) +
                                       " strokes; a page character may have at most " + std::to_string(kMaxStepBoundaries - 1));
        }
    }
    // Each call writes only to its own job, so the workers need no lock for their results.
    parallelFor(jobs_.size(), jobs, [&](size_t j) {
        Job& job = jobs_[j];
        const CharacterStrokes& c = job.strokes;
        // The frames: each stroke uncovered in a few steps, its last frame showing it whole.
        std::vector<SheetFrame> frames;
        // The result is itself a format, filled again below with the frame's index, so the pattern
        // has to keep one number placeholder after this first pass.
        const std::string framePattern = formatted(kZiSlots[4].path, job.page, job.zi);
        for (size_t s = 0; s < c.strokes.size(); ++s) {
            // Records the index of the stroke's first frame. Strokes of 2, 3 and 5 frames give the
            // steps 0, 2, 5 and 10, the last one added after the loop.
            job.steps.push_back(static_cast<int>(frames.size()));
            const int n = framesForStroke(c.strokes[s]);
            for (int f = 1; f <= n; ++f) {
                frames.push_back({formatted(framePattern.c_str(), static_cast<int>(frames.size())),
                                  drawStrokeFrame(c, s, static_cast<double>(f) / n, kZiPictureSize)});
            }
        }
        job.steps.push_back(static_cast<int>(frames.size()));
        // The transformation's frames go with the stroke order: the page loads a character's atlases
        // when it is chosen and keeps no other character's (small textures keep that within a phone's
        // memory).
        ZiArt art = drawZiArt(book, job.entry->picture, c, job.page, job.zi);
        // Added after the last boundary was recorded, so these frames share the atlases but are
        // not counted in the stroke animation.
        for (SheetFrame& f : art.boardFrames) frames.push_back(std::move(f));
        for (size_t g = 0; const PackedSheet& packed : packInAtlases(frames, job.entry->where)) {
            // Atlases are numbered from 1. The frame list holds this name, so it must agree with
            // the file name built in the assembly stage below.
            const std::string name = formatted("page%d_zi%d_%d", job.page, job.zi, static_cast<int>(++g));
            job.atlasPng.push_back(encodePng(packed.atlas));
            job.atlasPlist.push_back(frameListPlist(packed, name + ".png"));
        }
        job.listPng = encodePng(art.listPicture);
        job.listFrames = std::move(art.listFrames);
        job.tracePng = encodePng(drawTracePicture(c, kZiPictureSize));
    });

    std::map<std::string, std::string> kindOfName;  // voice name -> kind, one voice per kind
    std::string config = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config version=\"1.0\">\n";
    std::string bihua = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bihua>\n";
    size_t j = 0;
    for (const PageRecipe& p : pages) {
        config += "  <page page_id=\"" + std::to_string(p.number) + "\" page_bg=\"bg_page%d.png\" page_zi_num=\"" +
                  std::to_string(p.zi.size()) + "\">\n";
        bihua += "  <page id=\"" + std::to_string(p.number) + "\">\n";
        // The running index j is not reset for a new page; it follows the order in which the jobs
        // were collected.
        for (size_t i = 0; i < p.zi.size(); ++i, ++j) {
            Job& job = jobs_[j];
            const std::string prefix = formatted("page%d_zi%d", job.page, job.zi);
            const std::string source = job.entry->where.where() + job.entry->character;
            for (size_t g = 0; g < job.atlasPng.size(); ++g) {
                const std::string base = p.folder + "/" + prefix + "_" + std::to_string(g + 1);
                out.files.push_back({base + ".png", std::move(job.atlasPng[g]), source});
                out.files.push_back({base + ".plist", std::move(job.atlasPlist[g]), source});
            }
            out.files.push_back({p.folder + "/" + formatted(kZiListName, job.page, job.zi), std::move(job.listPng), source});
            const std::string traceName = prefix + "_miaohong.png";
            out.files.push_back({p.folder + "/" + traceName, std::move(job.tracePng), source});
            const std::string endVoice = prefix + ".mp3";
            SoundRecipe voice;
            voice.kind = SoundRecipe::Kind::Voice;
            voice.file = endVoice;
            voice.dir = p.folder;
            voice.text = job.entry->voiceText;
            voice.where = job.entry->where;
            // Looped while the child carries the character: said brightly, a little higher and quicker.
            SoundRecipe touch = voice;
            touch.file = prefix + "_tuo.mp3";
            touch.text = job.entry->touchText;
            touch.pitch = kTouchVoicePitch;
            touch.speed = kTouchVoiceSpeed;
            touch.restAfter = kTouchVoiceRest;
            out.voices.push_back(std::move(voice));
            out.voices.push_back(std::move(touch));

            // The number of steps is one more than the number of strokes, as it counts boundaries.
            config += "    <zi touch_voice=\"" + prefix + "_tuo.mp3\" end_voice=\"" + endVoice + "\" zi_begin=\"" +
                      formatted(kZiListName, job.page, job.zi) + "\" zi_end=\"" + formatted(kZiEndName, job.page, job.zi) +
                      "\" allstepnum=\"" + std::to_string(job.steps.size()) +
                      "\" zi_soruce_num=\"" + std::to_string(job.atlasPlist.size()) + "\"";
            for (size_t s = 0; s < job.steps.size(); ++s) config += " step" + std::to_string(s) + "=\"" + std::to_string(job.steps[s]) + "\"";
            config += ">\n";
            for (int slot = 0; slot < 6; ++slot) {
                // Slot 4 is the stroke order, whose length depends on the character; the other
                // slots have fixed frame counts. The last boundary is the number of stroke frames.
                const int frames = slot == 4 ? job.steps.back() : kZiSlots[slot].frames;
                config += "      <ani ani_id=\"" + std::to_string(slot) + "\" ani_num=\"" + std::to_string(frames) +
                          "\" ani_path=\"" + formatted(kZiSlots[slot].path, job.page, job.zi) + "\" ani_delay=\"" +
                          number(kZiSlots[slot].delay) + "\"/>\n";
            }
            config += "    </zi>\n";

            bihua += "    <zi zi=\"" + job.entry->character + "\" count=\"" + std::to_string(job.strokes.strokes.size()) +
                     "\" zi_begin=\"" + traceName + "\">\n";
            for (const StrokeData& s : job.strokes.strokes) {
                // There is one sound file per kind name and its spoken text is the kind, so two
                // kinds under one name would leave one of them with the wrong voice. Meeting the
                // same pair again is fine.
                auto [it, inserted] = kindOfName.emplace(s.kindName, s.kind);
                if (!inserted && it->second != s.kind) {
                    job.entry->where.fail("the stroke kinds " + it->second + " and " + s.kind + " would share the voice " + s.kindName);
                }
                // Uses the same size as the tracing picture, so the points lie on the strokes as
                // drawn there. Thinning may leave a single point, hence the test that follows.
                const std::vector<DataPoint> points = tracePoints(s, kZiPictureSize);
                if (points.size() < 2) job.entry->where.fail("a stroke of " + job.entry->character + " has fewer than two tracing points");
                bihua += "      <stroke kind=\"" + s.kind + "\" count=\"" + std::to_string(points.size()) + "\" sound=\"bihua_" +
                         s.kindName + ".mp3\">\n";
                for (const DataPoint& q : points) bihua += "        <point x=\"" + number(q.x) + "\" y=\"" + number(q.y) + "\"/>\n";
                bihua += "      </stroke>\n";
            }
            bihua += "    </zi>\n";
        }
        config += "  </page>\n";
        bihua += "  </page>\n";
        // The page's thumbnails and carried frames, all characters in one atlas (loaded at page start).
        std::vector<SheetFrame> listFrames;
        // By now j has passed all characters of this page, so they are the last p.zi.size() jobs
        // before it.
        for (size_t k = j - p.zi.size(); k < j; ++k) {
            for (SheetFrame& f : jobs_[k].listFrames) listFrames.push_back(std::move(f));
        }
        const std::vector<PackedSheet> list = packInAtlases(listFrames, p.where);
        // The page has a single name for this atlas, so a second one would have nowhere to go. An
        // empty list is refused as well.
        if (list.size() != 1) p.where.fail("the thumbnails and carried frames of page " + std::to_string(p.number) + " need more than one atlas");
        const std::string listName = formatted("zituo_page%d", p.number);
        out.files.push_back({p.folder + "/" + listName + ".png", encodePng(list[0].atlas), p.where.where() + "page " + std::to_string(p.number)});
        out.files.push_back({p.folder + "/" + listName + ".plist", frameListPlist(list[0], listName + ".png"),
                             p.where.where() + "page " + std::to_string(p.number)});
    }
    config += "</config>\n";
    bihua += "</bihua>\n";
    out.files.push_back({"config.xml", std::move(config), pages.front().where.where() + "the pages"});
    out.files.push_back({"config_bihua.xml", std::move(bihua), pages.front().where.where() + "the pages"});
    // The map is sorted by name, so these voices come out in the same order whatever character
    // used a kind first. Each kind is spoken once however many strokes share it.
    for (const auto& [name, kind] : kindOfName) {
        SoundRecipe voice;
        voice.kind = SoundRecipe::Kind::Voice;
        voice.file = "bihua_" + name + ".mp3";
        voice.dir = "sound/zi";
        voice.text = kind;
        voice.where = pages.front().where;
        out.voices.push_back(std::move(voice));
    }
    return out;
}

}  // namespace assetgen
