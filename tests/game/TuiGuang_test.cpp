// The promotion service: the app list read by position, the download order, the Wi-Fi switch file,
// the version test, the safe picture names, the update test and its prompt, the fetch flags, the
// loading overlay with its cancel, and the host bridge's fallbacks.
#include "Classes/TuiGuang.h"

#include <gmock/gmock.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Classes/TuiGuangUI.h"
#include "Classes/TuiGuangUpdateLayer.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/headless/HeadlessBridge.h"
#include "tests/game/GameTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// An app element: id, name, about, url, version, package, then the given tail (appleid, schemes).
std::string appXml(const std::string& name, const std::string& package, const std::string& version,
                   const std::string& tail = "<i>id1</i><s>sch</s>") {
    return "<app><id>1</id><n>" + name + "</n><d>about</d><u>http://h/" + package + "</u><v>" + version + "</v><p>" +
           package + "</p>" + tail + "</app>";
}

// A whole list: colour, banners, modules (each module's apps given as their XML).
std::string listXml(const std::vector<std::string>& banners, const std::vector<std::vector<std::string>>& modules) {
    // Three top-level siblings follow one another without a common root: colour, banners, modules.
    // The pieces are pasted in unescaped, so a name holding "<" or "&" would break the list.
    std::string xml = "<c><a>200</a><r>10</r><g>20</g><b>30</b></c>\n<shows>";
    for (const std::string& banner : banners) xml += banner;
    xml += "</shows>\n<modules>";
    for (size_t m = 0; m < modules.size(); ++m) {
        xml += "<m><id>" + std::to_string(m) + "</id><t>title</t><img>http://h/title" + std::to_string(m) + ".png</img><apps>";
        for (const std::string& app : modules[m]) xml += app;
        xml += "</apps></m>";
    }
    return xml + "</modules>\n";
}

// The number makes both picture addresses distinct: n = 1 gives "b1.png" and "b1_2.png". The
// package is the fourth child, and a banner without it ends the banner reading.
std::string bannerXml(const std::string& package, int n) {
    std::string i = std::to_string(n);
    return "<show><id>" + i + "</id><u>http://h/b" + i + ".png</u><u2>http://h/b" + i + "_2.png</u2><p>" + package +
           "</p></show>";
}

// Joins each download's local file name and its address with a space, keeping the order, so that
// one ElementsAre can check the names, the addresses and the sequence together.
std::vector<std::string> pairs(const std::vector<AppData>& downloads) {
    std::vector<std::string> out;
    for (const AppData& d : downloads) out.push_back(d.icon + " " + d.url);
    return out;
}

// Fixture for the service tests. The promotion host is static and outlives a test, so it is
// emptied both before and after: a test that sets one cannot make the next test send requests.
class TuiGuangTest : public gametest::GameTest {
protected:
    TuiGuangTest() { TuiGuang::setPromotionHost(""); }
    ~TuiGuangTest() override { TuiGuang::setPromotionHost(""); }

    // A plain running scene with a layer that records the touches and keys that reach it. Called
    // again, it takes away any prompt and starts the counts afresh.
    stage::Scene* runPlainScene() {
        // The counts are reset before the early return below, so they start from zero on the first
        // call and on each later one.
        touchesBelow_ = 0;
        keysBelow_ = 0;
        // A scene from an earlier call is reused, with its layer and listeners still attached.
        // Building a second one would mean running another scene in the middle of a table of
        // cases.
        if (scene_) {
            while (TuiGuangUpdateLayer* layer = prompt()) layer->removeFromParent();
            return scene_.get();
        }
        scene_ = stage::Scene::create();
        below_ = stage::Layer::create();
        scene_->addChild(below_);
        stage::RefPtr<stage::EventListenerTouchOneByOne> touches = stage::EventListenerTouchOneByOne::create();
        // Returning true claims the touch, as a game layer would. The counter therefore rises
        // exactly when nothing above this layer has stopped the touch.
        touches->onTouchBegan = [this](stage::Touch*, stage::Event*) { ++touchesBelow_; return true; };
        below_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, below_.get());
        stage::RefPtr<stage::EventListenerKeyboard> keys = stage::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](stage::KeyCode, stage::Event*) { ++keysBelow_; };
        below_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, below_.get());
        host().director()->runWithScene(scene_);
        host().step(1);
        return scene_.get();
    }

    // Looks through the direct children of the plain scene and returns the first prompt, or null
    // when there is none. It uses scene_ unchecked, so runPlainScene has to be called first. A
    // prompt placed on some other scene is not found.
    TuiGuangUpdateLayer* prompt() const {
        for (stage::Node* child : scene_->getChildren()) {
            if (auto* layer = dynamic_cast<TuiGuangUpdateLayer*>(child)) return layer;
        }
        return nullptr;
    }

    // Writes to the place where a fetched list is stored, which loadAppData prefers to the
    // packaged update/app.xml.
    void writeAppList(const std::string& text) { gametest::writeText(writable() / "app.xml", text); }

    // Null until the first runPlainScene, which uses that as its test. The reference also lets
    // tests compare the running scene with this one after a panel has been popped.
    stage::RefPtr<stage::Scene> scene_;
    stage::RefPtr<stage::Layer> below_;
    int touchesBelow_ = 0;
    int keysBelow_ = 0;
};

