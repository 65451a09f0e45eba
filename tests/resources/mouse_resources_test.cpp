// The Mouse story's generated resources, read the way the game reads them: the scene XML (root, first
// child, next sibling, attributes by name) and its sheets, the animation files each episode registers and
// the frames they name, the places the trap's parts stand against the sizes of their pictures (a tap
// must land on the part that is drawn there), and the voice lengths that the episodes' fixed timers
// depend on. The frame and sound names themselves are in manifest.txt.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/resources/SceneResources.h"

using namespace restest;

namespace {

const char* const kSceneXml = "mouse/mouse_scene.xml";

const std::map<std::string, FrameEntry>& mouseFrames() {
    static const std::map<std::string, FrameEntry> frames = sceneFrames(kSceneXml);
    return frames;
}

const FrameEntry& frameOf(const std::string& name) {
    static const FrameEntry none;
    auto it = mouseFrames().find(name);
    EXPECT_NE(it, mouseFrames().end()) << name << " is in no sheet of " << kSceneXml;
    return it == mouseFrames().end() ? none : it->second;
}

const Box kGuideRect{900, 450, 1024, 576};

double wavSeconds(const std::string& bytes) {
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return -1;
    uint32_t byteRate = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = le32(at + 4);
        if (id == "fmt " && at + 24 <= bytes.size()) byteRate = le32(at + 16);
        if (id == "data") return byteRate ? static_cast<double>(std::min<size_t>(size, bytes.size() - at - 8)) / byteRate : -1;
        at += 8 + size + (size & 1);
    }
    return -1;
}

}  // namespace

TEST(MouseSceneXml, ListsAtMostTenSheetsThatExistAsPictureAndFrameList) {
    expectSheetList(kSceneXml);
    // The guide's sheet is listed: every episode puts the frame "mentor.png" back on its guide.
    EXPECT_TRUE(mouseFrames().count("mentor.png"));
}

// Each episode registers the guide's file, the mouse's file and its own, in that order. Every animation
// the code plays must be registered, each of its frames must be in the scene's sheets, and all its frames
// must be the size of the frame the sprite shows before it (or the sprite would jump and resize).
TEST(MouseAnimations, EveryEpisodeRegistersWhatItPlaysWithFramesOfItsSpritesSize) {
    struct Episode {
        const char* label;
        std::vector<std::string> files;
        std::vector<std::string> played;
    };
    const std::vector<std::string> common = {"MENTOR_APPEAR", "MENTOR_DISAPPER", "MENTOR_WAIT", "MOUSE_MOVE",
                                             "mouse_happy", "mouse_look", "mouse_naotou", "mouse_shiwang"};
    std::vector<std::string> third = common;
    third.insert(third.end(), {"mouse_chi", "mouse_chi2"});
    const Episode episodes[] = {
        {"Mouse 1", {"mentor/mentor_animation.xml", "mouse/mouse_animation.xml", "mouse/1/mouse1_animation.xml"}, common},
        {"Mouse 2", {"mentor/mentor_animation.xml", "mouse/mouse_animation.xml", "mouse/1/mouse2_animation.xml"}, common},
        {"Mouse 3", {"mentor/mentor_animation.xml", "mouse/mouse_animation.xml", "mouse/3/mouse3_animation.xml"}, third},
    };
    // The frame each animated sprite shows before its animations run.
    const std::map<std::string, std::string> spriteFrame = {
        {"MENTOR_APPEAR", "mentor.png"}, {"MENTOR_DISAPPER", "mentor.png"}, {"MENTOR_WAIT", "mentor.png"},
        {"MOUSE_MOVE", "mouse.png"},     {"MOUSE_RUN", "mouse.png"},        {"MOUSE_WAIT", "mouse.png"},
        {"mouse_happy", "mouse.png"},    {"mouse_look", "mouse.png"},       {"mouse_naotou", "mouse.png"},
        {"mouse_shiwang", "mouse.png"},  {"MOUSE_ALARM", "mouse_diandi.png"}, {"mouse_chi", "chi000.png"},
        {"mouse_chi2", "chi000.png"}};

    for (const Episode& episode : episodes) {
        SCOPED_TRACE(episode.label);
        std::map<std::string, std::string> registered;  // name -> file
        for (const std::string& file : episode.files) {
            for (const AnimationEntry& a : readAnimationFile(file)) {
                SCOPED_TRACE(file + " line " + std::to_string(a.row) + " " + a.name);
                auto [it, inserted] = registered.emplace(a.name, file);
                EXPECT_TRUE(inserted) << "also registered by " << it->second << ", so the registry ignores this one";
                EXPECT_GE(a.count, 1);
                EXPECT_GT(a.delay, 0.0);
                EXPECT_TRUE(a.restore == 0 || a.restore == 1);
                auto sprite = spriteFrame.find(a.name);
                if (sprite == spriteFrame.end()) {
                    ADD_FAILURE() << "no sprite is known to play " << a.name;
                    continue;
                }
                const FrameEntry& before = frameOf(sprite->second);
                for (int i = 0; i < a.count; ++i) {
                    const std::string name = a.path + std::to_string(i) + ".png";
                    const FrameEntry& f = frameOf(name);
                    EXPECT_TRUE(f.sizeW == before.sizeW && f.sizeH == before.sizeH)
                        << name << " is " << f.sizeW << " x " << f.sizeH << ", " << sprite->second << " is "
                        << before.sizeW << " x " << before.sizeH;
                }
            }
        }
        for (const std::string& name : episode.played) EXPECT_TRUE(registered.count(name)) << name << " is not registered";
    }

    // The Mouse episodes start their guide from the file and later put the frame back on it.
    auto file = resolve("mentor/mentor.png");
    ASSERT_TRUE(file);
    auto png = readPng(*file);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, frameOf("mentor.png").sizeW);
    EXPECT_EQ(png->height, frameOf("mentor.png").sizeH);
}

