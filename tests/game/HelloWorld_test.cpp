// The character page on a small page of six characters: which thumbnail a touch picks, carrying a
// character onto the board and its hop, the atlases paired with their frame lists in request order
// (and a stale choice's atlases kept out), the first mode opening once both the hop and the atlases
// are done in either order, the mode buttons, the list arrows at both ends, the search path, keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/BiHuaLayer.h"
#include "Classes/BianXing.h"
#include "Classes/HelloWorld.h"
#include "Classes/HuaHua.h"
#include "Classes/Loading.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "tests/game/HubTestSupport.h"

namespace {

using stage::AudioCall;
using stage::Vec2;

constexpr int kCharacters = 6;
// Character 1 of a page has one atlas, the others two.
constexpr int kAtlases = 2;
int atlasesOf(int character) { return character == 1 ? 1 : kAtlases; }
constexpr float kThumbnailSize = 128.0f;  // drawn at 0.6: 76.8
// Thumbnail i's centre on the screen at content offset 0: the list at (152, 410), the thumbnail at
// (64 + 142 i, 64 + 10) in it.
Vec2 thumbnailOnScreen(int i) { return {152.0f + 64.0f + 142.0f * static_cast<float>(i), 410.0f + 74.0f}; }

// A frame list of square frames of `size` side by side on one picture.
std::string framesPlist(const std::vector<std::string>& frames, const std::string& picture, int size = 8) {
    std::string xml = "<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (size_t i = 0; i < frames.size(); ++i) {
        xml += stage::formatString(
            "<key>%s</key><dict><key>frame</key><string>{{%zu,0},{%d,%d}}</string><key>offset</key><string>{0,0}</string>"
            "<key>rotated</key><false/><key>sourceSize</key><string>{%d,%d}</string></dict>",
            frames[i].c_str(), i * static_cast<size_t>(size), size, size, size, size);
    }
    return xml + stage::formatString("</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                     "<key>textureFileName</key><string>%s</string></dict></dict></plist>",
                                     picture.c_str());
}

class HelloWorldTest : public hubtest::HubTest {
protected:
    HelloWorldTest() {
        writeResources();
        writePages();
        host().director()->runWithScene(stage::Scene::create());
    }

