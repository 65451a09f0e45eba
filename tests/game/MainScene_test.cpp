// The room of the main scene: the boy's lines and animations in their order and timing, the prop
// announcement after a finished story, the props dim and lit and the sparkle with its saved flag, each
// room object's conditions and busy flag, the touches a sliding table shuts out, the back and menu
// keys, the tutorial overlay the room adds, and the boy's pictures decoded ahead of his talks.
#include "Classes/MainScene.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "Classes/KaiChang.h"
#include "Classes/TeachLayer.h"
#include "engine/assets/TextureCache.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "tests/game/HubTestSupport.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

constexpr stage::Vec2 kBoy{505, 387};

class MainSceneTest : public hubtest::HubTest {
protected:
    MainSceneTest() {
        // No tutorial unless a test asks for it.
        game()->teach = false;
    }
    // The picture the boy shows now (the file of its texture).
    std::string boyPicture(MainScene* room) {
        stage::Texture2D* texture = room->getBoy()->getTexture();
        return texture ? texture->getPath() : "";
    }
    // Takes an animation's pictures off the disk: from now on only what was decoded ahead shows.
    void removePictures(const char* format, int count) {
        for (int n = 1; n <= count; ++n) std::filesystem::remove(resources() / stage::formatString(format, n));
    }
    size_t count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
};

// ---- the boy ---------------------------------------------------------------------------------------

TEST_F(MainSceneTest, TheBoyGreetsOneSecondAfterTheRoomOpensThenRotatesHisLines) {
    MainScene* room = showRoom();
    host().step(53);  // 0.9 s
    EXPECT_TRUE(effectsPlayed().empty());
    host().step(10);  // 1.05 s
    EXPECT_THAT(effectsPlayed(), ElementsAre("dabbit.mp3"));
    EXPECT_EQ(game()->boyTalkCount, 1);
    host().step(7);  // the greeting's second picture, 0.1 s in
    EXPECT_THAT(boyPicture(room), EndsWith("main/hi002.png"));

    // Each tap on the boy starts his next line at once: w2, w3, w4, w1, w2 with the happy, you-come
    // and greeting animations in turn.
    struct Line {
        const char* sound;
        const char* picture;
    } lines[] = {{"w2.mp3", "main/kuai002.png"}, {"w3.mp3", "main/ni002.png"}, {"w4.mp3", "main/hi002.png"},
                 {"w1.mp3", "main/kuai002.png"}, {"w2.mp3", "main/ni002.png"}, {"w3.mp3", "main/hi002.png"}};
    int32_t talks = 1;
    for (const Line& line : lines) {
        host().tap(kBoy.x, kBoy.y);
        EXPECT_THAT(effectsPlayed(), ElementsAre(line.sound));
        EXPECT_EQ(game()->boyTalkCount, ++talks);
        EXPECT_FLOAT_EQ(room->getIdleTime(), static_cast<float>(stage::HeadlessHost::kFrameSeconds)) << line.sound;
        host().step(6);
        EXPECT_THAT(boyPicture(room), EndsWith(line.picture)) << line.sound;
    }
}

TEST_F(MainSceneTest, AfterTenSecondsWithoutALineTheBoySpeaksAgain) {
    showRoom();
    host().advance(1.05);
    effectsPlayed();
    host().advance(9.9);  // 10.95 s
    EXPECT_TRUE(effectsPlayed().empty());
    host().advance(0.2);
    EXPECT_THAT(effectsPlayed(), ElementsAre("w2.mp3"));

    // A tap restarts the ten seconds.
    host().advance(5.0);
    host().tap(kBoy.x, kBoy.y);
    EXPECT_THAT(effectsPlayed(), ElementsAre("w3.mp3"));
    host().advance(9.9);
    EXPECT_TRUE(effectsPlayed().empty());
    host().advance(0.2);
    EXPECT_THAT(effectsPlayed(), ElementsAre("w4.mp3"));
}

TEST_F(MainSceneTest, WhenTheTalkIsOverTheBoyWaits) {
    MainScene* room = showRoom();
    host().advance(1.05);          // the greeting: 33 pictures, 3.3 s
    host().advance(3.2);
    EXPECT_THAT(boyPicture(room), HasSubstr("main/hi0"));
    host().advance(0.2);
    EXPECT_THAT(boyPicture(room), HasSubstr("main/deng00"));
}

