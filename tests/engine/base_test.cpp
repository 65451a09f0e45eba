// engine/base: reference counting (the last owner deletes, conversion to a base, detach), affine
// transforms (composition order, inverse, a singular one inverting to the identity), rectangles whose
// edges count as inside, log lines longer than its stack buffer, the string helpers, and the
// main-thread task queue (post order, a task posted while the queue runs waits for the next run).
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Strings.h"
#include "engine/base/TaskQueue.h"
#include "engine/base/Types.h"

#include <climits>
#include <thread>

using namespace stage;

namespace {

// Adds one to the caller's counter from its destructor, so a test can still see the deletion once
// the object is gone. The counter must outlive the object.
struct Counted : Ref {
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int* deaths_;
};
// Gives the tests a type whose RefPtr has to convert to a RefPtr of its base.
struct Derived : Counted {
    using Counted::Counted;
};

// Compares with a tolerance, because a rotation in floats need not land on exact values.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

}  // namespace

TEST(RefPtr, DeletesWhenTheLastOwnerLetsGo) {
    int deaths = 0;
    {
        RefPtr<Counted> a = makeRef<Counted>(&deaths);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        RefPtr<Counted> b = a;
        EXPECT_EQ(a->getReferenceCount(), 2u);
        a.reset();
        EXPECT_EQ(deaths, 0);
        // A move hands over b's reference without adding one: b ends up empty and the count stays
        // 1.
        RefPtr<Counted> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(c->getReferenceCount(), 1u);
    }
    // c was the last owner and went out of scope at the brace. Exactly 1 also rules out a second
    // deletion.
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, ConvertsToBaseAndDetaches) {
    int deaths = 0;
    RefPtr<Derived> d = makeRef<Derived>(&deaths);
    RefPtr<Counted> base = d;
    EXPECT_EQ(base->getReferenceCount(), 2u);
    d.reset();
    // detach() gives up the pointer without dropping its reference, so the count stays 1 and the
    // test must call release() itself.
    Counted* raw = base.detach();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    raw->release();
    EXPECT_EQ(deaths, 1);
}

TEST(AffineTransform, ComposesAndInverts) {
    // Scale, then rotate clockwise by 90, then translate.
    AffineTransform t = AffineTransform::scale(2, 3)
                            .concat(AffineTransform::rotation(90))
                            .concat(AffineTransform::translation(10, 20));
    // (1, 0) -> (2, 0) -> clockwise 90 turns +x to -y -> (0, -2) -> (10, 18)
    expectNear(t.apply(Vec2{1, 0}), Vec2{10, 18});
    expectNear(t.inverted().apply(Vec2{10, 18}), Vec2{1, 0});
    EXPECT_EQ(AffineTransform::scale(0, 0).inverted(), AffineTransform::IDENTITY);

    // Clockwise, (4, 0) goes to (0, -4) and (0, 2) to (2, 0), so the bounding box is 2 wide and 4
    // high.
    Rect box = AffineTransform::rotation(90).apply(Rect{0, 0, 4, 2});
    EXPECT_NEAR(box.size.width, 2, 1e-4f);
    EXPECT_NEAR(box.size.height, 4, 1e-4f);
}

TEST(Rect, EdgesAreInside) {
    Rect r{10, 10, 20, 10};
    struct Case { Vec2 p; bool inside; } cases[] = {
        {{10, 10}, true}, {{30, 20}, true}, {{20, 15}, true}, {{9.9f, 15}, false}, {{20, 20.1f}, false}};
    for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    // r ends at (30, 20), so the two share just that corner; starting at x = 31 leaves a gap.
    EXPECT_TRUE(r.intersectsRect(Rect{30, 20, 5, 5}));
    EXPECT_FALSE(r.intersectsRect(Rect{31, 20, 5, 5}));
}

TEST(Log, FormatsAndCapturesLongLines) {
    ScopedLogCapture capture;
    log("FUNCTION:%s LINE:%d", "init", 42);
    std::string longText(2000, 'x');
    // The newline ends the message and is not part of the captured line.
    log("%s\n", longText.c_str());
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "FUNCTION:init LINE:42");
    EXPECT_EQ(capture.lines()[1], longText);
}

TEST(Strings, LeadingIntegerAndPaths) {
    struct Case { const char* text; long value; } cases[] = {
        {"12", 12}, {"12abc", 12}, {"abc", 0}, {"-3", -3}, {" 7", 7}, {"", 0}, {"99999999999999999999999", LONG_MAX}};
    for (const Case& c : cases) EXPECT_EQ(leadingInteger(c.text), c.value) << c.text;
    EXPECT_EQ(directoryOf("mouse/1/a.xml"), "mouse/1/");
    EXPECT_EQ(directoryOf("a.xml"), "");
    EXPECT_EQ(baseNameOf("mouse/1/a.xml"), "a.xml");
    // The zeros are literal text before %d, not a field width, so 10 gives 0010.
    EXPECT_EQ(formatString("main/deng00%d.png", 10), "main/deng0010.png");
}

TEST(TaskQueue, RunsInPostOrderAndDefersTasksPostedWhileRunning) {
    TaskQueue queue;
    std::vector<int> order;
    std::thread worker([&] {
        // i is captured by value, since the tasks run after the loop has ended.
        for (int i = 0; i < 3; ++i) queue.post([&order, i] { order.push_back(i); });
    });
    // Joining first puts the worker's three tasks ahead of the next post.
    worker.join();
    queue.post([&] { queue.post([&] { order.push_back(99); }); });
    // Three worker tasks plus the outer one make 4; the inner task that adds 99 is left for the
    // second run.
    EXPECT_EQ(queue.runPending(), 4u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(order.back(), 99);
}
