// The tutorial overlay: which touches reach the room, where the spot goes, and the overlay reused by
// the next main scene.
#include "Classes/TeachLayer.h"

#include <gmock/gmock.h>

#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture2D.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/game/GameTestSupport.h"

namespace {

// The spot's frame: 10 x 10 points, so the spot (scaled by 3) covers 30 x 30 around its centre.
constexpr float kFrameSide = 10.0f;
constexpr float kHalfSpot = 15.0f;

class TeachLayerTest : public gametest::GameTest {
protected:
    TeachLayerTest() {
        TeachLayer::destroyInstance();
        stage::RefPtr<stage::Texture2D> texture = stage::Texture2D::createWithImage(
            stage::Image::fromStraightRgba(10, 10, std::vector<uint8_t>(400, 255)), "main_tanhao");
        stage::SpriteFrameCache::getInstance().addSpriteFrame(
            stage::SpriteFrame::createWithTexture(texture, stage::Rect(0, 0, kFrameSide, kFrameSide)), TeachLayer::kSpotFrame);
        showMainScene();
    }
    ~TeachLayerTest() override { TeachLayer::destroyInstance(); }

    // A stand-in for the main scene: a room that counts the touches it hears, and the overlay on top.
    void showMainScene() {
        if (overlay()->getParent()) {
            // The previous main scene goes the way the game lets it go: another scene replaces it
            // (the engine cleans it up) and it is released.
            host().director()->replaceScene(stage::Scene::create());
            host().step(1);
        }
        stage::RefPtr<stage::Scene> scene = stage::Scene::create();
        stage::RefPtr<stage::Layer> room = stage::Layer::create();
        stage::RefPtr<stage::EventListenerTouchOneByOne> listener = stage::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](stage::Touch*, stage::Event*) {
            ++roomTouches;
            return true;
        };
        host().eventDispatcher()->addEventListenerWithSceneGraphPriority(listener, room.get());
        scene->addChild(room);
        scene->addChild(TeachLayer::getInstance(), 20);
        host().director()->replaceScene(scene);
        host().step(1);
    }
    TeachLayer* overlay() { return TeachLayer::getInstance(); }
    stage::Vec2 spotCentre() { return overlay()->getSpotlight()->getPosition(); }

    int roomTouches = 0;
};

TEST_F(TeachLayerTest, OnlyTouchesInsideTheSpotReachTheRoom) {
    overlay()->beginTeach();
    overlay()->teach();  // spot 0, the story button
    const stage::Vec2 spot = spotCentre();
    ASSERT_EQ(spot, stage::Vec2(972, 52));

    struct Tap {
        const char* what;
        stage::Vec2 at;
        bool reachesRoom;
    };
    for (const Tap& t : {Tap{"far away", {100, 400}, false},
                         Tap{"just outside the spot", {spot.x + kHalfSpot + 1, spot.y}, false},
                         Tap{"on the spot's edge", {spot.x - kHalfSpot, spot.y + kHalfSpot}, true},
                         Tap{"inside the spot", spot, true}}) {
        roomTouches = 0;
        host().tap(t.at.x, t.at.y);
        EXPECT_EQ(roomTouches, t.reachesRoom ? 1 : 0) << t.what;
        // The stand-in room moves nothing on: the spot stays for the child to tap.
        EXPECT_TRUE(overlay()->getSpotlight()->isVisible()) << t.what << ": a pass alone leaves the spot";
        EXPECT_EQ(spotCentre(), spot) << t.what;
    }

    // While the spot is hidden (a table slides) no touch gets through, not even where it was.
    overlay()->hideSpot();
    EXPECT_FALSE(overlay()->getSpotlight()->isVisible());
    roomTouches = 0;
    host().tap(spot.x, spot.y);
    EXPECT_EQ(roomTouches, 0);
}

