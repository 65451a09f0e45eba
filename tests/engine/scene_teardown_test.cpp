// Removing many timers and updates one target at a time: what is left keeps its order and timing,
// what was removed is really gone (never called again, its target released), also when the removals
// happen in the middle of a frame; and the memory of a scene left behind goes back to the system.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

using namespace stage;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A target that counts how many of its kind are alive.
class Counted : public Ref {
public:
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }

private:
    int* alive_;
};

struct Targets {
    int alive = 0;
    std::vector<RefPtr<Counted>> refs;
    explicit Targets(int n) {
        for (int i = 0; i < n; ++i) refs.push_back(makeRef<Counted>(&alive));
    }
};

// Which targets are removed before the frame, by index out of 10.
struct RemovalCase {
    const char* name;
    std::vector<int> removed;
};

class SchedulerRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(SchedulerRemoval, TheRestFireInScheduleOrderAndTheRemovedAreReleased) {
    const RemovalCase& c = GetParam();
    Scheduler scheduler;
    Targets targets(10);
    std::vector<int> fired;
    for (int i = 0; i < 10; ++i) {
        scheduler.schedule([&fired, i](float) { fired.push_back(i); }, targets.refs[i].get(), 0.0f, kRepeatForever, 0.0f,
                           false, "tick");
        scheduler.scheduleUpdate([&fired, i](float) { fired.push_back(100 + i); }, targets.refs[i].get(), 10 - i, false);
    }
    for (int i : c.removed) scheduler.unscheduleAllForTarget(targets.refs[i].get());
    // The scheduler holds nothing of the removed targets any more: dropping our reference frees them.
    for (int i : c.removed) targets.refs[i] = nullptr;
    EXPECT_EQ(targets.alive, 10 - static_cast<int>(c.removed.size()));
    EXPECT_EQ(scheduler.timerCount(), 10 - c.removed.size());

    // A late arrival goes after the survivors of equal priority and before the lower ones.
    int alive = 0;
    RefPtr<Counted> late = makeRef<Counted>(&alive);
    scheduler.scheduleUpdate([&fired](float) { fired.push_back(999); }, late.get(), 5, false);