TEST_F(MainSceneTest, TheWaitingAnimationPutsBackTheBoysPictureWhenItIsCutOff) {
    MainScene* room = showRoom();
    host().advance(1.05 + 3.3 + 1.0);  // the greeting, then 1.0 s into the waiting (forwards)
    ASSERT_THAT(boyPicture(room), HasSubstr("main/deng00"));
    room->getBoy()->stopAllActions();
    EXPECT_THAT(boyPicture(room), EndsWith("main/ni001.png")) << "cut off while playing forwards";

    room->dengdai();
    host().advance(3.0);  // 1.0 s into the backwards half
    ASSERT_THAT(boyPicture(room), HasSubstr("main/deng00"));
    room->getBoy()->stopAllActions();
    EXPECT_THAT(boyPicture(room), EndsWith("main/ni001.png")) << "cut off while playing backwards";

    // Between the halves the earlier picture never shows for a frame (2.5 s, before the idle line).
    room->dengdai();
    for (int frame = 1; frame <= 150; ++frame) {
        host().step(1);
        ASSERT_THAT(boyPicture(room), HasSubstr("main/deng00")) << "frame " << frame;
    }
}

TEST_F(MainSceneTest, AFinishedStoryIsAnnouncedWithTheLineAfterTheGreeting) {
    game()->pass = {true, false, true, true, false};
    game()->newPropFlag = 1;
    showRoom();
    host().advance(1.05);
    EXPECT_THAT(effectsPlayed(), ElementsAre("dabbit.mp3"));
    EXPECT_EQ(game()->newPropFlag, 1) << "the greeting does not announce";

    host().tap(kBoy.x, kBoy.y);
    // The announcement cuts the line just started: every registry sound stops all effects first.
    std::vector<stage::AudioCall> calls = audio().calls();
    std::vector<std::string> heard;
    for (const stage::AudioCall& call : calls) {
        if (call.kind == stage::AudioCall::Kind::PlayEffect) heard.push_back(call.name);
        if (call.kind == stage::AudioCall::Kind::StopAllEffects) heard.push_back("(stop all)");
    }
    EXPECT_THAT(heard, ElementsAre("(stop all)", "w2.mp3", "(stop all)", "f3.mp3"));
    EXPECT_EQ(game()->newPropFlag, 0);
    audio().clear();
    host().tap(kBoy.x, kBoy.y);
    EXPECT_THAT(effectsPlayed(), ElementsAre("w3.mp3"));
}

// ---- props -----------------------------------------------------------------------------------------

TEST_F(MainSceneTest, PropsStandDimUntilTheirStoryIsPassedAndLitAfter) {
    struct Place {
        stage::Vec2 dim, lit;
        int z;
    } places[] = {{{139, 353}, {126, 428}, 4}, {{157, 226}, {157, 226}, 3}, {{482, 120}, {482, 120}, 6},
                  {{778, 226}, {777, 219}, 3}, {{859, 423}, {843, 426}, 2}};
    for (int mask : {0b00000, 0b10101, 0b01010, 0b11111}) {
        for (int i = 0; i < 5; ++i) game()->pass[static_cast<size_t>(i)] = (mask >> i) & 1;
        MainScene* room = showRoom();
        ASSERT_EQ(room->getProps().size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const bool lit = (mask >> i) & 1;
            stage::Sprite* prop = room->getProps()[static_cast<size_t>(i)];
            EXPECT_EQ(prop->getResourceName(), stage::formatString("main/main_daoju%d_%d.png", i, lit ? 1 : 0));
            EXPECT_EQ(prop->getPosition(), lit ? places[i].lit : places[i].dim) << i;
            EXPECT_EQ(prop->getLocalZOrder(), places[i].z) << i;
            EXPECT_EQ(prop->getChildByTag(MainScene::kSparkleTag), nullptr) << i;
        }
    }
}

