// The random mapping is our own code, so a seed gives the same draws in
// every build (libstdc++ natively, libc++ in the browser).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>

#include "platform/Random.h"

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Replays a fixed list of raw draws.
struct Replay {
    static inline const std::uint64_t* next = nullptr;
    static inline int used = 0;
    static std::uint64_t draw() {
        ++used;
        return *next++;
    }
};

TEST(Random, BelowRejectsOnlyTheIncompleteLastBlock) {
    struct Case {
        std::uint64_t span;
        std::array<std::uint64_t, 3> raw;
        std::uint64_t expected;
        int draws;
    };
    // kMax = 2^64-1; for span 3 the last complete block ends at kMax - 0
    // (2^64-1 is divisible by 3), for span 10 at kMax - 5.
    const Case cases[] = {
        {10, {kMax, kMax - 5, 4}, 4, 3},   // both top draws fall in the incomplete block
        {10, {kMax - 6, 0, 0}, 9, 1},      // the last value of the last complete block
        {10, {12345, 0, 0}, 5, 1},
        {3, {kMax - 1, 0, 0}, 2, 1},       // no incomplete block: nothing is rejected but kMax
        {3, {kMax, 7, 0}, 1, 2},
        {1, {99, 0, 0}, 0, 0},             // a span of one needs no draw
        {0, {99, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        Replay::next = c.raw.data();
        Replay::used = 0;
        EXPECT_EQ(platform::random::below(c.span, &Replay::draw), c.expected) << "span " << c.span;
        EXPECT_EQ(Replay::used, c.draws) << "span " << c.span;
    }
}

// The first draws of a seed are pinned: a change of mapping that would
// give players and scripts a different game fails here first.
TEST(Random, ASeedGivesTheSameDrawsInEveryBuild) {
    platform::random::seed(1);
    std::array<int, 8> got{};
    for (auto& v : got) v = platform::random::range(0, 100);
    const std::array<int, 8> expected = {28, 62, 30, 46, 84, 9, 28, 65};
    EXPECT_EQ(got, expected);
}

TEST(Random, RangeStaysInBoundsAndCoversThem) {
    platform::random::seed(42);
    std::map<int, int> seen;
    for (int i = 0; i < 6000; ++i) {
        int v = platform::random::range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 6u);
    for (auto [v, n] : seen) EXPECT_NEAR(n, 1000, 150) << v;
    EXPECT_EQ(platform::random::range(5, 5), 5);
    EXPECT_EQ(platform::random::range(5, 2), 5);
    // The widest span an int allows does not overflow.
    int wide = platform::random::range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

}  // namespace