    // config.xml and config_bihua.xml of five pages; page 1 has six characters, the others one.
    void writePages() {
        std::string config = "<config version='3.1'>";
        std::string strokes = "<bihua>";
        for (int page = 1; page <= 5; ++page) {
            const int count = page == 1 ? kCharacters : 1;
            config += stage::formatString("<page page_id='%d' page_bg='bg_page%%d.png' page_zi_num='%d'>", page, count);
            strokes += "<page>";
            std::vector<std::string> carried;
            for (int c = 1; c <= count; ++c) {
                const std::string zi = stage::formatString("page%d_zi%d", page, c);
                config += stage::formatString(
                    "<zi touch_voice='%s_tuo.mp3' end_voice='%s.mp3' zi_begin='%s_list.png' zi_end='%s_zi.png' "
                    "allstepnum='2' step0='0' step1='2' zi_soruce_num='%d'>",
                    zi.c_str(), zi.c_str(), zi.c_str(), zi.c_str(), atlasesOf(c));
                config += stage::formatString("<ani ani_id='0' ani_num='2' ani_path='zituo_%s_%%d.png' ani_delay='0.2'/>", zi.c_str());
                for (int slot = 1; slot <= 4; ++slot) {
                    config += stage::formatString("<ani ani_id='%d' ani_num='1' ani_path='%s_slot%d_%%d.png' ani_delay='1'/>", slot,
                                                  zi.c_str(), slot);
                }
                config += stage::formatString("<ani ani_id='5' ani_num='2' ani_path='zituo_%s_suo%%d.png' ani_delay='0.2'/></zi>",
                                              zi.c_str());
                strokes += stage::formatString("<zi count='1' zi_begin='%s_miaohong.png'><s count='2' sound='heng.mp3'>"
                                               "<p x='10' y='10'/><p x='100' y='10'/></s></zi>",
                                               zi.c_str());
                picture(zi + "_list.png", static_cast<int>(kThumbnailSize), static_cast<int>(kThumbnailSize));
                picture(zi + "_miaohong.png", 200, 200);
                for (int i = 0; i < 2; ++i) {
                    carried.push_back(stage::formatString("zituo_%s_%d.png", zi.c_str(), i));
                    carried.push_back(stage::formatString("zituo_%s_suo%d.png", zi.c_str(), i));
                }
                // Atlas k holds the frame "<zi>_atlas<k>.png" and, in the first, the character's frames.
                for (int k = 1; k <= atlasesOf(c); ++k) {
                    const std::string atlas = stage::formatString("%s_%d", zi.c_str(), k);
                    std::vector<std::string> frames = {stage::formatString("%s_atlas%d.png", zi.c_str(), k)};
                    if (k == 1) {
                        for (int slot = 1; slot <= 4; ++slot) frames.push_back(stage::formatString("%s_slot%d_0.png", zi.c_str(), slot));
                        frames.push_back(zi + "_zi.png");
                    }
                    picture(atlas + ".png", 8 * static_cast<int>(frames.size()), 8 + k);  // told apart by height
                    writeResource(atlas + ".plist", framesPlist(frames, atlas + ".png"));
                }
            }
            config += "</page>";
            strokes += "</page>";
            const std::string sheet = stage::formatString("zituo_page%d", page);
            // The thumbnails' frames are as large as their list pictures (the hit rule measures the frame shown).
            picture(sheet + ".png", 128 * static_cast<int>(carried.size()), 128);
            writeResource(sheet + ".plist", framesPlist(carried, sheet + ".png", 128));
            picture(stage::formatString("bg_page%d.png", page), 1024, 576);
        }
        writeResource("config.xml", config + "</config>");
        writeResource("config_bihua.xml", strokes + "</bihua>");
        picture("zi_bg_page.png", 128, 128);
        picture("kuang_page.png", 500, 300);
        picture("qiu.png", 40, 40);
        for (int b = 1; b <= 7; ++b) {
            for (int k = 1; k <= 3; ++k) picture(stage::formatString("anniu%d_page4_%d.png", b, k), 90, 90);
        }
        for (int k = 1; k <= 3; ++k) picture(stage::formatString("refresh_page4_%d.png", k), 60, 60);
        picture("substep_page4.png", 40, 60);
        picture("addstep_page4.png", 40, 60);
        picture("yun.png", 16, 16);
        for (int k = 1; k <= 6; ++k) picture(stage::formatString("%d.png", k), 40, 40);
    }

    HelloWorld* showPage(int page = 1) {
        stage::RefPtr<HelloWorld> layer = HelloWorld::create(page);
        EXPECT_TRUE(layer);
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        scene->addChild(layer);
        host().director()->replaceScene(scene);
        host().step(1);
        audio().clear();
        host().takeNewLogLines();
        return layer.get();
    }