// The touch handler tests the parts in a fixed order and stops at the first box hit, parts that are done
// included; the guide's rectangle comes last. So no part may overlap a part tested after it or the
// guide's corner, in any place or turn it takes, and each must offer a finger-sized area on screen that
// its picture actually fills.
TEST(MousePictures, TheTrapsPartsCanEachBeTappedWhereTheyStand) {
    struct State {
        double x, y, rotation;
    };
    struct Part {
        const char* what;
        std::vector<std::string> frames;  // a part may be several sprites (the two doors)
        double ax, ay;
        std::vector<std::vector<State>> states;  // per sprite: where it stands first, then where it moves or turns
    };
    struct Episode {
        const char* label;
        std::vector<Part> hitOrder;
    };
    const Part door1{"door", {"mouse1_leftdoor.png", "mouse1_rightdoor.png"}, 0.5, 0.5,
                     {{{473, 64.2, 0}, {410, 64.2, 0}}, {{548.4, 64.1, 0}, {611.4, 64.1, 0}}}};
    auto door = [&](const char* left, const char* right) {
        Part p = door1;
        p.frames = {left, right};
        return p;
    };
    const Part alarm{"alarm lever", {"mouse_diankai.png"}, 1, 0, {{{1034, 46.5, 0}, {1034, 46.5, -60}}}};
    // The stone switches rock by 5 degrees clockwise and back, the barricade switches by 5 the other way.
    auto rocking = [](double x, double y, double by) { return std::vector<State>{{x, y, 0}, {x, y, by}}; };
    const Episode episodes[] = {
        {"Mouse 1",
         {door1,
          alarm,
          {"left pit", {"mouse1_left.png"}, 0.5, 0, {{{80.6, 128.1, 0}, {44.5, 135, 0}}}},
          {"right pit", {"mouse1_right.png"}, 0.5, 0, {{{959.2, 128.8, 0}}}},
          {"stone switch", {"mouse1_stoneSwitch.png"}, 0.5, 0.5, {rocking(899, 338.5, 5)}},
          {"barricade switch", {"mouse1_barricadeSwitch.png"}, 0.5, 0.5, {rocking(176.8, 458.1, -5)}}}},
        {"Mouse 2",
         {alarm,
          door("mouse2_leftdoor.png", "mouse2_rightdoor.png"),
          {"left pit", {"mouse2_left.png"}, 0.5, 0, {{{124.5, 268.4, 0}, {81.8, 274.6, 0}}}},
          {"right pit", {"mouse2_right.png"}, 0.5, 0, {{{893.1, 268.8, 0}}}},
          {"stone switch", {"mouse2_stoneSwitch.png"}, 0.5, 0, {{{63.7, 147, 0}}}},
          {"barricade switch", {"mouse2_barricadeSwitch.png"}, 0.5, 0, {{{846.9, 416.3, 0}}}}}},
        {"Mouse 3",
         {alarm,
          door("mouse3_leftdoor.png", "mouse3_rightdoor.png"),
          {"left pit", {"mouse3_left.png"}, 0.5, 0, {{{80.6, 128.1, 0}, {44.5, 135, 0}}}},
          {"right pit", {"mouse3_right.png"}, 0.5, 0, {{{959.2, 128.8, 0}}}},
          {"stone switch", {"mouse3_stoneSwitch.png"}, 0.5, 0, {rocking(95.6, 279.4, 5)}},
          {"barricade switch", {"mouse3_barricadeSwitch.png"}, 0.5, 0, {rocking(872.4, 410.4, -5)}}}},
    };

    for (const Episode& episode : episodes) {
        SCOPED_TRACE(episode.label);
        // Every box each part can have.
        std::vector<std::vector<Box>> boxes;
        for (const Part& part : episode.hitOrder) {
            SCOPED_TRACE(part.what);
            std::vector<Box> all;
            for (size_t s = 0; s < part.frames.size(); ++s) {
                const FrameEntry& f = frameOf(part.frames[s]);
                EXPECT_GE(f.w, 0.7 * f.sizeW) << part.frames[s] << ": its picture must fill the box a tap is tested against";
                EXPECT_GE(f.h, 0.7 * f.sizeH) << part.frames[s];
                for (const State& st : part.states[s]) all.push_back(spriteBox(f, st.x, st.y, part.ax, part.ay, st.rotation));
                const Box first = all[all.size() - part.states[s].size()].onScreen();
                EXPECT_GE(first.width(), 40) << part.frames[s] << ": too little of it is on screen to tap";
                EXPECT_GE(first.height(), 40) << part.frames[s];
            }
            for (const Box& b : all) {
                EXPECT_FALSE(b.overlaps(kGuideRect)) << "it covers the guide's corner from (" << b.x0 << ", " << b.y0 << ")";
            }
            boxes.push_back(all);
        }
        for (size_t a = 0; a < boxes.size(); ++a) {
            for (size_t b = a + 1; b < boxes.size(); ++b) {
                for (const Box& first : boxes[a]) {
                    for (const Box& later : boxes[b]) {
                        EXPECT_FALSE(first.overlaps(later)) << episode.hitOrder[a].what << " takes taps meant for "
                                                            << episode.hitOrder[b].what;
                    }
                }
            }
        }
    }

    // The resting guide is drawn inside its rectangle, so tapping the guide calls it.
    auto guide = readPng(*resolve("mentor/mentor.png"));
    ASSERT_TRUE(guide);
    int px0 = guide->width, py0 = guide->height, px1 = -1, py1 = -1;
    for (int y = 0; y < guide->height; ++y) {
        for (int x = 0; x < guide->width; ++x) {
            if (guide->alpha(x, y) == 0) continue;
            px0 = std::min(px0, x), px1 = std::max(px1, x), py0 = std::min(py0, y), py1 = std::max(py1, y);
        }
    }
    const double left = 950 - guide->width / 2.0, top = 530 + guide->height / 2.0;
    const Box drawn = Box{left + px0, top - py1 - 1, left + px1 + 1, top - py0}.onScreen();
    EXPECT_GE(drawn.x0, kGuideRect.x0);
    EXPECT_GE(drawn.y0, kGuideRect.y0);
}