TEST_F(MainSceneTest, APropJustEarnedSparklesForThreeSecondsOnThisVisitOnly) {
    game()->pass[2] = true;
    game()->light[2] = true;
    MainScene* room = showRoom();
    stage::Sprite* prop = room->getProps()[2];
    // The flag is saved as false at once.
    EXPECT_FALSE(game()->light[2]);
    std::vector<uint8_t> bytes = saved();
    ASSERT_EQ(bytes.size(), Game::kSaveDataSize);
    EXPECT_EQ(bytes[10 + 2], 0);
    EXPECT_EQ(bytes[5 + 2], 1);

    auto* sparkle = dynamic_cast<stage::ParticleSystemQuad*>(prop->getChildByTag(MainScene::kSparkleTag));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getLocalZOrder(), -1);
    EXPECT_EQ(sparkle->getPosition(), stage::Vec2(65, 55));  // the centre of the 130 x 110 prop
    for (int i = 0; i < 5; ++i) {
        if (i != 2) {
            EXPECT_EQ(room->getProps()[static_cast<size_t>(i)]->getChildByTag(MainScene::kSparkleTag), nullptr);
        }
    }

    host().advance(0.5);
    EXPECT_NEAR(prop->getScale(), 0.8f, 0.02f);  // it pulses: 0.8, then back to 1.0, ...
    host().advance(0.5);
    EXPECT_NEAR(prop->getScale(), 1.0f, 0.02f);
    host().advance(1.95);
    EXPECT_NE(prop->getChildByTag(MainScene::kSparkleTag), nullptr);
    host().advance(0.1);
    EXPECT_EQ(prop->getChildByTag(MainScene::kSparkleTag), nullptr);
    EXPECT_EQ(prop->getScale(), 1.0f);
    EXPECT_EQ(prop->getNumberOfRunningActions(), 0u);

    MainScene* again = showRoom();
    EXPECT_EQ(again->getProps()[2]->getChildByTag(MainScene::kSparkleTag), nullptr);
}

// ---- room objects ----------------------------------------------------------------------------------

struct RoomObjectCase {
    const char* name;
    friend void PrintTo(const RoomObjectCase& c, std::ostream* out) { *out << c.name; }
    int passMask;  // bit i: story i is passed
    stage::Vec2 tap;
    int kind;
    bool plays;
    const char* picture;  // the first picture of the animation
    stage::Vec2 at;
    int z;
    const char* sound;  // "" for none
};

class RoomObjectTest : public MainSceneTest, public ::testing::WithParamInterface<RoomObjectCase> {};

TEST_P(RoomObjectTest, PlaysOnlyWhenItsConditionHolds) {
    const RoomObjectCase& c = GetParam();
    for (int i = 0; i < 5; ++i) game()->pass[static_cast<size_t>(i)] = (c.passMask >> i) & 1;
    MainScene* room = showRoom();
    effectsPlayed();
    host().tap(c.tap.x, c.tap.y);
    std::vector<stage::Node*> shown = showing(c.picture);
    EXPECT_EQ(room->isBusy(c.kind), c.plays);
    if (!c.plays) {
        // (Another object under the same point may play: the wardrobe stands behind the ball.)
        EXPECT_TRUE(shown.empty());
        return;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getParent(), room);
    EXPECT_EQ(shown[0]->getPosition(), c.at);
    EXPECT_EQ(shown[0]->getLocalZOrder(), c.z);
    if (*c.sound) {
        EXPECT_THAT(effectsPlayed(), ElementsAre(c.sound));
    } else {
        EXPECT_TRUE(effectsPlayed().empty());
    }
}

// Tap points: the television is prop 0's box, the door a fixed rectangle, the ball a small rectangle
// in front of prop 4, the drawer prop 1's box, the wardrobe prop 4's box.
INSTANTIATE_TEST_SUITE_P(
    Objects, RoomObjectTest,
    ::testing::Values(
        RoomObjectCase{"TelevisionBeforeChameleon", 0b00000, {139, 353}, MainScene::TELEVISION, true,
                       "main/1kai0001.png", {199, 363}, 10, "s4.wav"},
        RoomObjectCase{"TelevisionAfterChameleon", 0b00001, {126, 428}, MainScene::TELEVISION, true,
                       "main/2kai0001.png", {138, 421}, 10, "s4.wav"},
        RoomObjectCase{"Door", 0b00000, {300, 500}, MainScene::DOOR, true, "main/1kaimen001.png", {284, 511}, 2, "s2.wav"},
        RoomObjectCase{"OutsideTheDoor", 0b00000, {300, 420}, MainScene::DOOR, false, "main/1kaimen001.png", {}, 0, ""},
        RoomObjectCase{"BallBeforeMouse", 0b00000, {886, 360}, MainScene::BALL, true, "main/qiu0001.png", {859, 363}, 2, ""},
        RoomObjectCase{"BallAfterMouse", 0b10000, {886, 360}, MainScene::BALL, false, "main/qiu0001.png", {}, 0, ""},
        RoomObjectCase{"DrawerBeforeTrain", 0b00000, {157, 226}, MainScene::DRAWER, false, "main/guikai001.png", {}, 0, ""},
        RoomObjectCase{"DrawerAfterTrain", 0b00010, {157, 226}, MainScene::DRAWER, true, "main/guikai001.png", {157, 226}, 3, ""},
        RoomObjectCase{"WardrobeBeforeMouse", 0b00000, {843, 470}, MainScene::WARDROBE, false, "main/cang0001.png", {}, 0, ""},
        RoomObjectCase{"WardrobeAfterMouse", 0b10000, {843, 470}, MainScene::WARDROBE, true, "main/cang0001.png",
                       {843, 426}, 2, "s2.wav"}),
    [](const ::testing::TestParamInfo<RoomObjectCase>& info) { return std::string(info.param.name); });

