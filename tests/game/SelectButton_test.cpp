// The episode selector: what it binds from its layout, the two forms (the disabled episode button,
// the hidden panel), the pull tab with presses during a move ignored, the touch no button takes that
// raises the panel and still reaches the scene, the episode buttons and the back button in its three
// forms; SelectManager and Game::addSelectButton, and the packaged layout.
#include "Classes/SelectButton.h"

#include <gmock/gmock.h>

#include "Classes/KaiChang.h"
#include "Classes/SelectButtonLoad.h"
#include "Classes/SelectManager.h"
#include "engine/input/EventDispatcher.h"
#include "engine/layout/NodeGraphReader.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "tests/game/HubTestSupport.h"

using ::testing::ElementsAre;

namespace {

// Where the layout of the tests puts things (world points): the back button, and the pull tab while
// the panel hangs raised from y 556 (its episode buttons above the screen's top edge).
constexpr stage::Vec2 kBack{52, 524};
constexpr stage::Vec2 kPullRaised{512, 538};  // panel bottom-left (362, 556) + (150, -18)
// The panel's y while raised. Lowered it is 80 less, 476, which brings the pull tab from y 538
// down to 458.
constexpr float kPanelY = 556.0f;

class SelectButtonTest : public hubtest::HubTest {
protected:
    // An episode scene: a layer that counts the touches it hears, with the overlay added to it.
    SelectButton* showEpisode(SceneType a, SceneType b, SceneType c, int current) {
        // Goes through Game, so these tests also cover its handing over of the three scenes and
        // the episode number to SelectManager.
        return show([&](stage::Node* parent) { Game::getInstance()->addSelectButton(parent, a, b, c, current); });
    }
    SelectButton* showMainForm(bool toOpening) {
        return show([&](stage::Node* parent) { SelectManager::getInstance()->showButton(parent, toOpening); });
    }
    // Builds a scene around one layer, lets the caller add the overlay to that layer, and makes
    // the scene the running one. The pointer returned is not an owning one: the scene holds the
    // overlay, so it must not be used after the next call has replaced that scene.
    template <class F>
    SelectButton* show(F add) {
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        stage::RefPtr<stage::Layer> layer = stage::Layer::create();
        stage::RefPtr<stage::EventListenerTouchOneByOne> listener = stage::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](stage::Touch*, stage::Event*) {
            ++sceneTouches;
            // The touch is counted but not claimed, so the listener never holds on to it and each
            // tap that gets through adds exactly one.
            return false;
        };
        // With scene graph priority the node drawn on top hears a touch first. The overlay lies
        // above this layer, so the layer counts only the touches the overlay lets pass.
        host().eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer.get());
        scene->addChild(layer);
        add(layer.get());
        host().director()->replaceScene(scene);
        // The replaced scene is taken up with the next frame; before that a tap would not reach
        // the new overlay.
        host().step(1);
        return firstLayer<SelectButton>(layer.get());
    }
    void tapAt(stage::Vec2 at) { host().tap(at.x, at.y); }

    // Not reset by show(), so it adds up over all the scenes of one test; each test has a fixture
    // of its own and starts from 0.
    int sceneTouches = 0;
};

TEST_F(SelectButtonTest, TheOverlayBindsItsPanelAndEpisodeButtonsAndLiesOverTheScene) {
    SelectButton* overlay = showEpisode(SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3, 1);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), SelectManager::kOverlayZ);
    ASSERT_NE(overlay->getPanel(), nullptr);
    EXPECT_EQ(overlay->getPanel()->getResourceName(), "doctor/select_panel.png");
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NE(overlay->getItem(i), nullptr) << i;
        // The parent between the two is the menu. Hanging below the panel is what makes the
        // buttons move and hide with it.
        EXPECT_EQ(overlay->getItem(i)->getParent()->getParent(), overlay->getPanel());
    }
    EXPECT_TRUE(overlay->isMovable());
    EXPECT_FALSE(overlay->isOpened());
    EXPECT_FALSE(overlay->isMoving());
}

TEST_F(SelectButtonTest, TheButtonOfTheEpisodeShowingIsDisabled) {
    // Episodes count from 1 and the array from 0, so current 2 must disable getItem(2), which is
    // enabled[1]. The values 0 and 4 stand for no episode of the three and leave each button
    // enabled.
    struct Case {
        int current;
        bool enabled[3];
    } cases[] = {{1, {false, true, true}}, {2, {true, false, true}}, {3, {true, true, false}},
                 {0, {true, true, true}}, {4, {true, true, true}}};
    for (const Case& c : cases) {
        SelectButton* overlay = showEpisode(SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3, c.current);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(overlay->getItem(i + 1)->isEnabled(), c.enabled[i]) << c.current << " " << i + 1;
        EXPECT_TRUE(overlay->getPanel()->isVisible());
    }
}

