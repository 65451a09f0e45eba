// The promotion panel's icons: their pictures and marks, what a tap does, drags that open nothing, and
// the notice.
#include "Classes/TuiGuangIcon.h"

#include <gmock/gmock.h>

#include "Classes/ShowPanel.h"
#include "Classes/TuiGuangPanel.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "tests/game/TuiGuangPanelTestSupport.h"

namespace {

using ::testing::ElementsAre;
using paneltest::PanelTest;

// Drives the promotion panel's icons through a headless host and checks what they show and what
// touches do. Picture files, the bridge's package, installed and Wi-Fi states and the service's
// Wi-Fi switch are the inputs; the results are read from the icon's nodes, the bridge's recorded
// calls and the notice strips in the running scene. State must be set before the panel or icon is
// built, and the recorded calls are cleared just before a touch, so calls made during set-up do
// not count. The drag tests also watch the move flag that the service shares with the icons.
constexpr const char* kOwnPackage = "org.zigarden.ZiGarden";  // the headless bridge's package

class IconTest : public PanelTest {
protected:
    // Runs after PanelTest's constructor, so the package is known before a test builds its first
    // icon.
    IconTest() { host().bridge().setPackage(kOwnPackage); }

    // A panel of one module whose first app is `first` (then two more), opened at its top.
    TuiGuangIcon* openWithFirstApp(const AppData& first) {
        // The banner names the second app, org.app0.1, so it still finds its app after the first
        // one is replaced by `first`.
        TuiGuangData data = paneltest::appList({3}, {paneltest::show(0, "org.app0.1")});
        data.modules[0].apps[0] = first;
        TuiGuangUI* layer = openPanel(data);
        // Modules come before the banner panel, so index 0 is the module. The pointer stays good
        // while layer_ holds the layer.
        return layer->getPanels()[0]->getIcons()[0];
    }
    // Needs an open panel with at least one banner: the banner panel is the last one, and its
    // first icon is taken without a size check.
    TuiGuangIcon* firstBanner() { return layer_->getPanels().back()->getIcons()[0]; }