TEST_F(MainSceneTest, ABusyObjectIgnoresTapsUntilItsAnimationEnds) {
    struct Case {
        const char* name;
        stage::Vec2 tap;
        int kind;
        const char* picture;
        double seconds;  // pictures x 0.1 s x runs
    } cases[] = {{"door", {300, 500}, MainScene::DOOR, "main/1kaimen001.png", 1.9},
                 {"television", {139, 353}, MainScene::TELEVISION, "main/1kai0001.png", 2.4},
                 {"ball", {886, 360}, MainScene::BALL, "main/qiu0001.png", 2.7}};
    for (const Case& c : cases) {
        MainScene* room = showRoom();
        host().tap(c.tap.x, c.tap.y);  // one frame
        std::vector<stage::Node*> started = showing(c.picture);
        ASSERT_EQ(started.size(), 1u) << c.name;
        const stage::RefPtr<stage::Node> animated(started.front());
        host().advance(1.0);
        host().tap(c.tap.x, c.tap.y);
        // The animation has moved past its first picture; a second one would show it now.
        EXPECT_TRUE(showing(c.picture).empty()) << c.name << ": the tap while busy started nothing";
        EXPECT_NE(animated->getParent(), nullptr) << c.name << ": the first animation still runs";
        host().advance(c.seconds - 1.0 - 2 * stage::HeadlessHost::kFrameSeconds - 0.05);
        EXPECT_TRUE(room->isBusy(c.kind)) << c.name;
        host().advance(0.1);
        EXPECT_FALSE(room->isBusy(c.kind)) << c.name;
        EXPECT_TRUE(showing(c.picture).empty()) << c.name;
        host().tap(c.tap.x, c.tap.y);
        EXPECT_EQ(showing(c.picture).size(), 1u) << c.name;
    }
}

TEST_F(MainSceneTest, EveryTouchEmptiesTheTextureCacheAndLogsWhatItHeld) {
    showRoom();
    ASSERT_GT(stage::TextureCache::getInstance().getTextureCount(), 0u);
    host().takeNewLogLines();
    host().tap(700, 540);  // nothing there
    EXPECT_EQ(stage::TextureCache::getInstance().getTextureCount(), 0u);
    EXPECT_EQ(newLinesWith(" textures, ").size(), 1u);
}

TEST_F(MainSceneTest, WhileATableSlidesTheRoomIgnoresTouches) {
    MainScene* room = showRoom();
    host().tap(944, 93);  // the story button: the story table slides out for 0.5 s
    ASSERT_FALSE(room->areButtonsReady());
    effectsPlayed();
    host().tap(300, 500);  // the door
    host().tap(kBoy.x, kBoy.y);
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_FALSE(room->isBusy(MainScene::DOOR));
    host().advance(0.5);
    ASSERT_TRUE(room->areButtonsReady());
    host().tap(300, 500);
    EXPECT_TRUE(room->isBusy(MainScene::DOOR));
}

// ---- keys ------------------------------------------------------------------------------------------

TEST_F(MainSceneTest, TheBackKeySlidesTheOpeningSceneInFromTheTopAndTheMenuKeyDoesNothing) {
    showRoom();
    host().takeNewLogLines();
    host().keyReleased(stage::KeyCode::MENU);
    EXPECT_EQ(pendingTransition(), nullptr);
    host().keyReleased(stage::KeyCode::BACK);
    EXPECT_THAT(host().takeNewLogLines(), ElementsAre("exitPage: 3"));
    stage::TransitionScene* transition = pendingTransition();
    ASSERT_NE(dynamic_cast<stage::TransitionSlideInT*>(transition), nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), 1.0f);
    EXPECT_NE(firstLayer<KaiChang>(transition->getInScene()), nullptr);
    const SceneType before = game()->currentScene;
    host().advance(1.1);
    EXPECT_NE(firstLayer<KaiChang>(host().director()->getRunningScene()), nullptr);
    EXPECT_EQ(game()->currentScene, before) << "not through the loading scene";
}

// ---- the tutorial overlay --------------------------------------------------------------------------

