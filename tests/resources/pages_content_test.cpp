// The character pages' generated content read back with the page's own readers and held against the
// stroke data: every character of every page, its strokes counted as the data counts them, the
// stroke-order frames in their atlases ending on the whole character, the tracing picture covering
// it, the tracing points inside the picture and running in each stroke's direction, every stroke's
// voice naming its kind, every voice there and at one loudness. Also the stroke data's coordinate
// convention (1024 box, y up, top at 900), on characters whose strokes everyone knows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Classes/ConfigPage.h"
#include "tests/resources/ResourceFiles.h"
#include "tests/resources/SoundFiles.h"
#include "tools/assetgen/Process.h"
#include "tools/assetgen/Sounds.h"
#include "tools/assetgen/Strokes.h"

namespace {

using namespace restest;

// The pages' characters, in their list order: the story's characters, then the page's own.
const std::vector<std::vector<std::string>> kPages = {
    {"红", "橙", "黄", "绿", "蓝", "紫", "白", "黑"},
    {"马", "牛", "羊", "犬", "兔", "鸟", "鱼"},
    {"口", "目", "耳", "手", "足", "鼻", "牙", "舌"},
    {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"},
    {"关", "开", "立", "坐", "出", "入", "走", "跑"},
};

std::string format(const char* pattern, int a, int b = 0, int c = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, a, b, c);
    return buf;
}

// The stroke data of every page character, read once (one run of node).
const std::map<std::string, assetgen::CharacterStrokes>& strokeData() {
    static const std::map<std::string, assetgen::CharacterStrokes> data = [] {
        std::vector<std::string> all;
        for (const auto& page : kPages) all.insert(all.end(), page.begin(), page.end());
        assetgen::ScratchDir scratch;
        std::map<std::string, assetgen::CharacterStrokes> out;
        for (auto& c : assetgen::readStrokeData(all, assetgen::RecipeLine{"pages_content_test", 0, {}},
                                                scratch.file("strokes"))) {
            out[c.character] = c;
        }
        return out;
    }();
    return data;
}

struct Pages {
    std::vector<config_page> pages;
    Pages() {
        const std::string config = readFile(resolve("config.xml").value_or(""));
        const std::string bihua = readFile(resolve("config_bihua.xml").value_or(""));
        for (int p = 1; p <= static_cast<int>(kPages.size()); ++p) {
            config_page page;
            std::string version;
            EXPECT_TRUE(readPageConfig(config, p, page, version)) << p;
            EXPECT_TRUE(readPageStrokes(bihua, p, page)) << p;
            pages.push_back(page);
        }
    }
};

const Pages& pages() {
    static const Pages p;
    return p;
}

// A picture as the game shows it: a frame cut from its atlas and put back at its place in its source.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
    uint8_t red(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

std::optional<Picture> frameFromAtlases(const std::vector<std::string>& plists, const std::string& frame) {
    for (const std::string& plist : plists) {
        auto list = readFrameList(plist);
        if (!list || !list->frames.count(frame)) continue;
        const FrameEntry& e = list->frames.at(frame);
        const std::string dir = plist.substr(0, plist.rfind('/') + 1);
        // The last few atlases read stay at hand: a character's frames are looked up many at a time.
        static std::map<std::string, std::optional<Png>> recent;
        if (recent.size() > 6) recent.clear();
        const std::string atlasPath = dir + list->textureFileName;
        if (!recent.count(atlasPath)) recent[atlasPath] = readPng(atlasPath);
        const std::optional<Png>& atlas = recent[atlasPath];
        if (!atlas) return std::nullopt;
        Picture p;
        p.width = e.sizeW;
        p.height = e.sizeH;
        p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
        for (int y = 0; y < e.h; ++y) {
            for (int x = 0; x < e.w; ++x) {
                for (int ch = 0; ch < 4; ++ch) {
                    p.rgba[((static_cast<size_t>(e.sourceY + y)) * p.width + e.sourceX + x) * 4 + ch] =
                        atlas->rgba[((static_cast<size_t>(e.y + y)) * atlas->width + e.x + x) * 4 + ch];
                }
            }
        }
        return p;
    }
    return std::nullopt;
}

// Share of the outline's opaque pixels where `covered` holds.
template <typename F>
double coverage(const assetgen::Image& outline, F covered) {
    int inside = 0, hit = 0;
    for (int y = 0; y < outline.height; ++y) {
        for (int x = 0; x < outline.width; ++x) {
            if (outline.alphaAt(x, y) < 128) continue;
            ++inside;
            hit += covered(x, y) ? 1 : 0;
        }
    }
    return inside ? static_cast<double>(hit) / inside : 0;
}

TEST(PageContent, EveryPageHoldsItsCharactersWithTheStrokesOfTheData) {
    ASSERT_EQ(pages().pages.size(), kPages.size());
    for (size_t p = 0; p < kPages.size(); ++p) {
        const config_page& page = pages().pages[p];
        ASSERT_EQ(page.page_zi_num, static_cast<int>(kPages[p].size())) << "page " << p + 1;
        for (size_t i = 0; i < kPages[p].size(); ++i) {
            const std::string& character = kPages[p][i];
            SCOPED_TRACE("page " + std::to_string(p + 1) + " " + character);
            const config_zi& zi = page.zi[i];
            const assetgen::CharacterStrokes& data = strokeData().at(character);
            const int strokes = static_cast<int>(data.strokes.size());
            EXPECT_EQ(zi.stroke_count, strokes);
            EXPECT_EQ(zi.allstepnum - 1, strokes);
            // Frame numbers: from 0, rising with every stroke, the last boundary the frame count.
            EXPECT_EQ(zi.step[0], 0);
            for (int k = 1; k < zi.allstepnum; ++k) EXPECT_LT(zi.step[k - 1], zi.step[k]) << "boundary " << k;
            EXPECT_EQ(zi.step[zi.allstepnum - 1], zi.ani[4].ani_num);
            EXPECT_EQ(zi.ani[4].ani_path, format("page%d_zi%d_bihua%%d.png", static_cast<int>(p) + 1, static_cast<int>(i) + 1));
            EXPECT_GT(zi.ani[4].ani_delay, 0);
            for (int k = 0; k < strokes && k < config_zi::kMaxStrokes; ++k) {
                // The voice names the kind the stroke library gives this stroke.
                EXPECT_EQ(zi.strokes[k].sound, "bihua_" + data.strokes[k].kindName + ".mp3") << "stroke " << k + 1;
            }
        }
    }
}

TEST(PageContent, StrokeOrderFramesAreInTheAtlasesAndEndOnTheWholeCharacter) {
    for (size_t p = 0; p < kPages.size(); ++p) {
        for (size_t i = 0; i < kPages[p].size(); ++i) {
            const config_zi& zi = pages().pages[p].zi[i];
            SCOPED_TRACE("page " + std::to_string(p + 1) + " " + kPages[p][i]);
            std::vector<std::string> plists;
            ASSERT_GE(zi.zi_soruce_num, 1);
            for (int k = 1; k <= zi.zi_soruce_num; ++k) {
                const std::string name = format("page%d_zi%d_%d", static_cast<int>(p) + 1, static_cast<int>(i) + 1, k);
                auto plist = resolve(name + ".plist");
                ASSERT_TRUE(plist) << name;
                ASSERT_TRUE(resolve(name + ".png")) << name;
                auto list = readFrameList(*plist);
                ASSERT_TRUE(list);
                // Small textures: one character's atlases are all the page holds at a time.
                EXPECT_LE(list->width, 1024);
                EXPECT_LE(list->height, 1024);
                plists.push_back(*plist);
            }
            int found = 0;
            for (const std::string& plist : plists) found += static_cast<int>(readFrameList(plist)->frames.size());
            // The stroke order, and with it the transformation's slots and the resting frame.
            EXPECT_EQ(found, zi.ani[4].ani_num + zi.ani[1].ani_num + zi.ani[2].ani_num + zi.ani[3].ani_num + 1)
                << "every frame once, and nothing else";
            for (int f = 0; f < zi.ani[4].ani_num; ++f) {
                const std::string frame = fillFormat(zi.ani[4].ani_path, f);
                bool inOne = false;
                for (const std::string& plist : plists) inOne |= readFrameList(plist)->frames.count(frame) != 0;
                EXPECT_TRUE(inOne) << frame;
            }
            const assetgen::CharacterStrokes& data = strokeData().at(kPages[p][i]);
            const assetgen::Image outline = assetgen::drawOutline(data, assetgen::kZiPictureSize);
            auto last = frameFromAtlases(plists, fillFormat(zi.ani[4].ani_path, zi.ani[4].ani_num - 1));
            ASSERT_TRUE(last);
            ASSERT_EQ(last->width, outline.width);
            // The whole character in ink: opaque and dark wherever the outline is.
            EXPECT_GT(coverage(outline, [&](int x, int y) { return last->alpha(x, y) >= 128 && last->red(x, y) < 100; }),
                      0.98);
            // The frame before the last stroke's first frame lacks that stroke's ink.
            if (zi.allstepnum >= 3) {
                auto before = frameFromAtlases(plists, fillFormat(zi.ani[4].ani_path, zi.step[zi.allstepnum - 2] - 1));
                ASSERT_TRUE(before);
                assetgen::CharacterStrokes lastStroke{data.character, {data.strokes.back()}};
                const assetgen::Image lastOutline = assetgen::drawOutline(lastStroke, assetgen::kZiPictureSize);
                EXPECT_LT(coverage(lastOutline, [&](int x, int y) { return before->red(x, y) < 100 && before->alpha(x, y) >= 128; }),
                          0.6);
            }
        }
    }
}

TEST(PageContent, TracingPicturesCoverTheCharacterAndThePointsFollowEachStroke) {
    for (size_t p = 0; p < kPages.size(); ++p) {
        for (size_t i = 0; i < kPages[p].size(); ++i) {
            const config_zi& zi = pages().pages[p].zi[i];
            SCOPED_TRACE("page " + std::to_string(p + 1) + " " + kPages[p][i]);
            auto path = resolve(zi.trace_image);
            ASSERT_TRUE(path) << zi.trace_image;
            auto picture = readPng(*path);
            ASSERT_TRUE(picture);
            const assetgen::CharacterStrokes& data = strokeData().at(kPages[p][i]);
            const assetgen::Image outline = assetgen::drawOutline(data, picture->width);
            EXPECT_GT(coverage(outline, [&](int x, int y) { return picture->alpha(x, y) >= 128; }), 0.98);
            // Nothing of the character is cut off at the picture's edges.
            int onEdge = 0;
            for (int e = 0; e < picture->width; ++e) {
                onEdge += picture->alpha(e, 0) >= 128 || picture->alpha(e, picture->height - 1) >= 128 ||
                          picture->alpha(0, e) >= 128 || picture->alpha(picture->width - 1, e) >= 128;
            }
            EXPECT_EQ(onEdge, 0);
            for (int k = 0; k < zi.stroke_count; ++k) {
                const BiHua& stroke = zi.strokes[k];
                SCOPED_TRACE("stroke " + std::to_string(k + 1));
                ASSERT_GE(stroke.count, 2);
                ASSERT_LE(stroke.count, BiHua::kMaxPoints);
                int onInk = 0;
                for (int q = 0; q < stroke.count; ++q) {
                    const BiHua::Point pt = stroke.points[q];
                    ASSERT_TRUE(pt.x >= 0 && pt.x <= picture->width && pt.y >= 0 && pt.y <= picture->height)
                        << pt.x << ", " << pt.y;
                    const int px = std::min(picture->width - 1, static_cast<int>(pt.x));
                    const int py = std::min(picture->height - 1, static_cast<int>(picture->height - pt.y));
                    onInk += outline.alphaAt(px, py) >= 128 ? 1 : 0;
                }
                // Along the stroke (the median runs inside it), from where it starts to where it ends.
                EXPECT_GE(onInk * 10, stroke.count * 8) << onInk << " of " << stroke.count << " points on the stroke";
                const auto& median = data.strokes[k].median;
                const assetgen::DataPoint first = assetgen::toPicturePoint(median.front(), picture->width);
                const assetgen::DataPoint lastPoint = assetgen::toPicturePoint(median.back(), picture->width);
                EXPECT_NEAR(stroke.points[0].x, first.x, 0.1);
                EXPECT_NEAR(stroke.points[0].y, first.y, 0.1);
                EXPECT_NEAR(stroke.points[stroke.count - 1].x, lastPoint.x, 0.1);
                EXPECT_NEAR(stroke.points[stroke.count - 1].y, lastPoint.y, 0.1);
                for (int q = 1; q < stroke.count; ++q) {
                    EXPECT_GT(std::hypot(stroke.points[q].x - stroke.points[q - 1].x, stroke.points[q].y - stroke.points[q - 1].y), 0.4)
                        << "point " << q << " repeats the one before";
                }
            }
        }
    }
}

TEST(PageContent, EveryVoiceIsThereAndAtOneLoudness) {
    std::map<std::string, int> voices;  // name -> uses
    for (size_t p = 0; p < kPages.size(); ++p) {
        for (size_t i = 0; i < kPages[p].size(); ++i) {
            const config_zi& zi = pages().pages[p].zi[i];
            ++voices[zi.end_voice];
            ++voices[zi.touch_voice];
            for (int k = 0; k < zi.stroke_count; ++k) ++voices[zi.strokes[k].sound];
        }
    }
    EXPECT_GE(voices.size(), 41u * 2 + 10u);
    for (const auto& [name, uses] : voices) {
        SCOPED_TRACE(name);
        auto path = resolve(name);
        ASSERT_TRUE(path);
        auto sound = decodeSound(*path);
        ASSERT_TRUE(sound && !sound->samples.empty());
        EXPECT_GT(sound->seconds(), 0.15);
        EXPECT_LT(sound->seconds(), name.rfind("bihua_", 0) == 0 ? 2.0 : 3.5);
        EXPECT_LE(assetgen::peakDb(sound->samples), -1.0);
        EXPECT_NEAR(assetgen::gatedLoudnessDb(sound->samples, sound->rate), assetgen::kVoiceLoudnessDb, 1.0);
    }
}

// The character's atlases, as the page loads them when it is chosen.
std::vector<std::string> characterAtlases(int page, int character, int count) {
    std::vector<std::string> plists;
    for (int k = 1; k <= count; ++k) {
        if (auto plist = resolve(format("page%d_zi%d_%d.plist", page, character, k))) plists.push_back(*plist);
    }
    return plists;
}

// Share of the pixels where the two pictures differ clearly (by more than a quarter in any channel).
double difference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 1;
    size_t differ = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        for (int ch = 0; ch < 4; ++ch) {
            if (std::abs(a.rgba[i + ch] - b.rgba[i + ch]) > 64) {
                ++differ;
                break;
            }
        }
    }
    return static_cast<double>(differ) / (a.rgba.size() / 4);
}