// --- the app list ---------------------------------------------------------------------------------

TEST_F(TuiGuangTest, ReadsTheListByPositionAndFillsTheDownloadsInOrder) {
    // The text lists the banners before the modules, but the expected downloads begin with the
    // modules: each title picture followed by its apps, then two pictures for each banner. That
    // makes 2 titles + 3 apps + 2 × 2 banner pictures = 9 entries.
    TuiGuangData data;
    std::vector<AppData> downloads;
    const std::string text = listXml({bannerXml("org.b", 0), bannerXml("org.a1", 1)},
                                     {{appXml("甲", "org.a1", "1.0"), appXml("乙", "org.a2", "2.0", "<i/><s></s>")},
                                      {appXml("丙", "org.c1", "3.1")}});
    ASSERT_TRUE(TuiGuang::parseAppList(text, data, downloads));

    EXPECT_EQ(data.color.a, 200);
    EXPECT_EQ(data.color.r, 10);
    EXPECT_EQ(data.color.g, 20);
    EXPECT_EQ(data.color.b, 30);
    ASSERT_EQ(data.shows.size(), 2u);
    // The local name comes from the banner's place in the list, not from its address: the second
    // banner is fetched from "b1.png" but kept as "show1.png". Its second picture gets "_2" before
    // the extension.
    EXPECT_EQ(data.shows[1].image, "show1.png");
    EXPECT_EQ(data.shows[1].image2, "show1_2.png");
    EXPECT_EQ(data.shows[1].imageUrl, "http://h/b1.png");
    EXPECT_EQ(data.shows[1].imageUrl2, "http://h/b1_2.png");
    EXPECT_EQ(data.shows[1].package, "org.a1");
    ASSERT_EQ(data.modules.size(), 2u);
    // Module pictures are also renamed by position, so "title1.png" is kept as "moudle1.png". The
    // spelling is part of the file name and has to match wherever the picture is looked up.
    EXPECT_EQ(data.modules[1].image, "moudle1.png");
    ASSERT_EQ(data.modules[0].apps.size(), 2u);
    const AppData& first = data.modules[0].apps[0];
    EXPECT_EQ(first.name, "甲");
    EXPECT_EQ(first.url, "http://h/org.a1");
    EXPECT_EQ(first.version, "1.0");
    EXPECT_EQ(first.package, "org.a1");
    EXPECT_EQ(first.icon, "org.a1.png");
    EXPECT_EQ(first.appleid, "id1");
    EXPECT_EQ(first.schemes, "sch");
    // The seventh and eighth children without text leave appleid and schemes empty.
    EXPECT_EQ(data.modules[0].apps[1].appleid, "");
    EXPECT_EQ(data.modules[0].apps[1].schemes, "");

    EXPECT_THAT(pairs(downloads),
                ElementsAre("moudle0.png http://h/title0.png", "org.a1.png http://h/org.a1", "org.a2.png http://h/org.a2",
                            "moudle1.png http://h/title1.png", "org.c1.png http://h/org.c1", "show0.png http://h/b0.png",
                            "show0_2.png http://h/b0_2.png", "show1.png http://h/b1.png", "show1_2.png http://h/b1_2.png"));
}

