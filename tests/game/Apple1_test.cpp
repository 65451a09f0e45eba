// Apple1: the release line at x 725 (no error voice, the apple falls into the basket and is counted
// with its number and praise); an apple let go left of it (error voices numbered by the counter the
// Mouse and Apple episodes share, the raise below y 35, the re-drop of the last dropped apple from an
// empty touch); the basket rows in play by progress (a table); the hint only while touch is open; the
// replaced apple's body leaving the world at once; the last apple counted while the child has called
// the guide (the closing waits for the guide, touch shut until the go button).
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/Apple1.h"
#include "tests/game/AppleTestSupport.h"

namespace {

using stage::Vec2;

class Apple1Test : public appletest::AppleTest {
protected:
    // Past the boy (1.0 s), the shake (0.5 s), the guide down (1.0 s), its voice cut short, back up.
    Apple1* openPlay() {
        Apple1* e = showPhysicsEpisode(Apple1::create());
        wait(1.0 + 0.5 + 1.05);
        EXPECT_TRUE(e->isMentorShown());
        tapNothing();
        wait(1.05);
        EXPECT_EQ(e->getState(), Apple1::PLAYING);
        EXPECT_TRUE(e->canTap());
        effectsPlayed();
        voicesPlayed();
        return e;
    }
    // The point a child touches on apple i (the centre of its box).
    static Vec2 on(Apple1* e, int i) { return worldCentre(e->getApple(i)); }
};

}  // namespace

TEST_F(Apple1Test, AnAppleDraggedPastTheReleaseLineFallsIntoTheBasketAndIsCounted) {
    Apple1* e = openPlay();
    host().drag(on(e, 0), {800.0f, 300.0f}, 0.4);
    EXPECT_EQ(e->getCurrentApple(), nullptr) << "let go at x 725 or more";
    EXPECT_EQ(e->getFallingAppleCount(), 1u);
    ASSERT_TRUE(runUntil([&] { return e->getProgress() == 1; }, 3.0));
    EXPECT_EQ(e->getApple(0)->getPosition(), Apple1::kBasketSlots[0]);
    EXPECT_EQ(e->getFallingAppleCount(), 0u);
    EXPECT_EQ(e->getPhysicsWorld()->getBody(e->getApple(0)), nullptr) << "a counted apple keeps no body";
    EXPECT_FALSE(e->canTap()) << "locked while the number shows";
    wait(1.6);
    EXPECT_TRUE(e->canTap());
    const std::vector<std::string> voices = voicesPlayed();
    EXPECT_EQ(voices, (std::vector<std::string>{"number1", "a_right2"}));
    const std::vector<std::string> effects = effectsPlayed();
    EXPECT_EQ(count(effects, "dianpingguo.wav"), 1);
    EXPECT_EQ(count(effects, "jinkuang.wav"), 1);
}

TEST_F(Apple1Test, AnAppleLetGoLeftOfTheBasketScoldsWithTheSharedCounterAndCanBeDroppedAgainFromAnEmptyTouch) {
    StoryLayer::resetErrorCount();
    Apple1* e = openPlay();
    host().drag(on(e, 0), {400.0f, 20.0f}, 0.3);  // let go below y 35: raised by 35 first
    stage::Sprite* dropped = e->getCurrentApple();
    ASSERT_NE(dropped, nullptr) << "the dropped apple stays the one under the next touch";
    EXPECT_NEAR(dropped->getPositionY(), 55.0f, 6.0f);
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"a_error1"}));
    EXPECT_EQ(StoryLayer::getErrorCount(), 1);
    stage::PhysicsWorld* world = e->getPhysicsWorld();
    ASSERT_NE(world->getBody(dropped), nullptr);
    wait(2.0);  // it lies on the ground
    EXPECT_EQ(e->getProgress(), 0);

    // A plain tap on empty ground drops that apple again with the next error voice: a new apple
    // replaces it, and the old one's body has left the world with it.
    const size_t bodiesBefore = world->getAllBodies().size();
    tapAt({700.0f, 150.0f});
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"a_error2"}));
    stage::Sprite* again = e->getCurrentApple();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, dropped);
    EXPECT_EQ(e->getApple(0), again);
    EXPECT_EQ(world->getAllBodies().size(), bodiesBefore) << "the replaced apple's body is gone, the new one in";
    EXPECT_EQ(e->getFallingAppleCount(), 1u);

    // A drag from empty ground pulls it to the finger; over the release line it is let go.
    host().drag({700.0f, 150.0f}, {800.0f, 300.0f}, 0.4);
    ASSERT_TRUE(runUntil([&] { return e->getProgress() == 1; }, 3.0));
    EXPECT_EQ(e->getCurrentApple(), nullptr);
    EXPECT_EQ(StoryLayer::getErrorCount(), 2) << "the release over the basket scolds no one";
}

TEST_F(Apple1Test, TheBasketRowsInPlayGrowWithTheApplesCounted) {
    struct Row {
        int progress;
        int rows;
    };
    const Row table[] = {{0, 2}, {3, 2}, {4, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 5}, {10, 1}};
    stage::RefPtr<Apple1> e = Apple1::create();
    ASSERT_TRUE(e);
    for (const Row& row : table) {
        // Count apples into the basket by hand until progress is reached.
        while (e->getProgress() < row.progress) e->appleInBasket(e->getProgress());
        EXPECT_EQ(e->rowsInPlay(), row.rows) << "progress " << row.progress;
    }
}

