// The shared generator against the published SplitMix64 sequence: recorded games and seeded runs
// depend on every draw of it staying exactly the same.
#include <gtest/gtest.h>

#include "platform/splitmix64.h"

TEST(SplitMix64, FollowsThePublishedSequenceAndResumesFromASavedState) {
    platform::SplitMix64 generator(0);
    EXPECT_EQ(generator.Next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(generator.Next(), 0x6E789E6AA1B965F4ull);
    const uint64_t saved = generator.State();
    const uint64_t third = generator.Next();
    EXPECT_EQ(third, 0x06C45D188009454Full);
    // The state is the whole generator: put back, it gives the same draw again.
    generator.SetState(saved);
    EXPECT_EQ(generator.Next(), third);
}
