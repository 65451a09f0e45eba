// The Chameleon story's generated resources, read the way the game reads them: each episode's scene XML
// and its sheets, the animation files each episode registers and the frames of what it plays, the run
// pictures of the second episode, the places the episodes put things against the sizes of their
// pictures (a tap or a drop must land where the picture is drawn, and nothing the child must reach may
// leave the screen), and the voice lengths that the episodes' fixed timers depend on. The frame and sound
// names themselves are in manifest.txt.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/resources/SceneResources.h"

using namespace restest;

namespace {

struct Episode {
    const char* label;
    const char* sceneXml;
    std::vector<std::string> animationFiles;  // in the order the episode registers them
    std::vector<std::string> played;          // the registry animations it plays
};
const Episode kEpisodes[] = {
    {"Chameleon 1", "chameleon/1/chameleon1_scene.xml",
     {"mentor/mentor_animation.xml", "chameleon/1/chameleon1_animation.xml", "chameleon/long_animation.xml"},
     {"MENTOR_APPEAR", "MENTOR_DISAPPER", "MENTOR_WAIT", "LONG_RUN"}},
    {"Chameleon 2", "chameleon/2/chameleon2_scene.xml",
     {"mentor/mentor_animation.xml", "chameleon/long_animation.xml", "chameleon/2/chameleon2_animation.xml"},
     {"MENTOR_APPEAR", "MENTOR_DISAPPER", "MENTOR_WAIT", "PAOPAO", "BOY_APPEAR", "BOY_HUG_LONG", "BOY_HUG_LONG_RUN"}},
    {"Chameleon 3", "chameleon/3/chameleon3_scene.xml",
     {"mentor/mentor_animation.xml", "chameleon/long_animation.xml", "chameleon/3/chameleon3_animation.xml"},
     {"MENTOR_APPEAR", "MENTOR_DISAPPER", "MENTOR_WAIT", "BOY_HUG_LONG_RUN"}},
};

// The frames every Chameleon episode's sheets hold, by scene XML.
const std::map<std::string, FrameEntry>& framesOf(const std::string& sceneXml) {
    static std::map<std::string, std::map<std::string, FrameEntry>> cache;
    auto it = cache.find(sceneXml);
    if (it == cache.end()) it = cache.emplace(sceneXml, sceneFrames(sceneXml)).first;
    return it->second;
}

const FrameEntry& frameOf(const std::string& sceneXml, const std::string& name) {
    static const FrameEntry none;
    const auto& frames = framesOf(sceneXml);
    auto it = frames.find(name);
    EXPECT_NE(it, frames.end()) << name << " is in no sheet of " << sceneXml;
    return it == frames.end() ? none : it->second;
}

Box rectBox(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }

const Box kScreen{0, 0, 1024, 576};
const Box kGuideRect = rectBox(900, 450, 124, 126);

}  // namespace

TEST(ChameleonSceneXml, EachListsAtMostTenSheetsThatExistWithTheGuideAndTheCards) {
    for (const Episode& episode : kEpisodes) {
        SCOPED_TRACE(episode.label);
        expectSheetList(episode.sceneXml);
        // The guide is made from the frame "mentor.png"; the cards are in every episode.
        EXPECT_TRUE(framesOf(episode.sceneXml).count("mentor.png"));
        for (int n = 0; n < 6; ++n) {
            EXPECT_TRUE(framesOf(episode.sceneXml).count("chameleon_zi_" + std::to_string(n) + ".png")) << n;
        }
    }
}

