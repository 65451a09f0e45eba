// Sprite sheets: trimming, skyline packing and the frame list (see Sheets.h).
#include "tools/assetgen/Sheets.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

namespace assetgen {

// Reads sheet recipes, packs the named frames into one atlas image and writes the frame list that
// locates them. packSheet first crops each frame with trimmedBox, then tries atlas sizes from the
// smallest area up, filling a fresh Skyline for each until one holds all frames. Placements are
// indexed like the input frames although they are placed in sorted order, so pixels and names stay
// paired. frameListPlist then prints the finished placements, and xmlEscape guards the names in
// it.
std::vector<SheetRecipe> parseSheetRecipes(const std::vector<RecipeBlock>& blocks) {
    std::vector<SheetRecipe> sheets;
    for (const RecipeBlock& block : blocks) {
        const RecipeLine& h = block.header;
        if (h.keyword() != "sheet") h.fail("expected 'sheet', found '" + h.keyword() + "'");
        h.allowKeys({"trim", "padding", "max"});
        auto bare = h.bareWords();
        if (bare.size() != 1) h.fail("'sheet' takes one base name (no extension)");
        SheetRecipe s;
        s.name = bare[0];
        s.where = h;
        std::string trim = h.getOr("trim", "yes");
        if (trim != "yes" && trim != "no") h.fail("trim= must be yes or no");
        s.trim = trim == "yes";
        s.padding = h.integer("padding", 2);
        s.maxSize = h.integer("max", 2048);
        if (s.padding < 0 || s.padding > 16) h.fail("padding= must be 0 to 16");
        for (const RecipeLine& line : block.body) {
            line.allowKeys({});
            if (line.words.size() != 1) line.fail("one picture name per line inside a sheet");
            s.entries.push_back(line.keyword());
        }
        if (s.entries.empty()) h.fail("sheet '" + s.name + "' lists no picture");
        for (const SheetRecipe& other : sheets) {
            if (other.name == s.name) h.fail("sheet '" + s.name + "' is defined twice");
        }
        sheets.push_back(std::move(s));
    }
    return sheets;
}

void trimmedBox(const Image& image, int* outX, int* outY, int* outW, int* outH) {
    const int W = image.width, H = image.height;
    // The box starts inverted, so the first visible pixel sets all four edges, and x1 still at -1
    // afterwards means no pixel was visible.
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (image.alphaAt(x, y) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) {
        // Nothing visible: keep the middle so the frame still has a size.
        x0 = x1 = (W - 1) / 2;
        y0 = y1 = (H - 1) / 2;
    }
    int x = x0, y = y0, w = x1 - x0 + 1, h = y1 - y0 + 1;
    // Offsets are (2x + w - W) / 2: whole numbers only when w and W have the same parity. Widen by one
    // pixel (on the side where there is room) rather than write half points.
    if ((W - w) % 2 != 0) {
        // Example: W=10 with columns 2 to 4 visible gives w=3 and an offset of -1.5; widening to 4
        // makes it -1. If the box touches the right edge it grows left instead. There is room
        // there, because x = 0 would mean w = W, and that difference is even.
        if (x + w < W) ++w;
        else --x, ++w;
    }
    if ((H - h) % 2 != 0) {
        if (y + h < H) ++h;
        else --y, ++h;
    }
    *outX = x;
    *outY = y;
    *outW = w;
    *outH = h;
}

namespace {

// Skyline bottom-left packing (y grows downwards): each segment is a run of columns whose free space
// starts at `y`. A rectangle goes where its top lands highest (smallest y + h), then leftmost.
class Skyline {
public:
    // Starts as one segment at height 0. From here on the segments stay sorted by x, without gaps,
    // and cover the full width.
    Skyline(int width, int height) : width_(width), height_(height) { segments_.push_back({0, 0, width}); }

    // Tries the left end of each segment as the rectangle's left edge. Returns false, with the
    // skyline and outputs untouched, when none fits.
    bool place(int w, int h, int* outX, int* outY) {
        int bestIndex = -1, bestY = INT_MAX, bestX = INT_MAX;
        for (size_t i = 0; i < segments_.size(); ++i) {
            int y = fitAt(i, w, h);
            if (y < 0) continue;
            int x = segments_[i].x;
            // w and h are the same for all candidates, so comparing y alone also orders them by y
            // + h.
            if (bestIndex < 0 || y < bestY || (y == bestY && x < bestX)) {
                bestIndex = static_cast<int>(i);
                bestY = y;
                bestX = x;
            }
        }
        if (bestIndex < 0) return false;
        insert(static_cast<size_t>(bestIndex), w, h, bestY);
        *outX = bestX;
        *outY = bestY;
        return true;
    }

private:
    struct Segment {
        int x, y, width;
    };