// Dark ink over the whole character, the frame centred on the character's stroke-order box.
double inkCoverage(const assetgen::Image& outline, const Picture& frame) {
    const int dx = (frame.width - outline.width) / 2, dy = (frame.height - outline.height) / 2;
    return coverage(outline, [&](int x, int y) {
        const int fx = x + dx, fy = y + dy;
        if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) return false;
        return frame.alpha(fx, fy) >= 128 && frame.red(fx, fy) < 100;
    });
}

// Every frame config.xml names lives where the page looks for it: slots 1 to 4 and the resting
// frame in the character's own atlases (the only ones loaded while it is on the board), slots 0 and 5
// in the page's "zituo_page%d" atlas (loaded at page start, before any character is chosen); the
// list picture is a file; the atlases stay within 1024 x 1024; consecutive frames of a slot differ.
TEST(PageContent, EveryNamedFrameIsInTheAtlasThePageLoadsForIt) {
    for (size_t p = 0; p < kPages.size(); ++p) {
        const int page = static_cast<int>(p) + 1;
        auto listPlist = resolve(format("zituo_page%d.plist", page));
        ASSERT_TRUE(listPlist) << page;
        ASSERT_TRUE(resolve(format("zituo_page%d.png", page))) << page;
        auto list = readFrameList(*listPlist);
        ASSERT_TRUE(list);
        EXPECT_LE(list->width, 1024);
        EXPECT_LE(list->height, 1024);
        size_t listFrames = 0;
        for (size_t i = 0; i < kPages[p].size(); ++i) {
            const config_zi& zi = pages().pages[p].zi[i];
            SCOPED_TRACE("page " + std::to_string(page) + " " + kPages[p][i]);
            const std::vector<std::string> plists = characterAtlases(page, static_cast<int>(i) + 1, zi.zi_soruce_num);
            ASSERT_EQ(static_cast<int>(plists.size()), zi.zi_soruce_num);
            auto inCharacterAtlases = [&](const std::string& frame) {
                int hits = 0;
                for (const std::string& plist : plists) hits += static_cast<int>(readFrameList(plist)->frames.count(frame));
                return hits;
            };
            for (int slot = 1; slot <= 4; ++slot) {
                ASSERT_GT(zi.ani[slot].ani_num, 1) << "slot " << slot;
                for (int f = 0; f < zi.ani[slot].ani_num; ++f) {
                    EXPECT_EQ(inCharacterAtlases(fillFormat(zi.ani[slot].ani_path, f)), 1) << fillFormat(zi.ani[slot].ani_path, f);
                }
            }
            EXPECT_EQ(inCharacterAtlases(zi.zi_end), 1) << zi.zi_end;
            for (int slot : {0, 5}) {
                ASSERT_GT(zi.ani[slot].ani_num, 1) << "slot " << slot;
                EXPECT_GT(zi.ani[slot].ani_delay, 0);
                for (int f = 0; f < zi.ani[slot].ani_num; ++f) {
                    const std::string frame = fillFormat(zi.ani[slot].ani_path, f);
                    EXPECT_TRUE(list->frames.count(frame)) << frame;
                    EXPECT_EQ(inCharacterAtlases(frame), 0) << frame << " would not be there before the character is chosen";
                    ++listFrames;
                }
            }
            EXPECT_TRUE(resolve(zi.zi_begin)) << zi.zi_begin;
            // Each animation moves: no frame repeats the one before it.
            for (int slot : {1, 2, 3}) {
                for (int f = 1; f < zi.ani[slot].ani_num; ++f) {
                    auto a = frameFromAtlases(plists, fillFormat(zi.ani[slot].ani_path, f - 1));
                    auto b = frameFromAtlases(plists, fillFormat(zi.ani[slot].ani_path, f));
                    ASSERT_TRUE(a && b);
                    EXPECT_GT(difference(*a, *b), 0.0) << "slot " << slot << " frame " << f;
                }
            }
        }
        EXPECT_EQ(list->frames.size(), listFrames) << "the page's atlas holds its thumbnails and carried frames, nothing else";
    }
}

