// The rules every special move shares: cost and level, hits, clashes, the boss, the field
// object, the tempo, and the cage that holds the opponent.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fighters/gauges.h"
#include "fighters/movement.h"
#include "fighters/moves.h"
#include "moves_fixture.h"

namespace {

struct CostCase {
    std::string name;
    int side;
    int level, power, special, special3Used;
    int wantLevel, wantPower, wantMarker, wantSpecial3Used;
    std::vector<int> wantSounds;
};

void PrintTo(const CostCase& c, std::ostream* os) {
    *os << c.name;
}

class CostTest : public BattleStepTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostTest, StartPaysTheCostAndAppliesTheLevelRule) {
    const CostCase& c = GetParam();
    Stand(1 - c.side, 1, c.side == 0 ? 600 : 300, c.side == 0 ? false : true).hurtState = 2;
    Fighter& f = Stand(c.side, 2, c.side == 0 ? 300 : 600, c.side == 0);
    f.level = static_cast<int16_t>(c.level);
    f.power = static_cast<int16_t>(c.power);
    f.special3Used = static_cast<uint8_t>(c.special3Used);
    f.special = static_cast<int16_t>(c.special);
    RunShotRoutine();
    EXPECT_EQ(f.level, c.wantLevel);
    EXPECT_EQ(f.power, c.wantPower);
    EXPECT_EQ(levelMarkerTimer[c.side], c.wantMarker);
    EXPECT_EQ(f.special3Used, c.wantSpecial3Used);
    EXPECT_EQ(SoundSlotsPlayed(), c.wantSounds);
}

const CostCase kCosts[] = {
    {"FifthLevelShowsTheMarker", 0, 4, 160, 1, 0, 5, 0, 1, 0, {12, 3}},
    {"FifteenthLevelPlaysTheTopSound", 0, 14, 480, 3, 0, 15, 0, 1, 1, {13, 7}},
    {"TopLevelStaysTop", 0, 15, 160, 1, 0, 15, 0, 0, 0, {3}},
    {"OtherLevelsAreQuiet", 0, 0, 160, 1, 0, 1, 0, 0, 0, {3}},
    {"FourthSpecialStartsTheClimbAgain", 0, 15, 640, 4, 1, 0, 0, 0, 0, {9}},
    {"SecondSideUsesItsOwnSounds", 1, 9, 320, 2, 0, 10, 0, 1, 0, {12, 6}},
};

INSTANTIATE_TEST_SUITE_P(Levels, CostTest, ::testing::ValuesIn(kCosts),
                         [](const auto& info) { return info.param.name; });

// A shot hits only an opponent that is neither stunned nor guarded, and flies on either way.
TEST_F(BattleStepTest, ShotHitsOnlyAnOpponentThatCanBeHit) {
    struct Case {
        int hurtState, wantHp, wantHurtState;
        std::vector<int> wantSounds;
    };
    for (const Case& c : {Case{0, 195, 1, {3, 11}}, Case{1, 200, 1, {3}}, Case{2, 200, 2, {3}}}) {
        SCOPED_TRACE("hurtState " + std::to_string(c.hurtState));
        SetUp();
        Fighter& f = Stand(0, 3, 300, true);
        Fighter& o = Stand(1, 1, 340, false);
        o.hurtState = static_cast<int16_t>(c.hurtState);
        f.special = 1;
        RunShotRoutine();  // the red shot at (340, 513) meets the body circle at (357, 540)
        EXPECT_EQ(o.hp, c.wantHp);
        EXPECT_EQ(o.hurtState, c.wantHurtState);
        EXPECT_EQ(SoundSlotsPlayed(), c.wantSounds);
        RunShotRoutine();
        EXPECT_EQ(o.hp, c.wantHp) << "no second hit while stunned";
        EXPECT_EQ(f.shotActive[0], 1);
        EXPECT_EQ(f.shotX[0], 346);
    }
}

// Character 1's crystals test their 33x24 box against the body box, edges excluded.
TEST_F(BattleStepTest, CrystalHitsByItsBox) {
    struct Case {
        int opponentX, wantHp;
    };
    // The crystal is at (349, 525) after the start frame: its box ends before x 382.
    for (const Case& c : {Case{380, 196}, Case{382, 200}, Case{316, 196}, Case{315, 200}}) {
        SCOPED_TRACE("opponent at " + std::to_string(c.opponentX));
        SetUp();
        Fighter& f = Stand(0, 1, 300, true);
        Stand(1, 1, c.opponentX, false);
        f.special = 1;
        RunShotRoutine();
        EXPECT_EQ(fighters[1].hp, c.wantHp);
    }
}