// Every animation an episode plays is registered by one of its files (a name already registered is
// ignored, so none may be defined twice), its frames are in that episode's sheets, and they are the size
// of the frame the sprite shows before it runs (or the sprite would jump and resize).
TEST(ChameleonAnimations, EveryEpisodeRegistersWhatItPlaysWithFramesOfItsSpritesSize) {
    const std::map<std::string, std::string> spriteFrame = {
        {"MENTOR_APPEAR", "mentor.png"},
        {"MENTOR_DISAPPER", "mentor.png"},
        {"MENTOR_WAIT", "mentor.png"},
        {"LONG_RUN", "chameleon1_long_6.png"},  // the long is purple when it runs off
        {"PAOPAO", "chameleon2_paopao_0.png"},
        {"BOY_APPEAR", "chameleon2_boy_appear0.png"},
        {"BOY_HUG_LONG", "chameleon_boy_hug0.png"},
        {"BOY_HUG_LONG_RUN", "chameleon_boy_hug0.png"},
    };
    for (const Episode& episode : kEpisodes) {
        SCOPED_TRACE(episode.label);
        std::map<std::string, AnimationEntry> registered;
        for (const std::string& file : episode.animationFiles) {
            for (const AnimationEntry& a : readAnimationFile(file)) {
                EXPECT_TRUE(registered.emplace(a.name, a).second) << a.name << " in " << file << " is registered twice";
                EXPECT_GE(a.count, 1) << a.name;
                EXPECT_GT(a.delay, 0.0) << a.name;
                EXPECT_TRUE(a.restore == 0 || a.restore == 1) << a.name;
            }
        }
        for (const std::string& name : episode.played) {
            SCOPED_TRACE(name);
            auto it = registered.find(name);
            ASSERT_NE(it, registered.end()) << "not registered";
            const FrameEntry& before = frameOf(episode.sceneXml, spriteFrame.at(name));
            for (int i = 0; i < it->second.count; ++i) {
                const std::string frame = it->second.path + std::to_string(i) + ".png";
                const FrameEntry& f = frameOf(episode.sceneXml, frame);
                EXPECT_TRUE(f.sizeW == before.sizeW && f.sizeH == before.sizeH)
                    << frame << " is " << f.sizeW << " x " << f.sizeH << ", " << spriteFrame.at(name) << " is "
                    << before.sizeW << " x " << before.sizeH;
            }
        }
    }
    // LONG_RUN loops during the long's 2 s run and the guide's two jumps take 1.0 s: their frames fit.
    std::map<std::string, AnimationEntry> mentor;
    for (const AnimationEntry& a : readAnimationFile("mentor/mentor_animation.xml")) mentor.emplace(a.name, a);
    for (const char* name : {"MENTOR_APPEAR", "MENTOR_DISAPPER"}) {
        ASSERT_TRUE(mentor.count(name));
        EXPECT_NEAR(mentor[name].delay * mentor[name].count, 1.0, 0.01) << name;
    }
}

// Chameleon 2 dresses the long in whole picture files, one colour per plant, and runs it through eight
// of them: all are the size of the frame it is created from, so its anchor stays on the plant.
TEST(ChameleonPictures, TheSecondEpisodesRunPicturesMatchTheLongsFrame) {
    const FrameEntry& created = frameOf("chameleon/2/chameleon2_scene.xml", "chameleon2_long.png");
    for (int colour = 0; colour < 6; ++colour) {
        for (int frame = 0; frame < 8; ++frame) {
            const std::string name =
                "chameleon/2/long" + std::to_string(colour) + "_run_" + std::to_string(frame) + ".png";
            auto path = resolve(name);
            ASSERT_TRUE(path) << name;
            auto png = readPng(*path);
            ASSERT_TRUE(png) << name;
            EXPECT_EQ(png->width, created.sizeW) << name;
            EXPECT_EQ(png->height, created.sizeH) << name;
        }
    }
}