TEST_F(SelectButtonTest, TheMainFormHidesThePanelAndLeavesTheButtonsAsTheyWere) {
    // Shown only to leave its values in SelectManager, a singleton, from which the main form's
    // overlay then takes them.
    showEpisode(SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3, 2);
    SelectButton* overlay = showMainForm(true);
    EXPECT_FALSE(overlay->getPanel()->isVisible());
    EXPECT_EQ(SelectManager::getInstance()->current, 2) << "the main form keeps the last episode's values";
    EXPECT_FALSE(overlay->getItem(2)->isEnabled());
    // The pull tab hangs from the hidden panel and so disappears with it; the back button lies
    // outside the panel and stays.
    EXPECT_EQ(showing("doctor/select_pull.png").size(), 0u);
    EXPECT_EQ(showing("doctor/select_back.png").size(), 1u);
}

TEST_F(SelectButtonTest, ThePullTabLowersAndRaisesThePanelAndIgnoresPressesDuringAMove) {
    SelectButton* overlay = showEpisode(SCENE_APPLE1, SCENE_APPLE2, SCENE_APPLE3, 1);
    stage::Sprite* panel = overlay->getPanel();
    effectsPlayed();
    tapAt(kPullRaised);
    EXPECT_THAT(effectsPlayed(), ElementsAre("s5.wav"));
    EXPECT_TRUE(overlay->isMoving());
    // A move covers its 80 points in 0.2 s, so after 0.1 s the tab is 40 lower, at y 498. The next
    // tap has to follow it there: a tap at the old place would miss the tab and test another path.
    host().advance(0.1);
    tapAt({kPullRaised.x, kPullRaised.y - 40.0f});  // on the tab, halfway down
    EXPECT_THAT(effectsPlayed(), ElementsAre("s5.wav")) << "the press is heard, nothing moves";
    // Completes the 0.2 s of the first press. Had the second press turned the panel back or
    // started the move again, it would not be down and at rest now.
    host().advance(0.1);
    EXPECT_TRUE(overlay->isOpened());
    EXPECT_FALSE(overlay->isMoving());
    // Compared exactly, because a move has to end on its target and not near it; a small rest
    // would add up over repeated pulls.
    EXPECT_EQ(panel->getPositionY(), kPanelY - 80.0f);

    tapAt({kPullRaised.x, kPullRaised.y - 80.0f});
    // A quarter of the move up is 20 points, from y 458 to 478, which is where the next tap is
    // aimed.
    host().advance(0.05);
    tapAt({kPullRaised.x, kPullRaised.y - 60.0f});  // during the move up: ignored
    host().advance(0.2);
    EXPECT_FALSE(overlay->isOpened());
    EXPECT_EQ(panel->getPositionY(), kPanelY);
}

// The tab's picture draws its arrow pointing down; turned over while the panel is down, it points the
// way the next press (or any touch) moves the panel, whichever way the panel went down or up.
TEST_F(SelectButtonTest, ThePullTabsArrowPointsTheWayThePanelWillGo) {
    SelectButton* overlay = showEpisode(SCENE_APPLE1, SCENE_APPLE2, SCENE_APPLE3, 1);
    stage::MenuItem* tab = overlay->getPullTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->getParent()->getParent(), overlay->getPanel()) << "the tab hangs from the panel";
    for (int i = 1; i <= 3; ++i) EXPECT_NE(tab, overlay->getItem(i));
    // The moves run in order on one overlay and each starts where the last one ended, so the tab
    // is at y 538 for the first and third and at 458 for the second. The last one raises the panel
    // without the tab, to show that the arrow follows the panel and not the press.
    struct Move {
        const char* what;
        stage::Vec2 tapAt;
        bool down;
    } const moves[] = {
        {"the tab lowers the panel", kPullRaised, true},
        {"the tab raises it", {kPullRaised.x, kPullRaised.y - 80.0f}, false},
        {"the tab lowers it again", kPullRaised, true},
        {"a touch elsewhere raises it", {500, 200}, false},
    };
    EXPECT_EQ(tab->getRotation(), 0.0f) << "raised: the arrow points down";
    for (const Move& m : moves) {
        tapAt(m.tapAt);
        // Longer than the 0.2 s of a move, so the panel is at rest when the arrow is read.
        host().advance(0.25);
        ASSERT_EQ(overlay->isOpened(), m.down) << m.what;
        EXPECT_EQ(tab->getRotation(), m.down ? 180.0f : 0.0f) << m.what;
    }
}