    // The y at which a w x h rectangle starting at segment i would sit, or -1 when it does not fit.
    int fitAt(size_t i, int w, int h) const {
        int x = segments_[i].x;
        // Past this test the segments from i onwards cover at least w columns.
        if (x + w > width_) return -1;
        int remaining = w, y = 0;
        for (size_t j = i; j < segments_.size() && remaining > 0; ++j) {
            // The rectangle rests on the lowest-reaching segment it spans, so y is the maximum;
            // free space above it over the other segments is given up.
            y = std::max(y, segments_[j].y);
            if (y + h > height_) return -1;
            remaining -= segments_[j].width;
        }
        return remaining > 0 ? -1 : y;
    }

    // Example in width 10: placing 4 x 3 at x 0 leaves segments (x 0, y 3, width 4) and (x 4, y 0,
    // width 6). Placing 6 x 3 at x 4 then removes the second, and the merge leaves one segment at
    // y 3 of width 10.
    void insert(size_t i, int w, int h, int y) {
        Segment placed{segments_[i].x, y + h, w};
        segments_.insert(segments_.begin() + static_cast<long>(i), placed);
        // Shrink or drop the segments the new one now covers.
        for (size_t j = i + 1; j < segments_.size();) {
            int end = placed.x + placed.width;
            if (segments_[j].x >= end) break;
            int overlap = end - segments_[j].x;
            // A segment fully under the new one goes, and j stays put because erase moves the next
            // one into its place. A partly covered one loses its left part and ends the loop, as
            // nothing further right is touched.
            if (overlap >= segments_[j].width) {
                segments_.erase(segments_.begin() + static_cast<long>(j));
            } else {
                segments_[j].x += overlap;
                segments_[j].width -= overlap;
                break;
            }
        }
        // Merge neighbours of equal height.
        for (size_t j = 0; j + 1 < segments_.size();) {
            // j does not advance after a merge, so a run of three equal heights also becomes one
            // segment. Merging leaves fewer starting points to try.
            if (segments_[j].y == segments_[j + 1].y) {
                segments_[j].width += segments_[j + 1].width;
                segments_.erase(segments_.begin() + static_cast<long>(j + 1));
            } else {
                ++j;
            }
        }
    }

