// The boss's shot patterns: how their shots hit and clash, the ring's pulse and release, the
// rain's drops and fall, the edge run's aimed shots, and the spread's volleys. Positions come
// from the patterns' formulas with pi taken as 3.1415927 and every stored value truncated.

#include "boss_fixture.h"

namespace {

// --- hit and clash ---------------------------------------------------------------------------

TEST_F(BossTest, ShotHurtsAPlayerWhoseBodyItReaches) {
    // The player's body circle centre is (117, 543); a boss shot's centre is its corner + 20.
    struct Case {
        int centreX, centreY;
        int hurtState;
        bool hits;
    };
    const Case cases[] = {
        {117 + 37, 543, 0, true},       // 37 squared is 1369, just inside
        {117 + 37, 543 + 1, 0, false},  // 1370 is not
        {117, 543, 1, false},           // a hurt player is not hit again; the shot flies through
    };
    P().x = 100;
    P().y = 520;
    for (const Case& c : cases) {
        headless::ClearCallLog();
        P().hp = 170;
        P().hurtState = static_cast<int16_t>(c.hurtState);
        setShot(1, 0, c.centreX - 20, c.centreY - 20, 10, 0, 0, 20);
        boss::HitAndClash(1);
        EXPECT_EQ(P().hp, c.hits ? 160 : 170) << c.centreX << "," << c.centreY;
        EXPECT_EQ(P().hurtState, c.hits ? 1 : c.hurtState);
        EXPECT_EQ(SoundsPlayed(11), c.hits ? 1 : 0);
        EXPECT_EQ(B().shotActive[0], 1);
    }
}

TEST_F(BossTest, ShotsClashWhileThePlayersSpecialRuns) {
    struct Case {
        int special;
        int playerDamage;
        bool playerShotOut, bossShotOut;
    };
    const Case cases[] = {
        {1, 20, false, true},  // the stronger player shot survives and knocks the boss shot out
        {1, 10, true, true},   // equal: both go
        {1, 5, true, false},
        {0, 20, false, false},  // no special in progress: no clash
    };
    P().y = 520;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "special " << c.special << " damage " << c.playerDamage);
        P().special = static_cast<int16_t>(c.special);
        setShot(1, 4, 300, 200, 10, 0, 0, 20);
        setShot(0, 9, 330, 210, c.playerDamage, 1, 0, 24);
        boss::HitAndClash(5);
        EXPECT_EQ(P().shotX[9], c.playerShotOut ? 1000 : 330);
        EXPECT_EQ(B().shotX[4], c.bossShotOut ? 1000 : 300);
    }
}

// --- pattern 5: pulsing ring -----------------------------------------------------------------

TEST_F(BossTest, RingFormsOnEnteringItsWindowAndIsCarriedAlong) {
    Running(5);
    PutBoss(400, 245);
    headless::QueueRandom({0});  // step 1: carried right
    Frame();
    EXPECT_EQ(bossStep, 1);
    EXPECT_EQ(bossLeft, 272);
    // The angle moves on to 96 at once: radius trunc(sin 96 * 100 + 200) = 299, and each shot
    // sits on it, 12 pixels on to the right.
    EXPECT_EQ(bossAngle, 96);
    EXPECT_EQ(bossCounter, 299);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(B().shotActive[k], 1);
        EXPECT_EQ(B().shotDamage[k], 10);
        EXPECT_EQ(B().shotRadius[k], 20);
    }
    EXPECT_EQ(B().shotX[0], 689);
    EXPECT_EQ(B().shotY[0], 256);
    EXPECT_EQ(B().shotX[6], 360);
    EXPECT_EQ(B().shotY[6], 522);
    EXPECT_EQ(B().shotActive[8], 0);
}

TEST_F(BossTest, RingIsCarriedAtTheLevelsSpeed) {
    // The angle comes to 90 this frame: radius exactly 300, and shot 4 (placed at +90 degrees)
    // sits at trunc(cos 180 * 300 + 400 - 20) = 80 before it is carried along with the boss.
    struct Case {
        int level;
        int boost;  // 0 none, 1 slowed, 3 hastened
        int step;
        int angleBefore;
        int bossMove, shotX;
    };
    const Case cases[] = {
        {3, 0, 1, 84, 12, 92}, {1, 0, 1, 86, 8, 88}, {3, 1, 2, 87, -6, 74}, {1, 1, 1, 88, 4, 84},
        {3, 3, 1, 84, 12, 98}, {1, 3, 1, 86, 8, 94}, {1, 3, 2, 86, -8, 68}, {2, 3, 2, 86, -12, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " boost " << c.boost << " step " << c.step);
        difficulty = static_cast<int16_t>(c.level);
        P().character = static_cast<int16_t>(c.boost == 0 ? 2 : c.boost);
        P().boostActive = c.boost == 0 ? 0 : 1;
        Running(5, c.step);
        bossAngle = static_cast<int16_t>(c.angleBefore);
        PutBoss(400, 220);
        Frame();
        EXPECT_EQ(bossAngle, 90);
        EXPECT_EQ(bossCounter, 300);
        EXPECT_EQ(bossLeft, 260 + c.bossMove);
        EXPECT_EQ(B().shotX[4], c.shotX);
    }
}

