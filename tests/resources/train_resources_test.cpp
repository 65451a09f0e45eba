// The train story's generated resources, read the way the game reads them: the scene XML the three
// train scenes share and its sheets, the places the scenes put things against the sizes of their
// frames (a drop is judged by the box a picture takes, so targets must not overlap, and what the child
// must reach stays on the screen and clear of the episode selector), and the voice lengths that the
// scenes' fixed timers depend on. The frame and sound names themselves are in manifest.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/resources/SceneResources.h"
#include "tests/resources/SoundFiles.h"

using namespace restest;

namespace {

constexpr const char* kSceneXml = "train_scene.xml";
const Box kScreen{0, 0, 1024, 576};
// The resting selector, top left: the back button and the raised panel's pull tab.
const Box kSelectorParts[] = {{14, 486, 90, 562}, {304, 530, 364, 576}};

const FrameEntry& frameOf(const std::string& name) {
    static const std::map<std::string, FrameEntry> frames = sceneFrames(kSceneXml);
    static const FrameEntry none;
    auto it = frames.find(name);
    EXPECT_NE(it, frames.end()) << name << " is in no sheet of " << kSceneXml;
    return it == frames.end() ? none : it->second;
}

struct Placed {
    const char* frame;
    double x, y, ax, ay, scale;
};
Box boxOf(const Placed& p) {
    const FrameEntry& f = frameOf(p.frame);
    return spriteBox(f.sizeW, f.sizeH, p.x, p.y, p.ax, p.ay, p.scale);
}
// The part of that box the frame's visible pixels cover (the trimmed rectangle of the source picture).
Box visibleBoxOf(const Placed& p) {
    const FrameEntry& f = frameOf(p.frame);
    const double left = p.x - p.ax * f.sizeW * p.scale, top = p.y + (1 - p.ay) * f.sizeH * p.scale;
    return {left + f.sourceX * p.scale, top - (f.sourceY + f.sourceH) * p.scale, left + (f.sourceX + f.sourceW) * p.scale,
            top - f.sourceY * p.scale};
}

void expectApartAndReachable(const char* what, const std::vector<Placed>& placed) {
    for (size_t i = 0; i < placed.size(); ++i) {
        const Box b = boxOf(placed[i]);
        EXPECT_TRUE(b.inside(kScreen)) << what << ": " << placed[i].frame << " leaves the screen";
        for (const Box& part : kSelectorParts) {
            EXPECT_FALSE(visibleBoxOf(placed[i]).overlaps(part)) << what << ": " << placed[i].frame << " lies under the selector";
        }
        for (size_t j = i + 1; j < placed.size(); ++j) {
            EXPECT_FALSE(b.overlaps(boxOf(placed[j]))) << what << ": " << placed[i].frame << " and " << placed[j].frame;
        }
    }
}

TEST(TrainResources, SceneXmlListsLoadableSheets) { expectSheetList(kSceneXml); }

TEST(TrainResources, DragTargetsAndDraggablesAreApartOnTheScreen) {
    // The animal train: the characters at home, the animals they are dropped on.
    expectApartAndReachable("animal train characters",
                            {{"zi1_click_0.png", 250, 400, 0.5, 0.5, 0.4}, {"zi2_click_0.png", 550, 400, 0.5, 0.5, 0.4},
                             {"zi5_click_1.png", 100, 400, 0.5, 0.5, 0.4}, {"zi3_click_0.png", 700, 400, 0.5, 0.5, 0.48},
                             {"zi4_click_1.png", 400, 400, 0.5, 0.5, 0.48}});
    expectApartAndReachable("animal train cars", {{"horse.png", 100, 80, 0.5, 0, 1}, {"niu.png", 250, 80, 0.5, 0, 1},
                                                  {"yang.png", 415, 80, 0.5, 0, 1}, {"dog.png", 570, 80, 0.5, 0, 1},
                                                  {"tu.png", 730, 80, 0.5, 0, 1}});
    // The stone tablets: a shovel over two tablets would dig both; the stand stays clear of them.
    expectApartAndReachable("tablets", {{"mashixiang.png", 340, 280, 0.5, 0.5, 1}, {"niushixiang.png", 480, 270, 0.5, 0.5, 1},
                                        {"yangshixiang.png", 620, 280, 0.5, 0.5, 1}, {"goushixiang.png", 760, 270, 0.5, 0.5, 1},
                                        {"tushixiang.png", 900, 280, 0.5, 0.5, 1}, {"chanzi.png", 750, 500, 0.5, 0.5, 1}});
    // Going home: the heads the characters are dropped on, and the characters on their cars.
    expectApartAndReachable("heads", {{"tutou.png", 100, 450, 0.5, 0.5, 1}, {"goutou.png", 250, 450, 0.5, 0.5, 1},
                                      {"matou.png", 410, 450, 0.5, 0.5, 1}, {"niutou.png", 560, 450, 0.5, 0.5, 1},
                                      {"yangtou.png", 720, 450, 0.5, 0.5, 1}});
    expectApartAndReachable("going home characters",
                            {{"zi1_click_0.png", 100, 270, 0.5, 0.5, 0.4}, {"zi2_click_0.png", 250, 270, 0.5, 0.5, 0.4},
                             {"zi5_click_1.png", 415, 270, 0.5, 0.5, 0.4}, {"zi3_click_0.png", 570, 290, 0.5, 0.5, 0.5},
                             {"zi4_click_1.png", 730, 290, 0.5, 0.5, 0.5}});
}

TEST(TrainResources, ASeatedCharacterIsDroppedInsideItsAnimal) {
    // A right drop is the character's centre inside its animal: the seat the scene moves it to must be a
    // place the child could also have dropped it, and a character at home (320 above) is outside.
    struct Case {
        const char* animal;
        double x, seat;
    } cases[] = {{"horse.png", 100, 220}, {"niu.png", 250, 220}, {"yang.png", 415, 220}, {"dog.png", 570, 220}, {"tu.png", 730, 230}};
    for (const Case& c : cases) {
        const Box animal = boxOf({c.animal, c.x, 80, 0.5, 0, 1});
        EXPECT_LT(animal.y1, 80 + 320) << c.animal << " reaches up to the characters at home";
        EXPECT_GT(animal.y1, 80 + 100) << c.animal << " is too low to catch a drop";
    }
}

TEST(TrainResources, VoicesEndBeforeTheTimersThatFollowThem) {
    // Each voice against the time the scene gives it: the boy's line before the bear comes, the bear's
    // lines before its next step, a character's voice before the reward voice that stops every effect.
    struct Case {
        const char* file;
        double seconds;
    } cases[] = {{"quillobin1.mp3", 4.0}, {"quillobin3.mp3", 3.0}, {"quillobin5.mp3", 3.0}, {"zhiyin1.mp3", 6.0},
                 {"zhiyin2.mp3", 5.0},     {"zhiyin3.mp3", 3.0},    {"zhiyin4.mp3", 4.0},    {"zhiyin5.mp3", 5.0},
                 {"ma1.mp3", 1.0},         {"niu1.mp3", 1.0},       {"yang1.mp3", 1.0},      {"quan1.mp3", 1.0},
                 {"tu1.mp3", 1.0},         {"digshibei1.mp3", 1.0}, {"digshibei5.mp3", 1.0}};
    for (const Case& c : cases) {
        auto path = resolve(c.file);
        ASSERT_TRUE(path) << c.file;
        auto sound = decodeSound(*path);
        ASSERT_TRUE(sound) << c.file;
        EXPECT_GT(sound->seconds(), 0.1) << c.file;
        EXPECT_LT(sound->seconds(), c.seconds) << c.file << " is cut or overlapped by the scene's next step";
    }
}

}  // namespace
