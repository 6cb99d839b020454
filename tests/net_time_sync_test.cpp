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

TEST(NetTimeSync, TheSideTwoOrMoreFramesAheadWaitsAFrame) {
    struct Case {
        const char* name;
        int64_t frameMs;
        uint32_t frame;    // this side is about to run it
        int64_t heardAgo;  // ms since the other side said it was about to run frame 100
        int roundTripMs;
        int wait;
    };
    const Case cases[] = {
        {"level", 16, 100, 0, 0, 0},
        {"one ahead", 16, 101, 0, 0, 0},
        {"two ahead", 16, 102, 0, 0, 1},
        {"three ahead", 16, 103, 0, 0, 1},
        {"behind", 16, 95, 0, 0, 0},
        // Half a 64 ms trip is two frames the report spent on the way.
        {"three ahead of a report two frames old", 16, 103, 0, 64, 0},
        {"four ahead of it", 16, 104, 0, 64, 1},
        // 48 ms since the report: the other side has run three frames more.
        {"four ahead of a report heard 48 ms ago", 16, 104, 48, 0, 0},
        {"five ahead of it", 16, 105, 48, 0, 1},
        // The frame length is the pacer's: at 24 ms a frame, 48 ms are two frames.
        {"four ahead at 24 ms a frame", 24, 104, 48, 0, 1},
        {"three ahead at 24 ms a frame", 24, 103, 48, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::TimeSync sync(c.frameMs);
        sync.RemoteFrame(100, 1000);
        EXPECT_EQ(sync.FramesToWait(c.frame, 1000 + c.heardAgo, c.roundTripMs), c.wait);
        EXPECT_EQ(sync.Waits(), c.wait);
    }
}

TEST(NetTimeSync, WaitsAreSpacedAndNeedAReport) {
    net::TimeSync sync(16, 30);
    EXPECT_EQ(sync.FramesToWait(200, 0, 0), 0);  // nothing heard yet
    sync.RemoteFrame(100, 1000);
    sync.RemoteFrame(90, 1000);  // an older report changes nothing
    EXPECT_EQ(sync.FramesToWait(103, 1000, 0), 1);
    EXPECT_EQ(sync.FramesToWait(110, 1000, 0), 0);  // still ahead, but a wait was 7 frames ago
    EXPECT_EQ(sync.FramesToWait(132, 1000, 0), 0);
    EXPECT_EQ(sync.FramesToWait(133, 1000, 0), 1);  // 30 frames on
    EXPECT_EQ(sync.Waits(), 2);
}

}  // namespace
