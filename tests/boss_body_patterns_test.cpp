// The boss's body patterns: the approach to the start point, the spiral's ends by level, the
// wave's edges and crossing, the bounce count, and the spiral dash's wind-up, aim and speed.

#include <cmath>

#include "boss_fixture.h"

namespace {

TEST_F(BossTest, SpiralApproachesTheMiddleThenStartsTurningAtOnce) {
    Running(1);
    PutBoss(387, 331);
    headless::QueueRandom({0});
    Frame();  // (387, 331): outside, 4 pixels toward (400, 300) on each axis
    EXPECT_EQ(bossStep, 0);
    EXPECT_EQ(bossLeft, 251);
    EXPECT_EQ(bossTop, 187);
    Frame();  // (391, 327): x and y still outside
    EXPECT_EQ(bossStep, 0);
    Frame();  // (395, 323): inside; the spiral begins about (255, 183) and turns to 92 degrees
    EXPECT_EQ(bossStep, 1);
    EXPECT_EQ(bossVecX[0], 255);
    EXPECT_EQ(bossVecY[0], 183);
    EXPECT_EQ(bossAngle, 92);
    EXPECT_EQ(bossCounter, 1);
    // Radius 1 at 92 degrees: trunc(255 - 0.035) and trunc(183 - 0.999).
    EXPECT_EQ(bossLeft, 254);
    EXPECT_EQ(bossTop, 182);
}

TEST_F(BossTest, SpiralEndsAtItsLevelsRadius) {
    // Two degrees a frame, one pixel of radius every four degrees: the radius grows by one every
    // second frame from the first. Level 1 stops at 300, level 2 at 500; level 3 goes out to
    // 500, turns round and ends after two frames back at radius 0.
    struct Case {
        int level, frames, radius;
    };
    for (const Case c : {Case{1, 599, 300}, Case{2, 999, 500}, Case{3, 2000, 0}}) {
        SCOPED_TRACE(c.level);
        difficulty = static_cast<int16_t>(c.level);
        Running(1);
        PutBoss(400, 300);
        bossCounter = 77;
        headless::QueueRandom({0});
        EXPECT_EQ(FramesToFinish(3000), c.frames);
        EXPECT_EQ(bossCounter, c.radius);
    }
}

TEST_F(BossTest, SpiralTurnsAtHalfSpeedWhenSlowed) {
    SlowTheBoss();
    Running(1);
    PutBoss(400, 300);
    headless::QueueRandom({1});  // step 2: the other way round
    Frame();
    EXPECT_EQ(bossStep, 2);
    EXPECT_EQ(bossAngle, 89);
    Frame();
    Frame();
    EXPECT_EQ(bossAngle, 87);
    EXPECT_EQ(bossCounter, -1);  // at 88
}

TEST_F(BossTest, WaveGoesToTheEdgeFirstThenSweepsAcross) {
    difficulty = 1;
    Running(2);
    PutBoss(400, 300);
    headless::QueueRandom({0});  // the left edge
    // 6 pixels a frame: the centre is at 22 after 63 frames.
    for (int n = 1; n <= 63; ++n) {
        Frame();
        ASSERT_EQ(bossStep, 1) << n;
    }
    Frame();
    EXPECT_EQ(bossStep, 3);
    EXPECT_EQ(bossAngle, 5);
    EXPECT_EQ(bossTop, 177);  // trunc(sin 5 * 200 + 160)
    EXPECT_EQ(bossLeft, 22 - 140 + 3);
}

TEST_F(BossTest, WaveCrossingEndsPast779WithASoundAtEachTurningPoint) {
    // Level 1 drifts 3 pixels a frame from 20: the centre passes 779 (at 782) on frame 255,
    // while the angle goes 5 by 5 up to 1275 and turns at 90, 270, ... 1170.
    difficulty = 1;
    Running(2, 1);
    PutBoss(20, 300);
    int lowest = 1000, highest = -1000;
    int frames = 0;
    while (bossStep != boss::kFinished && frames < 1000) {
        Frame();
        ++frames;
        lowest = std::min<int>(lowest, bossTop + 140);
        highest = std::max<int>(highest, bossTop + 140);
    }
    EXPECT_EQ(frames, 255);
    EXPECT_EQ(SoundsPlayed(4), 7);
    // Between 100 and 500 (the sine of 90 degrees with this pi falls a hair short of 1, so the
    // extremes may be a pixel inside).
    EXPECT_GE(lowest, 100);
    EXPECT_LE(lowest, 101);
    EXPECT_GE(highest, 499);
    EXPECT_LE(highest, 500);
    // The same crossing from the right edge on level 3: 1 pixel a frame, 780 down to 20.
    difficulty = 3;
    Running(2, 2);
    PutBoss(780, 300);
    EXPECT_EQ(FramesToFinish(2000), 761);
}

TEST_F(BossTest, BouncingStartsUpAndRightAndEndsOnACornerThatPassesTheCount) {
    // Level 3: sideways 2 + 2 * draw(0..5), up and down 6 + 2 * draw(0..5).
    Running(3);
    PutBoss(400, 300);
    headless::QueueRandom({5, 0});
    Frame();
    EXPECT_EQ(bossVecX[0], 12);
    EXPECT_EQ(bossVecY[0], -6);
    EXPECT_EQ(bossLeft, 272);
    EXPECT_EQ(bossTop, 154);
    // A corner bounce counts two: from 19 it passes 20 in one frame and still ends the pattern.
    bossSubCount = 19;
    PutBoss(-3, -2);
    headless::ClearCallLog();
    headless::QueueRandom({1, 2});
    Frame();
    EXPECT_EQ(bossVecX[0], 4);
    EXPECT_EQ(bossVecY[0], 10);
    EXPECT_EQ(bossSubCount, 21);
    EXPECT_EQ(SoundsPlayed(2), 2);
    EXPECT_EQ(bossStep, boss::kFinished);
}

TEST_F(BossTest, BouncingEndsAtTheLevelsCount) {
    struct Case {
        int level, bounces;
    };
    for (const Case c : {Case{1, 10}, Case{2, 15}, Case{3, 20}}) {
        difficulty = static_cast<int16_t>(c.level);
        Running(3, 1);
        bossSubCount = static_cast<int16_t>(c.bounces - 2);
        bossVecX[0] = -4;
        bossVecY[0] = 4;
        PutBoss(-1, 300);
        Frame();
        EXPECT_EQ(bossStep, 1) << c.level;
        PutBoss(-1, 300);
        Frame();
        EXPECT_EQ(bossStep, boss::kFinished) << c.level;
    }
}

TEST_F(BossTest, BouncingIsHalvedWhenSlowedAndTurnedBackByAHit) {
    SlowTheBoss();
    Running(3, 1);
    bossVecX[0] = 7;
    bossVecY[0] = -16;
    PutBoss(400, 300);
    B().hurtState = 1;
    hurtTimer[1] = 1;
    Frame();
    EXPECT_EQ(bossLeft, 260 + 3);
    EXPECT_EQ(bossTop, 160 - 8);
    EXPECT_EQ(bossVecX[0], -7);
    EXPECT_EQ(bossVecY[0], 16);
    hurtTimer[1] = 2;  // only the first frame after the hit turns it
    Frame();
    EXPECT_EQ(bossVecX[0], -7);
}

TEST_F(BossTest, SpiralDashBreaksOutByRadius450) {
    // Draws of 1 pick the inward turn and never match an even radius (-301): the dash comes at
    // -450. The radius moves by 2 every fourth frame (every 20 degrees), from the second.
    headless::CycleRandom({1});
    Running(4);
    PutBoss(400, 300);
    for (int n = 1; n <= 897; ++n) {
        Frame();
        ASSERT_EQ(bossStep, 2) << n;
    }
    EXPECT_EQ(bossCounter, -448);
    const int16_t left = bossLeft, top = bossTop;
    Frame();
    EXPECT_EQ(bossStep, 3);
    EXPECT_EQ(bossCounter, 0);
    EXPECT_EQ(bossLeft, left);  // no move in the frame the dash begins
    EXPECT_EQ(bossTop, top);
}

TEST_F(BossTest, SpiralDashBreaksOutAtTheDrawnRadius) {
    // Level 1 turns 3 degrees a frame; the radius reaches 300 + 20 on a multiple of 4 degrees.
    difficulty = 1;
    Running(4, 1);
    bossAngle = 90;
    bossCounter = 318;
    PutBoss(400, 300);
    headless::CycleRandom({20});
    for (int n = 0; n < 4 && bossStep == 1; ++n) Frame();
    EXPECT_EQ(bossStep, 3);  // angle 93, 96: radius 320 = 300 + 20
    EXPECT_EQ(bossAngle, 96);
}

struct DashCase {
    int level;
    bool slowed;
    int stepX, stepY;
};

TEST_F(BossTest, DashAimsAtFrame80WaitsTwentyFramesThenMoves) {
    // Aim from (400, 300) at (100, 520): (-300, 220). Over 15 on level 3, over 25 below; when
    // slowed, less the aim over 30 or 50.
    const DashCase cases[] = {{3, false, -20, 14},
                              {2, false, -12, 8},
                              {1, false, -12, 8},
                              {3, true, -10, 7},
                              {1, true, -6, 4}};
    for (const DashCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " slowed " << c.slowed);
        headless::ClearCallLog();
        difficulty = static_cast<int16_t>(c.level);
        P().character = c.slowed ? 1 : 2;
        P().boostActive = c.slowed ? 1 : 0;
        Running(4, 3);
        bossCounter = 0;
        PutBoss(400, 300);
        for (int n = 1; n <= 100; ++n) {
            Frame();
            ASSERT_EQ(B().x, 400) << n;
        }
        EXPECT_EQ(bossVecX[0], -300);
        EXPECT_EQ(bossVecY[0], 220);
        EXPECT_EQ(SoundsPlayed(4), 0);
        Frame();
        EXPECT_EQ(SoundsPlayed(4), 1);
        EXPECT_EQ(bossLeft, 260 + c.stepX);
        EXPECT_EQ(bossTop, 160 + c.stepY);
    }
}

TEST_F(BossTest, ShortDashStillCarriesTheBossOffTheScreen) {
    // Aims shorter than one step (here 10 and 0 pixels, or none at all) still move a pixel a
    // frame, so the dash always leaves the screen and the pattern ends.
    struct Case {
        int aimX, aimY;
        int moveX, moveY;
    };
    for (const Case c : {Case{10, 0, 1, 0}, Case{-7, -3, -1, -1}, Case{0, 0, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.aimX << "," << c.aimY);
        Running(4, 3);
        bossCounter = 100;
        bossVecX[0] = static_cast<int16_t>(c.aimX);
        bossVecY[0] = static_cast<int16_t>(c.aimY);
        PutBoss(400, 300);
        Frame();
        EXPECT_EQ(B().x + c.moveX, bossLeft + 140);
        EXPECT_EQ(B().y + c.moveY, bossTop + 140);
        EXPECT_LT(FramesToFinish(1000), 1000);
    }
}

}  // namespace
