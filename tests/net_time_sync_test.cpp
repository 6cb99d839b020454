// Both machines' clocks without a socket or a real clock: the round trip read from the
// packets' time stamps, and when the side that runs ahead waits a frame.
#include <gtest/gtest.h>

#include "net/time_sync.h"

namespace {

TEST(NetRoundTrip, TheTimeThePacketWasHeldIsNotTravel) {
    net::RoundTrip a;
    net::RoundTrip b;
    net::Inputs fromA;
    a.Stamp(fromA, 1000);  // A's clock
    b.Heard(fromA, 5000);  // B's clock, another origin
    net::Inputs fromB;
    b.Stamp(fromB, 5010);  // held 10 ms at B
    a.Heard(fromB, 1050);
    EXPECT_EQ(a.Milliseconds(), 40);  // 50 ms since, 10 of them at B
    // The next trip of 80 ms moves the figure an eighth of the way: (40 * 7 + 80) / 8.
    a.Stamp(fromA, 2000);
    b.Heard(fromA, 6000);
    b.Stamp(fromB, 6000);
    a.Heard(fromB, 2080);
    EXPECT_EQ(a.Milliseconds(), 45);
}

TEST(NetRoundTrip, StampsThatWrapStillMeasureAndNoEchoMeasuresNothing) {
    net::RoundTrip a;
    net::Inputs none;  // the other side has heard nothing yet: no echo
    a.Heard(none, 100);
    EXPECT_EQ(a.Milliseconds(), 0);
    net::RoundTrip b;
    net::Inputs fromA;
    a.Stamp(fromA, 65530);  // just before A's 16-bit stamp wraps
    b.Heard(fromA, 10);
    net::Inputs fromB;
    b.Stamp(fromB, 20);  // held 10 ms
    a.Heard(fromB, 65600);
    EXPECT_EQ(a.Milliseconds(), 60);
}

// Feeds frames (a window's worth unless told): this side about to run frame `ours + i` while
// the other reports frame `remote + i` heard just now (round trip 0), with its own estimate
// `theirs`.
void Feed(net::TimeSync& sync, uint32_t remote, uint32_t ours, double theirs,
          int frames = net::TimeSync::kWindow) {
    for (int i = 0; i < frames; ++i) {
        sync.RemoteFrame(remote + i, 1000, theirs);
        sync.Sample(ours + i, 1000, 0);
    }
}

TEST(NetTimeSync, TheSideMoreThanHalfAFrameAheadByBothMeasuresWaits) {
    struct Case {
        const char* name;
        uint32_t ours;  // our frame when the other reports frame 100
        double theirs;  // the other side's estimate of its own lead
        int wait;
    };
    const Case cases[] = {
        {"level", 100, 0, 0},
        // Half the difference of the two measures: (1 - 0) / 2 is half a frame, no more.
        {"one ahead by our measure only", 101, 0, 0},
        {"one ahead, both agree", 101, -1, 1},
        {"three ahead, both agree", 103, -3, 1},
        {"three behind", 97, 3, 0},
        {"three ahead by our measure only", 103, 0, 1},
        // Both find themselves ahead (an asymmetric link): the measures cancel.
        {"both think they lead by three", 103, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::TimeSync sync(16);
        Feed(sync, 100, c.ours, c.theirs);
        EXPECT_EQ(sync.FramesToWait(), c.wait);
        EXPECT_EQ(sync.Waits(), c.wait);
    }
}

TEST(NetTimeSync, TheEstimateCountsTheHalfTripAndTheTimeSinceInThePacersFrames) {
    struct Case {
        const char* name;
        int64_t frameMs;
        uint32_t frame;    // this side is about to run it
        int64_t heardAgo;  // ms since the other side said it was about to run frame 100
        int roundTripMs;
        double ahead;
    };
    const Case cases[] = {
        {"just heard", 16, 103, 0, 0, 3},
        // Half a 64 ms trip is two frames the report spent on the way.
        {"half a 64 ms trip", 16, 103, 0, 64, 1},
        // 48 ms since the report: the other side has run three frames more.
        {"heard 48 ms ago", 16, 103, 48, 0, 0},
        // The frame length is the pacer's: at 24 ms a frame, 48 ms are two frames.
        {"heard 48 ms ago at 24 ms a frame", 24, 103, 48, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::TimeSync sync(c.frameMs);
        EXPECT_EQ(sync.Sample(c.frame, 1000, 0), 0);  // nothing heard: no estimate
        sync.RemoteFrame(100, 1000, 0);
        EXPECT_DOUBLE_EQ(sync.Sample(c.frame, 1000 + c.heardAgo, c.roundTripMs), c.ahead);
    }
}

TEST(NetTimeSync, AWaitIsJudgedOnAFullWindowAndThenOnAFreshOne) {
    net::TimeSync sync(16);
    const int window = net::TimeSync::kWindow;
    Feed(sync, 100, 103, -3, window - 1);
    EXPECT_EQ(sync.FramesToWait(), 0);  // one frame short of a window
    Feed(sync, 100 + window - 1, 103 + window - 1, -3, 1);
    EXPECT_EQ(sync.FramesToWait(), 1);
    EXPECT_EQ(sync.FramesToWait(), 0);  // the next frame judges nothing: the windows start again
    Feed(sync, 200, 202, -2, window - 1);
    EXPECT_EQ(sync.FramesToWait(), 0);
    Feed(sync, 200 + window - 1, 202 + window - 1, -2, 1);
    EXPECT_EQ(sync.FramesToWait(), 1);
    EXPECT_EQ(sync.Waits(), 2);
}

}  // namespace
