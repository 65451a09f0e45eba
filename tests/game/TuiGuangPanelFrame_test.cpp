// The promotion panel's layer: its set-up and frame, the Wi-Fi switch, the home button and the keys,
// and the list it shows after its own fetch.
#include "Classes/TuiGuangUI.h"

#include <gmock/gmock.h>

#include "Classes/TuiGuangIcon.h"
#include "Classes/TuiGuangPanel.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/ScrollView.h"
#include "tests/game/TuiGuangPanelTestSupport.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using paneltest::PanelTest;

class FrameTest : public PanelTest {
protected:
    // The layer's direct child that is of `description`, showing `picture` when one is given.
    stage::Node* childOf(const char* description, const std::string& picture = "") {
        for (const auto& child : layer_->getChildren()) {
            if (child->getDescription() == description && (picture.empty() || child->getResourceName() == picture)) {
                return child.get();
            }
        }
        return nullptr;
    }
    bool panelShown() { return host().director()->getRunningScene() == layer_->getParent(); }
};

TEST_F(FrameTest, SetsUpTheListAndTheFrame) {
    host().takeNewLogLines();
    TuiGuangUI* layer = openPanel(paneltest::appList({2}));
    EXPECT_THAT(host().takeNewLogLines(), Contains("enterPage: tuiguang"));

    stage::ScrollView* list = layer->getScrollView();
    EXPECT_EQ(list->getViewSize(), stage::Size(1024, 521));
    EXPECT_EQ(list->getPosition(), stage::Vec2(0, 0));
    EXPECT_EQ(list->getLocalZOrder(), 10);
    EXPECT_EQ(list->getDirection(), stage::ScrollView::Direction::VERTICAL);
    EXPECT_TRUE(list->isBounceable());
    EXPECT_FALSE(list->isSwallowTouches());

    stage::Node* colour = childOf("LayerColor");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getContentSize(), stage::Size(1024, 1024));
    EXPECT_EQ(colour->getColor(), stage::Color3B(200, 230, 250));
    EXPECT_EQ(colour->getOpacity(), 255);
    EXPECT_EQ(colour->getLocalZOrder(), 1);

    stage::Node* heading = childOf("Sprite", "update/jingpintuijian.png");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->getPosition(), stage::Vec2(512, 550));
    EXPECT_EQ(heading->getLocalZOrder(), 3);

    stage::ControlButton* home = layer->getHomeButton();
    EXPECT_EQ(home->getName(), "button");
    EXPECT_EQ(home->getBackgroundSprite()->getResourceName(), "update/zhuye.png");
    EXPECT_EQ(home->getAnchorPoint(), stage::Vec2(0, 1));
    EXPECT_EQ(home->getPosition(), stage::Vec2(37, 576));
    EXPECT_EQ(home->getLocalZOrder(), 100);
    EXPECT_EQ(home->getBoundingBox(), stage::Rect(37, 528, 104, 48)) << "hung from the top edge";

    stage::ControlButton* wifi = layer->getWifiButton();
    EXPECT_EQ(wifi->getBackgroundSprite()->getResourceName(), "update/wifi.png");
    EXPECT_EQ(wifi->getPosition(), stage::Vec2(912, 546));
    EXPECT_EQ(wifi->getLocalZOrder(), 100);
    stage::Node* tick = wifi->getChildByName("duihao");
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick, layer->getTick());
    EXPECT_EQ(tick->getResourceName(), "update/duihao.png");
    EXPECT_EQ(tick->getPosition(), stage::Vec2(16, 16));
    EXPECT_EQ(tick->getLocalZOrder(), 1);
    EXPECT_TRUE(tick->isVisible()) << "downloads only over Wi-Fi at first";
}

TEST_F(FrameTest, TheWifiSwitchFlipsShowsAndSaves) {
    TuiGuangUI* layer = openPanel(paneltest::appList({1}));
    for (bool expected : {false, true, false}) {
        tapNode(layer->getWifiButton());
        EXPECT_EQ(TuiGuang::getInstance()->getOnlyWifiEnable(), expected);
        EXPECT_EQ(layer->getTick()->isVisible(), expected);
        std::string saved;
        const std::vector<uint8_t> bytes = gametest::readBytes(writable() / "save.xml");
        saved.assign(bytes.begin(), bytes.end());
        EXPECT_THAT(saved, ::testing::HasSubstr(expected ? "onlyWifi=\"true\"" : "onlyWifi=\"false\""));
    }

    // The next start reads it back and the tick shows it.
    TuiGuang::destroyInstance();
    EXPECT_FALSE(TuiGuang::getInstance()->getOnlyWifiEnable());
    TuiGuangUI* again = openPanel(paneltest::appList({1}));
    EXPECT_FALSE(again->getTick()->isVisible());
}

