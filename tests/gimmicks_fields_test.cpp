// Each field's gimmick, one frame at a time: scrolling, rising and sliding platforms with their
// riders, drifting shots, changing gravity, needle bars and shuffled platforms, the joined
// sides and the pit, darkening and healing, and the swinging platforms.
#include <gtest/gtest.h>

#include "battle_support.h"
#include "fields/gimmicks.h"

namespace {

class GimmickTest : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        UseField(0);
        Place(0, 1, 100);
        Place(1, 2, 600);
    }
    // One gimmick step at a given clock, as the fight runs it.
    void StepAt(int clock) {
        fieldClock = static_cast<int16_t>(clock);
        RunGimmickStep();
    }
    // Puts a fighter standing on platform i, its feet in the middle of it.
    Fighter& StandOn(int side, int i) {
        Fighter& f = fighters[side];
        const Platform& pl = platforms[i];
        f.x = static_cast<int16_t>(pl.x + pl.width / 2 - 17);
        f.floorY = pl.topY;
        f.y = static_cast<int16_t>(pl.topY - 40);
        return f;
    }
};

TEST_F(GimmickTest, Field1SlidesEverythingButTheGroundOnEvenFrames) {
    UseField(1);
    fighters[0].shotX[3] = 250;
    headless::QueueRandom({0});  // 0 means leftward
    StepAt(0);
    EXPECT_EQ(scrollStep, -1);
    EXPECT_EQ(fighters[0].x, 99);
    EXPECT_EQ(fighters[1].x, 599);
    EXPECT_EQ(fighters[0].shotX[3], 249);
    EXPECT_EQ(platforms[1].x, 699);
    EXPECT_EQ(platforms[15].x, 399);
    EXPECT_EQ(platforms[0].x, 0);
    StepAt(1);  // odd: nothing moves
    EXPECT_EQ(fighters[0].x, 99);
    EXPECT_EQ(platforms[1].x, 699);
    // The cycle: the other way at 800, still at 1600, a new cycle after 2000.
    StepAt(800);
    EXPECT_EQ(scrollStep, 1);
    EXPECT_EQ(platforms[1].x, 700);
    StepAt(1600);
    EXPECT_EQ(scrollStep, 0);
    StepAt(2000);
    EXPECT_EQ(fieldClock, -1);
    headless::QueueRandom({1});
    StepAt(0);
    EXPECT_EQ(scrollStep, 1);
}

TEST_F(GimmickTest, Field3PlatformsCarryTheirRidersButNotThoseWhoJumpedClear) {
    UseField(3);
    // Platform 1 (x 100..200, surface 510) rises by 2 on frames 1..80 and sinks on 81..160.
    Fighter& rider = StandOn(0, 1);
    StepAt(1);
    EXPECT_EQ(platforms[1].topY, 508);
    EXPECT_EQ(platforms[1].drawY, 508);
    EXPECT_EQ(rider.y, 468);
    rider.floorY = 508;  // as the next platform step finds it
    StepAt(81);
    EXPECT_EQ(platforms[1].topY, 510);
    EXPECT_EQ(rider.y, 470);
    EXPECT_EQ(rider.fallSpeed, 0);
    // Jumped more than 2 * speed + 2 = 8 pixels clear: left alone, rising or sinking.
    for (const int clock : {1, 81}) {
        SCOPED_TRACE(clock);
        platforms[1].topY = platforms[1].drawY = 510;
        rider.floorY = 510;
        rider.y = 460;  // feet 10 above the surface
        rider.fallSpeed = -4;
        rider.jumpStage = 2;
        StepAt(clock);
        EXPECT_EQ(rider.y, 460);
        EXPECT_EQ(rider.jumpStage, 2);
    }
    // Feet 8 above a rising surface are still within reach: set down on it.
    platforms[1].topY = platforms[1].drawY = 510;
    rider.y = 462;
    StepAt(1);
    EXPECT_EQ(rider.y, 468);
    EXPECT_EQ(rider.jumpStage, 0);
}

