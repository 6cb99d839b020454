// The desync check without a socket: hashes of the same frame compared in either order of
// arrival, and the states kept for the report.
#include <gtest/gtest.h>

#include "net/desync_check.h"

namespace {

SavedGameState State(std::vector<uint8_t> bytes) {
    return SavedGameState{std::move(bytes)};
}

TEST(NetDesyncCheck, EqualHashesPassAndTheFirstDifferenceIsReportedOnce) {
    EXPECT_TRUE(net::DesyncCheck::Due(60));
    EXPECT_TRUE(net::DesyncCheck::Due(120));
    EXPECT_FALSE(net::DesyncCheck::Due(61));
    for (bool theirsFirst : {false, true}) {
        SCOPED_TRACE(theirsFirst ? "their hash first" : "ours first");
        net::DesyncCheck check;
        const net::StateHashNote note = check.Ours(60, 7, State({1, 2}));
        EXPECT_EQ(note.frame, 60u);
        EXPECT_EQ(note.hash, 7u);
        check.Theirs({60, 7});
        EXPECT_EQ(check.Compared(), std::nullopt);
        if (theirsFirst) check.Theirs({120, 8});
        check.Ours(120, 9, State({3, 4}));
        if (!theirsFirst) check.Theirs({120, 8});
        const std::optional<net::StateDump> dump = check.Compared();
        ASSERT_TRUE(dump.has_value());
        EXPECT_EQ(dump->frame, 120u);
        EXPECT_EQ(dump->bytes, (std::vector<uint8_t>{3, 4}));
        EXPECT_EQ(check.OutOfStepAt(), 120u);
        EXPECT_EQ(check.OurHash(), 9u);
        EXPECT_EQ(check.TheirHash(), 8u);
        // A later difference neither moves the frame nor sends another dump.
        check.Ours(180, 1, State({5, 6}));
        check.Theirs({180, 2});
        EXPECT_EQ(check.Compared(), std::nullopt);
        EXPECT_EQ(check.OutOfStepAt(), 120u);
    }
}

TEST(NetDesyncCheck, OnlyTheirStateOfThatFrameAndOfOurSizeIsTakenForTheReport) {
    net::DesyncCheck check;
    check.Ours(60, 1, State({1, 2, 3}));
    check.TheirDump({60, {9, 9, 9}});  // nothing is out of step yet
    check.Theirs({60, 2});
    EXPECT_EQ(check.TheirState(), std::nullopt);
    check.TheirDump({120, {9, 9, 9}});  // another frame
    EXPECT_EQ(check.TheirState(), std::nullopt);
    check.TheirDump({60, {9, 9}});  // not the size of a state of this game
    EXPECT_EQ(check.TheirState(), std::nullopt);
    check.TheirDump({60, {7, 8, 9}});
    ASSERT_TRUE(check.TheirState().has_value());
    EXPECT_EQ(check.TheirState()->bytes, (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(check.OurState().bytes, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