    std::vector<std::string> effects() {
        std::vector<std::string> names = audio().effectNamesPlayed();
        audio().clear();
        return names;
    }
    static bool has(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    static std::vector<size_t> indexes(const HelloWorld* page) {
        return {page->zixingButton->getSelectedIndex(), page->bihuaButton->getSelectedIndex(),
                page->miaohongButton->getSelectedIndex()};
    }
    // Carries thumbnail `i` to `to` and lets go.
    void carry(int i, Vec2 to) { host().drag(thumbnailOnScreen(i), to, 0.3); }
    // The path of the texture a cached frame shows.
    static std::string frameTexture(const std::string& frame) {
        stage::RefPtr<stage::SpriteFrame> f = stage::SpriteFrameCache::getInstance().getSpriteFrameByName(frame);
        return f && f->getTexture() ? f->getTexture()->getPath() : "";
    }
    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
};

TEST_F(HelloWorldTest, LaysOutTheListTheBoardAndGreyedModeButtons) {
    HelloWorld* page = showPage();
    EXPECT_EQ(HelloWorld::currentPage, 1);
    EXPECT_EQ(page->version, "3.1");
    ASSERT_EQ(page->thumbnails.size(), static_cast<size_t>(kCharacters));
    EXPECT_EQ(page->scrollView->getContainer()->getContentSize().width, kCharacters * 142.0f - 14.0f);
    EXPECT_EQ(page->thumbnails[2]->getPosition(), (Vec2{2 * 142.0f + 64.0f, 74.0f}));
    EXPECT_EQ(indexes(page), (std::vector<size_t>{0, 0, 0}));
    EXPECT_FALSE(page->zixingButton->isEnabled());
    EXPECT_TRUE(page->refreshHint->isVisible());
    ASSERT_TRUE(page->subStepButton && page->addStepButton);
    EXPECT_EQ(page->subStepButton->getPosition(), (Vec2{152.0f - 40.0f - 20.0f, 430.0f}));
    EXPECT_EQ(page->addStepButton->getPosition(), (Vec2{152.0f + 696.0f + 20.0f, 430.0f}));
    EXPECT_EQ(page->ball->getPosition(), HelloWorld::kBallRest);
}

// Which thumbnail a point of the list's own space picks, at content offsets 0 and -142 (one step).
TEST_F(HelloWorldTest, ThumbnailHitRule) {
    HelloWorld* page = showPage();
    const struct {
        float offset;
        Vec2 at;
        int expected;
        const char* why;
    } cases[] = {
        {0, {64, 74}, 0, "the centre"},
        {0, {64 + 60, 74}, 0, "beyond the drawn half-width (38.4), within half the unscaled width (64)"},
        {0, {64 + 66, 74}, -1, "beyond half the unscaled width of 0, and 76 from 1"},
        {0, {64 + 142, 74 + 60}, 1, "above the centre, within reach"},
        {0, {64 + 5 * 142, 74}, -1, "the sixth is scrolled out (its centre beyond 696)"},
        {-142, {64 + 5 * 142 - 142, 74}, 5, "one step on, the sixth is inside"},
        {-142, {64 - 142 + 30, 74}, -1, "one step on, the first's centre lies left of 0"},
        {-142, {64, 74}, 1, "one step on, the second is where the first was"},
    };
    for (const auto& c : cases) {
        page->scrollView->setContentOffset(Vec2{c.offset, 0});
        EXPECT_EQ(page->thumbnailAt(c.at), c.expected) << c.why;
    }
}

TEST_F(HelloWorldTest, ATapWithoutAMoveLoadsTheAtlasesButOpensNothing) {
    HelloWorld* page = showPage();
    host().touchDown(thumbnailOnScreen(1).x, thumbnailOnScreen(1).y);
    host().step(1);
    ASSERT_NE(page->dragZi, nullptr);
    const stage::RefPtr<stage::Sprite> hidden(page->dragZi);
    host().touchUp(thumbnailOnScreen(1).x, thumbnailOnScreen(1).y);
    EXPECT_EQ(HelloWorld::currentZi, 1);
    EXPECT_EQ(newLinesWith("page1_zi2_").size(), 2u) << "each atlas name is logged";
    EXPECT_EQ(page->dragZi, nullptr) << "a hidden character is forgotten";
    EXPECT_EQ(hidden->getParent(), nullptr) << "and taken off the page, not left animating out of sight";
    host().advance(1.0);
    EXPECT_EQ(page->modeLayer, nullptr);
    EXPECT_FALSE(page->zixingButton->isEnabled());
    EXPECT_FALSE(has(effects(), "page1_zi2.mp3"));
    // The next touch on a thumbnail chooses again.
    host().tap(thumbnailOnScreen(3).x, thumbnailOnScreen(3).y);
    EXPECT_EQ(HelloWorld::currentZi, 3);
}

TEST_F(HelloWorldTest, CarryingLoopsTheTouchVoiceAndTheHopOpensTheTransformationWithTheVoice) {
    HelloWorld* page = showPage();
    const Vec2 from = thumbnailOnScreen(0);
    host().touchDown(from.x, from.y);
    host().step(1);
    ASSERT_NE(page->dragZi, nullptr);
    EXPECT_FALSE(page->dragZi->isVisible());
    EXPECT_TRUE(page->dragZi->getTexture()->isAntiAliased());
    host().touchMove(600, 300);
    EXPECT_TRUE(page->dragZi->isVisible());
    EXPECT_EQ(page->dragZi->getPosition(), (Vec2{600, 300}));
    EXPECT_EQ(page->dragZi->getScale(), 2.0f);
    host().touchMove(700, 250);
    std::vector<AudioCall> looped = audio().callsOf(AudioCall::Kind::PlayEffect);
    ASSERT_EQ(looped.size(), 1u) << "the touch voice starts once per carry";
    EXPECT_EQ(looped[0].name, "page1_zi1_tuo.mp3");
    EXPECT_TRUE(looped[0].loop);
    const unsigned voiceId = looped[0].id;
    audio().clear();
    // The ball leans toward the finger, 10 points from its place; back on release.
    EXPECT_NEAR(page->ball->getPosition().distance(HelloWorld::kBallRest), 10.0f, 1e-3f);
    host().touchUp(700, 250);
    EXPECT_EQ(page->ball->getPosition(), HelloWorld::kBallRest);
    // (700, 250) is 191 from (512, 288): one jump of 0.2 s.
    host().advance(0.1);
    EXPECT_EQ(page->modeLayer, nullptr);
    host().advance(0.2);
    ASSERT_NE(dynamic_cast<BianXing*>(page->modeLayer), nullptr);
    EXPECT_EQ(page->modeLayer->getPosition(), HelloWorld::kModeLayerAt);
    EXPECT_EQ(page->dragZi, nullptr);
    EXPECT_FALSE(page->refreshHint->isVisible());
    EXPECT_EQ(indexes(page), (std::vector<size_t>{2, 1, 1}));
    EXPECT_TRUE(page->bihuaButton->isEnabled());
    bool stopped = false;
    for (const AudioCall& c : audio().callsOf(AudioCall::Kind::StopEffect)) stopped |= c.id == voiceId;
    EXPECT_TRUE(stopped) << "the touch voice ends when the mode opens";
    const std::vector<std::string> started = effects();
    EXPECT_EQ(std::count(started.begin(), started.end(), "page1_zi1.mp3"), 1)
        << "the character's voice starts once when the mode opens";
    EXPECT_FALSE(page->voicePlaying);

    // A new carry takes the mode away and greys the buttons.
    host().touchDown(thumbnailOnScreen(2).x, thumbnailOnScreen(2).y);
    host().touchMove(500, 300);
    EXPECT_EQ(page->modeLayer, nullptr);
    EXPECT_EQ(indexes(page), (std::vector<size_t>{0, 0, 0}));
    EXPECT_FALSE(page->zixingButton->isEnabled());
    host().touchUp(500, 300);
}

// n = the whole hundreds of points from (512, 288); n jumps in n / 5 s.
TEST_F(HelloWorldTest, HopDuration) {
    const struct {
        Vec2 from;
        int jumps;
    } cases[] = {{{512, 288}, 0}, {{611, 288}, 0}, {{512, 189}, 0}, {{612, 288}, 1}, {{812, 288}, 3}, {{512, 38}, 2}};
    for (const auto& c : cases) EXPECT_EQ(HelloWorld::hopJumps(c.from), c.jumps) << c.from.x << "," << c.from.y;

    // Dropped within 100 of the centre: placed at (500, 240) at once.
    HelloWorld* page = showPage();
    const Vec2 from = thumbnailOnScreen(0);
    host().touchDown(from.x, from.y);
    host().touchMove(560, 300);
    stage::Sprite* carried = page->dragZi;
    host().touchUp(560, 300);
    host().step(1);
    EXPECT_EQ(carried->getPosition(), HelloWorld::kHopTarget);
    EXPECT_TRUE(page->arrived || page->modeLayer != nullptr);
}

TEST_F(HelloWorldTest, AtlasesPairWithTheirFrameListsInRequestOrder) {
    HelloWorld* page = showPage();
    host().tap(thumbnailOnScreen(4).x, thumbnailOnScreen(4).y);
    host().step(2);
    EXPECT_TRUE(page->sourcesReady);
    EXPECT_EQ(HelloWorld::loadedSourceCount, 0);
    EXPECT_TRUE(endsWith(frameTexture("page1_zi5_atlas1.png"), "page1_zi5_1.png"));
    EXPECT_TRUE(endsWith(frameTexture("page1_zi5_atlas2.png"), "page1_zi5_2.png"));
    // Choosing emptied the caches: the page's sheet frames are gone, the carried animations are kept.
    EXPECT_EQ(stage::SpriteFrameCache::getInstance().getSpriteFrameByName("zituo_page1_zi1_0.png"), nullptr);
    EXPECT_EQ(page->animations.size(), static_cast<size_t>(kCharacters));
}

// A character tapped and another chosen before the first one's atlas arrived: the first one's
// completion is not paired with the second one's frame lists, and does not count for it (counted, it
// would shift every pairing of the second by one).
TEST_F(HelloWorldTest, AStaleChoicesAtlasesAreKeptOut) {
    HelloWorld* page = showPage();
    for (int i : {0, 1}) {
        host().touchDown(thumbnailOnScreen(i).x, thumbnailOnScreen(i).y);
        host().touchUp(thumbnailOnScreen(i).x, thumbnailOnScreen(i).y);
    }
    host().step(2);
    EXPECT_TRUE(page->sourcesReady);
    EXPECT_TRUE(endsWith(frameTexture("page1_zi2_atlas1.png"), "page1_zi2_1.png")) << frameTexture("page1_zi2_atlas1.png");
    EXPECT_TRUE(endsWith(frameTexture("page1_zi2_atlas2.png"), "page1_zi2_2.png")) << frameTexture("page1_zi2_atlas2.png");
    EXPECT_EQ(stage::SpriteFrameCache::getInstance().getSpriteFrameByName("page1_zi1_atlas1.png"), nullptr);
}

// The first mode opens on the first frame at which both the hop and the atlases are done.
TEST_F(HelloWorldTest, TheFirstModeOpensOnceTheHopAndTheAtlasesAreDoneInEitherOrder) {
    for (bool hopFirst : {true, false}) {
        SCOPED_TRACE(hopFirst ? "hop first" : "atlases first");
        HelloWorld* page = showPage();
        page->sourcesReady = false;
        page->arrived = false;
        HelloWorld::currentZi = 2;
        stage::RefPtr<stage::Texture2D> atlas = stage::TextureCache::getInstance().addImage("page1_zi3_1.png");
        auto hopEnds = [&] { page->movecallback(); };
        auto atlasesArrive = [&] {
            for (int k = 0; k < kAtlases; ++k) page->addzisource(atlas.get());
        };
        if (hopFirst) hopEnds(); else atlasesArrive();
        host().step(3);
        EXPECT_EQ(page->modeLayer, nullptr);
        if (hopFirst) atlasesArrive(); else hopEnds();
        host().step(1);
        EXPECT_NE(dynamic_cast<BianXing*>(page->modeLayer), nullptr);
        EXPECT_FALSE(page->sourcesReady);
        EXPECT_FALSE(page->arrived);
        EXPECT_TRUE(has(effects(), "page1_zi3.mp3"));
    }
}

TEST_F(HelloWorldTest, ModeButtonsReplaceTheModeAndSetTheirIndexes) {
    HelloWorld* page = showPage();
    carry(0, {520, 280});
    host().step(3);
    ASSERT_NE(page->modeLayer, nullptr);
    effects();
    const struct {
        Vec2 at;
        std::vector<size_t> indexes;
        const char* layer;
    } cases[] = {
        {HelloWorld::kBihuaAt, {1, 2, 1}, "BiHuaLayer"},
        {HelloWorld::kMiaohongAt, {1, 1, 2}, "HuaHua"},
        {HelloWorld::kMiaohongAt, {1, 1, 2}, "HuaHua"},  // the mode shown: rebuilt from its start
        {HelloWorld::kZixingAt, {2, 1, 1}, "BianXing"},
    };
    for (const auto& c : cases) {
        stage::Node* before = page->modeLayer;
        host().tap(c.at.x, c.at.y);
        ASSERT_NE(page->modeLayer, nullptr);
        EXPECT_NE(page->modeLayer, before) << c.layer << ": a new layer";
        EXPECT_EQ(page->modeLayer->getDescription(), c.layer);
        EXPECT_EQ(page->modeLayer->getPosition(), HelloWorld::kModeLayerAt);
        EXPECT_EQ(indexes(page), c.indexes) << c.layer;
        EXPECT_TRUE(has(effects(), "s1.wav"));
    }
    int modes = 0;
    for (const auto& child : page->background->getChildren()) {
        const std::string d = child->getDescription();
        modes += d == "BianXing" || d == "BiHuaLayer" || d == "HuaHua";
    }
    EXPECT_EQ(modes, 1) << "each press removes the layer it replaces";
}

// Six thumbnails: the content is 838 wide, so the offset goes from 0 to -142 and back.
TEST_F(HelloWorldTest, ListArrowsStepOneThumbnailAndStopAtBothEnds) {
    HelloWorld* page = showPage();
    const Vec2 sub{92 + 20, 430 + 30}, add{868 + 20, 430 + 30};
    auto offset = [&] { return page->scrollView->getContentOffset().x; };
    const struct {
        Vec2 press;
        float expected;
        bool click;
    } steps[] = {
        {sub, 0, true},      // at the left end: nothing, but the click sounds
        {add, -142, false},  // one step right, silently
        {add, -142, false},  // at the right end: nothing
        {sub, 0, true},
    };
    for (const auto& s : steps) {
        host().touchDown(s.press.x, s.press.y);  // the arrows fire on touch down
        host().advance(0.3);
        host().touchUp(s.press.x, s.press.y);
        EXPECT_FLOAT_EQ(offset(), s.expected);
        EXPECT_EQ(has(effects(), "s1.wav"), s.click);
    }
}

// Two presses within one slide go two whole steps; on six thumbnails the second is already past the
// right end, so the list stops at its end instead of sliding beyond it.
TEST_F(HelloWorldTest, ArrowsPressedDuringASlideStepFromWhereTheListIsGoing) {
    HelloWorld* page = showPage();
    const Vec2 add{868 + 20, 430 + 30};
    for (int press = 0; press < 2; ++press) {
        host().touchDown(add.x, add.y);
        host().step(2);
        host().touchUp(add.x, add.y);
    }
    host().advance(0.5);
    EXPECT_FLOAT_EQ(page->scrollView->getContentOffset().x, -142.0f);
}

TEST_F(HelloWorldTest, TheListDoesNotScrollByFingerWhileThePageTracksATouch) {
    HelloWorld* page = showPage();
    // A drag along the list starting between two thumbnails picks nothing and scrolls nothing.
    const Vec2 from{thumbnailOnScreen(1).x + 71, thumbnailOnScreen(1).y};
    host().drag(from, {from.x - 200, from.y}, 0.3);
    host().advance(0.5);
    EXPECT_FLOAT_EQ(page->scrollView->getContentOffset().x, 0.0f);
    EXPECT_TRUE(page->scrollView->isTouchEnabled()) << "switched back on when the touch ends";
}

TEST_F(HelloWorldTest, ThePageFolderIsAppendedToTheSearchPathsOnlyOnce) {
    stage::FileUtils& files = stage::FileUtils::getInstance();
    const size_t before = files.getSearchPaths().size();
    showPage(3);
    showPage(3);
    showPage(1);
    std::vector<std::string> paths = files.getSearchPaths();
    EXPECT_EQ(paths.size(), before + 2);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "scene/qiguan"), 1);
    EXPECT_EQ(paths.back(), "scene/yanse") << "appended at the end";
}