    scheduler.update(kFrame);
    std::vector<int> expected;
    for (int i = 0; i < 10; ++i) {
        if (targets.refs[i]) expected.push_back(i);
    }
    // Updates by priority (10 - i): the highest index first; the late one after priority 5.
    for (int i = 9; i >= 0; --i) {
        if (targets.refs[i]) expected.push_back(100 + i);
        if (i == 5) expected.push_back(999);
    }
    EXPECT_EQ(fired, expected);
    for (int i = 0; i < 10; ++i) {
        if (targets.refs[i]) {
            EXPECT_TRUE(scheduler.isScheduled("tick", targets.refs[i].get())) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, SchedulerRemoval,
                         ::testing::Values(RemovalCase{"None", {}}, RemovalCase{"First", {0}},
                                           RemovalCase{"EveryOther", {0, 2, 4, 6, 8}},
                                           RemovalCase{"AllButOneBackwards", {9, 8, 7, 6, 5, 4, 3, 2, 1}},
                                           RemovalCase{"All", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SchedulerTeardown, ManyTargetsGoOneByOneAndNothingOfThemIsLeft) {
    // Enough targets that the removed entries are swept several times along the way.
    Scheduler scheduler;
    Targets targets(1000);
    int calls = 0;
    for (auto& t : targets.refs) {
        scheduler.schedule([&calls](float) { ++calls; }, t.get(), 0.0f, kRepeatForever, 0.0f, false, "a");
        scheduler.schedule([&calls](float) { ++calls; }, t.get(), 0.0f, kRepeatForever, 0.0f, false, "b");
        scheduler.scheduleUpdate([&calls](float) { ++calls; }, t.get(), 0, false);
    }
    scheduler.update(kFrame);
    EXPECT_EQ(calls, 3000);
    // Pause all, then remove all but the last ten, interleaving a frame halfway.
    for (auto& t : targets.refs) scheduler.pauseTarget(t.get());
    for (size_t i = 0; i < 990; ++i) {
        scheduler.unscheduleAllForTarget(targets.refs[i].get());
        EXPECT_FALSE(scheduler.isScheduled("a", targets.refs[i].get()));
        EXPECT_FALSE(scheduler.isTargetPaused(targets.refs[i].get()));
        targets.refs[i] = nullptr;
        if (i == 500) scheduler.update(kFrame);
    }
    EXPECT_EQ(targets.alive, 10);
    EXPECT_EQ(scheduler.timerCount(), 20u);
    calls = 0;
    scheduler.update(kFrame);
    EXPECT_EQ(calls, 0) << "the survivors are still paused";
    for (size_t i = 990; i < 1000; ++i) {
        EXPECT_TRUE(scheduler.isTargetPaused(targets.refs[i].get()));
        scheduler.resumeTarget(targets.refs[i].get());
    }
    scheduler.update(kFrame);
    EXPECT_EQ(calls, 30);
}

TEST(SchedulerTeardown, RemovalsDuringTheFrameTakeEffectAtOnceAndReleaseAfterIt) {
    Scheduler scheduler;
    Targets targets(3);
    std::vector<int> fired;
    Counted* first = targets.refs[0].get();
    Counted* second = targets.refs[1].get();
    // The first timer removes the second target and itself; the second must not fire, and no target
    // may die while the frame still walks the list.
    scheduler.schedule(
        [&](float) {
            fired.push_back(0);
            scheduler.unscheduleAllForTarget(second);
            scheduler.unscheduleAllForTarget(first);
            EXPECT_EQ(targets.alive, 3);
            EXPECT_FALSE(scheduler.isScheduled("t", second));
            EXPECT_EQ(scheduler.timerCount(), 1u);
        },
        first, 0.0f, kRepeatForever, 0.0f, false, "t");
    for (int i = 1; i < 3; ++i) {
        scheduler.schedule([&fired, i](float) { fired.push_back(i); }, targets.refs[i].get(), 0.0f, kRepeatForever, 0.0f,
                           false, "t");
    }
    targets.refs[0] = nullptr;
    targets.refs[1] = nullptr;
    scheduler.update(kFrame);
    EXPECT_EQ(fired, (std::vector<int>{0, 2}));
    EXPECT_EQ(targets.alive, 1) << "released once the frame is over";
}

TEST(SchedulerTeardown, ReplacingTheTimerThatHoldsTheLastReferenceKeepsTheTarget) {
    Scheduler scheduler;
    int alive = 0;
    Counted* target = nullptr;
    {
        RefPtr<Counted> ref = makeRef<Counted>(&alive);
        target = ref.get();
        scheduler.schedule([](float) {}, target, 1.0f, kRepeatForever, 0.0f, false, "k");
    }
    ASSERT_EQ(alive, 1);
    int fired = 0;
    scheduler.schedule([&fired](float) { ++fired; }, target, 0.0f, 0, 0.0f, false, "k");
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(scheduler.timerCount(), 1u);
    scheduler.update(kFrame);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(alive, 0) << "a one-shot timer lets its target go when it is done";
}

// --- Memory after a scene change ------------------------------------------------------------------
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZG_OWN_ALLOCATOR 1  // the sanitizers bring their own allocator, which keeps what it likes
#endif

size_t residentBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<size_t>(resident) * 4096;
}

// A node carrying a couple of kilobytes, written so that they are resident.
class HeavyNode : public Node {
public:
    HeavyNode() : payload_(2048, 'x') {}

private:
    std::vector<char> payload_;
};

TEST(SceneChangeMemory, TheOldScenesMemoryGoesBackToTheSystem) {
#if defined(ZG_OWN_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer's allocator decides what it returns";
#endif
    Director* director = Director::getInstance();
    {
        RefPtr<Scene> heavy = Scene::create();
        for (int i = 0; i < 10000; ++i) heavy->addChild(makeRef<HeavyNode>());
        director->runWithScene(heavy);
    }
    director->mainLoop(kFrame);
    // Memory allocated after the scene keeps the top of the heap in use, so freeing the scene alone
    // returns nothing by itself: the freed pages sit inside the heap.
    auto pin = std::make_unique<std::vector<char>>(64, 'p');
    size_t before = residentBytes();
    director->replaceScene(Scene::create());
    director->mainLoop(kFrame);
    size_t after = residentBytes();
    EXPECT_GT(before, after + 10 * 1024 * 1024) << "resident " << before / 1024 << " KB before, " << after / 1024 << " KB after";
    Director::resetInstance();
}

}  // namespace
