// The exit dialog: the touch wall, its layout, and its two touch-down buttons.
#include "Classes/CAlertView.h"

#include <gmock/gmock.h>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "tests/game/GameTestSupport.h"

namespace {

// Runs the real dialog over a layer that counts the touches it hears, so a test can tell a blocked
// touch from one that got through. The parametrised button tests below share this fixture.
class CAlertViewTest : public gametest::GameTest {
protected:
    // The pictures must exist before a dialog is created. Their sizes matter: the layout test
    // expects each button to measure 120 by 64, as written here.
    CAlertViewTest() {
        gametest::writeBytes(resources() / "qiu_bg.png", gametest::greyPng(450, 300));
        gametest::writeBytes(resources() / "confirm.png", gametest::greyPng(120, 64));
        gametest::writeBytes(resources() / "cancel.png", gametest::greyPng(120, 64));
    }

    // A scene whose own layer hears every touch, with the dialog over it (as the opening scene adds it).
    void showDialogOverAScene() {
        scene_ = stage::Scene::create();
        stage::RefPtr<stage::Layer> below = stage::Layer::create();
        stage::RefPtr<stage::EventListenerTouchOneByOne> listener = stage::EventListenerTouchOneByOne::create();
        // Returning true claims the touch. The count goes up on touch-down alone, so one tap adds
        // one however it ends.
        listener->onTouchBegan = [this](stage::Touch*, stage::Event*) {
            ++touchesBelow;
            return true;
        };
        host().eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below.get());
        scene_->addChild(below);
        dialog_ = CAlertView::create();
        // A failed assertion leaves only this helper, before the scene is run; the calling test
        // carries on.
        ASSERT_NE(dialog_, nullptr);
        scene_->addChild(dialog_, 100);
        host().director()->runWithScene(scene_);
        // One frame lets the new scene take over before a test sends touches to it.
        host().step(1);
    }
    // Null when the panel has no child with this tag, which the test without pictures relies on.
    // The panel itself must exist.
    stage::Node* button(int tag) { return dialog_->getPanel()->getChildByTag(tag); }
    // Works from the node's own corner, so the anchor point does not matter: a 120 by 64 button
    // gives the local point (60, 32), which is then turned into the world coordinates that the
    // host's touches use.
    stage::Vec2 centreOf(stage::Node* node) {
        stage::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    bool dialogShown() { return dialog_->getParent() == scene_.get(); }

    stage::RefPtr<stage::Scene> scene_;
    // This reference keeps the dialog alive after it leaves the scene, so dialogShown() can still
    // ask for its parent.
    stage::RefPtr<CAlertView> dialog_;
    int touchesBelow = 0;
};

TEST_F(CAlertViewTest, DarkensTheWindowAndPlacesThePanelAndButtons) {
    showDialogOverAScene();
    EXPECT_EQ(dialog_->getContentSize(), stage::Size(1024, 576)) << "sized to the window by its colour";
    EXPECT_EQ(dialog_->getOpacity(), 127);
    EXPECT_EQ(dialog_->getColor(), stage::Color3B(0, 0, 0));
    ASSERT_NE(dialog_->getPanel(), nullptr);
    EXPECT_EQ(dialog_->getPanel()->getResourceName(), "qiu_bg.png");
    // The middle of the window: 1024 / 2 = 512 and 576 / 2 = 288.
    EXPECT_EQ(dialog_->getPanel()->getPosition(), stage::Vec2(512, 288));
    EXPECT_EQ(dialog_->getPanel()->getLocalZOrder(), 30);
    struct Expected {
        int tag;
        const char* picture;
        // Measured in the panel's coordinates, since the buttons are its children. On the 450 wide
        // panel, 150 and 300 are one and two thirds across.
        stage::Vec2 inPanel;
    };
    for (const Expected& e : {Expected{CAlertView::kTagConfirm, "confirm.png", {150, 100}},
                              Expected{CAlertView::kTagCancel, "cancel.png", {300, 100}}}) {
        stage::Node* b = button(e.tag);
        ASSERT_NE(b, nullptr) << e.picture;
        auto* control = dynamic_cast<stage::ControlButton*>(b);
        ASSERT_NE(control, nullptr) << e.picture << " is a push button";
        EXPECT_EQ(control->getBackgroundSprite()->getResourceName(), e.picture);
        EXPECT_EQ(b->getPosition(), e.inPanel);
        EXPECT_EQ(b->getContentSize(), stage::Size(120, 64)) << "the picture's own size";
        EXPECT_EQ(b->getLocalZOrder(), 2);
    }
}

TEST_F(CAlertViewTest, TouchesOutsideTheButtonsReachNothingBelow) {
    showDialogOverAScene();
    // Near one corner of the window, on the panel's middle, and near the opposite corner.
    for (stage::Vec2 at : {stage::Vec2{10, 10}, stage::Vec2{512, 288}, stage::Vec2{1000, 560}}) {
        host().tap(at.x, at.y);
    }
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_TRUE(dialogShown());
    EXPECT_FALSE(host().director()->isEndRequested());
}

struct ButtonCase {
    const char* name;
    int tag;
    bool removesDialog;
    bool endsGame;
};

class CAlertViewButtonTest : public CAlertViewTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(CAlertViewButtonTest, FiresOnTouchDown) {
    const ButtonCase& c = GetParam();
    showDialogOverAScene();
    // Worked out while the dialog is still in the scene; the touch-up after its removal reuses the
    // point.
    const stage::Vec2 at = centreOf(button(c.tag));
    host().touchDown(at.x, at.y);
    // No frame has run since the touch-down, so this holds only if the button acts inside the
    // touch event itself.
    EXPECT_EQ(host().director()->isEndRequested(), c.endsGame) << "at once, before the finger lifts";
    EXPECT_TRUE(dialogShown()) << "removal waits for the next action step";
    host().step(1);
    host().touchUp(at.x, at.y);
    EXPECT_EQ(dialogShown(), !c.removesDialog);
    EXPECT_EQ(touchesBelow, 0) << "the button's touch is its own";