TEST_F(HelloWorldTest, TheBackKeyReturnsToTheRoomAndTheMenuKeyIsIgnored) {
    showPage();
    Game::getInstance()->currentScene = SCENE_PAGE1;
    host().keyReleased(stage::KeyCode::MENU);
    host().step(1);
    EXPECT_EQ(Game::getInstance()->currentScene, SCENE_PAGE1);
    host().keyReleased(stage::KeyCode::BACK);
    host().step(1);
    EXPECT_EQ(Game::getInstance()->currentScene, SCENE_MAIN);
}

// The loading scene builds the page of each pair of values.
TEST_F(HelloWorldTest, TheLoadingSceneBuildsThePageOfEachValue) {
    const struct {
        SceneType type;
        int page;
    } cases[] = {{SCENE_PAGE1_A, 1}, {SCENE_PAGE1, 1}, {SCENE_PAGE2_A, 2}, {SCENE_PAGE3, 3}, {SCENE_PAGE4_A, 4}, {SCENE_PAGE5, 5}};
    for (const auto& c : cases) {
        Game::getInstance()->loadingScene(c.type);
        host().advance(2.5);
        stage::Scene* running = host().director()->getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->getChildren().empty());
        EXPECT_EQ(running->getChildren().front()->getDescription(), "HelloWorld") << c.type;
        EXPECT_EQ(HelloWorld::currentPage, c.page) << c.type;
    }
}

}  // namespace