// Chameleon 1 tests the guide rectangle, then the long, then the card; the card comes to rest at
// (843, 388) and bobs by 10 points; a card is dropped by releasing it over 910..1024 by 0..235, where
// the bottle stands.
TEST(ChameleonPictures, TheFirstEpisodesLongCardAndBottleStandWhereTheyAreTapped) {
    const char* xml = "chameleon/1/chameleon1_scene.xml";
    const FrameEntry& longFrame = frameOf(xml, "chameleon1_long_0.png");
    const Box longBox = spriteBox(longFrame.sizeW, longFrame.sizeH, 483, 122, 0.5, 0);
    EXPECT_TRUE(longBox.inside(kScreen));
    EXPECT_FALSE(longBox.overlaps(kGuideRect));
    // Every colour of the long is the same size, so its children stay where they are put.
    for (int n = 1; n <= 6; ++n) {
        const FrameEntry& f = frameOf(xml, "chameleon1_long_" + std::to_string(n) + ".png");
        EXPECT_EQ(f.sizeW, longFrame.sizeW);
        EXPECT_EQ(f.sizeH, longFrame.sizeH);
    }
    // The shadow sits at (242, 17) of the long: its middle.
    EXPECT_NEAR(longFrame.sizeW / 2.0, 242, 1);

    const FrameEntry& card = frameOf(xml, "chameleon_zi_0.png");
    for (double bob : {0.0, 10.0}) {
        const Box cardBox = spriteBox(card.sizeW, card.sizeH, 843, 388 + bob, 0.5, 0.5);
        EXPECT_FALSE(cardBox.overlaps(longBox)) << "a tap on the card would squash the long instead";
        EXPECT_TRUE(cardBox.inside(kScreen));
    }
    const Box drop = rectBox(910, 0, 114, 235);
    for (int n = 1; n <= 7; ++n) {
        const FrameEntry& f = frameOf(xml, "chameleon1_bottle" + std::to_string(n) + ".png");
        const Box bottle = spriteBox(f.sizeW, f.sizeH, 970, 2, 0.5, 0);
        // Most of the bottle is where a drop counts, and its top stays below the resting card.
        const double shared = std::max(0.0, std::min(bottle.x1, drop.x1) - std::max(bottle.x0, drop.x0)) *
                              std::max(0.0, std::min(bottle.y1, drop.y1) - std::max(bottle.y0, drop.y0));
        EXPECT_GE(shared, 0.8 * (bottle.x1 - bottle.x0) * (bottle.y1 - bottle.y0)) << n;
        EXPECT_LT(bottle.y1, 388 - card.sizeH / 2.0) << n;
    }
}

// Chameleon 2: the long hides at a plant's place plus (20, 15), anchored at its bottom middle, and is
// tested after the guide rectangle; a card rises from the plant's place plus (0, 110) by 100 more.
TEST(ChameleonPictures, TheSecondEpisodesLongAndCardsStayOnScreenAndClearOfTheGuide) {
    const char* xml = "chameleon/2/chameleon2_scene.xml";
    const double plants[6][2] = {{742, 276}, {529, 73}, {496, 280}, {219, 273}, {193, 52}, {838, 55}};
    const FrameEntry& longFrame = frameOf(xml, "chameleon2_long.png");
    const FrameEntry& card = frameOf(xml, "chameleon_zi_0.png");
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("plant " + std::to_string(i));
        const FrameEntry& plant = frameOf(xml, "chameleon2_plant_" + std::to_string(i) + ".png");
        const Box plantBox = spriteBox(plant.sizeW, plant.sizeH, plants[i][0], plants[i][1], 0.5, 0);
        const Box longBox = spriteBox(longFrame.sizeW, longFrame.sizeH, plants[i][0] + 20, plants[i][1] + 15, 0.5, 0);
        EXPECT_TRUE(longBox.inside(kScreen));
        EXPECT_FALSE(longBox.overlaps(kGuideRect));
        EXPECT_TRUE(longBox.overlaps(plantBox)) << "the long sits on its plant";
        const Box risen = spriteBox(card.sizeW, card.sizeH, plants[i][0], plants[i][1] + 210, 0.5, 0.5);
        EXPECT_LE(risen.y1, 576) << "the rising card leaves the top of the screen";
    }
}