// The transformation and the opening begin on the drawing of the thing and end on the whole character
// in the stroke order's ink, on the resting frame itself; the pull and tap wobble ends near it.
TEST(PageContent, TheTransformationTurnsTheDrawingIntoTheWholeCharacter) {
    for (size_t p = 0; p < kPages.size(); ++p) {
        for (size_t i = 0; i < kPages[p].size(); ++i) {
            const config_zi& zi = pages().pages[p].zi[i];
            SCOPED_TRACE("page " + std::to_string(p + 1) + " " + kPages[p][i]);
            const std::vector<std::string> plists = characterAtlases(static_cast<int>(p) + 1, static_cast<int>(i) + 1, zi.zi_soruce_num);
            const assetgen::Image outline = assetgen::drawOutline(strokeData().at(kPages[p][i]), assetgen::kZiPictureSize);
            auto rest = frameFromAtlases(plists, zi.zi_end);
            ASSERT_TRUE(rest);
            EXPECT_GT(inkCoverage(outline, *rest), 0.98);
            for (int slot : {1, 3}) {
                auto first = frameFromAtlases(plists, fillFormat(zi.ani[slot].ani_path, 0));
                auto last = frameFromAtlases(plists, fillFormat(zi.ani[slot].ani_path, zi.ani[slot].ani_num - 1));
                ASSERT_TRUE(first && last) << "slot " << slot;
                EXPECT_GT(inkCoverage(outline, *last), 0.98) << "slot " << slot;
                EXPECT_EQ(difference(*last, *rest), 0.0) << "slot " << slot << " ends on the resting frame";
                // The drawing: a good share of the frame differs clearly from the character (a black
                // splash of paint covers much of 黑, but not in its shape).
                EXPECT_GT(difference(*first, *rest), 0.15) << "slot " << slot;
            }
            // Slot 3's first frame is what the transformation mode shows before anything plays.
            auto opening = frameFromAtlases(plists, fillFormat(zi.ani[3].ani_path, 0));
            auto transform = frameFromAtlases(plists, fillFormat(zi.ani[1].ani_path, 0));
            ASSERT_TRUE(opening && transform);
            EXPECT_LT(difference(*opening, *transform), 0.02) << "both begin on the same drawing";
            auto wobbleEnd = frameFromAtlases(plists, fillFormat(zi.ani[2].ani_path, zi.ani[2].ani_num - 1));
            ASSERT_TRUE(wobbleEnd);
            EXPECT_GT(inkCoverage(outline, *wobbleEnd), 0.9);
        }
    }
}