// The atlas picture of each frame of the scene's sheets.
const std::map<std::string, Png>& mouseAtlases() {
    static const std::map<std::string, Png> atlases = [] {
        std::map<std::string, Png> byFrame;
        for (const std::string& sheet : sceneSheets(kSceneXml)) {
            auto plist = resolve(sheet + ".plist");
            auto list = plist ? readFrameList(*plist) : std::nullopt;
            auto png = resolve(sheet + ".png");
            auto atlas = png ? readPng(*png) : std::nullopt;
            if (!list || !atlas) continue;
            for (const auto& [name, entry] : list->frames) byFrame.emplace(name, *atlas);
        }
        return byFrame;
    }();
    return atlases;
}

// The box of the pixels a sprite showing `frame` actually draws (alpha above 0), placed as in
// spriteBox.
Box drawnBox(const std::string& frame, double x, double y, double ax, double ay, double rotation) {
    const FrameEntry& f = frameOf(frame);
    auto atlas = mouseAtlases().find(frame);
    EXPECT_NE(atlas, mouseAtlases().end()) << frame;
    if (atlas == mouseAtlases().end()) return {};
    const double r = rotation * M_PI / 180.0;
    Box b{1e9, 1e9, -1e9, -1e9};
    for (int py = 0; py < f.h; ++py) {
        for (int px = 0; px < f.w; ++px) {
            if (atlas->second.alpha(f.x + px, f.y + py) == 0) continue;
            // The pixel's corners in the sprite's own space (y up), from its anchor.
            const double left = f.sourceX + px - ax * f.sizeW, top = f.sizeH - (f.sourceY + py) - ay * f.sizeH;
            for (auto [cx, cy] : {std::pair{left, top}, {left + 1, top}, {left, top - 1}, {left + 1, top - 1}}) {
                const double sx = x + cx * std::cos(r) + cy * std::sin(r);
                const double sy = y - cx * std::sin(r) + cy * std::cos(r);
                b = {std::min(b.x0, sx), std::min(b.y0, sy), std::max(b.x1, sx), std::max(b.y1, sy)};
            }
        }
    }
    return b;
}

