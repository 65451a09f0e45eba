// Apple3: the belt as built (cup, monster, cup, monster) and its steps (one place in 0.8 s, a new item
// in at the right, the items left of the screen removed); a press while the belt moves only clicks; a
// press on a monster pulls its face, says "nojuce", counts nothing and lets the belt go on; a press on
// a cup fills it and sends it to the row, the tenth to (950, 60); the prop reward stored at once the
// first time and the go button on a later completion; the loading scene's factory building Apple 1 and
// 2 with a physics world and Apple 3 without.
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/Apple3.h"
#include "Classes/Loading.h"
#include "tests/game/AppleTestSupport.h"

namespace {

using stage::Vec2;

class Apple3Test : public appletest::AppleTest {
protected:
    Apple3* openPlay() {
        Apple3* e = showEpisode(Apple3::create());
        wait(1.05);
        EXPECT_TRUE(e->isMentorShown());
        tapNothing();
        wait(1.05);
        EXPECT_TRUE(e->canTap());
        EXPECT_TRUE(e->isConveyorReady()) << "the belt starts after the opening talk";
        effectsPlayed();
        voicesPlayed();
        return e;
    }
    // Runs until the belt is idle again with touch open.
    void untilIdle(Apple3* e) {
        runUntil([&] { return !e->isConveyorRunning() && e->canTap(); }, 6.0);
    }
    // Fills every cup that comes until `cups` are full.
    void fill(Apple3* e, int cups) {
        while (e->getProgress() < cups) {
            untilIdle(e);
            e->tapButton();
            host().step(1);
        }
    }
};

}  // namespace

TEST_F(Apple3Test, TheBeltStartsCupMonsterCupMonsterAndStepsOnePlaceAtATime) {
    Apple3* e = openPlay();
    const std::deque<WuTi>& q = e->getConveyorQueue();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_TRUE(q[0].isCup);
    EXPECT_FALSE(q[1].isCup);
    EXPECT_TRUE(q[1].monster == 1 || q[1].monster == 2);
    EXPECT_TRUE(q[2].isCup);
    EXPECT_FALSE(q[3].isCup);
    stage::Sprite* second = q[1].sprite;
    ASSERT_TRUE(runUntil([&] { return e->isConveyorRunning(); }, 3.0));
    EXPECT_EQ(e->getItemCount(), 5) << "a new item entered at the right";
    EXPECT_EQ(q.size(), 4u);
    EXPECT_EQ(q.front().sprite, second);
    wait(0.85);
    EXPECT_FALSE(e->isConveyorRunning());
    EXPECT_NEAR(second->getParent()->convertToWorldSpace(second->getPosition()).x, Apple3::kSpoutX, 0.01f);
    EXPECT_EQ(count(effectsPlayed(), "a7.wav"), 1);
    // A press while the belt moves only clicks.
    ASSERT_TRUE(runUntil([&] { return e->isConveyorRunning(); }, 3.0));
    e->tapButton();
    EXPECT_EQ(e->getProgress(), 0);
    EXPECT_TRUE(e->canTap());
    const std::vector<std::string> effects = effectsPlayed();
    EXPECT_EQ(count(effects, "dianjiqi.wav"), 1);
    EXPECT_EQ(count(effects, "liushui.wav"), 0);
    // Items that have gone off the left edge are removed.
    for (int steps = 0; steps < 6; ++steps) untilIdle(e), wait(2.6);
    for (stage::Sprite* item : e->getConveyorItems()) {
        EXPECT_GE(item->getParent()->convertToWorldSpace(item->getPosition()).x, -100.0f);
    }
}

TEST_F(Apple3Test, APressOnAMonsterPullsItsFaceAndTheBeltGoesOn) {
    Apple3* e = openPlay();
    ASSERT_TRUE(runUntil([&] { return e->isConveyorRunning(); }, 3.0));
    untilIdle(e);
    ASSERT_FALSE(e->getConveyorQueue().front().isCup);
    e->tapButton();
    EXPECT_EQ(e->getProgress(), 0);
    EXPECT_TRUE(e->canTap());
    EXPECT_TRUE(e->isConveyorReady());
    EXPECT_EQ(voicesPlayed(), (std::vector<std::string>{"nojuce"}));
    EXPECT_NE(e->getConveyorQueue().front().sprite->getNumberOfRunningActions(), 0u) << "the face plays";
}

TEST_F(Apple3Test, TenCupsLineUpAlongTheBottomAndTheRewardIsStoredAtOnceOnlyTheFirstTime) {
    Apple3* e = openPlay();
    fill(e, 1);
    EXPECT_FALSE(e->canTap());
    EXPECT_FALSE(e->isConveyorReady()) << "the belt halts while a cup fills";
    fill(e, 10);
    runUntil([&] { return e->getFilledCupCount() == 10 && !e->getFilledCup(10)->getNumberOfRunningActions(); }, 4.0);
    EXPECT_EQ(e->getFilledCup(10)->getPosition(), (Vec2{950.0f, 60.0f}));
    EXPECT_EQ(e->getFilledCup(1)->getPosition(), (Vec2{50.0f, 60.0f}));
    // The story is recorded and stored the moment the tenth cup is filled, before the closing talk.
    EXPECT_TRUE(game()->pass[3]);
    EXPECT_TRUE(game()->light[3]);
    EXPECT_FALSE(game()->lock[3]);
    EXPECT_TRUE(std::filesystem::exists(writable() / "savedata")) << "stored at once";
    EXPECT_EQ(e->getRewardLayer(), nullptr);
    // The number voice, the closing talk (1.0 s, 3.5 s to the second line, 3.0 s to the leave), and
    // still the reward of a first completion.
    wait(0.5 + 1.0 + 3.5 + 3.0 + 1.1);
    EXPECT_NE(e->getRewardLayer(), nullptr);
    EXPECT_EQ(e->getGoButton(), nullptr);

    // A second completion shows the go button and leaves the flags as they are.
    game()->light[3] = false;
    Apple3* again = showEpisode(Apple3::create());
    wait(1.05);
    tapNothing();
    wait(1.05);
    fill(again, 10);
    EXPECT_TRUE(runUntil([&] { return again->getGoButton() != nullptr; }, 12.0));
    EXPECT_EQ(again->getRewardLayer(), nullptr);
    EXPECT_FALSE(game()->light[3]);
}

// The loading scene's factory: Apple 1 and 2 in a scene with a physics world that they were handed,
// Apple 3 in a plain one.
TEST_F(Apple3Test, TheFactoryBuildsApple1And2WithAPhysicsWorldAndApple3Without) {
    struct Row {
        SceneType type;
        bool physics;
    };
    for (const Row& row : {Row{SCENE_APPLE1, true}, Row{SCENE_APPLE2, true}, Row{SCENE_APPLE3, false}}) {
        SCOPED_TRACE(static_cast<int>(row.type));
        stage::RefPtr<stage::Scene> scene = Loading::getScene(row.type);
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->getChildren().size(), 1u);
        auto* layer = dynamic_cast<AppleLayer*>(scene->getChildren().front().get());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(scene->getPhysicsWorld() != nullptr, row.physics);
        EXPECT_EQ(layer->getPhysicsWorld(), scene->getPhysicsWorld());
    }
}