// A carry the system takes away (the window loses focus, or the host lost the finger's end) ends like
// a lifted finger: the character hops onto the board and its mode opens, the looped touch voice stops,
// and the page takes the next character. Left hanging under the vanished finger, it kept its voice
// looping and refused every later touch.
TEST_F(HelloWorldTest, ACancelledCarryHopsOnAndTheTouchVoiceEnds) {
    HelloWorld* page = showPage();
    const Vec2 from = thumbnailOnScreen(0);
    host().touchDown(from.x, from.y);
    host().touchMove(600, 300);
    std::vector<AudioCall> looped = audio().callsOf(AudioCall::Kind::PlayEffect);
    ASSERT_EQ(looped.size(), 1u);
    const unsigned voiceId = looped[0].id;
    host().touchCancel(600, 300);
    EXPECT_TRUE(page->scrollView->isTouchEnabled());
    host().advance(0.5);
    EXPECT_NE(dynamic_cast<BianXing*>(page->modeLayer), nullptr) << "the character hopped on and its mode opened";
    EXPECT_EQ(page->dragZi, nullptr);
    const std::vector<unsigned> live = audio().liveEffectIds();
    EXPECT_EQ(std::count(live.begin(), live.end(), voiceId), 0) << "the touch voice stopped";

    // The page takes the next character.
    carry(2, {520, 280});
    host().advance(0.5);
    EXPECT_EQ(HelloWorld::currentZi, 2);
    EXPECT_NE(dynamic_cast<BianXing*>(page->modeLayer), nullptr);
}