// What a child must see or tap stays wholly on the 1024 x 576 screen, in every place and turn it takes:
// the trap's parts and the alarm's box (at the right edge, where the parts' centres lie near or beyond
// it), the mouse on its walk, the cheese, and the guide in every frame it shows, wherever it rests,
// talks or stands on Mouse 3's zoomed screen.
TEST(MousePictures, EverythingAChildMustSeeOrTapIsOnTheScreen) {
    struct Place {
        const char* frame;
        double x, y, ax, ay, rotation;
    };
    std::vector<Place> places = {
        {"mouse_diankai.png", 1034, 46.5, 1, 0, 0}, {"mouse_diankai.png", 1034, 46.5, 1, 0, -60},
        {"mouse_diandi.png", 1036.1, 53, 0.5, 0.5, 0},
    };
    struct Part {
        std::string frame;
        double x, y, ax, ay;
        std::vector<double> turns;
    };
    const std::vector<Part> parts = {
        // Mouse 1
        {"mouse1_leftdoor.png", 473, 64.2, 0.5, 0.5, {0}}, {"mouse1_leftdoor.png", 410, 64.2, 0.5, 0.5, {0}},
        {"mouse1_rightdoor.png", 548.4, 64.1, 0.5, 0.5, {0}}, {"mouse1_rightdoor.png", 611.4, 64.1, 0.5, 0.5, {0}},
        {"mouse1_left.png", 80.6, 128.1, 0.5, 0, {0}}, {"mouse1_left.png", 44.5, 135, 0.5, 0, {0}},
        {"mouse1_right.png", 959.2, 128.8, 0.5, 0, {0}}, {"mouse1_rightdown.png", 980.5, 195.2, 0.5, 0.5, {0}},
        {"mouse1_stoneSwitch.png", 899, 338.5, 0.5, 0.5, {-5, 0, 5}},
        {"mouse1_barricadeSwitch.png", 176.8, 458.1, 0.5, 0.5, {-5, 0, 5}},
        // Mouse 2
        {"mouse2_leftdoor.png", 473, 64.2, 0.5, 0.5, {0}}, {"mouse2_leftdoor.png", 410, 64.2, 0.5, 0.5, {0}},
        {"mouse2_rightdoor.png", 548.4, 64.1, 0.5, 0.5, {0}}, {"mouse2_rightdoor.png", 611.4, 64.1, 0.5, 0.5, {0}},
        {"mouse2_left.png", 124.5, 268.4, 0.5, 0, {0}}, {"mouse2_left.png", 81.8, 274.6, 0.5, 0, {0}},
        {"mouse2_right.png", 893.1, 268.8, 0.5, 0, {0}}, {"mouse2_rightdown.png", 923.5, 332.3, 0.5, 0.5, {0}},
        {"mouse2_stoneSwitch.png", 63.7, 147, 0.5, 0, {0}}, {"mouse2_barricadeSwitch.png", 846.9, 416.3, 0.5, 0, {0}},
        // Mouse 3
        {"mouse3_cheese.png", 509.3, 537.9, 0.5, 0.5, {0}},
        {"mouse3_leftdoor.png", 473, 64.2, 0.5, 0.5, {0}}, {"mouse3_leftdoor.png", 410, 64.2, 0.5, 0.5, {0}},
        {"mouse3_rightdoor.png", 548.4, 64.1, 0.5, 0.5, {0}}, {"mouse3_rightdoor.png", 611.4, 64.1, 0.5, 0.5, {0}},
        {"mouse3_left.png", 80.6, 128.1, 0.5, 0, {0}}, {"mouse3_left.png", 44.5, 135, 0.5, 0, {0}},
        {"mouse3_right.png", 959.2, 128.8, 0.5, 0, {0}}, {"mouse3_rightdown.png", 980.5, 195.2, 0.5, 0.5, {0}},
        {"mouse3_stoneSwitch.png", 95.6, 279.4, 0.5, 0, {-5, 0, 5}},
        {"mouse3_barricadeSwitch.png", 872.4, 410.4, 0.5, 0, {-5, 0, 5}},
        // The mouse, from its start along its walk (the last steps of Mouse 1 and 2, and of Mouse 3).
        {"mouse.png", 792, 60.4, 0.5, 0.5, {0}}, {"mouse.png", 528.8, 68.6, 0.5, 0.5, {0}},
        {"mouse.png", 542.8, 165.6, 0.5, 0.5, {0}}, {"mouse.png", 560.8, 298.6, 0.5, 0.5, {0}},
        {"mouse.png", 576.8, 413.6, 0.5, 0.5, {0}}, {"mouse.png", 618.8, 536.6, 0.5, 0.5, {0}},
        {"mouse.png", 521, 485.3, 0.5, 0.5, {0}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(std::string(p.frame) + " turned " + std::to_string(p.rotation));
        const Box b = drawnBox(p.frame, p.x, p.y, p.ax, p.ay, p.rotation);
        EXPECT_GE(b.x0, 0);
        EXPECT_GE(b.y0, 0);
        EXPECT_LE(b.x1, 1024) << "drawn " << b.x1 - 1024 << " points beyond the right edge";
        EXPECT_LE(b.y1, 576);
    }
    for (const Part& p : parts) {
        for (double turn : p.turns) {
            SCOPED_TRACE(p.frame + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") turned " + std::to_string(turn));
            const Box b = drawnBox(p.frame, p.x, p.y, p.ax, p.ay, turn);
            EXPECT_GE(b.x0, 0);
            EXPECT_GE(b.y0, 0);
            EXPECT_LE(b.x1, 1024);
            EXPECT_LE(b.y1, 576) << "drawn " << b.y1 - 576 << " points above the top edge";
        }
    }

    // The guide: every frame it shows, at rest (Mouse and Apple from (950, 530), Chameleon and Doctor at
    // (940, 530)), talking (940, 470), hopped down in Mouse 3 (930, 495), and on Mouse 3's zoomed screen,
    // where the layer doubles and the guide halves: at rest its centre is at (938, 540) at full size, and
    // hopped down at (898, 470).
    std::vector<std::string> guideFrames = {"mentor.png"};
    for (int i = 0; i < 8; ++i) guideFrames.push_back("mentor_appear" + std::to_string(i) + ".png");
    for (int i = 0; i < 6; ++i) guideFrames.push_back("mentor_wait" + std::to_string(i) + ".png");
    for (int i = 0; i < 8; ++i) guideFrames.push_back("mentor_disappear" + std::to_string(i) + ".png");
    const std::pair<double, double> guidePlaces[] = {{950, 530}, {940, 530}, {940, 470}, {930, 495}, {938, 540}, {898, 470}};
    for (const std::string& frame : guideFrames) {
        for (auto [x, y] : guidePlaces) {
            SCOPED_TRACE(frame + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            const Box b = drawnBox(frame, x, y, 0.5, 0.5, 0);
            EXPECT_LE(b.y1, 576) << "the guide's cap is cut " << b.y1 - 576 << " points by the top edge";
            EXPECT_LE(b.x1, 1024);
        }
    }
    // The file the Mouse episodes start from draws the same as its frame.
    auto guide = readPng(*resolve("mentor/mentor.png"));
    ASSERT_TRUE(guide);
    int top = guide->height;
    for (int y = 0; y < guide->height && top == guide->height; ++y) {
        for (int x = 0; x < guide->width; ++x) {
            if (guide->alpha(x, y) != 0) {
                top = y;
                break;
            }
        }
    }
    EXPECT_LE(540 + guide->height / 2.0 - top, 576) << "mentor/mentor.png's top row " << top;
}

// The stone and the barricade are shown through inverted clipping nodes whose stencil is the same frame
// at a fixed place; the light runs along a wire at y 10.5 of the wire; the wires and their end caps
// reach across the screen.
TEST(MousePictures, StoneBarricadeAndWiresFitTheirClippingAndTheLightsPath) {
    const FrameEntry& stone = frameOf("mouse_stone.png");
    // Mouse 1 and 3: stone at 183 over its stencil at 154.9, risen to 270.5; Mouse 2: 43.8 over 16, risen to 140.8.
    for (auto [start, stencil, risen] : {std::tuple{183.0, 154.9, 270.5}, {43.8, 16.0, 140.8}}) {
        EXPECT_GT(stone.sizeH, start - stencil) << "at first only the stone's top shows";
        EXPECT_LE(stone.sizeH, risen - stencil) << "once risen the stone shows whole";
        EXPECT_LE(stone.sourceY, start - stencil) << "the stone's top strip has something drawn in it";
    }
    const FrameEntry& barricade = frameOf("mouse_barricade.png");
    EXPECT_LE(barricade.sizeH, 67) << "the barricade shows whole above its stencil before it sinks by 67";

    const FrameEntry& wire = frameOf("mouse_dian.png");
    const FrameEntry& light = frameOf("mouse_dianguang.png");
    EXPECT_DOUBLE_EQ(wire.sizeH / 2.0, 10.5) << "the light runs along the wire's middle";
    EXPECT_LE(wire.sourceY, 10.5);
    EXPECT_GE(wire.sourceY + wire.h, 10.5);
    EXPECT_GT(light.sizeH, wire.h) << "the light glows over the wire";
    const FrameEntry& cap = frameOf("mouse_dianmen.png");
    for (auto [wireY, leftCapY, rightCapY] : {std::tuple{88.5, 87.7, 87.2}, {23.7, 22.1, 22.8}}) {
        const double wireX = wireY > 50 ? 508.4 : 512.6;
        const Box w = spriteBox(wire, wireX, wireY, 0.5, 0.5, 0);
        const Box l = spriteBox(cap, 9.9, leftCapY, 0.5, 0.5, 0), r = spriteBox(cap, 1014, rightCapY, 0.5, 0.5, 0);
        EXPECT_LE(std::min(w.x0, l.x0), 0);
        EXPECT_GE(std::max(w.x1, r.x1), 1024);
        EXPECT_TRUE(l.overlaps(w) && r.overlaps(w)) << "the caps hold the wire's ends";
    }
}

// Mouse 1's guide speaks its first line through the registry, and 4.5 s later its second line as a plain
// effect, which does not stop the first; it leaves 5.0 s after that. The alarm rings once a second.
TEST(MouseSounds, VoicesEndBeforeTheFixedTimersThatFollowThem) {
    Doc d("sound.xml");
    ASSERT_TRUE(d.root);
    std::map<std::string, double> delays;
    for (const TiXmlElement* e = d.root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->Attribute("name") && e->Attribute("delay")) delays.emplace(e->Attribute("name"), std::atof(e->Attribute("delay")));
    }
    ASSERT_TRUE(delays.count("MOUSE1_MENTOR1"));
    // The delay is the file's length to 0.05 s (sound_length_test).
    EXPECT_LT(delays["MOUSE1_MENTOR1"] + 0.05, 4.5) << "the first line would still play under the second";

    struct Effect {
        const char* file;
        double limit;
        const char* why;
    };
    for (const Effect& e : {Effect{"mouse1_1.wav", 5.0, "the guide leaves 5.0 s after the second line starts"},
                            Effect{"jingbao.wav", 1.0, "the alarm rings again every second"}}) {
        auto path = resolve(e.file);
        ASSERT_TRUE(path) << e.file;
        const double seconds = wavSeconds(readFile(*path));
        EXPECT_GT(seconds, 0) << e.file << " is not a PCM WAV";
        EXPECT_LT(seconds, e.limit) << e.file << ": " << e.why;
    }
}
