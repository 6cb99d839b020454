// The computer controller with its random draws pinned: the wander and stop, the edges, the
// shorter way round on the joined field, the attack rules that the levels tell apart, the
// needle field's finish, and the clock.
#include <gtest/gtest.h>

#include <vector>

#include "battle/setup.h"
#include "battle_support.h"
#include "opponents/cpu.h"
#include "shell/globals.h"

namespace {

// RandomUpTo(100) values: 0 passes every 1-in-k and even draw; 1 fails them all.
constexpr int kPass = 0;
constexpr int kFail = 1;

class CpuTest : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        difficulty = 2;
        UseField(0);
    }
    // One call on the call that brings the side's clock to `clock`; returns the draws taken.
    int Call(int side, int clock, const std::vector<int>& draws = {}) {
        cpuClock[side] = static_cast<int16_t>(clock - 1);
        headless::QueueRandom(draws);
        const uint64_t before = headless::RandomDrawCount();
        RunCpuController(side);
        return static_cast<int>(headless::RandomDrawCount() - before);
    }
};

TEST_F(CpuTest, TheStopOnMultiplesOfFiftyUndoesTheWanderOfTheSameFrame) {
    // Character 1 wanders every 20 frames; its opponent is to the left.
    struct Case {
        int clock;
        int left;
    };
    for (const Case c : {Case{100, 0}, Case{120, 1}}) {
        SCOPED_TRACE(c.clock);
        Place(0, 2, 100);
        Place(1, 1, 400);
        In(1) = PlayerInput{};
        // 1-in-7 left, the even draw toward the opponent (left again), no 1-in-11 right, no hop,
        // no attack gate, no boost.
        const int draws = Call(1, c.clock, {kPass, kPass, kFail, kFail, kFail, kFail});
        EXPECT_EQ(draws, 6);
        EXPECT_EQ(In(1).left, c.left);
        EXPECT_EQ(In(1).right, 0);
    }
}

TEST_F(CpuTest, AWanderThatLeavesBothDirectionsHeldReleasesBoth) {
    Place(0, 2, 600);
    Place(1, 4, 300);  // character 4 wanders every 30 frames
    In(1).right = 1;   // held from before
    In(1).buttonA = 1;
    // 1-in-7 left; the even draw toward the opponent fails; no 1-in-11; no hop; no gate.
    EXPECT_EQ(Call(1, 30, {kPass, kFail, kFail, kFail, kFail}), 5);
    EXPECT_EQ(In(1).left, 0);
    EXPECT_EQ(In(1).right, 0);
    EXPECT_EQ(In(1).buttonA, 0);  // the wander also lets go of the jump
}

TEST_F(CpuTest, AtTheRightEdgeTheFighterTurnsBackExceptOnTheJoinedField) {
    for (const int field : {0, 5, 7}) {
        SCOPED_TRACE(field);
        UseField(field);
        Place(0, 2, 100);
        Fighter& d = Place(1, 4, 760);
        d.y = 100;  // clear of the needle bars and every platform
        In(1) = PlayerInput{};
        // The wander walks right (1-in-11), with the draw toward the opponent failing.
        Call(1, 30, {kFail, kFail, kPass, kFail, kFail});
        EXPECT_EQ(In(1).right, field == 7 ? 1 : 0);
        EXPECT_EQ(In(1).left, field == 7 ? 0 : 1);
    }
}