TEST_F(TuiGuangTest, AMalformedListKeepsWhatWasReadBeforeTheFault) {
    // One entry of appsPerModule stands for one module that was kept, so {1} means a single module
    // with one app and {} means no modules. The parses flag is separate: a list can parse as XML
    // and still be cut short by a missing child.
    struct Case {
        const char* what;
        std::string text;
        bool parses;
        size_t shows;
        std::vector<size_t> appsPerModule;
        size_t downloads;
    };
    const std::string good = appXml("a", "org.a", "1");
    // Reading stops at the first incomplete element and ignores complete ones after it. For
    // banners, the first is kept and brings 2 downloads, the second lacks its package, and the
    // good third is not reached. In the app case the title picture and the first app make 2
    // downloads; the module stays with that one app, and the next module is dropped too. A missing
    // seventh or eighth child is no fault, and neither are children without text.
    const Case cases[] = {
        {"not XML", "<c><a>1</a>", false, 0, {}, 0},
        {"empty text", "", false, 0, {}, 0},
        {"the colour alone", "<c><a>1</a><r>2</r><g>3</g><b>4</b></c>", true, 0, {}, 0},
        {"a banner without its package ends the banners",
         "<c/><s>" + bannerXml("org.b", 0) + "<show><x/><u>u</u><u2>u2</u2></show>" + bannerXml("org.c", 2) + "</s><m/>", true,
         1, {}, 2},
        {"a module without its apps element ends the modules",
         "<c/><s/><m><m><i/><t/><img>u</img><apps>" + good + "</apps></m><m><i/><t/><img/></m><m><i/><t/><img/><apps>" +
             good + "</apps></m></m>",
         true, 0, {1}, 2},
        {"an app without its package ends the reading",
         listXml({}, {{good, "<app><id/><n>b</n><d/><u>u</u><v>1</v></app>", good}, {good}}), true, 0, {1}, 2},
        {"texts without content are empty",
         "<c/><s/><m><m><i/><t/><img/><apps><app><i/><n/><d/><u/><v/><p/><a/><s/></app></apps></m></m>", true, 0, {1}, 2},
        {"seventh and eighth children missing", listXml({}, {{appXml("a", "org.a", "1", "")}}), true, 0, {1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TuiGuangData data;
        data.shows.resize(5);  // stale content is cleared first
        // Both outputs start out filled, and even the texts that fail to parse expect zero of
        // each. A caller therefore never finds an old list left over after a failed parse.
        std::vector<AppData> downloads(3);
        EXPECT_EQ(TuiGuang::parseAppList(c.text, data, downloads), c.parses);
        EXPECT_EQ(data.shows.size(), c.shows);
        std::vector<size_t> apps;
        for (const ModuleData& m : data.modules) apps.push_back(m.apps.size());
        EXPECT_EQ(apps, c.appsPerModule);
        EXPECT_EQ(downloads.size(), c.downloads);
    }
}

TEST_F(TuiGuangTest, TheStoredListWinsOverThePackagedOne) {
    // With no app.xml in the writable directory the packaged list is the fallback.
    writeResource("update/app.xml", listXml({}, {{appXml("packaged", "org.p", "1")}}));
    TuiGuang* service = TuiGuang::getInstance();
    service->loadAppData();
    ASSERT_EQ(service->getData().modules.size(), 1u);
    EXPECT_EQ(service->getData().modules[0].apps[0].name, "packaged");

    // The stored list has a second, empty module, so the module count tells the two lists apart as
    // well as the name does. A module with an empty apps element is still kept. The same instance
    // is loaded twice, so the second load has to replace the first list, not add to it.
    writeAppList(listXml({}, {{appXml("stored", "org.s", "1")}, {}}));
    service->loadAppData();
    ASSERT_EQ(service->getData().modules.size(), 2u);
    EXPECT_EQ(service->getData().modules[0].apps[0].name, "stored");
    EXPECT_FALSE(newLinesWith("app.name:stored").empty());
}

// --- save.xml ---------------------------------------------------------------------------------

TEST_F(TuiGuangTest, TheWifiSwitchRoundTripsThroughSaveXml) {
    EXPECT_TRUE(TuiGuang::getInstance()->getOnlyWifiEnable()) << "the default without a save.xml";
    TuiGuang::getInstance()->setOnlyWifiEnable(false);
    TuiGuang::getInstance()->saveData();
    // Comparing the sizes shows that the whole text reached the disk. The next line pins the text
    // itself, since later runs have to read files written in this form.
    EXPECT_EQ(gametest::readBytes(writable() / "save.xml").size(), TuiGuang::saveDataText(false).size());
    EXPECT_EQ(TuiGuang::saveDataText(false), "<data onlyWifi=\"false\"/>\n");

    // Dropping the instance discards the switch held in memory, so the value that follows can only
    // come from save.xml.
    TuiGuang::destroyInstance();
    EXPECT_FALSE(TuiGuang::getInstance()->getOnlyWifiEnable()) << "read back at the next start";
    // Going back to true matters because the file now holds false: the final check passes only if
    // the second save replaced the first. It would fail if the saved text were merely added behind
    // the old one.
    TuiGuang::getInstance()->setOnlyWifiEnable(true);
    TuiGuang::getInstance()->saveData();
    TuiGuang::destroyInstance();
    EXPECT_TRUE(TuiGuang::getInstance()->getOnlyWifiEnable());
}

TEST_F(TuiGuangTest, SaveXmlIsTrueOnlyForTheWordTrue) {
    // There are three outcomes. Text that does not parse gives nullopt; text that parses gives
    // true for exactly "true" and false for anything else, including "TRUE" and a missing
    // attribute. The first element decides whatever its name, so <x onlyWifi='true'/> wins over
    // the data element behind it.
    struct Case {
        const char* text;
        std::optional<bool> expected;
    } cases[] = {
        {"<data onlyWifi=\"true\"/>", true},   {"<data onlyWifi=\"false\"/>", false}, {"<data onlyWifi=\"TRUE\"/>", false},
        {"<data/>", false},                      {"<x onlyWifi='true'/><data onlyWifi='false'/>", true},
        {"", std::nullopt},                      {"<data onlyWifi=", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TuiGuang::parseSaveData(c.text), c.expected);
    }
    // A broken file keeps the switch as it was.
    gametest::writeText(writable() / "save.xml", "<data onlyWifi=");
    // The new instance starts from the default, true, and then meets the broken file. Treating
    // nullopt like false would turn the switch off here.
    TuiGuang::destroyInstance();
    EXPECT_TRUE(TuiGuang::getInstance()->getOnlyWifiEnable());
}

// --- versions and names ------------------------------------------------------------------------

TEST_F(TuiGuangTest, VersionsCompareNumberByNumber) {
    // The parts are compared as numbers, so 1.10 beats 1.9 because 10 > 9, although plain text
    // order says otherwise. Missing parts count as zero: 1.9.0 is not newer than 1.9, and an empty
    // version loses to 0.1.0. Leading zeros do not matter. The twenty-digit pair exceeds 64 bits;
    // if both were clamped to the same maximum, .1 against .9 would decide and give false.
    struct Case {
        const char* listed;
        const char* own;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},   {"1.9", "1.10", false}, {"1.9.1", "1.9", true}, {"1.9", "1.9.1", false},
        {"1.9", "1.9", false},   {"1.9.0", "1.9", false}, {"2", "1.99.99", true}, {"01.2", "1.2", false},
        {"1.2", "1.1b", true},   {"", "0.1.0", false},    {"0.1.0", "", true},    {"99999999999999999999.1", "99999999999999999998.9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listed) + " vs " + c.own);
        EXPECT_EQ(TuiGuang::isNewerVersion(c.listed, c.own), c.newer);
    }
}

TEST_F(TuiGuangTest, NamesFromTheNetworkBecomeSafeBaseNames) {
    // What follows the last slash or backslash is kept, so "a\\b.png" becomes "b.png" even where a
    // backslash is an ordinary character. An empty result means that there is no usable name:
    // nothing after the separator, "." or "..", a control character, or too much length. 128
    // characters still pass and 400 do not. The name with a zero byte is given its length, 7,
    // because otherwise the string would end after "a".
    struct Case {
        std::string name;
        std::string safe;
    } cases[] = {
        {"org.a.png", "org.a.png"},
        {"../x", "x"},
        {"/etc/x", "x"},
        {"a/b", "b"},
        {"a\\b.png", "b.png"},
        {"..", ""},
        {"x/..", ""},
        {".", ""},
        {"dir/", ""},
        {std::string("a\0b.png", 7), ""},
        {"line\nbreak.png", ""},
        {std::string(400, 'a'), ""},
        {std::string(128, 'a'), std::string(128, 'a')},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters go into the trace, which keeps the 400-character case from
        // flooding a failure message.
        SCOPED_TRACE(c.name.substr(0, 40));
        EXPECT_EQ(TuiGuang::safeFileName(c.name), c.safe);
    }
}

TEST_F(TuiGuangTest, APictureIsWrittenOnlyUnderItsSafeNameInTheWritableDirectory) {
    TuiGuang* service = TuiGuang::getInstance();
    service->setCancel(true);  // the chain stops after the picture: only the writing is under test
    // The body begins with the eight-byte PNG signature, which is what separates it from the HTML
    // answer below. The explicit length 8 covers exactly those bytes.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";
    // Calls the callback directly with a made-up answer, without any network. The tag carries the
    // name under which the picture is to be stored. A failed answer gets an empty body, whatever
    // was passed in.
    auto answer = [&](const std::string& tag, long status, bool succeeded, const std::string& body) {
        stage::HttpResponse response;
        response.tag = tag;
        response.status = status;
        response.succeeded = succeeded;
        response.body = succeeded ? body : "";
        service->requestImageCallBack(response);
    };
    answer("../escape.png", 200, true, png);
    answer("ok.png", 200, true, png);
    answer("notfound.png", 404, true, png);
    answer("cut.png", 0, false, png);
    answer(std::string(400, 'p'), 200, true, png);
    // Status 200 and success are not enough. A Wi-Fi sign-in page answers just like this, and
    // stored as a picture it would later fail to load.
    answer("signin.png", 200, true, "<html>Sign in to use this Wi-Fi</html>");
    EXPECT_FALSE(fs::exists(writable() / "signin.png")) << "an answer that is no picture is not written";
    // The "../" is cut off rather than the whole answer being refused: "../escape.png" lands as
    // "escape.png" inside the writable directory, and nothing appears in its parent.
    EXPECT_FALSE(fs::exists(writable().parent_path() / "escape.png"));
    EXPECT_TRUE(fs::exists(writable() / "escape.png"));
    EXPECT_TRUE(fs::exists(writable() / "ok.png"));
    EXPECT_FALSE(fs::exists(writable() / "notfound.png"));
    EXPECT_FALSE(fs::exists(writable() / "cut.png"));
    // Counting the files catches a write under an unexpected name, such as a shortened form of the
    // 400-character one. Two of the six answers may leave a file: escape.png and ok.png.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(writable())) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
    // The lookup reduces the name in the same way as the writing does, so "../ok.png" finds
    // ok.png. A picture that is not there gives an empty path, which callers have to check for.
    EXPECT_EQ(TuiGuang::downloadedPath("../ok.png"), (writable() / "ok.png").string());
    EXPECT_EQ(TuiGuang::downloadedPath("missing.png"), "");
}

// --- the update test and the prompt ------------------------------------------------------------

TEST_F(TuiGuangTest, TheUpdatePromptAppearsOnlyForANewerListedVersionOfThisGame) {
    // The package selects this game's record in the list and the version is what the listed one is
    // measured against, so both are fixed before any check.
    host().bridge().setPackage("org.zigarden.ZiGarden");
    host().bridge().setVersion("1.9");
    struct Case {
        const char* listed;
        bool showUpdate;
        bool prompt;
    } cases[] = {{"1.10", true, true}, {"1.9", true, false}, {"1.8.9", true, false}, {"2.0", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        runPlainScene();
        // The other records are decoys. "org.other" 9.9 would cause a prompt if the package were
        // ignored, and the second record with 99 would cause one for the cases 1.9 and 1.8.9 if
        // the last match won.
        writeAppList(listXml({}, {{appXml("other", "org.other", "9.9")},
                                  {appXml("game", "org.zigarden.ZiGarden", c.listed), appXml("again", "org.zigarden.ZiGarden", "99")}}));
        // A fresh service for each case keeps the list and flags of the previous one out. The
        // order below matters: checkUpdate works on the list that loadAppData has just read.
        TuiGuang::destroyInstance();
        TuiGuang* service = TuiGuang::getInstance();
        service->setShowUpdate(c.showUpdate);
        service->loadAppData();
        service->checkUpdate();
        TuiGuangUpdateLayer* layer = prompt();
        EXPECT_EQ(layer != nullptr, c.prompt);
        if (layer) {
            EXPECT_EQ(layer->getApp().version, c.listed) << "the first listed record of this game";
        }
    }
}

TEST_F(TuiGuangTest, ThePromptsAreasOpenTheLinkOrCloseAndNoTouchOrKeyGetsPast) {
    // Each area is 200 by 100: update from (305, 134) to (505, 234), close from (523, 134) to
    // (723, 234). The corners are tapped because the edges belong to the areas; y = 133 is already
    // outside. x = 514 is the middle of the 18-wide gap between them. A tap outside both areas
    // leaves the prompt open but is still swallowed.
    struct Case {
        const char* what;
        stage::Vec2 at;
        bool closes;
        bool opens;
    } cases[] = {
        {"update area", {305, 134}, true, true},   {"update area, far corner", {505, 234}, true, true},
        {"close area", {523, 134}, true, false},   {"close area, far corner", {723, 234}, true, false},
        {"between the areas", {514, 180}, false, false}, {"above them", {400, 300}, false, false},
        {"below them", {400, 133}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runPlainScene();
        // Cleared after the scene is set up, so that the count further down covers this tap alone.
        host().bridge().clearCalls();
        AppData app;
        app.package = "org.zigarden.ZiGarden";
        TuiGuang::getInstance()->showUpdateLayer(app);
        ASSERT_NE(prompt(), nullptr);
        host().step(1);
        host().tap(c.at.x, c.at.y);
        host().step(1);
        EXPECT_EQ(prompt() == nullptr, c.closes);
        EXPECT_EQ(touchesBelow_, 0) << "the prompt stops every touch";
        const std::vector<std::string>& calls = host().bridge().calls();
        // Exactly one call is expected. A tap handled twice would open the browser twice and would
        // go unnoticed in a test for mere presence.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "openUrl org.zigarden.ZiGarden"), c.opens ? 1 : 0);
        touchesBelow_ = 0;
    }

    // Any key closes it without opening anything, and the key goes no further.
    for (stage::KeyCode key : {stage::KeyCode::BACK, stage::KeyCode::MENU}) {
        runPlainScene();
        host().bridge().clearCalls();
        // The empty record suffices because a key must not use it: the bridge has to stay without
        // any call.
        TuiGuang::getInstance()->showUpdateLayer(AppData{});
        host().step(1);
        host().keyReleased(key);
        host().step(1);
        EXPECT_EQ(prompt(), nullptr);
        EXPECT_EQ(keysBelow_, 0);
        EXPECT_THAT(host().bridge().calls(), IsEmpty());
    }
}

// --- the fetch flags and the loading overlay --------------------------------------------------

TEST_F(TuiGuangTest, TheBackgroundAnswerIsIgnoredOnceThePanelsFetchHasStarted) {
    runPlainScene();
    // The listed 9.0 is newer than 0.1, so an accepted answer must bring up the prompt. Its
    // absence in the first half is therefore due to the flag alone.
    host().bridge().setVersion("0.1");
    TuiGuang* service = TuiGuang::getInstance();
    stage::HttpResponse answer;
    answer.succeeded = true;
    answer.status = 200;
    answer.body = listXml({}, {{appXml("game", "org.zigarden.ZiGarden", "9.0")}});

    // Flag 1 is the state that requestResourceData leaves behind. The background answer must then
    // neither overwrite the stored list nor put a prompt over the panel.
    service->setFlag(1);
    service->requestAppDataCallBack(answer);
    EXPECT_FALSE(fs::exists(writable() / "app.xml"));
    EXPECT_EQ(prompt(), nullptr);

    // The very same answer with the flag at 0 is stored and leads to the prompt, which shows that
    // the answer itself was usable.
    service->setFlag(0);
    service->requestAppDataCallBack(answer);
    EXPECT_TRUE(fs::exists(writable() / "app.xml"));
    EXPECT_NE(prompt(), nullptr);
}

TEST_F(TuiGuangTest, TheBackgroundFetchIsSentOncePerProcess) {
    TuiGuang::setPromotionHost("127.0.0.1:9");  // nothing listens there: each answer is a failure
    runPlainScene();
    TuiGuang* service = TuiGuang::getInstance();
    // getFirst is the guard: the first request turns it off, and the second call finds it off and
    // sends nothing.
    EXPECT_TRUE(service->getFirst());
    service->requestAppData();
    EXPECT_FALSE(service->getFirst());
    service->requestAppData();
    // Each answer logs its failure once; let both (if there were two) arrive.
    size_t answers = 0;
    // Waits until a failure has been logged and no request is pending, with 600 frames of at least
    // 5 ms, about 3 seconds, as the upper bound. The sum relies on newLinesWith returning only
    // lines it has not returned before.
    for (int frame = 0; frame < 600 && (answers == 0 || stage::HttpClient::getInstance().pendingCount() > 0); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        host().step(1);
        answers += newLinesWith("TuiGuang: no app list").size();
    }
    // A few more frames give a second answer the chance to be logged; without them a duplicate
    // request could slip by.
    host().step(3);
    answers += newLinesWith("TuiGuang: no app list").size();
    EXPECT_EQ(answers, 1u);
}

TEST_F(TuiGuangTest, BackCancelsTheLoadingThenClosesThePanel) {
    TuiGuang::setPromotionHost("127.0.0.1:9");
    runPlainScene();
    stage::RefPtr<stage::Scene> panel = stage::Scene::create();
    host().director()->pushScene(panel);
    host().step(1);
    ASSERT_EQ(host().director()->getRunningScene(), panel.get());

    TuiGuang* service = TuiGuang::getInstance();
    // No frame is stepped between this request and the first back, so the loading state is
    // examined before the refused connection is dealt with.
    service->requestResourceData();
    EXPECT_EQ(service->getFlag(), 1);
    ASSERT_TRUE(service->isLoading());
    EXPECT_EQ(panel->getChildrenCount(), 1u) << "the overlay is on the panel's scene";

    // The first back only takes the overlay away and sets the cancel flag; the panel's scene
    // stays. The same call therefore has two meanings, chosen by whether loading is on.
    service->onKeyRelease();
    EXPECT_FALSE(service->isLoading());
    EXPECT_TRUE(service->getCancel());
    EXPECT_EQ(panel->getChildrenCount(), 0u);

    // The list that arrives after the cancel is stored, but the chain does not go on.
    stage::HttpResponse answer;
    answer.succeeded = true;
    answer.status = 200;
    answer.body = listXml({}, {{appXml("a", "org.a", "1")}});
    // The answer is handed in by hand, so its arrival after the cancel does not depend on timing.
    // Empty modules show that the list was not loaded, and the missing log line that the chain did
    // not reach its end.
    service->requestResourceDataCallBack(answer);
    EXPECT_TRUE(service->getData().modules.empty());
    EXPECT_TRUE(newLinesWith("requestResourceCallBack:").empty());

    service->onKeyRelease();
    host().step(1);
    EXPECT_EQ(host().director()->getRunningScene(), scene_.get()) << "the second back pops the panel";
    EXPECT_EQ(service->getUILayer(), nullptr);
    EXPECT_FALSE(newLinesWith("exitPage: tuiguang").empty());
}

TEST_F(TuiGuangTest, APanelOpenedAgainWhileTheOldOneStillLoadedGetsItsOwnOverlay) {
    runPlainScene();
    TuiGuang* service = TuiGuang::getInstance();
    // The test's own reference keeps this scene alive after the pop, so that its children can
    // still be counted at the end.
    stage::RefPtr<stage::Scene> first = stage::Scene::create();
    host().director()->pushScene(first);
    host().step(1);
    service->loading(true);
    host().director()->popScene();  // the home button while the pictures still load
    host().step(1);
    stage::RefPtr<stage::Scene> second = stage::Scene::create();
    host().director()->pushScene(second);
    host().step(1);
    // Loading is still on from the first panel, so returning early because of that would leave the
    // new panel without an overlay. The overlay has to leave the old scene and appear once on the
    // running one.
    service->loading(true);
    EXPECT_EQ(second->getChildrenCount(), 1u);
    EXPECT_EQ(first->getChildrenCount(), 0u);
    service->loading(false);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_FALSE(service->isLoading());
}

TEST_F(TuiGuangTest, APanelWhoseSceneIsReplacedIsForgottenBeforeItsPicturesFinish) {
    runPlainScene();
    writeResource("update/app.xml", listXml({}, {{appXml("a", "org.a", "1")}}));
    TuiGuang* service = TuiGuang::getInstance();
    {
        // The reference lives only inside this block. Once it ends, the test no longer keeps the
        // panel alive, and replacing the scene can really free the panel and its layer.
        stage::RefPtr<stage::Scene> panel = stage::Scene::create();
        panel->addChild(service->getLayer(true));
        host().director()->pushScene(panel);
        host().step(1);
        ASSERT_NE(service->getUILayer(), nullptr);
    }
    // Something other than the home button or the back key takes the panel away: a new scene.
    host().director()->replaceScene(stage::Scene::create());
    host().step(2);
    EXPECT_EQ(service->getUILayer(), nullptr) << "the freed layer is not kept";
    // The chain ends later with nothing to show it on: no crash, the end is still logged.
    service->requestResourceData();
    // The fixture's empty host means nothing is sent, so the chain runs to its end on the packaged
    // list while the service has no layer to show it on.
    host().step(2);
    EXPECT_FALSE(newLinesWith("requestResourceCallBack:").empty());
}

TEST_F(TuiGuangTest, WithoutAHostThePanelsFetchSendsNothingAndFinishesAtOnce) {
    runPlainScene();
    writeResource("update/app.xml", listXml({bannerXml("org.a", 0)}, {{appXml("a", "org.a", "1")}}));
    TuiGuang* service = TuiGuang::getInstance();
    // With an empty host the request goes straight through the whole chain. Right after the call,
    // without a single frame, the packaged list is loaded, the overlay is gone and the end is
    // logged.
    service->requestResourceData();
    EXPECT_EQ(stage::HttpClient::getInstance().pendingCount(), 0u);
    EXPECT_FALSE(service->isLoading());
    EXPECT_EQ(service->getData().modules.size(), 1u);
    EXPECT_FALSE(newLinesWith("requestResourceCallBack:").empty());
}

// --- the host bridge --------------------------------------------------------------------------

TEST_F(TuiGuangTest, AMissingBridgeMethodLogsAndFallsBack) {
    TuiGuang* service = TuiGuang::getInstance();
    // The methods are made missing one by one in the headless bridge, after the service exists.
    // Each call below then has to take its fallback: an empty string for the texts and the
    // opposite of the switch for the Wi-Fi state.
    for (const char* method : {"isAppExist", "isWifiConnected", "getPackage", "getVersion", "openApp", "openUrl"}) {
        host().bridge().setMissing(method);
    }
    EXPECT_EQ(service->isAppExist("org.a"), "");
    EXPECT_EQ(service->getPackage(), "");
    EXPECT_EQ(service->getVersion(), "");
    service->setOnlyWifiEnable(true);
    EXPECT_FALSE(service->isWifiConnected());
    service->setOnlyWifiEnable(false);
    EXPECT_TRUE(service->isWifiConnected()) << "the negation of the switch";
    service->openApp("org.a");
    service->openUrl("org.a");
    // Seven failed calls for six methods, because isWifiConnected is asked twice, once for each
    // position of the switch.
    EXPECT_EQ(newLinesWith("isAppExsit error").size(), 7u);

    host().bridge().setMissing("isWifiConnected", false);
    host().bridge().setWifi(true);
    // With the switch on, the fallback would be false, so true can only be the bridge's own
    // answer.
    service->setOnlyWifiEnable(true);
    EXPECT_TRUE(service->isWifiConnected());
    host().bridge().setMissing("isAppExist", false);
    host().bridge().setInstalled("org.a");
    EXPECT_EQ(service->isAppExist("org.a"), "1");
    // The answer's log line is spelled differently from the error line, so the failed calls above
    // do not match it and exactly one line is left.
    EXPECT_THAT(newLinesWith("isAppExist:"), ElementsAre("isAppExist:1"));
}

TEST_F(TuiGuangTest, AScreenChangeFromTheHostIsLogged) {
    // The result is not used. The call makes the service exist before the static notification
    // comes in.
    TuiGuang::getInstance();
    stage::HostBridge::screenChanged(1);
    EXPECT_THAT(newLinesWith("切换屏幕"), ElementsAre("切换屏幕"));
}

}  // namespace
