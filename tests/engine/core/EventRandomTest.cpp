/*
 * Pins down two small engine utilities: events, whose subscriber list may change while a raise is
 * running, and the seeded random generator. The event tests subscribe lambdas that record or sum,
 * then compare the result after Invoke. The random tests set the seed before judging many draws,
 * so that a run can be repeated, and then check the bounds and the spread of what was drawn.
 */
#include <gmock/gmock.h>

#include <climits>

#include "CoreTestSupport.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"

namespace coretest {
namespace {

using ::testing::ElementsAre;
using engine::Connection;
using engine::Event;
using engine::Random;

TEST(EventTest, SubscribersRunInSubscriptionOrderWithTheArguments) {
    Event<std::string, int> e;
    std::vector<std::string> got;
    e.Subscribe([&](std::string s, int n) { got.push_back("1" + s + std::to_string(n)); });
    e += [&](std::string s, int n) { got.push_back("2" + s + std::to_string(n)); };
    e.Invoke("x", 3);
    EXPECT_THAT(got, ElementsAre("1x3", "2x3"));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(EventTest, UnsubscribingDuringARaiseTakesEffectAtOnce) {
    Event<> e;
    std::vector<std::string> got;
    // Declared ahead of the lambdas, which capture them by reference and read them only once
    // Invoke runs, after both have been assigned.
    Connection self, later;
    self = e.Subscribe([&] {
        got.push_back("self");
        self.Disconnect();
    });
    e.Subscribe([&] {
        got.push_back("killer");
        later.Disconnect();
    });
    // The killer runs before this one and cuts it off in the same raise, so "later" is never
    // recorded.
    later = e.Subscribe([&] { got.push_back("later"); });
    e.Invoke();
    EXPECT_THAT(got, ElementsAre("self", "killer"));
    got.clear();
    e.Invoke();
    EXPECT_THAT(got, ElementsAre("killer"));
    EXPECT_FALSE(self.Connected());
    EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, SubscribingDuringARaiseJoinsFromTheNextRaise) {
    Event<> e;
    int added = 0;
    e.Subscribe([&] { e.Subscribe([&] { ++added; }); });
    e.Invoke();
    EXPECT_EQ(added, 0);
    // The first raise adds one subscriber without running it. This one runs it, so added is 1, and
    // adds a second that again has to wait.
    e.Invoke();
    EXPECT_EQ(added, 1);
}

TEST(EventTest, ScopedConnectionDisconnectsWhenItGoesAndClearDropsAll) {
    Event<int> e;
    int sum = 0;
    {
        engine::ScopedConnection scoped = e.Subscribe([&](int n) { sum += n; });
        e.Invoke(1);
    }
    e.Invoke(10);
    EXPECT_EQ(sum, 1);
    EXPECT_TRUE(e.Empty());

    Connection c = e.Subscribe([&](int n) { sum += n; });
    e.Subscribe([&](int) { e.Clear(); });
    e.Subscribe([&](int n) { sum += 100 * n; });  // cleared before its turn
    // c adds 2 to the 1 from before, making 3; the Clear then stops the third, which would have
    // added 200.
    e.Invoke(2);
    EXPECT_EQ(sum, 3);
    EXPECT_FALSE(c.Connected());
}

TEST(RandomTest, SameSeedGivesTheSameSequenceAndAnotherSeedDoesNot) {
    auto draw = [](std::uint64_t seed) {
        Random::Seed(seed);
        std::vector<double> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(Random::Range(0, 1000));
            v.push_back(Random::Range(-2.0f, 2.0f));
            v.push_back(Random::Value());
        }
        return v;
    };
    std::vector<double> a = draw(1234), b = draw(1234), c = draw(1235);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

struct IntRange {
    int min, max;
};

void PrintTo(const IntRange& r, std::ostream* os) { *os << "[" << r.min << ", " << r.max << ")"; }

class IntRangeRule : public ::testing::TestWithParam<IntRange> {};

TEST_P(IntRangeRule, MaxIsExclusiveAndEveryValueBelowItAppears) {
    auto [min, max] = GetParam();
    Random::Seed(7);
    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i) {
        int v = Random::Range(min, max);
        ASSERT_GE(v, min);
        ASSERT_LT(v, max);
        ++seen[v];
    }
    if (static_cast<long>(max) - min <= 16) {
        // Checked only for narrow ranges, as 20000 draws cannot hit every value of a very wide
        // one. For {0, 10} each value is expected 2000 times, give or take 300.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(max - min));
        double expected = 20000.0 / (max - min);
        for (auto [v, n] : seen) EXPECT_NEAR(n, expected, expected * 0.15) << v;
    }
}

// {0, 1} leaves 0 as the one possible answer. The last two are wider than an int can count:
// INT_MAX - (-1) is one more than INT_MAX.
INSTANTIATE_TEST_SUITE_P(Ranges, IntRangeRule,
                         ::testing::Values(IntRange{0, 1}, IntRange{0, 2}, IntRange{0, 10}, IntRange{-5, 5},
                                           IntRange{100, 103}, IntRange{INT_MIN, INT_MAX}, IntRange{-1, INT_MAX}));

TEST(RandomTest, EmptyIntRangeAnswersTheMinimum) {
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(7, 3), 7);
}

TEST(RandomTest, FloatRangeStaysInsideBothEndsInclusive) {
    Random::Seed(99);
    // The widest range overflows max - min, which must not push a draw past max.
    const std::pair<float, float> ranges[] = {{0, 1},      {-2, 2},           {10, 10},
                                              {0.1f, 1e5f}, {-1e-3f, 1e-3f}, {-engine::kMaxFloat, engine::kMaxFloat}};
    for (auto [lo, hi] : ranges) {
        // Start at the opposite ends so that draws can move them outwards. For {-2, 2} the
        // smallest has to come to -1.96 or less and the largest to 1.96 or more.
        float smallest = hi, largest = lo;
        for (int i = 0; i < 20000; ++i) {
            float v = Random::Range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            smallest = std::min(smallest, v);
            largest = std::max(largest, v);
        }
        // Spread over the whole range, not a corner of it.
        EXPECT_LE(smallest, lo + (hi - lo) * 0.01f);
        EXPECT_GE(largest, hi - (hi - lo) * 0.01f);
    }
    for (int i = 0; i < 1000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

}  // namespace
}  // namespace coretest