TEST_F(BossTest, RingPulseSoundsOnceEachTimeItIsWidest) {
    // Six degrees a frame from 96: 450 and 810 on frames 60 and 120, heard on the frame after.
    Running(5);
    PutBoss(400, 220);
    headless::QueueRandom({0});
    std::vector<int> heard;
    for (int n = 1; n <= 125; ++n) {
        headless::ClearCallLog();
        Frame();
        if (SoundsPlayed(10) > 0) heard.push_back(n);
    }
    EXPECT_EQ(heard, (std::vector<int>{61, 121}));
    EXPECT_NE(bossStep, 3);
}

TEST_F(BossTest, SecondRingApproachesQuietlyAndFormsInsteadOfEndingAtOnce) {
    // An earlier ring left its slots at the freed place (x 1000) and the radius at its widest.
    // Far from its window the boss only approaches: no pulse, and the pattern does not end.
    Running(5);
    for (int k = 0; k < kShotSlots; ++k) clearShot(1, k);
    for (int k = 0; k < 8; ++k) B().shotX[k] = 1000;
    bossCounter = 300;
    PutBoss(100, 220);
    headless::ClearCallLog();
    Frame();
    EXPECT_EQ(bossStep, 0);
    EXPECT_EQ(bossPattern, 5);
    EXPECT_EQ(SoundsPlayed(10), 0);
    // 4 pixels a frame towards x 400: frame 74 starts at x 392 and moves on to 396, inside the
    // window (395..405), so the ring forms on frame 75.
    headless::QueueRandom({0});
    for (int n = 2; n <= 74; ++n) Frame();
    EXPECT_EQ(bossStep, 0);
    Frame();
    EXPECT_EQ(bossPattern, 5);
    EXPECT_EQ(bossStep, 1);
    EXPECT_EQ(B().shotActive[7], 1);
}

TEST_F(BossTest, RingIsReleasedOnlyNearTheMiddle) {
    for (const int x : {350, 351, 449, 450}) {
        Running(5, 2);
        bossAngle = 200;
        bossSubCount = 37;
        for (int k = 0; k < kShotSlots; ++k) clearShot(1, k);
        PutBoss(x, 220);
        Frame();
        EXPECT_EQ(bossStep, x >= 351 && x <= 449 ? 3 : 2) << x;
    }
    // Fewer pulses than 37: carried on even in the middle.
    Running(5, 2);
    bossSubCount = 36;
    bossAngle = 200;
    PutBoss(400, 220);
    Frame();
    EXPECT_EQ(bossStep, 2);
}

TEST_F(BossTest, ReleasedRingFliesOutAndThePatternEndsWithAllEightFree) {
    Running(5, 1);
    bossAngle = 200;
    bossSubCount = 37;
    PutBoss(400, 220);
    Frame();
    ASSERT_EQ(bossStep, 3);
    const int frames = FramesToFinish(200);
    EXPECT_LE(frames, 60);  // 15 pixels a frame across at most 700 pixels
    EXPECT_EQ(bossSubCount, 0);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(B().shotActive[k], 0);
        EXPECT_EQ(B().shotX[k], 1000);
    }
}

TEST_F(BossTest, RingShotKnockedOutIsPutBackOnTheRing) {
    Running(5, 1);
    bossAngle = 200;
    PutBoss(300, 220);
    Frame();
    B().shotX[2] = 1000;
    Frame();
    EXPECT_GT(B().shotX[2], -40);
    EXPECT_LT(B().shotX[2], 800);
}

// --- pattern 6: zig-zag rain -----------------------------------------------------------------

TEST_F(BossTest, RainDropsSixtyShotsOnLevel3AndThirtyBelow) {
    struct Case {
        int level, drops;
    };
    for (const Case c : {Case{3, 60}, Case{2, 30}, Case{1, 30}}) {
        SCOPED_TRACE(c.level);
        headless::ClearCallLog();
        difficulty = static_cast<int16_t>(c.level);
        for (int k = 0; k < kShotSlots; ++k) clearShot(1, k);
        Running(6);
        PutBoss(400, 50);
        EXPECT_LT(FramesToFinish(3000), 3000);
        EXPECT_EQ(SoundsPlayed(8), c.drops);
        for (int k = 0; k < kShotSlots; ++k) EXPECT_EQ(B().shotActive[k], 0) << k;
    }
}

