// Apple2: the world as built (shelf, hopper walls, screen edges, ten apple bodies that do not turn);
// touch open during the opening voice; two apples landing in one frame both counted; an apple that
// lies outside the count rectangle (bounced out over a wall) not counted and picked again; the
// crushing after ten and the go button to Apple 3, once, also when the last apple comes in while the
// child has called the guide.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/Apple2.h"
#include "tests/game/AppleTestSupport.h"

namespace {

using stage::Vec2;

class Apple2Test : public appletest::AppleTest {
protected:
    Apple2* showAndSettle() {
        Apple2* e = showPhysicsEpisode(Apple2::create());
        wait(0.5);
        return e;
    }
};

}  // namespace

TEST_F(Apple2Test, BuildsTheShelfTheHopperAndTenAppleBodiesThatDoNotTurn) {
    Apple2* e = showAndSettle();
    stage::PhysicsWorld* world = e->getPhysicsWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->getGravity(), (Vec2{0.0f, -100.0f}));
    EXPECT_EQ(world->getAllBodies().size(), 1u + 4u + 10u) << "screen edges, three walls and the shelf, ten apples";
    for (int i = 0; i < 10; ++i) {
        stage::PhysicsBody* body = world->getBody(e->getApple(i));
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->getMass(), 100.0f);
        EXPECT_FLOAT_EQ(body->getRestitution(), 0.0f);
        EXPECT_FLOAT_EQ(body->getFriction(), 1.0f);
        EXPECT_FALSE(body->isRotationEnabled());
    }
    EXPECT_TRUE(e->canTap()) << "touch is open while the boy speaks";
    EXPECT_EQ(e->getProgress(), 0) << "the pyramid on the shelf counts nothing";
}

TEST_F(Apple2Test, TwoApplesThatComeInTogetherAreBothCountedInOneFrame) {
    Apple2* e = showAndSettle();
    e->getApple(9)->setPosition({600.0f, 300.0f});
    e->getApple(8)->setPosition({700.0f, 300.0f});
    host().step(2);
    EXPECT_EQ(e->getProgress(), 2);
    EXPECT_TRUE(e->isDone(8));
    EXPECT_TRUE(e->isDone(9));
    ASSERT_NE(e->getNumberSprite(), nullptr);
    EXPECT_EQ(e->getNumberSprite()->getResourceName(), "apple_number2.png") << "the number shows the later count";
    EXPECT_FALSE(e->canTap());
}

TEST_F(Apple2Test, AnAppleOutsideTheCountRectangleIsNotCountedAndCanBePickedAgain) {
    Apple2* e = showAndSettle();
    // Over the right wall, outside the count rectangle (x 500..790): it falls beside the machine.
    e->getApple(9)->setPosition({850.0f, 300.0f});
    wait(4.5);  // past the boy and the guide's talk
    EXPECT_EQ(e->getProgress(), 0);
    EXPECT_FALSE(e->isDone(9));
    const Vec2 at = worldCentre(e->getApple(9));
    host().touchDown(at.x, at.y);
    EXPECT_EQ(e->getCurrentApple(), e->getApple(9));
    EXPECT_FALSE(e->getPhysicsWorld()->getBody(e->getApple(9))->isDynamic()) << "held, it follows the finger";
    host().touchMove(860.0f, 500.0f);
    host().touchMove(640.0f, 500.0f);
    host().touchMove(640.0f, 350.0f);  // into the release rectangle: let go at once
    EXPECT_EQ(e->getCurrentApple(), nullptr);
    host().touchUp(640.0f, 350.0f);
    ASSERT_TRUE(runUntil([&] { return e->getProgress() == 1; }, 3.0));
    EXPECT_EQ(count(effectsPlayed(), "jinjiqi.wav"), 1);
}

TEST_F(Apple2Test, TenApplesInTheHopperBringTheCrushingAndTheGoButton) {
    Apple2* e = showAndSettle();
    wait(4.1);  // past the boy and the guide's talk
    for (int i = 0; i < 10; ++i) e->getApple(i)->setPosition({520.0f + 25.0f * static_cast<float>(i), 260.0f + 5.0f * static_cast<float>(i)});
    host().step(2);
    EXPECT_EQ(e->getProgress(), 10);
    EXPECT_EQ(count(voicesPlayed(), "number10"), 1);
    wait(1.6);
    const std::vector<std::string> voices = voicesPlayed();
    EXPECT_EQ(count(voices, "APPLE2_BOY2"), 1);
    EXPECT_EQ(count(voices, "number10"), 0) << "already said in the frame they came in";
    for (const std::string& v : voices) EXPECT_NE(v.rfind("a_right", 0), 0u) << "no praise once ten are in: " << v;
    wait(1.0);
    ASSERT_NE(e->getCrushing(), nullptr);
    EXPECT_EQ(count(effectsPlayed(), "a3.wav"), 1);
    wait(0.5 + 1.4 + 0.6);
    ASSERT_NE(e->getGoButton(), nullptr);
    EXPECT_EQ(e->getGoButton()->getLocalZOrder(), 55);
    tapAt({100.0f, 100.0f});
    EXPECT_EQ(game()->currentScene, SCENE_APPLE3);
}

TEST_F(Apple2Test, TheLastAppleCountedWhileTheGuideTalksEndsTheEpisodeOnceAfterTheGuideHasGone) {
    Apple2* e = showAndSettle();
    wait(4.1);  // the boy, the guide down, its voice, back up
    ASSERT_TRUE(e->canTap());
    for (int i = 0; i < 9; ++i) e->getApple(i)->setPosition({520.0f + 25.0f * static_cast<float>(i), 260.0f});
    host().step(2);
    ASSERT_EQ(e->getProgress(), 9);
    wait(1.6);
    ASSERT_TRUE(e->canTap());
    // The child calls the guide while the last apple drops into the hopper.
    tapAt({950.0f, 500.0f});
    e->getApple(9)->setPosition({640.0f, 300.0f});
    host().step(2);
    ASSERT_EQ(e->getProgress(), 10);
    voicesPlayed();
    effectsPlayed();
    // The guide talks, its voice is cut by the closing line or the other way round, the guide goes up;
    // whatever the order, the closing line and the crushing come once and touch stays shut until the
    // go button.
    bool openedEarly = false;
    for (int frame = 0; frame < 60 * 12 && !e->getGoButton(); ++frame) {
        host().step(1);
        openedEarly = openedEarly || (e->canTap() && !e->getCrushing());
    }
    ASSERT_NE(e->getGoButton(), nullptr);
    EXPECT_FALSE(openedEarly) << "touch opened before the crushing";
    const std::vector<std::string> voices = voicesPlayed();
    EXPECT_EQ(count(voices, "APPLE2_BOY2"), 1);
    const size_t boy = std::find(voices.begin(), voices.end(), "APPLE2_BOY2") - voices.begin();
    for (size_t v = boy + 1; v < voices.size(); ++v) EXPECT_NE(voices[v], "KDNULLSOUND") << "the boy's line cut short";
    EXPECT_EQ(count(effectsPlayed(), "a3.wav"), 1) << "the crushing plays once";
    wait(3.0);
    int goButtons = 0;
    for (const auto& child : e->getChildren()) {
        auto* sprite = dynamic_cast<stage::Sprite*>(child.get());
        goButtons += sprite && sprite->getResourceName() == "button/button_go.png";
    }
    EXPECT_EQ(goButtons, 1);
}