TEST_F(GimmickTest, Field3RidersOfOtherPlatformsAtTheSameHeightStayPut) {
    UseField(3);
    // Platform 3 (x 200..600) stays at 400 while platform 1 passes 402 on its way down.
    Fighter& f = StandOn(0, 3);
    platforms[1].topY = platforms[1].drawY = 400;
    StepAt(81);
    EXPECT_EQ(platforms[1].topY, 402);
    EXPECT_EQ(f.y, 360);
}

TEST_F(GimmickTest, Field3SlidesPlatforms13And14AgainstEachOtherAndSinksAllShots) {
    UseField(3);
    Fighter& f = StandOn(1, 13);
    const int x = f.x;
    fighters[0].shotY[0] = 100;
    fighters[1].shotY[15] = -10000;
    StepAt(40);
    EXPECT_EQ(platforms[13].x, 52);
    EXPECT_EQ(platforms[14].x, 648);
    EXPECT_EQ(f.x, x + 2);
    EXPECT_EQ(fighters[0].shotY[0], 103);
    EXPECT_EQ(fighters[1].shotY[15], -9997);
    // Frame 161 starts the cycle again: nothing moves, the shots still sink.
    StepAt(161);
    EXPECT_EQ(fieldClock, 0);
    EXPECT_EQ(platforms[13].x, 52);
    EXPECT_EQ(fighters[0].shotY[0], 106);
}