// Two falling balls meet: the weaker is knocked out, both when equal; nothing meets without an
// opposing move in progress.
TEST_F(BattleStepTest, ClashKnocksOutTheWeakerShot) {
    struct Case {
        std::string name;
        int mine, theirs, theirSpecial;
        bool mineOut, theirsOut;
    };
    const Case cases[] = {
        {"Equal", 8, 8, 2, true, true},
        {"MineWeaker", 4, 16, 2, true, false},
        {"TheirsWeaker", 16, 4, 2, false, true},
        {"NoOpposingMove", 8, 8, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Fighter& f = Stand(0, 1, 300, true);
        Fighter& o = Stand(1, 1, 600, false);
        o.hurtState = 2;
        setShot(0, 0, 400, 100, c.mine, 0, 0, 24);
        setShot(1, 0, 400, 130, c.theirs, 0, 0, 24);
        f.special = 2;
        o.special = static_cast<int16_t>(c.theirSpecial);
        RunShotRoutine();
        EXPECT_EQ(f.shotX[0] == 1000, c.mineOut);
        EXPECT_EQ(f.special, 2);
        if (c.theirsOut) {
            // Side 1's own bounds check, later in the same frame, has freed it and ended the move.
            EXPECT_EQ(o.shotActive[0], 0);
            EXPECT_EQ(o.special, 0);
        } else {
            EXPECT_EQ(o.shotActive[0], 1);
            EXPECT_NE(o.shotX[0], 1000);
        }
    }
}

// A knocked-out shot stays in its slot until its owner's next bounds check, so the move ends
// then instead of starting again and paying its cost a second time.
TEST_F(BattleStepTest, MoveWhoseShotsWereKnockedOutEndsWithoutStartingAgain) {
    Fighter& f = Stand(0, 1, 300, true);
    Fighter& o = Stand(1, 1, 600, false);
    o.hurtState = 2;
    f.power = 480;
    f.level = 10;
    f.special = 2;
    RunShotRoutine();
    ASSERT_EQ(f.power, 160);
    // The opponent's giant ball knocks both balls out.
    setShot(1, 0, f.shotX[0] - 100, f.shotY[0] - 100, 32, 0, 0, 245);
    o.special = 4;
    RunShotRoutine();
    EXPECT_EQ(f.shotX[0], 1000);
    EXPECT_EQ(f.shotX[1], 1000);
    RunShotRoutine();
    EXPECT_EQ(f.special, 0);
    EXPECT_EQ(f.shotActive[0], 0);
    EXPECT_EQ(f.shotActive[1], 0);
    EXPECT_EQ(f.power, 160);
    EXPECT_EQ(f.level, 11);
}

// The boss is hit on its 140-pixel circle, except by the moves that only know the fighter's
// body circle; the gatling takes 10 less from it.
TEST_F(BattleStepTest, ShotsAgainstTheBoss) {
    struct Case {
        std::string name;
        int character, special, x, y, dirX, dirY, damage, radius, wantHp;
    };
    const Case cases[] = {
        {"BallMeetsTheBossCircle", 1, 2, 620, 250, 0, 0, 8, 24, 292},
        {"FighterCircleOnly", 4, 2, 620, 250, 0, 1, 7, 24, 300},
        {"GatlingTakesSix", 3, 4, 620, 250, 0, 0, 16, 24, 294},
        {"CrystalMiddleWithin150", 1, 1, 620, 290, 0, 0, 4, 12, 296},
        {"CrystalMiddleBeyond150", 1, 1, 650, 290, 0, 0, 4, 12, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Fighter& f = Stand(0, c.character, 300, true);
        Fighter& boss = fighters[1];
        boss.character = 6;
        boss.x = 500;
        boss.y = 300;
        boss.hp = boss.maxHp = 300;
        boss.hurtState = 0;
        setShot(0, 0, c.x, c.y, c.damage, c.dirX, c.dirY, c.radius);
        f.special = static_cast<int16_t>(c.special);
        RunShotRoutine();
        EXPECT_EQ(boss.hp, c.wantHp);
        EXPECT_EQ(boss.hurtState, c.wantHp == 300 ? 0 : 1);
    }
}

// Character 1's crystal strikes the field object itself: the object loses the damage and the
// crystal is gone (its slot free the next frame).
TEST_F(BattleStepTest, CrystalIsKnockedOutByTheFieldObject) {
    fieldType = fieldTag = 6;
    fieldObjects[0] = FieldObject{360, 500, 30, 19, 34, 40, 6, 0, 0, 1, 0};
    Fighter& f = Stand(0, 1, 300, true);
    f.special = 1;
    RunShotRoutine();
    EXPECT_EQ(fieldObjects[0].life, 26);
    EXPECT_EQ(f.shotX[0], 1000);
    RunShotRoutine();
    EXPECT_EQ(f.shotActive[0], 0);
    EXPECT_EQ(f.special, 0);
    EXPECT_EQ(fieldObjects[0].life, 26);
}

// Speeds given with the tempo follow it; a few moves cancel what the opponent's boost does.
TEST_F(BattleStepTest, ShotsMoveWithTheTempo) {
    struct Case {
        std::string name;
        int character, special, tempo, opponent;
        bool opponentBoosting, ownBoost;
        int slot, wantX, wantY, wantTempoAfter;
    };
    const Case cases[] = {
        {"CrystalSlowed", 1, 1, -5, 1, false, false, 0, 344, 525, -5},
        {"CrystalHastened", 1, 1, 5, 1, false, false, 0, 354, 525, 5},
        {"CrystalInOwnBoost", 1, 1, -5, 1, false, true, 0, 349, 525, -5},
        {"RedShotLevelWhileHastened", 3, 1, 5, 1, false, false, 0, 345, 512, 5},
        {"GiantBallIgnoresHastening", 1, 4, 5, 3, true, false, 0, 365, -472, 0},
        {"GiantBallFollowsSlowing", 1, 4, -5, 1, true, false, 0, 365, -477, -5},
        {"StormIgnoresSlowing", 2, 4, -5, 1, true, false, 0, -37, -42, 0},
        {"GiantRiseIgnoresHastening", 4, 4, 5, 3, true, false, 0, 65, 682, 0},
        {"GatlingIgnoresSlowing", 3, 4, -5, 1, true, false, 0, 342, 513, 0},
        {"DoubleBurstIgnoresHastening", 5, 4, 5, 3, true, false, 2, 345, 517, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Fighter& f = Stand(0, c.character, 300, true);
        Fighter& o = Stand(1, c.opponent, 600, false);
        o.hurtState = 2;
        o.boostActive = c.opponentBoosting;
        f.boostActive = c.ownBoost;
        tempo = static_cast<int16_t>(c.tempo);
        f.special = static_cast<int16_t>(c.special);
        RunShotRoutine();
        EXPECT_EQ(f.shotX[c.slot], c.wantX);
        EXPECT_EQ(f.shotY[c.slot], c.wantY);
        EXPECT_EQ(tempo, c.wantTempoAfter);
    }
}

// The cage holds the opponent from the frame it is raised until its last ball is gone.
TEST_F(BattleStepTest, CageHoldsTheOpponent) {
    Fighter& f = Stand(0, 3, 300, true);
    Fighter& o = Stand(1, 1, 600, false);
    o.hurtState = 2;
    f.level = 10;
    f.power = 480;
    cageX = 0;  // where an earlier cage stood
    f.special = 3;
    EXPECT_FALSE(CageHolds(0)) << "not raised yet";
    RunShotRoutine();
    EXPECT_TRUE(CageHolds(0));
    EXPECT_EQ(cageX, 500);
    o.x = 760;
    RunBoundsStep();
    EXPECT_EQ(o.x, 680);
    o.x = 20;
    RunBoundsStep();
    EXPECT_EQ(o.x, 500);
    while (f.special != 0) RunShotRoutine();
    EXPECT_FALSE(CageHolds(0));
    o.x = 760;
    RunBoundsStep();
    EXPECT_EQ(o.x, 760);
}

TEST_F(BattleStepTest, OnlyPlayableCharactersRunMoves) {
    Fighter& boss = fighters[1];
    boss.character = 6;
    boss.special = 1;
    fighters[0].character = 0;
    fighters[0].special = 1;
    RunShotRoutine();
    EXPECT_EQ(fighters[0].power, 640);
    EXPECT_EQ(boss.power, 640);
    EXPECT_TRUE(headless::CallLog().empty());
}

}  // namespace