TEST_F(Apple1Test, AnAppleOnlyInARowNotYetInPlayIsNotCounted) {
    Apple1* e = openPlay();
    // Row 3 (810..932, 196..254) counts only from seven apples on: an apple held there stays uncounted.
    host().touchDown(on(e, 1).x, on(e, 1).y);
    host().touchMove(700.0f, 220.0f);
    host().touchMove(850.0f, 220.0f);  // x 700 when this move began: not yet let go
    host().step(2);
    EXPECT_EQ(e->getProgress(), 0);
    EXPECT_NE(e->getCurrentApple(), nullptr);
    host().touchUp(850.0f, 220.0f);
}

TEST_F(Apple1Test, TheHintShakesATreeAppleOnlyWhileTouchIsOpen) {
    Apple1* e = showPhysicsEpisode(Apple1::create());
    // The opening: touch locked through the boy's voice; more than 4 s pass, no tree apple glows.
    wait(0.9);
    auto glowing = [&] {
        int n = 0;
        for (int i = 0; i < 10; ++i) n += e->getApple(i)->getChildByTag(Apple1::LIGHT_TAG) != nullptr;
        return n;
    };
    EXPECT_EQ(glowing(), 0);
    wait(0.2);
    EXPECT_EQ(glowing(), 10) << "all apples shake after the boy's voice";
    wait(1.7);
    EXPECT_EQ(glowing(), 0);
    // The guide talks (touch locked) for its whole voice: still nothing.
    EXPECT_FALSE(e->canTap());
    wait(0.5);
    EXPECT_EQ(glowing(), 0);
    // Open touch and no touch for 4 s: one apple shakes.
    runUntil([&] { return e->canTap(); }, 5.0);
    wait(4.1);
    EXPECT_EQ(glowing(), 1);
    wait(1.7);
    EXPECT_EQ(glowing(), 0);
}

TEST_F(Apple1Test, TenApplesBringTheClosingLinesAndTheGoButtonToApple2) {
    Apple1* e = openPlay();
    for (int i = 0; i < 10; ++i) {
        host().drag(on(e, i), {800.0f, 300.0f}, 0.4);
        ASSERT_TRUE(runUntil([&] { return e->getProgress() == i + 1; }, 3.0)) << "apple " << i;
        wait(1.6);
    }
    EXPECT_EQ(e->getApple(9)->getPosition(), Apple1::kBasketSlots[9]);
    std::vector<std::string> voices = voicesPlayed();
    EXPECT_EQ(count(voices, "number10"), 1);
    EXPECT_EQ(count(voices, "a_right1"), 1) << "praise after apples 4 and 9, none after the tenth";
    EXPECT_EQ(voices.back(), "apple1_boy2");
    effectsPlayed();
    wait(5.0);
    EXPECT_EQ(count(effectsPlayed(), "apple1_3_1.wav"), 1);
    EXPECT_EQ(e->getGoButton(), nullptr);
    wait(3.05);
    ASSERT_NE(e->getGoButton(), nullptr);
    EXPECT_TRUE(e->canTap());
    tapAt({100.0f, 100.0f});
    EXPECT_EQ(game()->currentScene, SCENE_APPLE2);
}

TEST_F(Apple1Test, TheLastAppleCountedWhileTheGuideTalksLeavesTheClosingWholeAndTouchShutUntilTheGoButton) {
    Apple1* e = openPlay();
    for (int i = 0; i < 9; ++i) e->appleInBasket(i);
    wait(1.6);
    ASSERT_EQ(e->getProgress(), 9);
    ASSERT_TRUE(e->canTap());
    // The last apple let go high over the basket; while it falls the child calls the guide.
    host().drag(on(e, 9), {800.0f, 520.0f}, 0.3);
    tapAt({950.0f, 500.0f});
    ASSERT_TRUE(runUntil([&] { return e->getProgress() == 10; }, 3.0));
    voicesPlayed();
    effectsPlayed();
    bool openedEarly = false;
    for (int frame = 0; frame < 60 * 14 && !e->getGoButton(); ++frame) {
        host().step(1);
        openedEarly = openedEarly || (e->canTap() && !e->getGoButton());
    }
    ASSERT_NE(e->getGoButton(), nullptr);
    EXPECT_FALSE(openedEarly) << "a touch could have left for Apple 2 before the closing lines";
    const std::vector<std::string> voices = voicesPlayed();
    EXPECT_EQ(count(voices, "apple1_boy2"), 1);
    const auto boy = std::find(voices.begin(), voices.end(), "apple1_boy2");
    ASSERT_NE(boy, voices.end());
    EXPECT_EQ(std::find(boy, voices.end(), "KDNULLSOUND"), voices.end()) << "the boy's line cut short by the guide";
    EXPECT_EQ(count(effectsPlayed(), "apple1_3_1.wav"), 1);
}