TEST_F(GimmickTest, Field4RollsGravityEveryTenFramesAndShotsDriftWithIt) {
    UseField(4);
    struct Case {
        int roll;  // RandomUpTo(3)
        int gravity;
        int shotY;
        int clockAfter;
    };
    const Case cases[] = {{3, 2, 103, 0}, {2, 1, 100, 0}, {1, 0, 100, 0}, {0, -1, 97, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        for (int side = 0; side < 2; ++side) {
            for (int s = 0; s < kShotSlots; ++s) fighters[side].shotY[s] = 100;
        }
        headless::QueueRandom({c.roll});
        StepAt(10);
        EXPECT_EQ(gravity, c.gravity);
        EXPECT_EQ(fighters[0].shotY[0], c.shotY);
        EXPECT_EQ(fighters[1].shotY[15], c.shotY);
        EXPECT_EQ(fieldClock, c.clockAfter);
    }
    // Below 10 frames no new roll is taken.
    gravity = 2;
    const uint64_t draws = headless::RandomDrawCount();
    StepAt(9);
    EXPECT_EQ(gravity, 2);
    EXPECT_EQ(headless::RandomDrawCount(), draws);
}

TEST_F(GimmickTest, Field5NeedleBarsSlideAndWrapAndPlatformsAreReplacedOnTheirFrames) {
    UseField(5);
    StepAt(1);
    EXPECT_EQ(platforms[1].x, -299);
    EXPECT_EQ(platforms[2].x, 798);
    platforms[1].x = 800;
    StepAt(2);
    EXPECT_EQ(platforms[1].x, -301);
    EXPECT_EQ(platforms[2].x, 800);

    struct Case {
        int clock;
        int platform;
    };
    const Case cases[] = {{500, 15}, {550, 5},   {600, 8},  {900, 10}, {1100, 14},
                          {1200, 9}, {1300, 13}, {1700, 7}, {1800, 6}, {1850, 11},
                          {1900, 3}, {1950, 4},  {2000, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        headless::QueueRandom({123});
        const uint64_t draws = headless::RandomDrawCount();
        StepAt(c.clock);
        EXPECT_EQ(platforms[c.platform].x, 123);
        EXPECT_EQ(headless::RandomDrawCount(), draws + 1);
    }
    EXPECT_EQ(fieldClock, 0);  // 2000 starts over
    const uint64_t draws = headless::RandomDrawCount();
    StepAt(501);
    EXPECT_EQ(headless::RandomDrawCount(), draws);
}

TEST_F(GimmickTest, Field7JoinsTheSidesAndBringsFallersInAtTheTop) {
    UseField(7);
    Fighter& f = fighters[0];
    struct Case {
        int x, y, floorY;
        int wantX, wantY, wantFloor;
    };
    const Case cases[] = {
        {-29, 517, 560, 794, 517, 560},    // off the left edge: in from the right
        {795, 517, 560, -28, 517, 560},    // and the other way
        {-28, 517, 560, -28, 517, 560},    // still on the field
        {300, 500, 560, 300, 500, 1000},   // over the gap: nothing to land on
        {294, 500, 560, 294, 500, 560},    // beside it
        {380, 601, 1000, 380, -40, 1000},  // fallen through: in at the top
        {380, -41, 300, 380, 600, 1000},   // jumped out of the top: in at the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        f.x = static_cast<int16_t>(c.x);
        f.y = static_cast<int16_t>(c.y);
        f.floorY = static_cast<int16_t>(c.floorY);
        StepAt(5);
        EXPECT_EQ(f.x, c.wantX);
        EXPECT_EQ(f.y, c.wantY);
        EXPECT_EQ(f.floorY, c.wantFloor);
    }
    // While the other side's cage is up the fighter is held at the edge instead.
    fighters[1].character = 3;
    fighters[1].special = 3;
    f.x = -40;
    f.y = 517;
    StepAt(5);
    EXPECT_EQ(f.x, -28);
    f.x = 800;
    StepAt(5);
    EXPECT_EQ(f.x, 794);
}

TEST_F(GimmickTest, Field8HealsGroundedFightersAndDarkensThePlatformsEvery400Frames) {
    UseField(8);
    struct Case {
        int hp, grounded;
        int want;
    };
    const Case cases[] = {{150, 1, 153}, {151, 1, 152}, {150, 0, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << (c.grounded ? " grounded" : " in the air"));
        Fighter& f = Place(0, 4, 370);
        f.hp = static_cast<int16_t>(c.hp);
        if (!c.grounded) f.y = 400;
        StepAt(399);
        EXPECT_EQ(f.hp, c.hp);
        StepAt(400);
        EXPECT_EQ(f.hp, c.want);
    }
    EXPECT_EQ(platforms[0].kind, 252);
    EXPECT_EQ(platforms[15].kind, 252);
    // No heal once a fighter is out.
    fighters[1].hp = 0;
    fighters[0].hp = 100;
    StepAt(400);
    EXPECT_EQ(fighters[0].hp, 100);
    // The grey stops at its darkest: the platform stays a grey, solid surface.
    platforms[5].kind = 156;
    StepAt(400);
    StepAt(400);
    EXPECT_EQ(platforms[5].kind, 155);
}

TEST_F(GimmickTest, Field8DriftsItsPlatformsOutAndBackOverOneCycle) {
    UseField(8);
    Fighter& rider = StandOn(0, 4);
    const int riderX = rider.x;
    int start[kPlatformCount];
    for (int i = 0; i < kPlatformCount; ++i) start[i] = platforms[i].x;
    StepAt(1);
    EXPECT_EQ(platforms[3].x, start[3] + 2);
    EXPECT_EQ(platforms[4].x, start[4] + 4);
    EXPECT_EQ(platforms[7].x, start[7] + 4);
    EXPECT_EQ(platforms[8].x, start[8] - 4);
    EXPECT_EQ(platforms[12].x, start[12] + 2);
    EXPECT_EQ(platforms[9].x, start[9]);
    EXPECT_EQ(rider.x, riderX + 4);
    for (int clock = 2; clock <= 400; ++clock) StepAt(clock);
    for (int i = 0; i < kPlatformCount; ++i) EXPECT_EQ(platforms[i].x, start[i]) << i;
    EXPECT_EQ(rider.x, riderX);
}

TEST_F(GimmickTest, Field10CarriesSide0Only) {
    UseField(10);
    Fighter& side0 = StandOn(0, 2);
    Fighter& side1 = StandOn(1, 1);
    const int x0 = side0.x;
    const int x1 = side1.x;
    StepAt(1);
    EXPECT_EQ(platforms[2].x, 648);  // even: left first
    EXPECT_EQ(platforms[1].x, 52);   // odd: right first
    EXPECT_EQ(side0.x, x0 - 2);
    EXPECT_EQ(side1.x, x1);
    StepAt(101);  // the turn: nothing moves
    EXPECT_EQ(platforms[2].x, 648);
    StepAt(102);
    EXPECT_EQ(platforms[2].x, 650);
    // Absent platforms stay absent.
    EXPECT_EQ(platforms[13].x, 0);
    StepAt(201);
    EXPECT_EQ(fieldClock, 0);
}

}  // namespace
