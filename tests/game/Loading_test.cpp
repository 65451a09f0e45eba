// The loading scene: the log markers and the two 1.0 s pauses of a change, the sheets loaded in
// order and the broken ones passed over, the caches emptied, the effect lists swapped, the waiting
// animations, the scene XML reader and the factory's empty scenes.
#include "Classes/Loading.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Strings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/game/GameTestSupport.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using stage::AudioCall;

namespace {

// 1.0 s of 1/60 s frames.
constexpr int kPauseFrames = 60;

// A frame list of one 8 x 8 frame named FRAME covering the whole picture PICTURE.
std::string oneFramePlist(const std::string& frame, const std::string& picture) {
    // The 8 x 8 sizes have to agree with the picture that writeSheet() writes, because the frame
    // covers all of it. The picture is given by file name, so it is looked for beside the plist.
    return stage::formatString(
        "<plist version=\"1.0\"><dict><key>frames</key><dict>"
        "<key>%s</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
        "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
        "<key>sourceSize</key><string>{8,8}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>%s</string><key>size</key><string>{8,8}</string></dict>"
        "</dict></plist>",
        frame.c_str(), picture.c_str());
}

// Each test runs against one Loading instance, which the fixture builds, keeps a pointer to and
// destroys at the end. Most tests call requestAndRun(), which steps the host frame by frame and
// records in which frame each log marker appears; the timing checks rest on those frame numbers.
class LoadingTest : public gametest::GameTest {
protected:
    LoadingTest() {
        // An instance left by an earlier test must go before the new scene runs, so that no load
        // of its own is still pending.
        Loading::destroyInstance();
        // Something to replace: the game always changes scenes from a running one.
        host().director()->runWithScene(stage::Scene::create());
        // The music is on by default here because the marker test expects youxi.wav; the test for
        // silence switches it off itself.
        game()->music = true;
        makeLoading();
    }
    // A fresh Loading scene, built from the resources as they are now. Every getInstance() starts a
    // new load, so the tests look at the scene through the pointer kept here.
    void makeLoading() {
        // Destroying first forces a new build. An instance that already exists would keep the
        // sprites it made from the earlier resources.
        Loading::destroyInstance();
        loading_ = Loading::getInstance();
    }
    ~LoadingTest() override { Loading::destroyInstance(); }

    Game* game() { return Game::getInstance(); }
    Loading* loading() { return loading_; }

    // A sheet BASE.png + BASE.plist with the one frame "BASE_frame.png".
    void writeSheet(const std::string& base, bool withPicture = true) {
        // Without the picture the plist still names it, which gives a sheet whose list can be read
        // but whose texture cannot be loaded.
        if (withPicture) gametest::writeBytes(resources() / (base + ".png"), gametest::greyPng(8, 8));
        // The frame name keeps the folder and the picture name does not: "mouse/a" gives the frame
        // "mouse/a_frame.png" and the picture "a.png". The full path keeps frame names apart
        // between folders.
        writeResource(base + ".plist", oneFramePlist(base + "_frame.png", stage::baseNameOf(base) + ".png"));
    }
    // The Mouse scenes' list, naming these sheets.
    void writeMouseSceneXml(const std::vector<std::string>& sheets) {
        // The count written here equals the number of sheets, so this list is consistent. Tests of
        // a wrong count write their own XML. An empty list gives a count of 0.
        std::string xml = stage::formatString("<scene><resources resourceCount=\"%zu\">", sheets.size());
        for (const std::string& s : sheets) xml += "<sheet path=\"" + s + "\"/>";
        writeResource("mouse/mouse_scene.xml", xml + "</resources></scene>");
    }
    bool hasFrameOf(const std::string& base) {
        return stage::SpriteFrameCache::getInstance().getSpriteFrameByName(base + "_frame.png") != nullptr;
    }