// The sizes against the page's geometry: the list is 140 points high with a pitch of 142 and shows
// a thumbnail at 0.6, centred half its height plus 10 above the list's bottom, over its plate at half
// its height; a thumbnail is hit within half its unscaled width; the carried character is shown at 2
// and hops to (500, 240), left of the mode buttons (x 940); the mode layers centre the character's
// frames at (515, 205) of the page, on the board centred at (500, 200).
TEST(PageContent, ThumbnailsCarriedAndBoardFramesFitThePage) {
    constexpr double kListHeight = 140, kPitch = 142, kThumbScale = 0.6, kCarryScale = 2;
    auto picture = [](const std::string& name) {
        auto path = resolve(name);
        EXPECT_TRUE(path) << name;
        return path ? readPng(*path) : std::nullopt;
    };
    auto plate = picture("zi_bg_page.png");
    auto board = picture("kuang_page.png");
    auto modeButton = picture("anniu1_page4_1.png");
    ASSERT_TRUE(plate && board && modeButton);
    const double boardLeft = 500 - board->width / 2.0, boardRight = 500 + board->width / 2.0;
    const double boardBottom = 200 - board->height / 2.0, boardTop = 200 + board->height / 2.0;
    // The mode layers' 500 x 250 at (250, 90) lie on the board, and the buttons beside it.
    EXPECT_LE(boardLeft, 250);
    EXPECT_GE(boardRight, 750);
    EXPECT_LE(boardBottom, 90);
    EXPECT_GE(boardTop, 340);
    EXPECT_LT(boardRight, 940 - modeButton->width / 2.0);
    // The ball sits on the board at (670, 55) of it.
    EXPECT_LT(670 + 10, board->width);
    for (size_t p = 0; p < kPages.size(); ++p) {
        auto list = readFrameList(resolve(format("zituo_page%d.plist", static_cast<int>(p) + 1)).value_or(""));
        ASSERT_TRUE(list);
        for (size_t i = 0; i < kPages[p].size(); ++i) {
            const config_zi& zi = pages().pages[p].zi[i];
            SCOPED_TRACE("page " + std::to_string(p + 1) + " " + kPages[p][i]);
            auto thumb = picture(zi.zi_begin);
            ASSERT_TRUE(thumb);
            const double w = thumb->width, h = thumb->height;
            // Its touch area stays within its own place in the list, its picture and plate in the list.
            EXPECT_LE(w / 2, kPitch / 2);
            EXPECT_LE(w * kThumbScale, kPitch - 14);
            EXPECT_LE(h / 2 + 10 + h * kThumbScale / 2, kListHeight);
            EXPECT_GE(h / 2 + 10 - h * kThumbScale / 2, 0);
            EXPECT_LE(plate->width, kPitch);
            EXPECT_GE(h / 2 - plate->height / 2.0, 0);
            EXPECT_LE(h / 2 + plate->height / 2.0, kListHeight);
            // The thumbnail's and carried frames keep the list picture's size, which the page placed them by.
            for (int slot : {0, 5}) {
                for (int f = 0; f < zi.ani[slot].ani_num; ++f) {
                    const FrameEntry& e = list->frames[fillFormat(zi.ani[slot].ani_path, f)];
                    EXPECT_EQ(e.sizeW, thumb->width) << "slot " << slot << " frame " << f;
                    EXPECT_EQ(e.sizeH, thumb->height) << "slot " << slot << " frame " << f;
                }
            }
            // Carried, it covers about what the character's frames cover on the board, not the buttons.
            EXPECT_LT(500 + w * kCarryScale / 2, 940 - modeButton->width / 2.0);
            EXPECT_GE(w * kCarryScale, 180);
            const std::vector<std::string> plists = characterAtlases(static_cast<int>(p) + 1, static_cast<int>(i) + 1, zi.zi_soruce_num);
            for (const std::string& frame : {zi.zi_end, fillFormat(zi.ani[1].ani_path, 0), fillFormat(zi.ani[4].ani_path, 0)}) {
                auto f = frameFromAtlases(plists, frame);
                ASSERT_TRUE(f) << frame;
                EXPECT_GE(515 - f->width / 2.0, boardLeft) << frame;
                EXPECT_LE(515 + f->width / 2.0, boardRight) << frame;
                EXPECT_GE(205 - f->height / 2.0, boardBottom) << frame;
                EXPECT_LE(205 + f->height / 2.0, boardTop) << frame;
            }
        }
    }
}