namespace {

// While the page waits for a character's hop it refuses touches, so the list can be swiped by finger
// and come to rest between two thumbnails. The arrows then still stop at the list's ends: stepped by a
// whole pitch from there, the list slid past its right end, where neither arrow brought it back and
// the first thumbnails stayed out of reach.
TEST_F(HelloWorldTest, ArrowsStopAtTheEndsFromAListSwipedBetweenThumbnails) {
    HelloWorld* page = showPage();
    const Vec2 sub{92 + 20, 430 + 30}, add{868 + 20, 430 + 30};
    auto offset = [&] { return page->scrollView->getContentOffset().x; };
    auto press = [&](Vec2 at) {
        host().touchDown(at.x, at.y);
        host().advance(0.3);
        host().touchUp(at.x, at.y);
        host().advance(0.3);
    };
    // A long hop (about 4 jumps), and a slow swipe along the list meanwhile.
    carry(0, {900, 100});
    const Vec2 from{thumbnailOnScreen(3).x, thumbnailOnScreen(3).y};
    host().drag(from, {from.x - 60, from.y}, 0.6);
    host().advance(1.5);
    ASSERT_NE(page->modeLayer, nullptr) << "the hop ended and the mode opened";
    const float rested = offset();
    ASSERT_LT(rested, 0.0f) << "the swipe moved the list";
    ASSERT_GT(rested, -142.0f) << "and left it between two thumbnails";

    press(add);
    EXPECT_FLOAT_EQ(offset(), -142.0f) << "the right end, not beyond it";
    press(sub);
    EXPECT_FLOAT_EQ(offset(), 0.0f) << "back at the left end";
    EXPECT_EQ(page->thumbnailAt(Vec2{64, 74}), 0) << "the first thumbnail in reach again";
}

}  // namespace