TEST_F(BossTest, RainFallsAndDriftsAtTheLevelsAndBoostsSpeed) {
    struct Case {
        int level;
        int boost;  // 0 none, 1 character 1 (slowed, tempo -5), 3 character 3 (hastened, +5)
        int fall, drift;
    };
    const Case cases[] = {{3, 0, 15, 2}, {3, 1, 10, 1}, {3, 3, 20, 3},
                          {2, 0, 10, 2}, {1, 0, 7, 2},  {1, 1, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " boost " << c.boost);
        difficulty = static_cast<int16_t>(c.level);
        P().character = static_cast<int16_t>(c.boost == 0 ? 2 : c.boost);
        P().boostActive = c.boost == 0 ? 0 : 1;
        tempo = static_cast<int16_t>(c.boost == 1 ? -5 : (c.boost == 3 ? 5 : 0));
        Running(6, 1);
        bossSubCount = 1;
        PutBoss(400, 100);
        setShot(1, 0, 300, 100, 10, 0, 0, 20);  // drifting right
        setShot(1, 1, 300, 100, 10, 1, 0, 20);  // drifting left
        for (int k = 2; k < kShotSlots; ++k) setShot(1, k, -1000, -20000, 10, 1, 0, 20);
        Frame();
        EXPECT_EQ(B().shotY[0], 100 + c.fall);
        EXPECT_EQ(B().shotX[0], 300 + c.drift);
        EXPECT_EQ(B().shotX[1], 300 - c.drift);
    }
}

// --- pattern 7: edge run with aimed shots ----------------------------------------------------

TEST_F(BossTest, EdgeRunStartsAtTheTopMiddleWithAShotAtThePlayer) {
    P().x = 403;
    P().y = 303;
    Running(7);
    PutBoss(403, 3);
    headless::QueueRandom({0});  // clockwise
    Frame();
    EXPECT_EQ(bossStep, 1);
    EXPECT_EQ(bossLeft, 268);  // put at 260, then 8 to the right
    EXPECT_EQ(bossTop, -140);
    EXPECT_EQ(SoundsPlayed(6), 1);
    // Fired from the boss's centre as it stood, straight down at the player: (0, 15).
    EXPECT_EQ(B().shotX[0], 403);
    EXPECT_EQ(B().shotY[0], 3 + 15);
    for (int k = 1; k < 6; ++k) {
        EXPECT_EQ(B().shotActive[k], 1);
        EXPECT_EQ(B().shotY[k], -20000);
    }
}

TEST_F(BossTest, EdgeRunTurnsAtEachCornerOntoTheEdge) {
    // Clockwise from the top right: down the right edge, left along the bottom, up the left
    // edge and right along the top again.
    Running(7, 1);
    bossSubCount = 1;
    for (int k = 0; k < 6; ++k) setShot(1, k, -1000, -20000, 10, 1, 0, 20);
    PutBoss(800, 0);
    Frame();
    EXPECT_EQ(bossStep, 3);
    EXPECT_EQ(bossLeft, 660);
    PutBoss(800, 600);
    Frame();
    EXPECT_EQ(bossStep, 2);
    PutBoss(0, 600);
    Frame();
    EXPECT_EQ(bossStep, 4);
    EXPECT_EQ(bossLeft, -140);
    PutBoss(0, 0);
    Frame();
    EXPECT_EQ(bossStep, 1);
}

TEST_F(BossTest, EdgeRunAndItsShotsMoveAtTheLevelsSpeed) {
    struct Case {
        int level;
        int boost;  // 0 none, 1 slowed, 3 hastened
        int run;
        int shotX, shotY;  // a shot flying at (10, -4) from (300, 300)
    };
    const Case cases[] = {{3, 0, 8, 310, 296}, {2, 0, 6, 310, 296}, {1, 0, 4, 310, 296},
                          {3, 1, 4, 305, 298}, {2, 1, 3, 305, 298}, {1, 1, 2, 305, 298},
                          {3, 3, 8, 320, 292}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " boost " << c.boost);
        difficulty = static_cast<int16_t>(c.level);
        P().character = static_cast<int16_t>(c.boost == 0 ? 2 : c.boost);
        P().boostActive = c.boost == 0 ? 0 : 1;
        Running(7, 1);
        bossSubCount = 7;
        for (int k = 0; k < 6; ++k) setShot(1, k, -1000, -20000, 10, 1, 0, 20);
        setShot(1, 0, 300, 300, 10, 0, 0, 20);
        bossShotVX[0] = 10;
        bossShotVY[0] = -4;
        PutBoss(500, 0);
        Frame();
        EXPECT_EQ(bossLeft, 360 + c.run);
        EXPECT_EQ(B().shotX[0], c.shotX);
        EXPECT_EQ(B().shotY[0], c.shotY);
    }
}