// The plane of tracing points up: its nose (the propeller) is in the picture's upper part.
TEST(PageContent, TheTracingPlanePointsUpAndTheDotIsSmallAndRound) {
    for (int n = 1; n <= 6; ++n) {
        auto plane = readPng(resolve(format("%d.png", n)).value_or(""));
        ASSERT_TRUE(plane) << n;
        double sumY = 0, count = 0, topY = plane->height;
        for (int y = 0; y < plane->height; ++y) {
            for (int x = 0; x < plane->width; ++x) {
                if (plane->alpha(x, y) < 128) continue;
                sumY += y;
                ++count;
                topY = std::min<double>(topY, y);
            }
        }
        ASSERT_GT(count, 0) << n;
        // The wings and the body's bulk sit below the nose: the nose is the top of the picture.
        EXPECT_LT(topY, plane->height * 0.2) << n;
        EXPECT_GT(sumY / count, plane->height * 0.4) << n;
    }
    auto dot = readPng(resolve("yun.png").value_or(""));
    ASSERT_TRUE(dot);
    EXPECT_GE(dot->width, 14);
    EXPECT_LE(dot->width, 22);
    EXPECT_EQ(dot->width, dot->height);
    EXPECT_GE(dot->alpha(dot->width / 2, dot->height / 2), 200) << "solid in the middle";
    EXPECT_EQ(dot->alpha(0, 0), 0) << "round: nothing in the corners";
}

