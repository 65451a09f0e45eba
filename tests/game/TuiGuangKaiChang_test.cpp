// The promotion service's places in the opening scene: the rocking button at the top left, the one
// background fetch, the update prompt over the title screen, and no prompt once the child has left for
// the room.
#include <gmock/gmock.h>

#include "Classes/KaiChang.h"
#include "Classes/TuiGuang.h"
#include "Classes/TuiGuangUpdateLayer.h"
#include "engine/input/KeyCode.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ControlButton.h"
#include "platform/headless/HeadlessBridge.h"
#include "tests/game/HubTestSupport.h"

namespace {

constexpr stage::Vec2 kDisc{522, 196};

class TuiGuangKaiChangTest : public hubtest::HubTest {
protected:
    TuiGuangKaiChangTest() {
        TuiGuang::setPromotionHost("");
        // A stored list that names a newer version of this game.
        gametest::writeText(writable() / "app.xml",
                            "<c/><s/><m><m><i/><t/><img/><apps><app><i/><n>g</n><d/><u/><v>9.0</v>"
                            "<p>org.zigarden.ZiGarden</p></app></apps></m></m>");
        host().bridge().setPackage("org.zigarden.ZiGarden");
        host().bridge().setVersion("1.0");
    }

    static stage::ControlButton* promotionButton(KaiChang* opening) {
        for (stage::Node* child : opening->getChildren()) {
            if (auto* button = dynamic_cast<stage::ControlButton*>(child)) return button;
        }
        return nullptr;
    }
    TuiGuangUpdateLayer* prompt() const {
        stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
        for (stage::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<TuiGuangUpdateLayer*>(child)) return layer;
        }
        return nullptr;
    }
};

TEST_F(TuiGuangKaiChangTest, TheButtonRocksAtTheTopLeftAndTheFetchIsSentOnce) {
    KaiChang* opening = showOpening();
    stage::ControlButton* button = promotionButton(opening);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), stage::Vec2(70, 565));
    EXPECT_EQ(button->getLocalZOrder(), KaiChang::kPromotionZ);
    EXPECT_EQ(button->getAnchorPoint(), stage::Vec2(0.5f, 1.0f));
    const float before = button->getRotation();
    host().advance(0.4);
    EXPECT_LT(button->getRotation(), before) << "rocking to -15 degrees first";
    EXPECT_FALSE(TuiGuang::getInstance()->getFirst());

    // Without a promotion host the stored list stands in for the answer, on the next frame.
    host().step(1);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_EQ(prompt()->getApp().version, "9.0");

    // The opening scene built again (back from the room) sends nothing more and shows no second prompt.
    prompt()->removeFromParent();
    showOpening();
    host().step(2);
    EXPECT_EQ(prompt(), nullptr);
}

TEST_F(TuiGuangKaiChangTest, ThePromptStopsTheDiscAndNoneComesOnceTheChildHasLeft) {
    // The prompt is up over the title screen: a tap on the disc stays with it.
    showOpening();
    ASSERT_NE(prompt(), nullptr);
    host().tap(kDisc.x, kDisc.y);
    EXPECT_EQ(pendingTransition(), nullptr);
    EXPECT_TRUE(TuiGuang::getInstance()->getShowUpdate());

    // Closed, the disc opens the room; a background answer arriving after that shows nothing.
    host().keyReleased(stage::KeyCode::BACK);
    host().step(1);
    ASSERT_EQ(prompt(), nullptr);
    host().tap(kDisc.x, kDisc.y);
    EXPECT_NE(pendingTransition(), nullptr);
    EXPECT_FALSE(TuiGuang::getInstance()->getShowUpdate());
    host().advance(1.2);
    TuiGuang::getInstance()->requestAppDataCallBack(stage::HttpResponse{});
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_FALSE(newLinesWith("app.version:9.0").empty()) << "the list was read again";
}

// Two fingers: one lifts off the promotion button in the frame in which the other taps the disc. The
// disc's slide into the room is under way, so no panel is pushed over the leaving opening scene (whose
// disc would stay shut for good once the panel was closed).
TEST_F(TuiGuangKaiChangTest, ThePromotionButtonOpensNothingOnceTheDiscHasBeenTapped) {
    host().bridge().setVersion("99.0");  // no update prompt over the title screen
    KaiChang* opening = showOpening();
    host().step(1);
    ASSERT_EQ(prompt(), nullptr);
    stage::ControlButton* button = promotionButton(opening);
    ASSERT_NE(button, nullptr);
    const stage::Rect box = button->getBoundingBox();
    const stage::Vec2 onButton = opening->convertToWorldSpace({box.getMidX(), box.getMidY()});
    host().touchDown(onButton.x, onButton.y, 0);
    host().step(1);
    host().touchDown(kDisc.x, kDisc.y, 1);
    host().touchUp(onButton.x, onButton.y, 0);
    host().touchUp(kDisc.x, kDisc.y, 1);
    host().step(1);
    ASSERT_NE(pendingTransition(), nullptr) << "the slide into the room runs";
    host().advance(1.2);
    EXPECT_EQ(host().director()->getSceneStackSize(), 0u) << "no panel pushed over the opening scene";
    EXPECT_EQ(TuiGuang::getInstance()->getUILayer(), nullptr);
    EXPECT_EQ(host().director()->getRunningScene()->getChildren().at(0)->getDescription(), "MainScene");
}

}  // namespace