// After a table has slid back the spot shows again on what is to be tapped: a cell's spot goes back
// to its button (and the button's table, sliding out again, counts on to the cell), a button's spot
// stays on the button.
TEST_F(TeachLayerTest, TeachAgainShowsTheSpotOnTheButtonOfTheTableThatWentBack) {
    struct Case {
        const char* what;
        int32_t step;
        int hintsShown;  // teach() calls before the table went back
        stage::Vec2 again;
        int hintIndexAfter;
    } const cases[] = {
        {"story button", 0, 1, {972, 52}, 1},
        {"story cell: back to the story button", 0, 2, {972, 52}, 1},
        {"character button", 2, 1, {53, 61}, 3},
        {"character cell: back to the character button", 2, 2, {53, 61}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game::getInstance()->teachStep = c.step;
        overlay()->beginTeach();
        for (int i = 0; i < c.hintsShown; ++i) overlay()->teach();
        overlay()->hideSpot();
        overlay()->teachAgain();
        EXPECT_TRUE(overlay()->getSpotlight()->isVisible());
        EXPECT_EQ(spotCentre(), c.again);
        EXPECT_EQ(overlay()->getHintIndex(), c.hintIndexAfter);
        // Again and again: the same spot, wherever the child lets the table go.
        overlay()->teachAgain();
        EXPECT_EQ(spotCentre(), c.again);
        overlay()->teach();
        EXPECT_EQ(spotCentre(), overlay()->getHintPosition(c.step + 1)) << "the table out again: its cell";
    }

    // Outside the tutorial neither hides nor shows anything.
    overlay()->endTeach();
    overlay()->hideSpot();
    EXPECT_TRUE(overlay()->getSpotlight()->isVisible());
    overlay()->getSpotlight()->setVisible(false);
    overlay()->teachAgain();
    EXPECT_FALSE(overlay()->getSpotlight()->isVisible());
}

TEST_F(TeachLayerTest, TeachMovesTheSpotThroughTheHintsOnlyWhileTeaching) {
    Game::getInstance()->teachStep = 0;
    overlay()->teach();
    EXPECT_EQ(overlay()->getHintIndex(), 0) << "nothing before beginTeach";

    overlay()->beginTeach();
    const std::vector<stage::Vec2> hints = {{972, 52}, {410, 57}, {53, 61}, {163, 49}};
    for (size_t i = 0; i < hints.size(); ++i) {
        overlay()->getSpotlight()->setVisible(false);
        overlay()->teach();
        EXPECT_EQ(spotCentre(), hints[i]) << "hint " << i;
        EXPECT_TRUE(overlay()->getSpotlight()->isVisible());
    }
    // The unused positions and everything past the twentieth are (0, 0); none is read from outside
    // the table.
    for (int i = 4; i < 30; ++i) {
        overlay()->teach();
        EXPECT_EQ(spotCentre(), stage::Vec2::ZERO) << "hint " << i;
    }
    EXPECT_EQ(overlay()->getHintIndex(), 30);

    overlay()->endTeach();
    overlay()->teach();
    EXPECT_EQ(overlay()->getHintIndex(), 30);
}

TEST_F(TeachLayerTest, StartsAtTheSavedStep) {
    TeachLayer::destroyInstance();
    Game::getInstance()->teachStep = 2;
    showMainScene();
    overlay()->beginTeach();
    overlay()->teach();
    EXPECT_EQ(spotCentre(), stage::Vec2(53, 61)) << "the character button";
}

TEST_F(TeachLayerTest, TheNextMainSceneGetsTheSameWorkingOverlay) {
    TeachLayer* first = overlay();
    first->beginTeach();
    first->teach();
    // The first main scene goes (cleaned up by the engine) and a new one adds the overlay.
    showMainScene();
    EXPECT_EQ(overlay(), first);
    ASSERT_EQ(first->getScene(), host().director()->getRunningScene());
    roomTouches = 0;
    host().tap(100, 400);
    EXPECT_EQ(roomTouches, 0) << "the overlay still stops touches outside the spot";
    overlay()->teach();
    host().tap(spotCentre().x, spotCentre().y);
    EXPECT_EQ(roomTouches, 1);
}

TEST_F(TeachLayerTest, DimsEverythingButTheEnlargedSpotPicture) {
    auto* clipper = dynamic_cast<stage::ClippingNode*>(overlay()->getChildren().at(0).get());
    ASSERT_NE(clipper, nullptr);
    EXPECT_TRUE(clipper->isInverted());
    // Just above zero: the picture's faint parts light the spot too, along their smooth edge.
    EXPECT_EQ(clipper->getAlphaThreshold(), TeachLayer::kSpotAlphaThreshold);
    EXPECT_GT(clipper->getAlphaThreshold(), 0.0f);
    EXPECT_LT(clipper->getAlphaThreshold(), 0.05f);
    EXPECT_EQ(clipper->getStencil(), overlay()->getSpotlight());
    EXPECT_EQ(overlay()->getSpotlight()->getResourceName(), TeachLayer::kSpotFrame);
    EXPECT_EQ(overlay()->getSpotlight()->getScale(), 3.0f);
    ASSERT_EQ(clipper->getChildrenCount(), 1u);
    EXPECT_EQ(clipper->getChildren()[0]->getOpacity(), 200);
}

TEST_F(TeachLayerTest, WithoutTheSpotPictureTheTutorialCanStillBeFollowed) {
    TeachLayer::destroyInstance();
    stage::SpriteFrameCache::getInstance().removeSpriteFrames();
    showMainScene();
    overlay()->beginTeach();
    overlay()->teach();
    host().tap(spotCentre().x, spotCentre().y);
    EXPECT_EQ(roomTouches, 1);
    EXPECT_TRUE(host().logContains("TeachLayer: no sprite frame main_tanhao.png"));
}

}  // namespace
