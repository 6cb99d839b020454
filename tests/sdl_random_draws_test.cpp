// The window backend's random draws: 0..n inclusive, evenly spread, repeatable from a seed.
#include <gtest/gtest.h>

#include <array>

#include "platform/sdl/random_draws.h"

namespace {

using sdlrandom::RandomDraws;

TEST(SdlRandomDraws, StaysWithinZeroToNInclusiveAndReachesBothEnds) {
    RandomDraws draws(7);
    for (int n : {1, 2, 6, 100}) {
        bool sawZero = false;
        bool sawN = false;
        for (int i = 0; i < 5000; ++i) {
            int value = draws.UpTo(n);
            ASSERT_GE(value, 0);
            ASSERT_LE(value, n);
            sawZero |= value == 0;
            sawN |= value == n;
        }
        EXPECT_TRUE(sawZero && sawN) << "n = " << n;
    }
    EXPECT_EQ(draws.UpTo(0), 0);
    EXPECT_EQ(draws.UpTo(-3), 0);
}

TEST(SdlRandomDraws, EveryValueEquallyLikely) {
    // 30000 draws over 0..2: each value 10000 times give or take five standard deviations
    // (sqrt(30000 * 1/3 * 2/3) is about 82).
    RandomDraws draws(12345);
    std::array<int, 3> counts{};
    for (int i = 0; i < 30000; ++i) ++counts[size_t(draws.UpTo(2))];
    for (int count : counts) EXPECT_NEAR(count, 10000, 410);
}

TEST(SdlRandomDraws, SameSeedSameDraws) {
    RandomDraws first(42);
    RandomDraws second(42);
    RandomDraws other(43);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        int value = first.UpTo(100);
        EXPECT_EQ(value, second.UpTo(100));
        differences += value != other.UpTo(100);
    }
    EXPECT_GT(differences, 50);
}

}  // namespace