TEST_F(BossTest, EdgeRunReusesSlot0At180WhereverItsShotHasGot) {
    P().x = 600;
    P().y = 300;
    Running(7, 1);
    bossSubCount = 180;
    for (int k = 0; k < 6; ++k) setShot(1, k, -500, 300, 10, 0, 0, 20);
    bossShotVX[0] = -15;
    PutBoss(600, 0);
    Frame();
    EXPECT_EQ(B().shotX[0], 600);
    EXPECT_EQ(B().shotY[0], 15);
    EXPECT_EQ(SoundsPlayed(6), 1);
    // Off-screen shots are not freed before frame 1080.
    EXPECT_EQ(B().shotActive[1], 1);
    EXPECT_EQ(B().shotX[1], -500);
}

TEST_F(BossTest, EdgeRunEndsAfterItsLastShotsHaveLeft) {
    // Shots every 30 frames up to 1250; the pattern ends once they are all gone, by 1401.
    P().x = 400;
    P().y = 520;
    Running(7);
    PutBoss(400, 0);
    const int frames = FramesToFinish(2000);
    EXPECT_GT(frames, 1250);
    EXPECT_LE(frames, 1402);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(B().shotActive[k], 0) << k;
}

// --- pattern 8: rotating spread --------------------------------------------------------------

TEST_F(BossTest, SpreadFiresItsFirstVolleyOnEnteringItsWindow) {
    Running(8);
    PutBoss(400, 300);
    headless::QueueRandom({0, 0});  // step 1; the angle turns by 3
    Frame();
    EXPECT_EQ(bossStep, 1);
    EXPECT_EQ(SoundsPlayed(8), 1);
    EXPECT_EQ(bossAngle, 93);
    EXPECT_EQ(bossSubCount, 1);
    // Behind the boss at 90 degrees: (400 - 0 - 20, 300 - 139 - 20), fanned at 60, 90, 120
    // degrees with speed 12 and moved once, away from the boss.
    const int x[] = {375, 380, 386}, y[] = {131, 130, 131};
    const int vx[] = {5, 0, -6}, vy[] = {10, 11, 10};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(B().shotX[k], x[k]) << k;
        EXPECT_EQ(B().shotY[k], y[k]) << k;
        EXPECT_EQ(bossShotVX[k], vx[k]) << k;
        EXPECT_EQ(bossShotVY[k], vy[k]) << k;
    }
}

TEST_F(BossTest, SpreadVolleyAtTheLeftEdgeStillFliesAndThePatternEnds) {
    // Facing 0 degrees near the left turn the volley is placed at x 155 - 140 - 20 = -5, not
    // inside the screen; it is launched all the same and flies out to the left.
    Running(8, 2);
    bossAngle = 0;
    bossSubCount = 980;  // the last volley of level 3 (slots 12..14)
    for (int k = 0; k < kShotSlots; ++k) clearShot(1, k);
    PutBoss(155, 300);
    headless::CycleRandom({0});
    Frame();
    EXPECT_EQ(bossShotVX[12], 10);
    EXPECT_EQ(bossShotVY[12], -6);
    EXPECT_EQ(bossShotVX[13], 12);
    EXPECT_EQ(bossShotVX[14], 10);
    EXPECT_EQ(B().shotX[13], -5 - 12);
    EXPECT_EQ(B().shotY[13], 280);
    // The count stops at 999 after 18 more frames, by which time the volley has left.
    EXPECT_EQ(FramesToFinish(100), 18);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(B().shotActive[k], 0) << k;
}

TEST_F(BossTest, SpreadShotsSlowAndHastenWithTheBoost) {
    // A flying shot with velocity (12, 0) moves 12, 6 when slowed, 24 when hastened.
    struct Case {
        int boost, moved;
    };
    for (const Case c : {Case{0, 12}, Case{1, 6}, Case{3, 24}}) {
        P().character = static_cast<int16_t>(c.boost == 0 ? 2 : c.boost);
        P().boostActive = c.boost == 0 ? 0 : 1;
        Running(8, 1);
        bossSubCount = 5;
        for (int k = 0; k < kShotSlots; ++k) clearShot(1, k);
        setShot(1, 0, 500, 300, 10, 0, 0, 20);
        bossShotVX[0] = 12;
        bossShotVY[0] = 0;
        PutBoss(400, 300);
        Frame();
        EXPECT_EQ(B().shotX[0], 500 - c.moved) << c.boost;
    }
}

}  // namespace