    // The bridge's opening calls since the last clear.
    std::vector<std::string> opened() {
        std::vector<std::string> found;
        for (const std::string& call : host().bridge().calls()) {
            // rfind with position 0 can match at the start of the string alone, so this is a
            // prefix test; other recorded calls are left out.
            if (call.rfind("openApp", 0) == 0 || call.rfind("openUrl", 0) == 0) found.push_back(call);
        }
        return found;
    }
    // The notice strips on the running scene, with their texts.
    std::vector<std::string> notices() {
        std::vector<std::string> texts;
        for (const auto& child : host().director()->getRunningScene()->getChildren()) {
            // A notice is a LayerColor with exactly one child, a label. The panel's own background
            // colour is a child of the layer, not of the scene, so it is not mistaken for one.
            if (child->getDescription() != "LayerColor" || child->getChildrenCount() != 1) continue;
            if (auto* label = dynamic_cast<stage::Label*>(child->getChildren()[0].get())) texts.push_back(label->getString());
        }
        return texts;
    }
};

TEST_F(IconTest, ShowsItsPictureMarkAndName) {
    // app() names the icon after the package plus ".png", so this file is the picture for
    // "org.app.here".
    gametest::writeBytes(writable() / "org.app.here.png", gametest::greyPng(120, 120));
    for (bool installed : {false, true}) {
        host().bridge().setInstalled("org.app.here", installed);
        // A new icon per pass, made after the installed state is set, so neither pass depends on a
        // mark left by the other.
        stage::RefPtr<TuiGuangIcon> icon = TuiGuangIcon::create(paneltest::app("小画家", "org.app.here"));
        icon->refresh();
        EXPECT_EQ(icon->isInstalled(), installed);
        EXPECT_EQ(icon->getStateSprite()->getResourceName(), installed ? "update/dakai.png" : "update/xiazai.png");
        EXPECT_EQ(icon->getStateSprite()->getContentSize(), stage::Size(56, 26)) << "the mark's own size";
        EXPECT_EQ(icon->getStateSprite()->getAnchorPoint(), stage::Vec2(0, 1));
        // With the top-left anchor, (0, 120) puts the mark in the upper left corner of the
        // 120-point picture.
        EXPECT_EQ(icon->getStateSprite()->getPosition(), stage::Vec2(0, 120));
        EXPECT_EQ(icon->getBackgroundSprite()->getResourceName(), (writable() / "org.app.here.png").string());
        EXPECT_FALSE(icon->getZoomOnTouchDown());
        EXPECT_FALSE(icon->isSwallowTouches());
        auto* name = dynamic_cast<stage::Label*>(icon->getChildByName("appname"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), "小画家");
        // Half of the 120-point width centres the name, and the negative y puts it below the
        // icon's lower edge.
        EXPECT_EQ(name->getPosition(), stage::Vec2(60, -16));
        EXPECT_EQ(name->getSystemFontSize(), 16);
        EXPECT_EQ(name->getTextColor(), stage::Color4B(0, 79, 112, 255));
    }
}

TEST_F(IconTest, PicturesComeDownloadedElsePackagedElseTheFallback) {
    gametest::writeBytes(writable() / "org.downloaded.png", gametest::greyPng(120, 120));
    // The same name exists in both directories. The downloaded file is there but cannot be
    // decoded, so checking for existence alone would pick the wrong one.
    gametest::writeText(writable() / "org.broken.png", "not a picture");
    gametest::writeBytes(resources() / "update" / "org.packaged.png", gametest::greyPng(120, 120));
    gametest::writeBytes(resources() / "update" / "org.broken.png", gametest::greyPng(120, 120));
    // A downloaded mark replaces the packaged one too.
    gametest::writeBytes(writable() / "xiazai.png", gametest::greyPng(60, 30));
    struct Case {
        const char* icon;
        std::string picture;
    };
    // "../org.downloaded.png" becomes "org.downloaded.png" and so finds the downloaded picture,
    // while "/etc/passwd" becomes "passwd", which neither directory holds, and ends at the
    // fallback tile.
    for (const Case& c : {Case{"org.downloaded.png", (writable() / "org.downloaded.png").string()},
                          Case{"org.packaged.png", "update/org.packaged.png"},
                          Case{"org.broken.png", "update/org.broken.png"},  // a download that does not decode
                          Case{"org.nowhere.png", "update/sprite.png"},
                          // Names from the list are reduced to the base name the service writes under.
                          Case{"../org.downloaded.png", (writable() / "org.downloaded.png").string()},
                          Case{"/etc/passwd", "update/sprite.png"},
                          Case{"..", "update/sprite.png"},
                          Case{"", "update/sprite.png"}}) {
        AppData a = paneltest::app("x", "org.x");
        // Replaces the "org.x.png" that app() filled in; it must happen before create(), which
        // takes the app's data.
        a.icon = c.icon;
        stage::RefPtr<TuiGuangIcon> icon = TuiGuangIcon::create(a);
        EXPECT_EQ(icon->getBackgroundSprite()->getResourceName(), c.picture) << c.icon;
        icon->refresh();
        // The mark is looked up on its own, so it is the downloaded one whatever became of the
        // icon's picture.
        EXPECT_EQ(icon->getStateSprite()->getResourceName(), (writable() / "xiazai.png").string());
    }
}

// The fields up to `wifi` set the scene for one tap; `opened` and `notices` are the complete
// results expected from it.
struct TapCase {
    const char* name;
    const char* package;
    bool installed;
    bool onlyWifi;
    bool wifi;
    std::vector<std::string> opened;
    std::vector<std::string> notices;
};

class IconTapTest : public IconTest, public ::testing::WithParamInterface<TapCase> {};

// Sets the bridge and the switch first, then opens the panel and taps its first icon. The lists
// are compared whole, so an extra call or a second notice fails as well as a missing one.
TEST_P(IconTapTest, OpensTheAppItsLinkOrSaysWhyNot) {
    const TapCase& c = GetParam();
    host().bridge().setInstalled(c.package, c.installed);
    host().bridge().setWifi(c.wifi);
    // PanelTest has already replaced the service with a fresh one, and openPanel() keeps it, so
    // this setting still holds at the tap.
    TuiGuang::getInstance()->setOnlyWifiEnable(c.onlyWifi);
    TuiGuangIcon* icon = openWithFirstApp(paneltest::app("应用", c.package));
    host().bridge().clearCalls();
    tapNode(icon);
    EXPECT_EQ(opened(), c.opened);
    EXPECT_EQ(notices(), c.notices);
    EXPECT_EQ(icon->getLastEvent(), TuiGuangIcon::TouchKind::ENDED);
}

// The order of the checks shows in the rows. The own package wins even when it is marked
// installed; an installed app opens with Wi-Fi off and the switch on; for the rest, the switch on
// together with no Wi-Fi is the one pairing that gives the notice instead of the link.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconTapTest,
    ::testing::Values(TapCase{"OwnApp", kOwnPackage, false, true, false, {}, {"当前应用已打开"}},
                      TapCase{"OwnAppInstalled", kOwnPackage, true, false, true, {}, {"当前应用已打开"}},
                      TapCase{"Installed", "org.other", true, true, false, {"openApp org.other"}, {}},
                      TapCase{"NotInstalledNoWifi", "org.other", false, true, false, {}, {"当前只允许wifi下载"}},
                      TapCase{"NotInstalledWifi", "org.other", false, true, true, {"openUrl org.other"}, {}},
                      TapCase{"NotInstalledSwitchOff", "org.other", false, false, false, {"openUrl org.other"}, {}}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return info.param.name; });