TEST_F(CpuTest, OnTheJoinedFieldSide1TakesTheShorterWayAndSide0ThePlainOne) {
    UseField(7);
    struct Case {
        int side;
        int difficulty;
        int left, right;
        int draws;
    };
    const Case cases[] = {
        {1, 2, 1, 0, 5},  // 500 pixels to the right: left, across the joined edge
        {1, 3, 1, 0, 4},  // the hardest level has no gate draw
        {0, 2, 0, 1, 5},  // the demonstration's side 0 walks straight at it
        {1, 1, 0, 0, 4},  // the easy level takes no draw toward the opponent at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " difficulty " << c.difficulty);
        difficulty = static_cast<int16_t>(c.difficulty);
        Place(c.side, 4, 100);
        Place(1 - c.side, 2, 600);
        fighters[c.side].y = 200;  // nowhere to hop
        In(c.side) = PlayerInput{};
        // No 1-in-7, the even draw passes, no 1-in-11, then the hop and the gate fail.
        const int draws = c.difficulty == 1 ? Call(c.side, 30, {kFail, kFail, kFail, kFail})
                                            : Call(c.side, 30, {kFail, kPass, kFail, kFail, kFail});
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(In(c.side).left, c.left);
        EXPECT_EQ(In(c.side).right, c.right);
    }
    // 300 pixels away is the shorter way already: straight at it.
    difficulty = 2;
    Place(1, 4, 100);
    Place(0, 2, 400);
    In(1) = PlayerInput{};
    Call(1, 30, {kFail, kPass, kFail, kFail, kFail});
    EXPECT_EQ(In(1).right, 1);
    EXPECT_EQ(In(1).left, 0);
}

TEST_F(CpuTest, Character1InTheAirReadiesTheFirstSpecialAndFiresItOnLanding) {
    difficulty = 3;
    Place(0, 2, 100);
    Fighter& d = Place(1, 1, 400);
    d.power = 200;
    d.y = 300;
    fighters[0].y = 300;  // level with it
    // No hop, the even gate passes, no boost chance.
    EXPECT_EQ(Call(1, 1, {kFail, kPass, kFail}), 3);
    EXPECT_EQ(In(1).buttonC, 0);
    EXPECT_EQ(In(1).buttonD, 1);
    EXPECT_EQ(d.facingRight, 0);
    d.floorY = static_cast<int16_t>(d.y + 40);  // landed
    Call(1, 2, {kFail, kPass, kFail});
    EXPECT_EQ(In(1).buttonC, 1);
    EXPECT_EQ(In(1).buttonD, 1);
    // A failed gate asks for nothing, and the next call clears the buttons again.
    Call(1, 3, {kFail, kFail, kFail});
    EXPECT_EQ(In(1).buttonC, 0);
    EXPECT_EQ(In(1).buttonD, 0);
}