TEST_F(MainSceneTest, TheRoomShowsTheTutorialUntilItWaitsForTheFirstStory) {
    struct Case {
        bool teach;
        int32_t step;
        bool lockOfStory0;
        bool shown;
        stage::Vec2 spot;
    } cases[] = {
        {true, 0, true, true, {972, 52}},   // first run: the story button
        {true, 2, true, false, {}},         // waits for the Chameleon story
        {true, 2, false, true, {53, 61}},   // Chameleon finished: the character button
        {false, 0, false, false, {}},       // tutorial over
    };
    for (const Case& c : cases) {
        TeachLayer::destroyInstance();
        game()->teach = c.teach;
        game()->teachStep = c.step;
        game()->lock[0] = c.lockOfStory0;
        MainScene* room = showRoom();
        TeachLayer* overlay = firstLayer<TeachLayer>(room);
        EXPECT_EQ(overlay != nullptr, c.shown) << c.step << c.lockOfStory0;
        if (!overlay) continue;
        EXPECT_EQ(overlay->getLocalZOrder(), MainScene::kTeachZ);
        EXPECT_TRUE(overlay->isTeaching());
        EXPECT_EQ(overlay->getSpotlight()->getPosition(), c.spot);
        EXPECT_EQ(overlay->getHintIndex(), c.step + 1);

        // Leaving the room ends the tutorial's turn in it.
        host().director()->replaceScene(stage::Scene::create());
        host().step(2);
        EXPECT_FALSE(TeachLayer::getInstance()->isTeaching());
    }
}

TEST_F(MainSceneTest, TheOverlayFollowsTheNextRoom) {
    game()->teach = true;
    game()->teachStep = 0;
    MainScene* first = showRoom();
    TeachLayer* overlay = firstLayer<TeachLayer>(first);
    ASSERT_NE(overlay, nullptr);
    MainScene* second = showRoom();
    EXPECT_EQ(firstLayer<TeachLayer>(second), overlay);
    EXPECT_TRUE(overlay->isTeaching());
}

// The boy's pictures are decoded ahead, off the frame: once the room has opened, his talks and his
// waiting play without reading a picture file, even while the texture cache is emptied by touches.
TEST_F(MainSceneTest, TalksAndWaitingPlayFromPicturesDecodedAhead) {
    MainScene* room = showRoom();
    host().step(1);  // the decodes asked for on opening (the greeting, the waiting) complete
    removePictures("main/hi00%d.png", 33);
    removePictures("main/deng00%d.png", 20);
    host().takeNewLogLines();

    host().advance(1.05 + 0.1);  // the greeting, 0.1 s in
    EXPECT_THAT(boyPicture(room), EndsWith("main/hi002.png"));
    // Each talk asks for the next one's pictures as it starts; they are there a frame later.
    removePictures("main/kuai00%d.png", 39);
    host().tap(kBoy.x, kBoy.y);  // empties the texture cache and starts the happy talk
    host().step(6);
    EXPECT_THAT(boyPicture(room), EndsWith("main/kuai002.png"));
    removePictures("main/ni00%d.png", 21);
    pictures("main/hi00%d.png", oneTo(33));  // back for the greeting, the talk after the next
    host().tap(kBoy.x, kBoy.y);  // the you-come talk
    host().step(6);
    EXPECT_THAT(boyPicture(room), EndsWith("main/ni002.png"));
    host().advance(2.1 + 0.2);  // its 21 pictures, then the waiting
    EXPECT_THAT(boyPicture(room), HasSubstr("main/deng00"));
    host().advance(2.0);  // backwards, the second half of the wait
    EXPECT_THAT(boyPicture(room), HasSubstr("main/deng00"));
    for (const std::string& line : host().takeNewLogLines()) {
        EXPECT_THAT(line, ::testing::Not(HasSubstr("not found"))) << "a picture was read during play";
    }
    EXPECT_EQ(stage::TextureCache::getInstance().getTextureForKey("main/deng001.png"), nullptr)
        << "the boy's pictures are the room's, not the cache's";
}

TEST_F(MainSceneTest, ATapBeforeThePicturesArriveStillPlaysTheTalk) {
    stage::TextureCache::getInstance().setDecodingPaused(true);
    MainScene* room = showRoom();
    host().advance(1.05 + 0.1);
    EXPECT_THAT(boyPicture(room), EndsWith("main/hi002.png")) << "loaded on the spot";
    stage::TextureCache::getInstance().setDecodingPaused(false);
}

}  // namespace
