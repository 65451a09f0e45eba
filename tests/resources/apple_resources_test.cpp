// The Apple story's generated resources against what its episodes do with them: the scene list and the
// frames every episode makes sprites of; the monsters' faces registered with frames of the monster's
// size; the voices that fixed waits follow (the closing lines, the number voices before the praise);
// the tree apples within reach and clear of the guide, the counted ones on screen; the juice picture the
// size of the stencil's rise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Classes/Apple1.h"
#include "Classes/Apple2.h"
#include "Classes/Apple3.h"
#include "tests/resources/SceneResources.h"

using namespace restest;

namespace {

constexpr const char* kSceneXml = "apple/apple_scene.xml";
const Box kScreen{0, 0, 1024, 576};
const Box kGuideRect{900, 450, 1024, 576};

// The frames of the story's sheets (one list serves all three episodes), read once.
const std::map<std::string, FrameEntry>& frames() {
    static const std::map<std::string, FrameEntry> all = sceneFrames(kSceneXml);
    return all;
}
const FrameEntry& frame(const std::string& name) {
    static const FrameEntry none;
    auto it = frames().find(name);
    EXPECT_NE(it, frames().end()) << name << " is in no sheet of " << kSceneXml;
    return it == frames().end() ? none : it->second;
}

std::map<std::string, double> registryDelays() {
    std::map<std::string, double> delays;
    Doc d("sound.xml");
    if (!d.root) return delays;
    for (const TiXmlElement* e = d.root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->Attribute("name") && e->Attribute("delay")) delays.emplace(e->Attribute("name"), std::atof(e->Attribute("delay")));
    }
    return delays;
}

}  // namespace

TEST(AppleSceneXml, ListsTheGuideAndEveryFrameTheEpisodesMake) {
    expectSheetList(kSceneXml);
    for (const char* frame : {"mentor.png", "apple.png", "apple_shadow.png", "light.png", "apple2_kuang.png", "apple3_chilun.png",
                              "apple3_cup.png", "apple3_water.png", "apple3_monster1_0.png", "apple3_monster2_0.png"}) {
        EXPECT_TRUE(frames().count(frame)) << frame;
    }
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(frames().count("apple_number" + std::to_string(n) + ".png")) << n;
}

// "guai1" and "guai2" play on the monster sprites: every frame is in the sheets and the size of the
// monster's own frame, and the face ends on the monster's own picture.
TEST(AppleAnimations, TheMonstersFacesHaveFramesOfTheMonstersSize) {
    std::map<std::string, AnimationEntry> registered;
    for (const AnimationEntry& a : readAnimationFile("apple/3/guai_animation.xml")) {
        EXPECT_TRUE(registered.emplace(a.name, a).second) << a.name << " registered twice";
    }
    for (int m = 1; m <= 2; ++m) {
        const std::string name = "guai" + std::to_string(m);
        ASSERT_TRUE(registered.count(name)) << name;
        const FrameEntry& own = frame("apple3_monster" + std::to_string(m) + "_0.png");
        EXPECT_EQ(registered[name].restore, 1) << name;
        for (int i = 0; i < registered[name].count; ++i) {
            const FrameEntry& f = frame(registered[name].path + std::to_string(i) + ".png");
            EXPECT_TRUE(f.sizeW == own.sizeW && f.sizeH == own.sizeH) << name << " frame " << i;
        }
    }
}

// The waits that follow a voice without reading its delay: Apple 1's closing line has 5.0 s before
// "apple1_3_1.wav"; Apple 3's has 3.5 s before "apple2_2_1.wav"; each number voice is followed by the
// praise (0.6 s later in Apple 2, which stops every effect). Delays are the files' lengths to 0.05 s.
TEST(AppleSounds, VoicesEndBeforeWhatFollowsThemOnAFixedWait) {
    std::map<std::string, double> delays = registryDelays();
    struct Wait {
        const char* voice;
        double before;
    };
    const Wait waits[] = {{"apple1_boy2", 5.0}, {"APPLE3_MENTOR2", 3.5}};
    for (const Wait& w : waits) {
        ASSERT_TRUE(delays.count(w.voice)) << w.voice;
        EXPECT_LT(delays[w.voice] + 0.05, w.before) << w.voice;
    }
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "number" + std::to_string(n);
        ASSERT_TRUE(delays.count(name)) << name;
        EXPECT_LT(delays[name] + 0.05, 0.6) << name << " would be cut by Apple 2's praise";
    }
}

// A child must reach every tree apple and the tap must not land in the guide's rectangle (which would
// call the guide instead): each apple's box is on screen and clear of it. The basket's slots keep the
// counted apples on screen.
TEST(ApplePictures, TheTreeApplesAreOnScreenAndClearOfTheGuide) {
    const FrameEntry& apple = frame("apple.png");
    for (const stage::Vec2& at : Apple1::kTreeAt) {
        const Box box = spriteBox(apple.sizeW, apple.sizeH, at.x, at.y, 0.5, 0.8);
        EXPECT_TRUE(box.inside(kScreen)) << at.x << ", " << at.y;
        EXPECT_FALSE(box.overlaps(kGuideRect)) << at.x << ", " << at.y;
    }
    for (const stage::Vec2& at : Apple1::kBasketSlots) {
        EXPECT_TRUE(spriteBox(apple.sizeW, apple.sizeH, at.x, at.y, 0.5, 0.5, Apple1::kPickedScale).inside(kScreen));
    }
    for (const stage::Vec2& at : Apple2::kStartAt) {
        EXPECT_FALSE(spriteBox(apple.sizeW, apple.sizeH, at.x, at.y, 0.5, 0.5, Apple2::kAppleScale).overlaps(kGuideRect));
    }
}

// The stencil over a cup's juice rises by 71 points to show it all: the juice is that tall or less,
// and the tenth cup at (950, 60) is on screen.
TEST(ApplePictures, TheJuiceFitsTheStencilsRiseAndTheLastCupIsOnScreen) {
    const FrameEntry& juice = frame("apple3_water.png");
    EXPECT_LE(juice.sizeH, Apple3::kStencilRise + 1.0);
    const FrameEntry& cup = frame("apple3_cup.png");
    const stage::Vec2 last = Apple3::cupRowAt(10);
    EXPECT_TRUE(spriteBox(cup.sizeW, cup.sizeH, last.x, last.y, 0.5, 0.5).inside(kScreen));
}