TEST_F(SelectButtonTest, ATouchNoButtonTakesRaisesTheLoweredPanelAndStillReachesTheScene) {
    SelectButton* overlay = showEpisode(SCENE_APPLE1, SCENE_APPLE2, SCENE_APPLE3, 1);
    // This point is well below the panel and the tab in both positions, so no button can take the
    // touch.
    tapAt({500, 200});
    EXPECT_EQ(sceneTouches, 1);
    EXPECT_FALSE(overlay->isMoving()) << "a raised panel stays";
    tapAt(kPullRaised);
    host().advance(0.25);
    ASSERT_TRUE(overlay->isOpened());
    EXPECT_EQ(sceneTouches, 1) << "the pull tab takes its touch";

    tapAt({500, 200});
    // One touch does both: it starts the panel's move and is still counted by the scene's layer.
    EXPECT_EQ(sceneTouches, 2);
    EXPECT_TRUE(overlay->isMoving());
    host().advance(0.25);
    EXPECT_FALSE(overlay->isOpened());
    EXPECT_EQ(overlay->getPanel()->getPositionY(), kPanelY);
}

TEST_F(SelectButtonTest, TheEpisodeButtonsOpenTheirEpisodeThroughTheLoadingScene) {
    const SceneType scenes[] = {SCENE_DONGWU, SCENE_ZASHIBEI, SCENE_BACKHOME};
    for (int i = 1; i <= 3; ++i) {
        // The current episode is 0 so that all three buttons are enabled; with 1 to 3 one of them
        // would not answer the tap.
        SelectButton* overlay = showEpisode(scenes[0], scenes[1], scenes[2], 0);
        // The episode buttons lie above the screen's top edge while the panel is raised, so it has
        // to come down before one can be tapped.
        tapAt(kPullRaised);
        host().advance(0.25);
        effectsPlayed();
        // The button's position is relative to its menu, so the menu converts it to world points.
        // It is read after the panel has stopped, since the result changes during a move.
        stage::Vec2 at = overlay->getItem(i)->getParent()->convertToWorldSpace(overlay->getItem(i)->getPosition());
        tapAt(at);
        EXPECT_THAT(effectsPlayed(), ElementsAre("s1.wav")) << i;
        EXPECT_EQ(game()->currentScene, scenes[i - 1]) << i;
    }
}

TEST_F(SelectButtonTest, TheBackButtonInItsThreeForms) {
    struct Case {
        const char* name;
        int form;  // 0 episode, 1 room, 2 character page
        bool toOpening;
    } cases[] = {{"episode", 0, false}, {"room", 1, true}, {"character page", 2, false}};
    for (const Case& c : cases) {
        // Set again for each case, because a case that goes to the main scene leaves SCENE_MAIN
        // here and the next one could then pass without doing anything.
        game()->currentScene = SCENE_MOUSE2;
        if (c.form == 0) {
            showEpisode(SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3, 2);
        } else {
            showMainForm(c.toOpening);
        }
        effectsPlayed();
        host().takeNewLogLines();
        tapAt(kBack);
        EXPECT_THAT(effectsPlayed(), ElementsAre("s1.wav")) << c.name;
        // Only the room's form leads to the opening. The other two ask for the main scene through
        // the game, which shows at once in currentScene.
        if (!c.toOpening) {
            EXPECT_EQ(game()->currentScene, SCENE_MAIN) << c.name;
            continue;
        }
        EXPECT_EQ(game()->currentScene, SCENE_MOUSE2) << c.name << ": not through the loading scene";
        EXPECT_THAT(host().takeNewLogLines(), ElementsAre("exitPage: 3"));
        stage::TransitionScene* transition = pendingTransition();
        ASSERT_NE(dynamic_cast<stage::TransitionSlideInT*>(transition), nullptr) << c.name;
        EXPECT_FLOAT_EQ(transition->getDuration(), 1.0f);
        EXPECT_NE(firstLayer<KaiChang>(transition->getInScene()), nullptr);
        // Lets the 1.0 s transition run out, so that the next case does not start in the middle of
        // it.
        host().advance(1.1);
    }
}