TEST_F(IconTest, ABannerOfAnUnlistedPackageActsAsAnEmptyApp) {
    // The module holds org.app0.0 and org.app0.1, so the banner's package matches neither.
    TuiGuangData data = paneltest::appList({2}, {paneltest::show(0, "org.unlisted")});
    gametest::writeBytes(writable() / "show0.png", gametest::greyPng(300, 180));
    // A fresh service allows downloads over Wi-Fi alone, so without this the tap would give the
    // notice and no link.
    host().bridge().setWifi(true);
    openPanel(data);
    TuiGuangIcon* banner = firstBanner();
    EXPECT_EQ(banner->getBackgroundSprite()->getResourceName(), (writable() / "show0.png").string());
    host().bridge().clearCalls();
    tapNode(banner);
    // The recorded call is the name, a space and the package; with an empty package the trailing
    // space remains.
    EXPECT_THAT(opened(), ElementsAre("openUrl ")) << "the empty package's link";
}

// --- drags ------------------------------------------------------------------------------------------

struct DragCase {
    const char* name;
    // Each place is an offset from the start, not from the place before it.
    std::vector<stage::Vec2> moves;  // finger places after going down at (0, 0), relative
    bool move;                        // the move flag after the last one
};

class DragTest : public IconTest, public ::testing::WithParamInterface<DragCase> {};

// The flag has to be read while the finger is still down, because lifting it clears the flag.
TEST_P(DragTest, SetsTheMoveFlagPastTenPoints) {
    const DragCase& c = GetParam();
    openPanel(paneltest::appList({1}));
    // Down on the list's colour, away from every button.
    const stage::Vec2 start{700, 300};
    host().touchDown(start.x, start.y);
    for (stage::Vec2 m : c.moves) host().touchMove(start.x + m.x, start.y + m.y);
    EXPECT_EQ(TuiGuang::getInstance()->getMove(), c.move);
    host().touchUp(start.x, start.y);
    EXPECT_FALSE(TuiGuang::getInstance()->getMove()) << "a lifted finger clears it";
}

// The flag needs more than 10 points from the start or from the previous place. (6, 8) is exactly
// 10 away, so it stays clear; steps of 6 and 6 end 12 from the start; going from 6 to -5 is 5 from
// the start but a step of 11. "ToAndFro" travels 24 in total, yet no place is over 8 from the
// start or from the one before.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragTest,
    ::testing::Values(DragCase{"Still", {{0, 0}}, false},
                      DragCase{"TenFromTheStart", {{6, 8}}, false},
                      DragCase{"ElevenFromTheStart", {{0, 11}}, true},
                      DragCase{"SmallStepsAddingUp", {{0, 6}, {0, 12}}, true},
                      DragCase{"ABigStepBack", {{0, 6}, {0, -5}}, true},  // 11 from the previous place
                      DragCase{"ToAndFro", {{0, 8}, {0, 0}, {0, 8}}, false}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.name; });