    if (c.removesDialog) {
        // The scene below is as it was, and hears touches again.
        ASSERT_EQ(scene_->getChildrenCount(), 1u);
        // The dialog's wall covers this same point in the test above, so a count of exactly 1
        // shows that the wall went away with the dialog.
        host().tap(10, 10);
        EXPECT_EQ(touchesBelow, 1);
    }
}

// The case name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, CAlertViewButtonTest,
                         ::testing::Values(ButtonCase{"Cancel", CAlertView::kTagCancel, true, false},
                                           ButtonCase{"Confirm", CAlertView::kTagConfirm, false, true}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST_F(CAlertViewTest, ASenderWithAnotherTagDoesNothing) {
    showDialogOverAScene();
    stage::RefPtr<stage::Node> stranger = stage::Node::create();
    stranger->setTag(7);
    // Calls the handler directly, with a sender that is not one of the dialog's buttons. The two
    // frames after it give a queued removal time to show.
    dialog_->alertCallBack(stranger.get(), stage::ControlButton::EventType::TOUCH_DOWN);
    host().step(2);
    EXPECT_TRUE(dialogShown());
    EXPECT_FALSE(host().director()->isEndRequested());
}

TEST_F(CAlertViewTest, CreateSceneHoldsOneDialog) {
    stage::RefPtr<stage::Scene> scene = CAlertView::createScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<CAlertView*>(scene->getChildren()[0].get()), nullptr);
}

TEST_F(CAlertViewTest, WithoutItsPicturesTheDialogStillKeepsTouchesFromBelow) {
    // Removed after the fixture wrote them and before the dialog is created. The cancel picture
    // stays, so there is still a button to close the dialog with.
    std::filesystem::remove(resources() / "qiu_bg.png");
    std::filesystem::remove(resources() / "confirm.png");
    showDialogOverAScene();
    ASSERT_NE(dialog_->getPanel(), nullptr);
    EXPECT_EQ(button(CAlertView::kTagConfirm), nullptr);
    host().tap(512, 288);
    EXPECT_EQ(touchesBelow, 0);
    const stage::Vec2 cancel = centreOf(button(CAlertView::kTagCancel));
    host().tap(cancel.x, cancel.y);
    // The removal runs with this frame, not with the tap.
    host().step(1);
    EXPECT_FALSE(dialogShown());
}

}  // namespace