TEST_F(CpuTest, Character4AtFullPowerAsksForTheFourthSpecialFrom190PixelsOnlyBelowTheTopLevel) {
    struct Case {
        int difficulty;
        std::vector<int> draws;  // the hop, then the gate (the hardest level always passes)
        int buttonC;
    };
    const Case cases[] = {{1, {kFail, kPass}, 1}, {2, {kFail, kPass}, 1}, {3, {kFail}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        difficulty = static_cast<int16_t>(c.difficulty);
        Place(0, 2, 100);
        Fighter& d = Place(1, 4, 290);
        d.level = 15;
        d.power = 640;
        In(1) = PlayerInput{};
        In(1).up = 1;
        EXPECT_EQ(Call(1, 1, c.draws), static_cast<int>(c.draws.size()));
        EXPECT_EQ(In(1).buttonC, c.buttonC);
        EXPECT_EQ(In(1).up, 0);
        EXPECT_EQ(In(1).buttonD, 0);
    }
}

TEST_F(CpuTest, OnTheNeedleFieldTheComputerNeverStaysOnABar) {
    UseField(5);
    Place(0, 2, 100);
    Fighter& d = Place(1, 3, 400);
    // Sinking into a needle bar: its floor becomes the ground, and it does not jump from it.
    platforms[1].x = 300;
    d.y = 500;
    d.floorY = 520;
    In(1).buttonA = 1;
    Call(1, 1, {kFail, kFail, kFail});
    EXPECT_EQ(d.floorY, 560);
    EXPECT_EQ(In(1).buttonA, 0);
    // Elsewhere the floor and the jump are left alone.
    platforms[1].x = -301;
    d.floorY = 480;
    In(1).buttonA = 1;
    Call(1, 2, {kFail, kFail, kFail});
    EXPECT_EQ(d.floorY, 480);
    EXPECT_EQ(In(1).buttonA, 1);
}

TEST_F(CpuTest, Character2AtTheTopLevelJumpsWhileAFreeShotSlotLiesOverhead) {
    difficulty = 3;
    Fighter& o = Place(0, 1, 100);
    Place(1, 2, 700);
    o.special = 1;
    o.y = 10;  // far above: it would climb, but no platform is overhead at x 700
    fighters[1].y = 517;
    // Slots 0..3 of the opponent are free, at -10000.
    Call(1, 1);
    EXPECT_EQ(In(1).buttonA, 1);
    // With every watched slot below it, no jump.
    for (int s = 0; s < 4; ++s) o.shotY[s] = 560;
    In(1).buttonA = 0;
    Call(1, 2);
    EXPECT_EQ(In(1).buttonA, 0);
}

TEST_F(CpuTest, TheBossRecordOnlyLosesItsMomentaryButtons) {
    Place(0, 1, 100);
    Fighter& boss = fighters[1];
    boss.character = 6;
    In(1) = PlayerInput{1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(Call(1, 1000), 0);
    const PlayerInput& in = In(1);
    EXPECT_EQ((std::vector<int>{in.up, in.down, in.right, in.left, in.buttonD, in.buttonA,
                                in.buttonB, in.buttonC}),
              (std::vector<int>{0, 0, 1, 1, 0, 1, 1, 0}));
    // Without the common end its clock counts on past 1000.
    EXPECT_EQ(cpuClock[1], 1000);
    // A fighter's clock starts again after 1000 calls; a fourth special keeps `down` held.
    Fighter& d = Place(1, 3, 400);
    d.special = 4;
    In(1).down = 1;
    Call(1, 1000, std::vector<int>(10, kFail));
    EXPECT_EQ(cpuClock[1], 0);
    EXPECT_EQ(In(1).down, 1);
}

TEST_F(CpuTest, TheBattleSetUpLeavesTheClockRunning) {
    gameState = kStateStory;
    FillFighterRecord(0, 1);
    FillFighterRecord(1, 3);
    fieldType = fieldTag = 0;
    cpuClock[0] = 17;
    cpuClock[1] = 345;
    SetUpBattle();
    EXPECT_EQ(cpuClock[0], 17);
    EXPECT_EQ(cpuClock[1], 345);
}

}  // namespace

TEST_F(CpuTest, Character5TakesTheSecondChaseDrawWheneverTheFirstDidNotSucceed) {
    // Character 5 readies its first special 300 pixels right of the opponent, on the ground:
    // it boosts and chases when the chase's draw lets it. Clock 1: no wander, no stop. The draws
    // are the platform hop's (failing), then the chase's: level 1's 1-in-20 first; whenever
    // that one is not taken or fails, the 1-in-5, which decides only at level 2.
    struct Case {
        int difficulty;
        std::vector<int> draws;
        int chases;
    };
    const Case cases[] = {
        {1, {kFail, kPass}, 1},         // the 1-in-20 succeeds: no second draw
        {1, {kFail, kFail, kPass}, 0},  // the second draw is taken but does not decide
        {1, {kFail, kFail, kFail}, 0},  //
        {2, {kFail, kPass}, 1},         // the 1-in-5 decides
        {2, {kFail, kFail}, 0},         //
        {3, {kFail, kFail}, 1},         // always, after a draw that does not decide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.difficulty << ", " << c.draws.size() << " draws");
        difficulty = static_cast<int16_t>(c.difficulty);
        Place(0, 2, 100);
        Place(1, 5, 400);  // power 160 at level 0: the first special is ready
        In(1) = PlayerInput{};
        // Too far for the 1-in-25 of the first special, so no further draw.
        EXPECT_EQ(Call(1, 1, c.draws), static_cast<int>(c.draws.size()));
        EXPECT_EQ(In(1).buttonB, 1);
        // The chase walks left toward the opponent and climbs toward 50 pixels above it.
        EXPECT_EQ(In(1).left, c.chases);
        EXPECT_EQ(In(1).buttonA, c.chases);
    }
}