    // The frames of a change, from the request until Loading has been replaced.
    struct Load {
        std::map<int, std::vector<std::string>> markers;  // frame number (from 1) -> markers "1".."6"
        std::vector<std::string> order;                   // every marker in order
        int replacedAtFrame = 0;                          // the first frame Loading no longer runs
        int frameOf(const std::string& marker) const {
            // The map is ordered by frame, so this finds the first frame in which the marker
            // appears. With three sheets, "5" is logged in frames 61, 62 and 63, and the result is
            // 61. A marker that was not logged gives -1.
            for (const auto& [frame, lines] : markers) {
                for (const auto& line : lines) {
                    if (line == marker) return frame;
                }
            }
            return -1;
        }
    };
    // Requests `type` as a scene does and runs frames until another scene replaces Loading.
    // `eachFrame` runs after every frame.
    Load requestAndRun(SceneType type, const std::function<void(int frame)>& eachFrame = nullptr) {
        // Lines from before the request are dropped, so a marker left by an earlier change cannot
        // be counted for this one.
        host().takeNewLogLines();
        game()->loadingScene(type);
        Load load;
        // The limit of 600 frames is 10 s. A load that hangs leaves the loop with replacedAtFrame
        // still 0, which the callers catch with ASSERT_GT instead of running for ever.
        for (int frame = 1; frame <= 10 * kPauseFrames; ++frame) {
            // Stepping one frame and then draining the log assigns each marker to the frame that
            // logged it. Larger steps would lose that.
            host().step(1);
            for (const std::string& line : host().takeNewLogLines()) {
                // Markers are log lines of a single digit from 1 to 6. Anything longer is some
                // other message and is passed over.
                if (line.size() == 1 && line[0] >= '1' && line[0] <= '6') {
                    load.markers[frame].push_back(line);
                    load.order.push_back(line);
                }
            }
            // The callback runs before the end check, so it also sees the frame in which Loading
            // is replaced.
            if (eachFrame) eachFrame(frame);
            // Frame 1 is left out because Loading itself takes over at that point; a scene other
            // than Loading there could be the one being left and not the new one.
            if (host().director()->getRunningScene() != loading() && frame > 1) {
                load.replacedAtFrame = frame;
                break;
            }
        }
        return load;
    }

private:
    // The pointer does not own the scene: destroyInstance() releases it. After that the pointer is
    // stale until makeLoading() sets it again.
    Loading* loading_ = nullptr;
};

// ---- the markers and the pauses --------------------------------------------------------------------

struct MarkerCase {
    // This becomes the ending of the generated test name, so it may hold letters and digits but no
    // spaces.
    const char* name;
    int sheets;
};

class LoadingMarkersTest : public LoadingTest, public ::testing::WithParamInterface<MarkerCase> {};

// For three sheets the frames run as follows: 1 and 2 in frame 60, 5 and 6 in frames 61, 62 and
// 63, 3 and 4 in frame 64, and the new scene in frame 64 + 60 + 1 = 125. Without sheets, 3 and 4
// come in frame 61 and the new scene in frame 122.
TEST_P(LoadingMarkersTest, LogsTheMarkersAndWaitsOneSecondBeforeAndAfterTheSheets) {
    const int sheets = GetParam().sheets;
    std::vector<std::string> names;
    for (int i = 0; i < sheets; ++i) {
        names.push_back("mouse/sheet" + std::to_string(i));
        writeSheet(names.back());
    }
    writeMouseSceneXml(names);
    // Zero sheets: a character page, whose list "xxx.xml" is never packaged.
    const SceneType target = sheets == 0 ? SCENE_PAGE1 : SCENE_MOUSE1;

    // Which sheets are loaded, frame by frame.
    std::map<int, std::vector<bool>> loadedByFrame;
    // The callback records after each frame which sheets have their frame in the cache. The order
    // of loading is checked from this record once the run is over.
    Load load = requestAndRun(target, [&](int frame) {
        std::vector<bool> loaded;
        for (const std::string& n : names) loaded.push_back(hasFrameOf(n));
        loadedByFrame[frame] = loaded;
    });

    // The list is read 1.0 s after the request: the sound step runs in that frame.
    const int listRead = kPauseFrames;
    EXPECT_EQ(load.frameOf("1"), listRead);
    EXPECT_THAT(load.markers[listRead], ElementsAre("1", "2"));
    // One sheet starts per frame, each completing at the start of the next frame.
    for (int i = 0; i < sheets; ++i) EXPECT_THAT(load.markers[listRead + 1 + i], ElementsAre("5", "6"));
    // The last sheet completes in the same frame that logs 3 and 4: 60 + 1 + 3 = 64 for three
    // sheets, and 61 for none.
    const int allLoaded = listRead + 1 + sheets;
    EXPECT_THAT(load.markers[allLoaded], ElementsAre("3", "4"));
    std::vector<std::string> expected = {"1", "2"};
    for (int i = 0; i < sheets; ++i) expected.insert(expected.end(), {"5", "6"});
    expected.insert(expected.end(), {"3", "4"});
    // The checks above look at chosen frames. This one covers the whole run and would also find a
    // marker logged in a frame they do not visit.
    EXPECT_EQ(load.order, expected) << "each marker once per frame, nothing after 4";

    // Strictly in list order: after the k-th completion exactly the first k sheets are there.
    for (int k = 0; k <= sheets; ++k) {
        // With three sheets, k = 0 is frame 61, where the first sheet has been asked for but is
        // not there yet. Frame 62 has one sheet, frame 63 two and frame 64 all three. A sheet
        // arriving early or out of turn breaks the comparison.
        std::vector<bool> firstK(static_cast<size_t>(sheets), false);
        for (int i = 0; i < k; ++i) firstK[static_cast<size_t>(i)] = true;
        EXPECT_EQ(loadedByFrame[listRead + 1 + k], firstK) << "after frame " << listRead + 1 + k;
    }

    // 1.0 s after the last sheet the new scene is asked for; it runs from the next frame.
    EXPECT_EQ(load.replacedAtFrame, allLoaded + kPauseFrames + 1);
    // The count comes from reading the list, so it also shows that a missing list leaves it at 0.
    EXPECT_EQ(game()->resourceCount, sheets);
    // The music starts, looping, before the new scene is built (an episode may stop it again).
    const std::vector<AudioCall>& calls = audio().calls();
    // The new scene (a built episode) may start music of its own afterwards: look for the loading's.
    auto music = std::find_if(calls.begin(), calls.end(), [](const AudioCall& call) {
        return call.kind == AudioCall::Kind::PlayMusic && call.name == "youxi.wav";
    });
    // The iterator is read on the next line, so the test has to stop here if the music was not
    // started.
    ASSERT_NE(music, calls.end());
    EXPECT_TRUE(music->loop);
}

INSTANTIATE_TEST_SUITE_P(Sheets, LoadingMarkersTest,
                         ::testing::Values(MarkerCase{"None", 0}, MarkerCase{"Three", 3}),
                         [](const ::testing::TestParamInfo<MarkerCase>& info) { return info.param.name; });

TEST_F(LoadingTest, TheMusicIsSilentWhileLoadingAndStaysOffWhenSwitchedOff) {
    audio().playBackgroundMusic("other.mp3", true);
    audio().playEffect("voice.mp3");
    game()->music = false;
    // No frame runs between this request and the next two checks, so the music and the effects
    // must be stopped inside the call itself.
    game()->loadingScene(SCENE_PAGE2);
    EXPECT_FALSE(audio().isMusicPlaying()) << "stopped by the request";
    EXPECT_TRUE(audio().liveEffectIds().empty()) << "every effect stopped by the request";

    // 180 frames are more than the 122 that a change without sheets takes, so the new scene is
    // running by then.
    host().step(3 * kPauseFrames);
    EXPECT_NE(host().director()->getRunningScene(), loading());
    EXPECT_FALSE(audio().isMusicPlaying());
    // The one name played is the music this test started itself.
    EXPECT_TRUE(audio().musicNamesPlayed() == std::vector<std::string>{"other.mp3"}) << "no youxi.wav with music off";
}

// ---- broken data -----------------------------------------------------------------------------------

TEST_F(LoadingTest, ASheetWhosePictureCannotLoadIsSkippedAndTheChangeGoesOn) {
    writeSheet("mouse/broken", /*withPicture=*/false);
    writeSheet("mouse/good");
    writeMouseSceneXml({"mouse/broken", "mouse/good"});
    host().takeNewLogLines();

    Load load = requestAndRun(SCENE_MOUSE1);
    ASSERT_GT(load.replacedAtFrame, 0) << "the change must not wait for ever";
    // The broken sheet logs the same 5 and 6 as the good one. It is counted as done, which lets
    // the next sheet start and the load reach its end.
    EXPECT_EQ(load.order, (std::vector<std::string>{"1", "2", "5", "6", "5", "6", "3", "4"}));
    EXPECT_FALSE(hasFrameOf("mouse/broken")) << "no frame may point at a missing picture";
    EXPECT_TRUE(hasFrameOf("mouse/good"));
    EXPECT_TRUE(host().logContains("Loading: the picture mouse/broken.png could not be loaded"));
}

TEST_F(LoadingTest, AListThatPromisesMoreSheetsThanItHasLoadsWhatIsThere) {
    writeSheet("mouse/only");
    // The count says 7 but the list holds one sheet. Waiting for seven completions would never
    // end, so the count in use has to be the number of paths found.
    writeResource("mouse/mouse_scene.xml",
                  R"(<scene><resources resourceCount="7"><sheet path="mouse/only"/></resources></scene>)");
    std::vector<std::string> lines;
    Load load = requestAndRun(SCENE_MOUSE1);
    ASSERT_GT(load.replacedAtFrame, 0);
    // resourceCount holds the number actually read, 1, and not the promised 7.
    EXPECT_EQ(game()->resourceCount, 1);
    EXPECT_EQ(load.order, (std::vector<std::string>{"1", "2", "5", "6", "3", "4"}));
    EXPECT_TRUE(hasFrameOf("mouse/only"));
    // requestAndRun() has already drained the new lines, so the search goes through the complete
    // log.
    const std::vector<std::string> log = host().logLines();
    auto at = std::find(log.begin(), log.end(), "FUNCTION:getSceneXML LINE:475");
    ASSERT_NE(at, log.end());
    // The condition is logged right after the place, so the pair is checked as neighbours, and the
    // end is ruled out before reading.
    ASSERT_NE(at + 1, log.end());
    EXPECT_EQ(*(at + 1), "ERROR !path");
}

TEST_F(LoadingTest, ANewRequestDuringALoadAbandonsIt) {
    writeSheet("mouse/a");
    writeSheet("mouse/b");
    writeMouseSceneXml({"mouse/a", "mouse/b"});
    game()->loadingScene(SCENE_MOUSE1);
    // The sheet list is read in frame 60 and the first sheet is asked for in frame 61. Its
    // completion would come in frame 62, so the loaded count is still 0 and one picture is pending
    // when the new request arrives.
    host().step(kPauseFrames + 1);  // the first sheet has been asked for, its picture is on the way
    ASSERT_EQ(loading()->getLoadedCount(), 0);

    // SCENE_PAGE3 has no sheets of its own, so a loaded count other than 0 at the end could come
    // only from the abandoned load.
    Load load = requestAndRun(SCENE_PAGE3);
    ASSERT_GT(load.replacedAtFrame, 0);
    EXPECT_EQ(load.order, (std::vector<std::string>{"1", "2", "3", "4"})) << "the late picture is not counted";
    // Counting starts again with the second request. Had the first pause carried on, marker 1
    // would come earlier than frame 60.
    EXPECT_EQ(load.frameOf("1"), kPauseFrames) << "the new request waits its own full pause";
    EXPECT_EQ(loading()->getLoadedCount(), 0);
    EXPECT_EQ(game()->currentScene, SCENE_PAGE3);
}

// ---- caches and effects ----------------------------------------------------------------------------

TEST_F(LoadingTest, TheFirstFrameEmptiesTheCaches) {
    writeSheet("old/sheet");
    // Both caches have to hold something first, or finding them empty later would prove nothing.
    ASSERT_TRUE(stage::SpriteFrameCache::getInstance().addSpriteFramesWithFile("old/sheet.plist"));
    ASSERT_GT(stage::TextureCache::getInstance().getTextureCount(), 0u);
    game()->loadingScene(SCENE_PAGE4);
    // The request alone leaves the caches full; they are emptied in the first frame, once Loading
    // has taken over.
    EXPECT_TRUE(hasFrameOf("old/sheet")) << "nothing is emptied before the scene runs";
    host().step(1);
    EXPECT_EQ(stage::TextureCache::getInstance().getTextureCount(), 0u);
    EXPECT_EQ(stage::SpriteFrameCache::getInstance().getSpriteFrameCount(), 0u);
}

TEST_F(LoadingTest, EachChangeUnloadsThePreviousScenesEffectsAndTakesTheNewList) {
    // A list without sheets keeps the change short, since this test is about effects alone.
    writeMouseSceneXml({});
    requestAndRun(SCENE_MOUSE1);
    const std::vector<std::string> mouse1 = {"mouse1.mp3", "mouse2.mp3", "kai1.mp3", "guan1.mp3",
                                             "zuo1.mp3",   "li1.mp3",    "chu1.mp3", "ru1.mp3"};
    // The list outlives the change. It is what the next change uses to know which effects to
    // unload.
    EXPECT_EQ(loading()->getSoundList(), mouse1);

    // The recorded calls are dropped, so the unloads found below belong to the change to
    // SCENE_MAIN.
    audio().clear();
    game()->loadingScene(SCENE_MAIN);
    // One frame is enough for both steps. The old list must be used for unloading before the new
    // one replaces it; in the other order the mouse effects would stay loaded.
    host().step(1);
    std::vector<std::string> unloaded;
    for (const AudioCall& call : audio().callsOf(AudioCall::Kind::UnloadEffect)) unloaded.push_back(call.name);
    EXPECT_EQ(unloaded, mouse1);
    EXPECT_THAT(loading()->getSoundList(),
                ElementsAre("dabbit.mp3", "w1.mp3", "w2.mp3", "w3.mp3", "w4.mp3"));
}

// getSoundListFor() is called on the class and needs no Loading scene, so this test does without
// the fixture.
TEST(LoadingSoundLists, ListTheEffectsOfEachScene) {
    const std::vector<std::string> colours = {"chamele1_1.mp3", "chamele1_2.mp3", "chamele1_3.mp3", "chamele1_4.mp3",
                                              "chamele1_5.mp3", "cheng1.mp3",     "huang1.mp3",     "lv1.mp3",
                                              "lan1.mp3",       "zi1.mp3",        "hong1.mp3"};
    const std::vector<std::string> words = {"kai1.mp3", "guan1.mp3", "zuo1.mp3", "li1.mp3", "chu1.mp3", "ru1.mp3"};
    // The first list is taken by value, so appending changes a copy and the shared lists stay as
    // they are. The scene's own effects come first and the common ones after them, and that order
    // is compared.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> room = {"dabbit.mp3", "w1.mp3", "w2.mp3", "w3.mp3", "w4.mp3"};
    const std::map<int, std::vector<std::string>> expected = {
        {SCENE_KAICHANG, room},
        {SCENE_MAIN, room},
        {SCENE_CHAMELEON1, colours},
        {SCENE_CHAMELEON2, join({"chamele1_6.mp3", "chamele1_7.mp3", "chamele1_8.mp3", "chamele1_9.mp3"}, colours)},
        {SCENE_CHAMELEON3, join({"chamele1_10.mp3", "chamele1_11.mp3", "chamele1_12.mp3"}, colours)},
        {SCENE_MOUSE1, join({"mouse1.mp3", "mouse2.mp3"}, words)},
        {SCENE_MOUSE2, join({"mouse2.mp3", "mouse3.mp3"}, words)},
        {SCENE_MOUSE3, join({"mouse4.mp3", "mouse5.mp3"}, words)},
    };
    // The range goes beyond the values in the map on both sides. A value that is not in the map
    // must give an empty list.
    for (int value = -1; value <= 40; ++value) {
        auto it = expected.find(value);
        EXPECT_EQ(Loading::getSoundListFor(static_cast<SceneType>(value)),
                  it == expected.end() ? std::vector<std::string>{} : it->second)
            << "scene " << value;
    }
}

// ---- the display -----------------------------------------------------------------------------------

class LoadingDisplayTest : public LoadingTest {
protected:
    // The base constructor has already built a Loading scene, but before these pictures existed.
    // They are written first and the scene is then built again, so that its sprites can find them.
    LoadingDisplayTest() {
        for (const char* name : {"loading/loading_bg.png", "loading/loading_l.png"}) {
            gametest::writeBytes(resources() / name, gametest::greyPng(8, 8));
        }
        for (int i = 1; i <= 12; ++i) {
            // Each picture has a size of its own, so the visible one can be told from the sprite's
            // size: figure i is 4 + i wide, and dots i are 4 + i high. Number 10 is named
            // "dengdai00010.png", because the zeros are fixed text and not padding.
            gametest::writeBytes(resources() / stage::formatString("loading/dengdai000%d.png", i), gametest::greyPng(4 + i, 4));
            gametest::writeBytes(resources() / stage::formatString("loading/dian000%d.png", i), gametest::greyPng(4, 4 + i));
        }
        makeLoading();
    }
    // The result is null both for a tag that is not there and for a child that is not a sprite.
    stage::Sprite* child(int tag) { return dynamic_cast<stage::Sprite*>(loading()->getChildByTag(tag)); }
};

TEST_F(LoadingDisplayTest, ShowsThePicturesAndPlaysBothWaitingAnimationsForEver) {
    game()->loadingScene(SCENE_PAGE5);
    // Three of the four children are found by tag below; the fourth is the background.
    ASSERT_EQ(loading()->getChildrenCount(), 4u);
    struct Expected {
        int tag;
        const char* picture;
        stage::Vec2 position;
        int z;
    };
    for (const Expected& e : {Expected{Loading::kTagWaitingFigure, "loading/dengdai0001.png", {360, 315}, 2},
                              Expected{Loading::kTagLoadingText, "loading/loading_l.png", {507, 282}, 2},
                              Expected{Loading::kTagWaitingDots, "loading/dian0001.png", {659, 280}, 2}}) {
        stage::Sprite* sprite = child(e.tag);
        ASSERT_NE(sprite, nullptr) << e.picture;
        EXPECT_EQ(sprite->getResourceName(), e.picture);
        EXPECT_EQ(sprite->getPosition(), e.position);
        EXPECT_EQ(sprite->getLocalZOrder(), e.z);
    }
    // The background is taken by position in the child list: it is first, behind the three sprites
    // with order 2.
    stage::Node* background = loading()->getChildren()[0].get();
    EXPECT_EQ(background->getResourceName(), "loading/loading_bg.png");
    EXPECT_EQ(background->getPosition(), stage::Vec2(512, 288));

    // 0.1 s per picture: picture 10 (five digits in its name, 4 + 10 wide) shows from 0.9 s on.
    host().step(1);  // the scene runs
    // 54 frames are 0.9 s, or nine pictures of 0.1 s, so the tenth is showing and measures 4 + 10
    // = 14.
    host().step(54);
    EXPECT_EQ(child(Loading::kTagWaitingFigure)->getTextureRect().size.width, 14.0f);
    EXPECT_EQ(child(Loading::kTagWaitingDots)->getTextureRect().size.height, 14.0f);
    host().step(6 * 3);  // 1.2 s in: the twelve pictures again from the first
    // The first picture is 4 + 1 = 5 wide. A sequence that ran once and stopped would not be back
    // at this width.
    EXPECT_EQ(child(Loading::kTagWaitingFigure)->getTextureRect().size.width, 5.0f);
}

// The same Loading scene serves all the changes. Anything left running from the previous one would
// show as a repeated marker or a second action on a sprite, so the test looks for both.
TEST_F(LoadingDisplayTest, EveryChangeRunsTheAnimationsOnceAndTheSceneAgain) {
    for (SceneType type : {SCENE_PAGE1, SCENE_PAGE2, SCENE_PAGE3}) {
        Load load = requestAndRun(type);
        ASSERT_GT(load.replacedAtFrame, 0) << "change to " << type;
        EXPECT_EQ(load.order, (std::vector<std::string>{"1", "2", "3", "4"}));
    }
    game()->loadingScene(SCENE_PAGE4);
    host().step(2);
    EXPECT_EQ(child(Loading::kTagWaitingFigure)->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(child(Loading::kTagWaitingDots)->getNumberOfRunningActions(), 1u);
    // A second request while loading does not start them twice either.
    game()->loadingScene(SCENE_PAGE5);
    EXPECT_EQ(child(Loading::kTagWaitingFigure)->getNumberOfRunningActions(), 1u);
}

TEST_F(LoadingTest, BootRunsLoadingAsTheFirstSceneAndAsksForTheOpeningScene) {
    // The fixture has already built an instance and run a scene. Both are removed to get the state
    // at program start.
    Loading::destroyInstance();
    stage::Director::resetInstance();  // no scene runs yet
    // This local pointer hides the fixture's loading(), whose stored pointer belongs to the
    // destroyed instance and must not be used here.
    Loading* loading = Loading::getInstance();
    loading->loadingScene(SCENE_BOOT);
    // With no scene running there is nothing to replace, so Loading becomes the running scene
    // within the call, before any frame.
    EXPECT_EQ(stage::Director::getInstance()->getRunningScene(), loading);
    // SCENE_BOOT is not kept as the target: the request is turned into one for SCENE_KAICHANG.
    EXPECT_EQ(game()->currentScene, SCENE_KAICHANG);
    // Writing the list after the request is early enough, because it is read only when the first
    // pause ends, in frame 60.
    writeResource("main/main_scene.xml", R"(<s><r resourceCount="0"/></s>)");
    // That is 125 frames, three more than the 122 that a change without sheets needs.
    host().step(2 * kPauseFrames + 5);
    EXPECT_NE(stage::Director::getInstance()->getRunningScene(), loading);
}

// ---- the scene XML reader and the factory ----------------------------------------------------------

struct ListCase {
    const char* name;
    // The text is borrowed, so it must be a literal or belong to a string that lives as long as
    // the tests.
    const char* xml;
    std::vector<std::string> sheets;
    int failedChecks;  // "!path" pairs
};

class SceneListTest : public gametest::GameTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SceneListTest, ReadsThePathsThatArePresentAndAtMostTen) {
    const ListCase& c = GetParam();
    Loading::ResourceNames names;
    // Filling the array beforehand shows that the reader clears the names it does not use. Without
    // that, paths of an earlier scene could remain behind the new ones.
    names.fill("stale");
    host().takeNewLogLines();
    const int count = Loading::readSceneResourceList(c.xml, names);
    ASSERT_EQ(count, static_cast<int>(c.sheets.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], i < c.sheets.size() ? c.sheets[i] : "") << "name " << i;
    }
    std::vector<std::string> expectedChecks;
    for (int i = 0; i < c.failedChecks; ++i) expectedChecks.insert(expectedChecks.end(), {"FUNCTION:getSceneXML LINE:475", "ERROR !path"});
    std::vector<std::string> checks;
    for (const std::string& line : host().takeNewLogLines()) {
        // rfind() with position 0 tests whether the line starts with the text. Other messages are
        // left out, and the failed checks are compared in full.
        if (line.rfind("FUNCTION:", 0) == 0 || line.rfind("ERROR ", 0) == 0) checks.push_back(line);
    }
    EXPECT_EQ(checks, expectedChecks);
}