// Chameleon 3: the cards lie at half size, tilted, on six scatter spots; the lowest-numbered card whose
// box holds a touch is dragged; a drop counts when the card's box meets its own place.
TEST(ChameleonPictures, TheThirdEpisodesCardsCanBeTakenAndOnlyTheirOwnPlaceTakesThem) {
    const char* xml = "chameleon/3/chameleon3_scene.xml";
    const double spots[6][3] = {{42, 321, -23}, {307, 502, -22}, {539, 530, 31},
                                {719, 520, 29}, {784, 396, 27}, {259, 162, -22}};
    const double places[6][2] = {{323, 345}, {624, 351}, {420, 209}, {563, 206}, {725, 212}, {472, 351}};
    const double drops[6][2] = {{266, 281}, {566, 288}, {361, 147}, {505, 143}, {669, 149}, {413, 287}};
    const FrameEntry& card = frameOf(xml, "chameleon_zi_0.png");
    std::vector<Box> spotBoxes;
    for (const auto& s : spots) spotBoxes.push_back(spriteBox(card.sizeW, card.sizeH, s[0], s[1], 0.5, 0.5, 0.5, s[2]));
    for (size_t a = 0; a < spotBoxes.size(); ++a) {
        SCOPED_TRACE("spot " + std::to_string(a));
        EXPECT_FALSE(spotBoxes[a].overlaps(kGuideRect));
        const Box shown{std::max(spotBoxes[a].x0, 0.0), std::max(spotBoxes[a].y0, 0.0), std::min(spotBoxes[a].x1, 1024.0),
                        std::min(spotBoxes[a].y1, 576.0)};
        EXPECT_GE(shown.x1 - shown.x0, 60) << "too little of the card is on screen to take";
        EXPECT_GE(shown.y1 - shown.y0, 60);
        for (size_t b = a + 1; b < spotBoxes.size(); ++b) EXPECT_FALSE(spotBoxes[a].overlaps(spotBoxes[b])) << "spot " << b;
        // The spots lie away from the places, so a card is never accepted where it lies.
        for (const auto& d : drops) EXPECT_FALSE(spotBoxes[a].overlaps(rectBox(d[0], d[1], 120, 120)));
    }
    // A card (at half size, in any of the spots' tilts) centred on place m meets drop rectangle n only
    // when m is n: the places are far enough apart for the rule "only its own place" to be felt.
    for (const auto& s : spots) {
        for (int m = 0; m < 6; ++m) {
            const Box dropped = spriteBox(card.sizeW, card.sizeH, places[m][0], places[m][1], 0.5, 0.5, 0.5, s[2]);
            for (int n = 0; n < 6; ++n) {
                EXPECT_EQ(dropped.overlaps(rectBox(drops[n][0], drops[n][1], 120, 120)), m == n)
                    << "a card put on place " << m << " meets place " << n;
            }
        }
    }
    // The glow behind a card (scaled 4.2 to 4.5) is larger than the card, so it shows round it.
    auto light = readPng(*resolve("button/light.png"));
    ASSERT_TRUE(light);
    EXPECT_GT(light->width * 4.2, card.sizeW);
    EXPECT_GT(light->height * 4.2, card.sizeH);
    // The house stands on screen at (937, 348) with the boy walking to (921, 389) in front of it.
    const FrameEntry& house = frameOf(xml, "chameleon3_house.png");
    const Box houseBox = spriteBox(house.sizeW, house.sizeH, 937, 348, 0.5, 0.5);
    EXPECT_GE(houseBox.y0, 0);
    EXPECT_LE(houseBox.y1, 576);
}

// The voices the episodes time by fixed waits: a colour's voice is cut by the praise that Chameleon 3
// plays 0.8 s after it, and by the guide's talk that begins 1.0 s after the first card of Chameleon 1.
TEST(ChameleonSounds, ColourVoicesEndBeforeTheVoiceThatFollowsThem) {
    Doc d("sound.xml");
    ASSERT_TRUE(d.root);
    std::map<std::string, double> delays;
    for (const TiXmlElement* e = d.root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->Attribute("name") && e->Attribute("delay")) delays.emplace(e->Attribute("name"), std::atof(e->Attribute("delay")));
    }
    for (int n = 1; n <= 6; ++n) {
        const std::string name = "CHAMELEON_ZI" + std::to_string(n);
        ASSERT_TRUE(delays.count(name)) << name;
        // The delay is the file's length to 0.05 s (sound_length_test).
        EXPECT_LT(delays[name] + 0.05, 0.8) << name << " would be cut by the praise";
    }
}