// The stroke data's coordinates: a 1024 box with y up, whose top is at 900 and bottom at -124. Taken
// the other way up, strokes would run backwards; without the offset, the bottom would be cut off.
TEST(StrokeCoordinates, StrokesRunAsTheyAreWrittenAndTheBoxFitsThePicture) {
    const auto& data = strokeData();
    const double size = assetgen::kZiPictureSize;
    auto at = [&](const std::string& c, size_t stroke, bool last) {
        const auto& m = data.at(c).strokes.at(stroke).median;
        return assetgen::toPicturePoint(last ? m.back() : m.front(), size);
    };
    // 一 and every stroke of 三 run left to right; the three strokes of 三 come top to bottom.
    EXPECT_LT(at("一", 0, false).x, at("一", 0, true).x);
    for (size_t k = 0; k < 3; ++k) EXPECT_LT(at("三", k, false).x, at("三", k, true).x) << k;
    EXPECT_GT(at("三", 0, false).y, at("三", 1, false).y);
    EXPECT_GT(at("三", 1, false).y, at("三", 2, false).y);
    // 口 starts with its left side, written downwards; 十's second stroke runs down through the first.
    EXPECT_GT(at("口", 0, false).y, at("口", 0, true).y);
    EXPECT_LT(at("口", 0, false).x, at("口", 1, false).x);
    EXPECT_GT(at("十", 1, false).y, at("十", 0, false).y);
    EXPECT_LT(at("十", 1, true).y, at("十", 0, false).y);
    // 十 fills the box from near its bottom to near its top, and nothing of it is cut off.
    const assetgen::Image ten = assetgen::drawOutline(data.at("十"), assetgen::kZiPictureSize);
    int top = ten.height, bottom = -1;
    for (int y = 0; y < ten.height; ++y) {
        for (int x = 0; x < ten.width; ++x) {
            if (ten.alphaAt(x, y) < 128) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_GT(top, 0);
    EXPECT_LT(top, 20);
    EXPECT_LT(bottom, ten.height - 1);
    EXPECT_GT(bottom, ten.height - 25);
    // The middle of the box is the middle of the picture: 一 lies across it.
    const assetgen::DataPoint middle = at("一", 0, false);
    EXPECT_NEAR(middle.y, size / 2, size / 8);
}

}  // namespace
