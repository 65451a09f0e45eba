// The game's random source: one seed replays one sequence, on every standard library, and the ranges
// are what they say (both ends of a whole-number range reached, a float range half-open).
#include <gtest/gtest.h>

#include "engine/base/Random.h"

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

using namespace stage;

namespace {

std::vector<int> draws(Random& random, int count, int low, int high) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(random.nextInt(low, high));
    return out;
}

}  // namespace

TEST(Random, OneSeedReplaysOneSequenceAndReseedingStartsItAgain) {
    Random a(42), b(42), c(43);
    const std::vector<int> first = draws(a, 50, 0, 1000);
    EXPECT_EQ(draws(b, 50, 0, 1000), first);
    EXPECT_NE(draws(c, 50, 0, 1000), first) << "another seed, another sequence";
    EXPECT_EQ(a.getSeed(), 42u);

    a.seed(42);
    EXPECT_EQ(draws(a, 50, 0, 1000), first) << "seed() starts the sequence from its beginning";
    c.seed(42);
    EXPECT_EQ(c.getSeed(), 42u);
    EXPECT_EQ(draws(c, 50, 0, 1000), first);
}

TEST(Random, TheSequenceIsTheSameOnEveryStandardLibrary) {
    // The full range hands out the generator's own output, which the C++ standard fixes: the 10000th
    // number of the default seed 5489 is 4123659995.
    Random random(5489);
    int last = 0;
    for (int i = 0; i < 10000; ++i) last = random.nextInt(INT_MIN, INT_MAX);
    EXPECT_EQ(static_cast<int64_t>(last) - INT_MIN, 4123659995);

    // The mapping onto small ranges is our own (not a standard distribution's), so these stay as they
    // are wherever the game is built (checked against a separate implementation of the generator).
    // A change here changes what every recorded seed replays.
    Random dice(7);
    EXPECT_EQ(draws(dice, 12, 1, 6), (std::vector<int>{4, 5, 2, 3, 2, 4, 6, 6, 5, 6, 5, 2}));
}

TEST(Random, WholeNumbersCoverTheirRangeEvenly) {
    struct Case {
        int low, high;
    };
    for (Case c : {Case{0, 2}, Case{-3, 3}, Case{1, 6}, Case{INT_MAX - 1, INT_MAX}, Case{INT_MIN, INT_MIN + 2}}) {
        SCOPED_TRACE(testing::Message() << "[" << c.low << ", " << c.high << "]");
        Random random(1);
        std::map<int, int> seen;
        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            const int v = random.nextInt(c.low, c.high);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            ++seen[v];
        }
        const int values = c.high - c.low + 1;
        ASSERT_EQ(static_cast<int>(seen.size()), values) << "both ends and everything between are drawn";
        for (const auto& [value, times] : seen) {
            EXPECT_NEAR(times, count / values, count / values / 10) << value;
        }
    }

    Random random(1);
    EXPECT_EQ(random.nextInt(5, 5), 5);
    EXPECT_EQ(random.nextInt(9, 2), 9) << "an empty range gives its low end";
}

TEST(Random, FloatsStayInsideTheirHalfOpenRange) {
    Random random(3);
    float lowest = 1.0f, highest = 0.0f, sum = 0.0f;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const float f = random.nextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
        sum += f;
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_NEAR(sum / count, 0.5f, 0.02f);

    for (int i = 0; i < 1000; ++i) {
        const float f = random.nextFloat(-2.5f, 4.0f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LT(f, 4.0f);
    }
    EXPECT_EQ(random.nextFloat(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(random.nextFloat(3.0f, 1.0f), 3.0f);
}

TEST(Random, TheGamesSourceIsOneObjectThatAHostCanSeed) {
    Random& game = Random::getInstance();
    EXPECT_EQ(&Random::getInstance(), &game);
    const uint32_t before = game.getSeed();
    game.seed(11);
    Random same(11);
    EXPECT_EQ(draws(game, 20, 0, 99), draws(same, 20, 0, 99));
    game.seed(before);
}