TEST_F(FrameTest, TheHomeButtonClosesThePanel) {
    TuiGuangUI* layer = openPanel(paneltest::appList({1}));
    host().takeNewLogLines();
    tapNode(layer->getHomeButton());
    host().step(1);
    EXPECT_EQ(host().director()->getRunningScene(), below_.get()) << "the scene below is back";
    EXPECT_EQ(TuiGuang::getInstance()->getUILayer(), nullptr);
    EXPECT_THAT(host().takeNewLogLines(), Contains("exitPage: tuiguang"));
}

TEST_F(FrameTest, AnyKeyIsTheServicesBackKey) {
    for (stage::KeyCode key : {stage::KeyCode::BACK, stage::KeyCode::MENU}) {
        openPanel(paneltest::appList({1}));
        ASSERT_TRUE(panelShown());
        host().takeNewLogLines();
        host().keyReleased(key);
        host().step(1);
        EXPECT_EQ(host().director()->getRunningScene(), below_.get()) << static_cast<int>(key);
        EXPECT_THAT(host().takeNewLogLines(), Contains("exitPage: tuiguang"));
    }
}

// Two closing presses that reach the panel in the same frame (a child pressing back twice on a slow
// frame, or the home button and the back key together) close the panel once: the second does not pop
// the scene below as well, which would end the game.
TEST_F(FrameTest, TwoClosingPressesInOneFrameCloseOnlyThePanel) {
    struct Case {
        const char* what;
        bool homeFirst;
        bool homeSecond;
    } cases[] = {{"back, back", false, false}, {"home, back", true, false}, {"back, home", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TuiGuangUI* layer = openPanel(paneltest::appList({1}));
        ASSERT_TRUE(panelShown());
        host().takeNewLogLines();
        const stage::Vec2 home = centreOf(layer->getHomeButton());
        // The home button's touch goes down a frame early; its end lands in the frame of the key.
        if (c.homeFirst || c.homeSecond) {
            host().touchDown(home.x, home.y);
            host().step(1);
        }
        for (bool isHome : {c.homeFirst, c.homeSecond}) {
            if (isHome) {
                host().touchUp(home.x, home.y);
            } else {
                host().keyReleased(stage::KeyCode::BACK);
            }
        }
        host().step(2);
        EXPECT_FALSE(host().director()->isEndRequested()) << "the game goes on";
        EXPECT_EQ(host().director()->getRunningScene(), below_.get()) << "the scene below is back";
        std::vector<std::string> lines = host().takeNewLogLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "exitPage: tuiguang"), 1);
    }
}

// With its own fetch, the panel waits 0.1 s, then (without a promotion host) reads the list it has and
// shows that list: here the packaged one, since the list the panel was opened with was still empty.
TEST_F(FrameTest, AfterItsFetchThePanelShowsTheListJustRead) {
    writeResource("update/app.xml",
                  "<colour><a>255</a><r>10</r><g>20</g><b>30</b></colour>"
                  "<shows><show><id/><url>http://h/s.png</url><url2>http://h/s2.png</url2><p>org.a</p></show></shows>"
                  "<modules><module><id/><n/><image>http://h/m.png</image><apps>"
                  "<app><id/><name>甲</name><x/><url>http://h/a.png</url><v>1.0</v><p>org.a</p></app>"
                  "<app><id/><name>乙</name><x/><url>http://h/b.png</url><v>1.0</v><p>org.b</p></app>"
                  "</apps></module></modules>");
    layer_ = TuiGuangUI::create(TuiGuangData{}, true);
    TuiGuang::getInstance()->setUILayer(layer_.get());
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    scene->addChild(layer_);
    host().director()->pushScene(scene);
    host().step(1);
    EXPECT_TRUE(layer_->getPanels().empty()) << "nothing before the fetch";

    host().advance(0.2);
    ASSERT_EQ(layer_->getPanels().size(), 2u) << "one module and the banners";
    EXPECT_EQ(layer_->getPanels()[0]->getIcons().size(), 2u);
    EXPECT_EQ(layer_->getPanels()[1]->getIcons()[0]->getApp().name, "甲");
    stage::Node* colour = childOf("LayerColor");
    EXPECT_EQ(colour->getColor(), stage::Color3B(10, 20, 30));
    EXPECT_FALSE(TuiGuang::getInstance()->isLoading());
}

}  // namespace