TEST_F(IconTest, ADragEndingOnAnIconOpensNothing) {
    // Installed, so a tap would open it whatever the Wi-Fi state; an empty list of calls then
    // means that the drag held it back.
    host().bridge().setInstalled("org.other", true);
    TuiGuangIcon* icon = openWithFirstApp(paneltest::app("应用", "org.other"));
    const stage::Vec2 on = centreOf(icon);
    host().bridge().clearCalls();
    // Down beside the icon, over it, and up on it.
    host().drag({on.x + 100, on.y}, on, 0.2);
    EXPECT_THAT(opened(), ElementsAre());
    EXPECT_FALSE(TuiGuang::getInstance()->getMove());
    // Down on the icon, the list dragged along, and up on it where it went.
    host().drag(on, {on.x, on.y + 40}, 0.2);
    EXPECT_THAT(opened(), ElementsAre());
    // A tap still opens it.
    tapNode(icon);
    // The calls were not cleared in between, so this one entry also shows that neither drag opened
    // anything. tapNode() works out the centre anew, wherever the list now stands.
    EXPECT_THAT(opened(), ElementsAre("openApp org.other"));
}

TEST_F(IconTest, DraggingTheBannersSidewaysOpensNothingAndTheNextTapWorks) {
    host().bridge().setWifi(true);
    // Four banners make the row wider than its 940-point view, which leaves room to scroll. Their
    // packages are listed, so the later tap has an app to open.
    TuiGuangData data = paneltest::appList({2}, {paneltest::show(0, "org.app0.0"), paneltest::show(1, "org.app0.1"),
                                                 paneltest::show(2, "org.app0.0"), paneltest::show(3, "org.app0.1")});
    openPanel(data);
    TuiGuangIcon* banner = firstBanner();
    stage::ScrollView* view = dynamic_cast<ShowPanel*>(layer_->getPanels().back())->getBannerView();
    const stage::Vec2 on = centreOf(banner);
    host().bridge().clearCalls();
    // The banner view keeps its touches from the list layer, and the banner goes along with the finger.
    host().drag(on, {on.x - 60, on.y}, 0.2);
    // Half of the 60 points dragged is enough here, so the check does not depend on the exact
    // distance scrolled.
    EXPECT_LT(view->getContentOffset().x, -30.0f) << "the banners followed the finger";
    EXPECT_THAT(opened(), ElementsAre());
    // Time for the row to come to rest before tapNode() reads where the banner is.
    host().advance(1.0);
    tapNode(banner);
    // The app is not installed and Wi-Fi is on, so the tap gives the link.
    EXPECT_THAT(opened(), ElementsAre("openUrl org.app0.0"));
}

// --- notice -----------------------------------------------------------------------------------------

TEST_F(IconTest, TheNoticeFadesAndGoes) {
    // The notice is looked for in the running scene, so a panel is opened first.
    openPanel(paneltest::appList({1}));
    TuiGuangIcon::showNotice("当前只允许wifi下载");
    stage::Scene* scene = host().director()->getRunningScene();
    stage::Node* strip = nullptr;
    for (const auto& child : scene->getChildren()) {
        if (child->getDescription() == "LayerColor") strip = child.get();
    }
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 2);
    EXPECT_EQ(strip->getColor(), stage::Color3B(0, 0, 0));
    // 512 is the middle of the 1024-point width and 140 is half of the strip's 280.
    EXPECT_EQ(strip->getBoundingBox(), stage::Rect(512 - 140, 50, 280, 36)) << "centred, standing on y 50";
    auto* text = dynamic_cast<stage::Label*>(strip->getChildren()[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getPosition(), stage::Vec2(140, 18));
    EXPECT_EQ(text->getSystemFontSize(), 24);
    EXPECT_EQ(text->getTextColor(), stage::Color4B(255, 255, 255, 255));

    host().advance(0.5);
    // Halfway through a fade of one second: 255 / 2 is about 127. The text fades at half that
    // rate, so it has lost a quarter and stands near 191. The tolerance covers the frame steps.
    EXPECT_NEAR(strip->getOpacity(), 127, 5);
    EXPECT_NEAR(text->getOpacity(), 191, 5);
    host().advance(0.55);
    EXPECT_EQ(strip->getOpacity(), 0);
    // At 1.05 s the text has 255 x (1 - 1.05 / 2), about 121, left, while the strip is already at
    // 0.
    EXPECT_NEAR(text->getOpacity(), 120, 10);
    EXPECT_EQ(notices().size(), 1u) << "still there until 1.5 s";
    host().advance(0.5);
    // The total is now 1.55 s. The strip has been removed, so the test asks the scene again and no
    // longer uses `strip` or `text`.
    EXPECT_TRUE(notices().empty()) << "gone, with its text, after 1.5 s";
}

}  // namespace