TEST_F(SelectButtonTest, MembersOfTheWrongKindAreReportedAndLeftUnbound) {
    stage::NodeDescription layout = hubtest::selectorLayout();
    // The panel's first episode button named "button", the panel named "item3" (the third episode
    // button not bound at all).
    stage::NodeDescription& panel = layout.children[1];
    // The names are crossed so that each meets the wrong kind: "button" is the panel's name and
    // wants a sprite but gets a menu item, while "item3" wants a menu item and gets the panel's
    // sprite.
    panel.children[0].children[0].memberName = "button";
    panel.children[0].children[2].memberName = "";
    // The real third button loses its name and its binding target, otherwise it would fill item3
    // and hide the failed binding.
    panel.children[0].children[2].memberTarget = stage::BindingTarget::None;
    panel.memberName = "item3";
    // The layout has to be written before the overlay is made, since that is when the file is
    // read.
    writeSelectorLayout(layout);
    host().takeNewLogLines();
    // Episode 3 is chosen because its button is the unbound one: disabling the current episode's
    // button has to cope with a null item.
    SelectButton* overlay = showEpisode(SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3, 3);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getPanel(), nullptr);
    EXPECT_EQ(overlay->getItem(3), nullptr);
    EXPECT_EQ(newLinesWith("FUNCTION:onAssignMember").size(), 2u);

    // Nothing moves without a panel, and the episode buttons left stay as the file has them.
    tapAt({500, 200});
    EXPECT_FALSE(overlay->isMoving());
}

TEST_F(SelectButtonTest, OnlyItsOwnNamesAreTaken) {
    stage::RefPtr<SelectButton> overlay = SelectButton::create();
    stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create();
    stage::RefPtr<stage::Node> other = stage::Node::create();
    EXPECT_FALSE(overlay->onAssignMember(other.get(), "button", sprite.get()));
    // In the layout the panel goes by the name "button", so "panel" is not a member name the
    // overlay knows. The line before fails for another reason: the right name, but a different
    // target.
    EXPECT_FALSE(overlay->onAssignMember(overlay.get(), "panel", sprite.get()));
    EXPECT_TRUE(overlay->onAssignMember(overlay.get(), "button", sprite.get()));
    for (const char* name : {"onBtn1", "onBtn2", "onBtn3", "onBtnPull", "onBtnBack"}) {
        EXPECT_TRUE(overlay->onResolveMenuItemSelector(overlay.get(), name)) << name;
        EXPECT_FALSE(overlay->onResolveMenuItemSelector(other.get(), name)) << name;
    }
    // There are three episode buttons, so a fourth handler name must be turned down even with the
    // overlay itself as target.
    EXPECT_FALSE(overlay->onResolveMenuItemSelector(overlay.get(), "onBtn4"));
}

TEST_F(SelectButtonTest, TheManagerKeepsTheValuesOfItsLastCall) {
    SelectManager* manager = SelectManager::getInstance();
    stage::RefPtr<stage::Node> parent = stage::Node::create();
    manager->showButton(parent.get(), SCENE_DOCTOR1, SCENE_DOCTOR2, SCENE_DOCTOR3, 2);
    EXPECT_FALSE(manager->mainForm);
    EXPECT_FALSE(manager->backToOpening);
    EXPECT_EQ(manager->current, 2);
    EXPECT_EQ(manager->scene1, SCENE_DOCTOR1);
    EXPECT_EQ(manager->scene3, SCENE_DOCTOR3);
    // This form passes no scenes and no episode, so it may change only the two flags; the scenes
    // checked below are still those of the call before.
    manager->showButton(parent.get(), true);
    EXPECT_TRUE(manager->mainForm);
    EXPECT_TRUE(manager->backToOpening);
    EXPECT_EQ(manager->scene2, SCENE_DOCTOR2);
    // Each call adds a new overlay and leaves the earlier one in place, so a caller that calls
    // twice on one parent has two.
    EXPECT_EQ(parent->getChildrenCount(), 2u);
}

TEST_F(SelectButtonTest, ThePackagedLayoutProvidesEveryMemberAndHandler) {
    const std::string packaged = gametest::packagedResources();
    if (packaged.empty() || !gametest::fs::exists(packaged + "/" + SelectManager::kLayoutFile)) {
        // The packaged files come from a separate build step, so their absence skips the test
        // instead of failing it.
        GTEST_SKIP() << "the generated resources (ZG_RESOURCES) are not built";
    }
    // Has to come before showEpisode, or the overlay would be built from the small layout the
    // fixture wrote.
    host().setResourceRoot(packaged);
    host().takeNewLogLines();
    SelectButton* overlay = showEpisode(SCENE_MOUSE1, SCENE_MOUSE2, SCENE_MOUSE3, 2);
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay->getPanel(), nullptr);
    for (int i = 1; i <= 3; ++i) EXPECT_NE(overlay->getItem(i), nullptr) << i;
    EXPECT_FALSE(overlay->getItem(2)->isEnabled());
    for (const std::string& line : host().takeNewLogLines()) {
        // The reader's log lines carry its name, so one such line here means it had something to
        // report about the packaged layout.
        EXPECT_EQ(line.find("NodeGraphReader"), std::string::npos) << line;
    }
}

}  // namespace