// The two numbers are separate, so a list can promise more sheets than it holds.
std::string manySheets(int listed, int present) {
    std::string xml = "<s><r resourceCount=\"" + std::to_string(listed) + "\">";
    for (int i = 0; i < present; ++i) xml += "<e path=\"s" + std::to_string(i) + "\"/>";
    return xml + "</r></s>";
}

std::vector<std::string> sheetNames(int n) {
    std::vector<std::string> out;
    // Appended, not "literal" + string: GCC 12 at -O3 reports a false -Wrestrict on that form.
    for (int i = 0; i < n; ++i) out.push_back(std::string("s").append(std::to_string(i)));
    return out;
}

// These strings stand at namespace scope because the cases below keep their c_str(). A temporary
// would be gone before the tests read it.
const std::string kTwelveOfTwelve = manySheets(12, 12);
const std::string kFifteenOfThree = manySheets(15, 3);
const std::string kTenOfTen = manySheets(10, 10);

// Ten names are the limit, and cutting a longer list is not a failed check: twelve of twelve gives
// ten names and no report. A list that ends early is reported once, however many are lacking, so
// fifteen of three gives three names and one report. An element without a path is reported and
// passed over, and reading goes on with the next. The count is read from its leading digits, so
// "1x" is 1, and a negative or absent count reads nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, SceneListTest,
    ::testing::Values(
        ListCase{"TwoOfTwo", R"(<s><r resourceCount="2"><e path="a/x"/><e path="b"/><e path="c"/></r></s>)", {"a/x", "b"}, 0},
        ListCase{"ElementNamesAreNotExamined", R"(<a><b resourceCount="1"><zzz path="p"/></b></a>)", {"p"}, 0},
        ListCase{"FewerThanPromised", R"(<s><r resourceCount="3"><e path="a"/></r></s>)", {"a"}, 1},
        ListCase{"OneWithoutAPath", R"(<s><r resourceCount="3"><e path="a"/><e name="b"/><e path="c"/></r></s>)", {"a", "c"}, 1},
        ListCase{"TenOfTen", kTenOfTen.c_str(), sheetNames(10), 0},
        ListCase{"TwelveOfTwelve", kTwelveOfTwelve.c_str(), sheetNames(10), 0},
        ListCase{"FifteenOfThree", kFifteenOfThree.c_str(), sheetNames(3), 1},
        ListCase{"LeadingDigitsOfTheCount", R"(<s><r resourceCount="1x"><e path="a"/><e path="b"/></r></s>)", {"a"}, 0},
        ListCase{"NegativeCount", R"(<s><r resourceCount="-4"><e path="a"/></r></s>)", {}, 0},
        ListCase{"NoCount", R"(<s><r><e path="a"/></r></s>)", {}, 0},
        ListCase{"NoList", R"(<s/>)", {}, 0},
        ListCase{"NotXml", "", {}, 0}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST_F(LoadingTest, NamesTheSceneXmlOfEachValueAndReportsTheTwoWithoutOne) {
    host().takeNewLogLines();
    // The two values without a scene file are checked one at a time, since the number in the
    // report tells them apart.
    EXPECT_STREQ(Loading::getSceneXML(SCENE_NONE), "");
    EXPECT_THAT(host().takeNewLogLines(), ElementsAre("FUNCTION:getSceneXML LINE:490", "ERROR 1"));
    EXPECT_STREQ(Loading::getSceneXML(SCENE_BOOT), "");
    EXPECT_THAT(host().takeNewLogLines(), ElementsAre("FUNCTION:getSceneXML LINE:495", "ERROR 1"));
    EXPECT_STREQ(Loading::getSceneXML(SCENE_KAICHANG), "main/main_scene.xml");
    EXPECT_STREQ(Loading::getSceneXML(SCENE_MOUSE2), "mouse/mouse_scene.xml");
    // Values such as 7 and 34 still get a file name, and asking for it reports nothing. That the
    // file does not exist shows only later, when the list turns out empty.
    EXPECT_STREQ(Loading::getSceneXML(static_cast<SceneType>(7)), "xxx.xml");
    EXPECT_STREQ(Loading::getSceneXML(static_cast<SceneType>(34)), "xxx.xml");
    EXPECT_TRUE(host().takeNewLogLines().empty());
}

TEST_F(LoadingTest, ValuesWithoutASceneShowAnEmptySceneAfterBothPauses) {
    // One Loading scene handles these five changes in a row, so each also depends on the one
    // before having ended properly.
    for (int value : {0, 7, 11, 34, 99}) {
        Load load = requestAndRun(static_cast<SceneType>(value));
        ASSERT_GT(load.replacedAtFrame, 0) << "scene " << value;
        // 60 frames of pause, one frame for the empty list, 60 more of pause and one for the new
        // scene to take over make 122. A value without a scene takes no short cut.
        EXPECT_EQ(load.replacedAtFrame, 2 * kPauseFrames + 2) << "scene " << value;
        stage::Scene* shown = host().director()->getRunningScene();
        EXPECT_EQ(shown->getDescription(), "Scene");
        EXPECT_EQ(shown->getChildrenCount(), 0u) << "scene " << value;
    }
}

}  // namespace
