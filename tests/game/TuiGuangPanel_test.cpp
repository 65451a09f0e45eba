// The promotion panel's layouts: a module panel's grid and fold, the banner panel, the list of panels.
#include "Classes/TuiGuangPanel.h"

#include <gmock/gmock.h>

#include "Classes/ShowPanel.h"
#include "Classes/TuiGuangIcon.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "tests/game/TuiGuangPanelTestSupport.h"

namespace {

using paneltest::PanelTest;

// Pins down the panel's layout numbers: the grid of a module panel, the row of banners and the
// stack of panels in the scrolling list. Grid and banner tests build a bare panel, add icons and
// then call resetWithHeng(), which places what has been added; the list tests open a whole layer
// from app data. A panel's contents hang at negative y below its origin, so its position in the
// list is its top edge. A fold changes a panel's height, and the list has to be stacked again from
// the new heights.
struct GridCase {
    const char* name;
    int icons;
    bool unfold;
    int visible;         // icons shown, the first ones
    bool button;         // the fold button shows
    stage::Vec2 buttonAt;
    float height;        // the background's height
};

class PanelGridTest : public PanelTest, public ::testing::WithParamInterface<GridCase> {};

// Adds the icons, lays them out once and, for the unfolded rows, toggles the fold. Hidden icons
// are checked for their place too, since folding hides them without moving them.
TEST_P(PanelGridTest, PlacesIconsButtonAndBackground) {
    const GridCase& c = GetParam();
    stage::RefPtr<TuiGuangPanel> panel = TuiGuangPanel::create("moudle0.png");
    ASSERT_NE(panel, nullptr);
    for (const AppData& a : paneltest::module(0, c.icons).apps) panel->addIcon(a);
    panel->resetWithHeng();
    if (c.unfold) panel->foldClicked();  // outside a panel layer it lays itself out

    ASSERT_EQ(panel->getIcons().size(), static_cast<size_t>(c.icons));
    for (int i = 0; i < c.icons; ++i) {
        const TuiGuangIcon* icon = panel->getIcons()[static_cast<size_t>(i)];
        EXPECT_EQ(icon->isVisible(), i < c.visible) << "icon " << i;
        // Seven columns 135 apart and rows 152 apart. Icon 8 has column 1 and row 1, which gives
        // (247, -228).
        EXPECT_EQ(icon->getPosition(), stage::Vec2(112.0f + static_cast<float>(i % 7) * 135.0f,
                                                   -76.0f - static_cast<float>(i / 7) * 152.0f))
            << "icon " << i;
    }
    EXPECT_EQ(panel->getFoldButton()->isVisible(), c.button);
    // buttonAt means nothing in rows where the button is hidden, so it is not compared there.
    if (c.button) {
        EXPECT_EQ(panel->getFoldButton()->getPosition(), c.buttonAt);
    }
    EXPECT_EQ(panel->getBackground()->getContentSize(), stage::Size(988, c.height));
    EXPECT_EQ(panel->getHeight(), c.height);
    // The title stays at half height, so it moves down as the panel grows: -85 for one row, -170
    // for two.
    EXPECT_EQ(panel->getTitleSprite()->getPosition(), stage::Vec2(26, -c.height / 2));
}

// Up to seven icons fill one row without a button. Beyond that, a folded panel shows six and gives
// the seventh cell, 112 + 6 x 135 = 922, to the button. Unfolded, the button takes the cell after
// the last icon: with 14 icons that is cell 14, the start of a third row, so the height is 3 x 170
// = 510 although the icons fill just two rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelGridTest,
    ::testing::Values(GridCase{"NoIcons", 0, false, 0, false, {}, 170},
                      GridCase{"Seven", 7, false, 7, false, {}, 170},
                      GridCase{"SevenUnfolded", 7, true, 7, false, {}, 170},
                      GridCase{"EightFolded", 8, false, 6, true, {922, -76}, 170},
                      GridCase{"EightUnfolded", 8, true, 8, true, {247, -228}, 340},
                      GridCase{"FourteenFolded", 14, false, 6, true, {922, -76}, 170},
                      GridCase{"FourteenUnfolded", 14, true, 14, true, {112, -380}, 510},
                      GridCase{"FifteenUnfolded", 15, true, 15, true, {247, -380}, 510}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST_F(PanelTest, ThePanelsPicturesAndTheFoldButtonsPicture) {
    // The module's own title picture when it was downloaded; the fallback tile when it was not.
    gametest::writeBytes(writable() / "moudle1.png", gametest::greyPng(48, 150));
    stage::RefPtr<TuiGuangPanel> titled = TuiGuangPanel::create("moudle1.png");
    EXPECT_EQ(titled->getTitleSprite()->getResourceName(), (writable() / "moudle1.png").string());
    // No "moudle0.png" was written, so this panel gets the fallback tile.
    stage::RefPtr<TuiGuangPanel> panel = TuiGuangPanel::create("moudle0.png");
    EXPECT_EQ(panel->getTitleSprite()->getResourceName(), "update/sprite.png");

    const stage::Scale9Sprite* background = panel->getBackground();
    EXPECT_EQ(background->getResourceName(), "update/bg.png");
    // A border of 20 on each side of the 988 x 170 picture leaves 948 x 130 to stretch.
    EXPECT_EQ(background->getEffectiveCapInsets(), stage::Rect(20, 20, 948, 130));
    EXPECT_EQ(background->getAnchorPoint(), stage::Vec2(0, 1));

    stage::ControlButton* fold = panel->getFoldButton();
    EXPECT_EQ(fold->getName(), "button");
    EXPECT_FLOAT_EQ(fold->getScale(), 0.93f);
    EXPECT_EQ(fold->getBackgroundSprite()->getResourceName(), "update/push.png");
    // Nine icons are more than one row, so the fold button is in use here.
    for (const AppData& a : paneltest::module(0, 9).apps) panel->addIcon(a);
    panel->resetWithHeng();
    panel->foldClicked();
    EXPECT_FALSE(panel->isFolded());
    // The picture follows the state: push.png while folded, pop.png while unfolded, and a second
    // click brings back the first.
    EXPECT_EQ(fold->getBackgroundSprite()->getResourceName(), "update/pop.png");
    panel->foldClicked();
    EXPECT_TRUE(panel->isFolded());
    EXPECT_EQ(fold->getBackgroundSprite()->getResourceName(), "update/push.png");
}

// --- banner panel ---------------------------------------------------------------------------------

TEST_F(PanelTest, BannersStandInARowInAViewAsWideAsTheyNeed) {
    struct Case {
        size_t banners;
        float innerWidth;
    };
    // The inner width is never below the view's 940. Two banners still fit; three need 986, and
    // two more add 2 x 321 to make 1628.
    for (const Case& c : {Case{0, 940}, Case{2, 940}, Case{3, 986}, Case{5, 1628}}) {
        stage::RefPtr<ShowPanel> panel = ShowPanel::create();
        for (size_t i = 0; i < c.banners; ++i) panel->addIcon(paneltest::app("a", "org.b" + std::to_string(i)));
        panel->resetWithHeng();
        stage::ScrollView* view = panel->getBannerView();
        EXPECT_EQ(view->getContainer()->getContentSize(), stage::Size(c.innerWidth, 208)) << c.banners << " banners";
        for (size_t i = 0; i < c.banners; ++i) {
            const TuiGuangIcon* banner = panel->getIcons()[i];
            // The banners must be children of the container, or they would not move when the view
            // scrolls.
            EXPECT_EQ(banner->getParent(), view->getContainer());
            EXPECT_EQ(banner->getPosition(), stage::Vec2(148.0f + 321.0f * static_cast<float>(i), 104.0f));
            // Banners are the same icon type as the apps, but without the mark and the name.
            EXPECT_FALSE(banner->getStateSprite()->isVisible());
            EXPECT_FALSE(banner->getNameLabel()->isVisible());
        }
        // The height stays at 208 for any of these counts, even with no banners, so the list can
        // stack the panel the same way.
        EXPECT_EQ(panel->getHeight(), 208);
    }

    stage::RefPtr<ShowPanel> panel = ShowPanel::create();
    stage::ScrollView* view = panel->getBannerView();
    EXPECT_EQ(view->getViewSize(), stage::Size(940, 208));
    // A view 208 high placed at -208 has its top at the panel's origin, and 24 on either side of
    // 940 makes up the background's 988.
    EXPECT_EQ(view->getPosition(), stage::Vec2(24, -208));
    EXPECT_EQ(view->getDirection(), stage::ScrollView::Direction::HORIZONTAL);
    EXPECT_TRUE(view->isSwallowTouches());
    EXPECT_TRUE(view->isBounceable());
    EXPECT_EQ(panel->getBackground()->getContentSize(), stage::Size(988, 208));
    // This background is anchored at its bottom left, unlike the module panel's, so it needs y
    // -208 to hang below the origin in the same way.
    EXPECT_EQ(panel->getBackground()->getPosition(), stage::Vec2(0, -208));
    EXPECT_EQ(panel->getBackground()->getAnchorPoint(), stage::Vec2(0, 0));
}

// --- the list ---------------------------------------------------------------------------------------

TEST_F(PanelTest, BannersTakeTheirAppAndTheirOwnPicture) {
    // org.app1.2 is the third app of the second module, so the search has to go beyond the first
    // module; org.elsewhere is in neither.
    TuiGuangData data = paneltest::appList({2, 3}, {paneltest::show(0, "org.app1.2"), paneltest::show(1, "org.elsewhere")});
    TuiGuangUI* layer = openPanel(data);
    ASSERT_EQ(layer->getPanels().size(), 3u);
    auto* banners = dynamic_cast<ShowPanel*>(layer->getPanels().back());
    ASSERT_NE(banners, nullptr) << "the banner panel comes last";
    ASSERT_EQ(banners->getIcons().size(), 2u);
    const AppData& first = banners->getIcons()[0]->getApp();
    EXPECT_EQ(first.package, "org.app1.2");
    EXPECT_EQ(first.name, "应用2");
    EXPECT_EQ(first.icon, "show0.png") << "the banner's picture replaces the app's icon";
    // The banner is kept even without an app, and its own picture is still set.
    const AppData& unknown = banners->getIcons()[1]->getApp();
    EXPECT_EQ(unknown.package, "") << "a package in no module gives an empty app";
    EXPECT_EQ(unknown.icon, "show1.png");
}

struct ListCase {
    const char* name;
    std::vector<int> modules;
    // One entry more than `modules`, for the banner panel.
    std::vector<float> tops;  // each panel's y in the list, modules first, the banner panel last
    float containerHeight;
};

class PanelListTest : public PanelTest, public ::testing::WithParamInterface<ListCase> {};

// Checks the place of each panel, then the container's size and the opening offset, which both
// follow from the stack's height.
TEST_P(PanelListTest, StacksThePanelsFromTheFirstModuleUp) {
    const ListCase& c = GetParam();
    TuiGuangUI* layer = openPanel(paneltest::appList(c.modules, {paneltest::show(0, "org.app0.0")}));
    ASSERT_EQ(layer->getPanels().size(), c.tops.size());
    for (size_t i = 0; i < c.tops.size(); ++i) {
        EXPECT_EQ(layer->getPanels()[i]->getPosition(), stage::Vec2(18, c.tops[i])) << "panel " << i;
    }
    stage::ScrollView* list = layer->getScrollView();
    EXPECT_EQ(list->getContainer()->getContentSize(), stage::Size(1024, c.containerHeight));
    // The container's top edge meets the top of the 521-high view: a height of 576 gives -55, and
    // 774 gives -253.
    EXPECT_EQ(list->getContentOffset(), stage::Vec2(0, 521 - c.containerHeight)) << "the list opens at its top";
}

// A folded module takes 170 + 14 = 184 and the banner panel 208 + 14 = 222. In "Short" the stack
// starts at 576 - 406 = 170, so the tops are 170 + 184 = 354 and 354 + 222 = 576. In "Tall" the
// tops are the running sums from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelListTest,
    ::testing::Values(
        // S = 184 + 222 = 406 <= 575: the stack starts at 576 - S, the container is 576 high.
        ListCase{"Short", {3}, {354, 576}, 576},
        ListCase{"NoModules", {}, {576}, 576},
        // S = 3 x 184 + 222 = 774: the stack starts at 0.
        ListCase{"Tall", {8, 8, 8}, {184, 368, 552, 774}, 774}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

// Unfolding makes the middle panel grow downwards by 170, which raises its top in the container by
// the same amount. The scroll offset has to drop by 170 to match, or the panel would jump under
// the finger.
TEST_F(PanelTest, FoldingRelaysTheListAndKeepsThatPanelInPlace) {
    TuiGuangUI* layer = openPanel(paneltest::appList({8, 9, 8}, {paneltest::show(0, "org.app0.0")}));
    stage::ScrollView* list = layer->getScrollView();
    TuiGuangPanel* middle = layer->getPanels()[1];
    // Bring the middle panel into view, below the top.
    list->setContentOffset({0, list->minContainerOffset().y + 150});
    // Taken in world coordinates before the tap, since the position inside the container is going
    // to change.
    const float topOnScreen = middle->convertToWorldSpace({0, 0}).y;

    tapNode(middle->getFoldButton());
    EXPECT_FALSE(middle->isFolded());
    // Nine icons and the button fill ten cells, so two rows.
    EXPECT_EQ(middle->getHeight(), 340);
    EXPECT_EQ(list->getContainer()->getContentSize().height, 774 + 170) << "the list grew by a row";
    // 552 is this panel's top while everything is folded.
    EXPECT_EQ(layer->getPanels()[2]->getPositionY(), 552 + 170) << "the panels above it moved up";
    EXPECT_FLOAT_EQ(middle->convertToWorldSpace({0, 0}).y, topOnScreen);

    // The button has moved to the cell after the ninth icon; tapNode() reads its new place.
    tapNode(middle->getFoldButton());
    EXPECT_TRUE(middle->isFolded());
    EXPECT_EQ(list->getContainer()->getContentSize().height, 774);
    // Folding must undo the shift in the offset as well as the height, so the panel is back at the
    // same screen place.
    EXPECT_FLOAT_EQ(middle->convertToWorldSpace({0, 0}).y, topOnScreen);
}

}  // namespace