    int width_, height_;
    std::vector<Segment> segments_;
};

}  // namespace

PackedSheet packSheet(const SheetRecipe& recipe, const std::vector<SheetFrame>& frames) {
    PackedSheet sheet;
    const int pad = recipe.padding;
    std::vector<PlacedFrame> placed(frames.size());
    long area = 0;
    int widest = 0, tallest = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Image& img = frames[i].image;
        PlacedFrame& p = placed[i];
        p.name = frames[i].name;
        p.sourceWidth = img.width;
        p.sourceHeight = img.height;
        if (recipe.trim) {
            trimmedBox(img, &p.sourceX, &p.sourceY, &p.width, &p.height);
        } else {
            p.width = img.width;
            p.height = img.height;
        }
        // The offset runs from the centre of the full picture to the centre of the crop. For a
        // width of 10 cropped to 4 at x 2 it is (4 + 4 - 10) / 2 = -1.
        p.offsetX = (2 * p.sourceX + p.width - img.width) / 2;
        // The sign is turned round because image rows run down while this offset counts upwards:
        // height 10 cropped to 4 at y 2 gives +1.
        p.offsetY = (img.height - 2 * p.sourceY - p.height) / 2;
        // Each frame is charged one padding per axis, the same cell that is asked of the skyline,
        // so the sum is a lower bound on the atlas area.
        area += static_cast<long>(p.width + pad) * (p.height + pad);
        // A lone frame needs padding on both sides, so smaller atlas sides are ruled out early.
        widest = std::max(widest, p.width + 2 * pad);
        tallest = std::max(tallest, p.height + 2 * pad);
    }
    // Tallest first (then widest, then by name) packs a skyline tightly and is the same every run.
    std::vector<size_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (placed[a].height != placed[b].height) return placed[a].height > placed[b].height;
        if (placed[a].width != placed[b].width) return placed[a].width > placed[b].width;
        return placed[a].name < placed[b].name;
    });
    // Candidate atlas sizes, smallest area first, the wider one first at equal area.
    std::vector<std::pair<int, int>> sizes;
    // Sides are powers of two from 16, so max=1000 allows at most 512. A max below 16 leaves no
    // candidates and ends in the failure below.
    for (int w = 16; w <= recipe.maxSize; w *= 2) {
        for (int h = 16; h <= recipe.maxSize; h *= 2) {
            // These tests only discard hopeless sizes; one that passes may still fail to pack, and
            // the next is tried.
            if (w >= widest && h >= tallest && static_cast<long>(w) * h >= area) sizes.emplace_back(w, h);
        }
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
        long aa = static_cast<long>(a.first) * a.second, bb = static_cast<long>(b.first) * b.second;
        if (aa != bb) return aa < bb;
        return a.first > b.first;
    });
    bool packed = false;
    for (auto [W, H] : sizes) {
        // The skyline is one padding short on each axis and placements are shifted by one padding.
        // With padding 2 and W=64, a frame 60 wide fills the 62 columns, sits at x 2 and leaves 2
        // columns free at the right.
        Skyline sky(W - pad, H - pad);
        bool ok = true;
        for (size_t i : order) {
            int x, y;
            if (!sky.place(placed[i].width + pad, placed[i].height + pad, &x, &y)) {
                ok = false;
                break;
            }
            // Positions from a size that failed are simply overwritten by the next attempt.
            placed[i].x = x + pad;
            placed[i].y = y + pad;
        }
        if (ok) {
            sheet.width = W;
            sheet.height = H;
            packed = true;
            break;
        }
    }
    if (!packed) {
        recipe.where.fail("sheet '" + recipe.name + "' does not fit in " + std::to_string(recipe.maxSize) + " x " +
                          std::to_string(recipe.maxSize) + "; split it");
    }
    sheet.atlas.width = sheet.width;
    sheet.atlas.height = sheet.height;
    // Zero is fully transparent, so the padding between frames stays clear.
    sheet.atlas.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        const PlacedFrame& p = placed[i];
        const Image& img = frames[i].image;
        for (int row = 0; row < p.height; ++row) {
            // Copies one row of the crop at a time, since image and atlas differ in row length.
            // The 4 is the size of a pixel in bytes.
            std::memcpy(&sheet.atlas.pixels[static_cast<size_t>(p.y + row) * sheet.width + p.x],
                        &img.pixels[static_cast<size_t>(p.sourceY + row) * img.width + p.sourceX],
                        static_cast<size_t>(p.width) * 4);
        }
    }
    sheet.frames = std::move(placed);
    return sheet;
}

// Works on one input character at a time, so the '&' of an entity it has just written is not
// escaped again.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string frameListPlist(const PackedSheet& sheet, const std::string& textureFileName) {
    auto str = [](int v) { return std::to_string(v); };
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    // Entries come out in the order of the input frames, not in packing order.
    for (const PlacedFrame& f : sheet.frames) {
        out += "        <key>" + xmlEscape(f.name) + "</key>\n        <dict>\n";
        out += "            <key>frame</key>\n            <string>{{" + str(f.x) + "," + str(f.y) + "},{" +
               str(f.width) + "," + str(f.height) + "}}</string>\n";
        out += "            <key>offset</key>\n            <string>{" + str(f.offsetX) + "," + str(f.offsetY) +
               "}</string>\n";
        // Constant, because packSheet places frames upright only.
        out += "            <key>rotated</key>\n            <false/>\n";
        // Repeats the frame's width and height because pixels are copied unscaled; only the corner
        // differs, given here within the untrimmed picture.
        out += "            <key>sourceColorRect</key>\n            <string>{{" + str(f.sourceX) + "," +
               str(f.sourceY) + "},{" + str(f.width) + "," + str(f.height) + "}}</string>\n";
        out += "            <key>sourceSize</key>\n            <string>{" + str(f.sourceWidth) + "," +
               str(f.sourceHeight) + "}</string>\n";
        out += "        </dict>\n";
    }
    out += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    out += "        <key>format</key>\n        <integer>2</integer>\n";
    out += "        <key>textureFileName</key>\n        <string>" + xmlEscape(textureFileName) + "</string>\n";
    out += "        <key>size</key>\n        <string>{" + str(sheet.width) + "," + str(sheet.height) + "}</string>\n";
    out += "    </dict>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace assetgen
