// The gauge step, the five boost modes and the level marker.
#include "fighters/gauges.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "moves_fixture.h"

namespace {

// One row of the charge table: the state given to side 0 before a single gauge step, then the
// power and boost gauge expected after it.
struct ChargeCase {
    std::string name;
    int character, chargeRate, level, power, boostGauge, special;
    bool boosting;
    int wantPower, wantBoostGauge;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is printed by its
// name instead of as raw bytes.
void PrintTo(const ChargeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChargeTest : public BattleStepTest, public ::testing::WithParamInterface<ChargeCase> {};

TEST_P(ChargeTest, GaugeStepChargesBothGauges) {
    const ChargeCase& c = GetParam();
    Fighter& f = Stand(0, c.character, 300, true);
    f.chargeRate = static_cast<int16_t>(c.chargeRate);
    f.level = static_cast<int16_t>(c.level);
    f.power = static_cast<int16_t>(c.power);
    f.boostGauge = static_cast<int16_t>(c.boostGauge);
    f.special = static_cast<int16_t>(c.special);
    f.boostActive = c.boosting;
    RunGaugeStep();
    EXPECT_EQ(f.power, c.wantPower);
    EXPECT_EQ(f.boostGauge, c.wantBoostGauge);
}

// At rate 3 a step adds 2 power and 3 boost. Sums past a limit are cut: 159 + 2 stops at 160 on
// level 0, 479 + 2 at 480 on level 10, and 319 + 3 at 320. Character 5's bonus depends on the
// power after the gain: 7 + 1 = 8 is a multiple of 8 and becomes 10, while 8 + 1 = 9 stays.
const ChargeCase kCharges[] = {
    {"PowerGainsOneLessThanTheRate", 1, 3, 0, 0, 100, 0, false, 2, 103},
    {"PowerStopsAtTheLevelLimit", 1, 3, 0, 159, 100, 0, false, 160, 103},
    {"LimitGrowsWithTheLevel", 1, 3, 10, 479, 100, 0, false, 480, 103},
    {"NoPowerDuringAMove", 1, 3, 0, 50, 100, 1, false, 50, 103},
    {"BoostGaugeStopsAtFull", 1, 3, 0, 0, 319, 0, false, 2, 320},
    {"NoBoostChargeWhileBoosting", 1, 3, 0, 0, 200, 0, true, 2, 200},
    {"Character5BonusOnMultiplesOf8", 5, 2, 0, 7, 100, 0, false, 10, 102},
    {"Character5NoBonusElsewhere", 5, 2, 0, 8, 100, 0, false, 9, 102},
    {"OthersGetNoBonus", 3, 2, 0, 7, 100, 0, false, 8, 102},
};

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Gauges, ChargeTest, ::testing::ValuesIn(kCharges),
                         [](const auto& info) { return info.param.name; });

// The charge rate is left as Stand sets it. The gain is 2 a frame, so 79 frames give 158 and the
// 80th reaches 160.
TEST_F(BattleStepTest, FirstSpecialIsAffordableEightyFramesAfterSpending) {
    Fighter& f = Stand(0, 1, 300, true);
    f.level = 1;
    f.power = 0;
    for (int frame = 1; frame <= 79; ++frame) RunGaugeStep();
    EXPECT_EQ(f.power, 158);
    RunGaugeStep();
    EXPECT_EQ(f.power, 160);
}

struct DrainCase {
    int character;
    int afterOneFrame;
    int framesOfBoost;
};

// From a full gauge with the button held: how much the first frame costs, and how many frames
// the boost lasts before it runs dry.
TEST_F(BattleStepTest, BoostDrainsTheGaugeAndStops) {
    // A gauge at exactly 0 keeps the boost alive; it ends on the frame that cannot be paid in
    // full, and the gauge is left at 0. At 5 a frame, 320 lasts 64 frames and the 65th ends it.
    // Character 5 pays 8 for 8 frames, then 3 for 85, and the last 1 is too little on frame 94.
    const DrainCase cases[] = {
        {1, 315, 65}, {2, 315, 65}, {3, 315, 65}, {4, 310, 33}, {5, 312, 94}};
    for (const DrainCase& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.character));
        Fighter& f = Stand(0, c.character, 300, true);
        f.boostGauge = 320;
        f.boostActive = 1;
        int frames = 0;
        // The cap of 1000 turns a boost that never ends into a failed count instead of a hang.
        while (f.boostActive == 1 && frames < 1000) {
            RunBoostStep();
            ++frames;
            if (frames == 1) {
                EXPECT_EQ(f.boostGauge, c.afterOneFrame);
            }
        }
        EXPECT_EQ(frames, c.framesOfBoost);
        EXPECT_EQ(f.boostGauge, 0);
    }
}

// The eighth frame starts at 264, still above 260, so it costs 8 as well; the ninth starts at 256
// and costs 3.
TEST_F(BattleStepTest, Character5FlightCostsEightDownTo260ThenThree) {
    Fighter& f = Stand(0, 5, 300, true);
    f.boostActive = 1;
    for (int frame = 1; frame <= 8; ++frame) RunBoostStep();
    EXPECT_EQ(f.boostGauge, 256);
    RunBoostStep();
    EXPECT_EQ(f.boostGauge, 253);
}

TEST_F(BattleStepTest, TempoComesFromTheBoostsOfBothSides) {
    struct Case {
        int first, second;
        bool firstBoosts, secondBoosts;
        int wantTempo;
    };
    // Character 1 contributes -5, character 3 contributes 5 and character 2 nothing, whichever
    // side they are on. The contributions add up, so 1 against 3 cancels out and 1 against 1 gives
    // -10.
    const Case cases[] = {
        {1, 2, true, false, -5}, {3, 2, true, false, 5},  {2, 1, false, true, -5},
        {1, 3, true, true, 0},   {1, 1, true, true, -10}, {1, 2, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " against " + std::to_string(c.second));
        Stand(0, c.first, 300, true).boostActive = c.firstBoosts;
        Stand(1, c.second, 600, false).boostActive = c.secondBoosts;
        tempo = 0;
        RunBoostStep();
        EXPECT_EQ(tempo, c.wantTempo);
    }
}

TEST_F(BattleStepTest, Character2BoostRaisesItsChargeRate) {
    Fighter& f = Stand(0, 2, 300, true);
    f.chargeRate = 5;
    f.boostActive = 1;
    RunBoostStep();
    EXPECT_EQ(f.chargeRate, 6);
}

// Every field starts at a nonzero value so that a reset shows. The fighter sinks just 1 pixel
// despite a fall speed of 12 and gravity 2.
TEST_F(BattleStepTest, Character5BoostHovers) {
    Fighter& f = Stand(0, 5, 300, true);
    f.y = 300;
    f.jumpStage = 3;
    f.fallSpeed = 12;
    iceRunRight[0] = 30;
    iceRunLeft[0] = 4;
    f.boostActive = 1;
    gravity = 2;
    RunBoostStep();
    EXPECT_EQ(f.y, 301);
    EXPECT_EQ(f.jumpStage, 0);
    EXPECT_EQ(f.fallSpeed, 0);
    EXPECT_EQ(iceRunRight[0], 0);
    EXPECT_EQ(iceRunLeft[0], 0);
}

// Character 4's boost turns the opponent's special round on its first frame only, and only a
// special 1..3.
TEST_F(BattleStepTest, Character4BoostReversesTheOpponentsShots) {
    struct Case {
        std::string name;
        int opponentSpecial, gauge;
        bool reversed;
    };
    // The first frame is recognised by the full gauge of 320, so starting at 310 counts as a later
    // frame.
    const Case cases[] = {
        {"FirstFrame", 2, 320, true},
        {"LaterFrame", 2, 310, false},
        {"NoOpposingMove", 0, 320, false},
        {"FourthSpecialIsNotTurned", 4, 320, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the fixture up afresh for each row, so turned shots and reflectPending do not carry
        // over.
        SetUp();
        Fighter& f = Stand(0, 4, 300, true);
        Fighter& o = Stand(1, 1, 600, false);
        f.boostGauge = static_cast<int16_t>(c.gauge);
        f.boostActive = 1;
        o.special = static_cast<int16_t>(c.opponentSpecial);
        setShot(1, 0, 400, 100, 8, 1, 0, 24);
        RunBoostStep();
        // Turning swaps each direction flag between 0 and 1: the shot's 1, 0 becomes 0, 1.
        EXPECT_EQ(o.shotDirX[0], c.reversed ? 0 : 1);
        EXPECT_EQ(o.shotDirY[0], c.reversed ? 1 : 0);
        // Every slot turns, free ones too.
        EXPECT_EQ(o.shotDirX[5], c.reversed ? 1 : 0);
        EXPECT_EQ(reflectPending[0], c.reversed ? 1 : 0);
        // The frame costs 10 whether or not anything was turned.
        EXPECT_EQ(f.boostGauge, c.gauge - 10);
    }
}

// Drawing also advances the timer, so the marker's duration depends on one call a frame. A timer
// of 0 means hidden; the call at 119 wraps it back to 0.
TEST_F(BattleStepTest, LevelMarkerShowsForTwoSeconds) {
    Fighter& f = Stand(0, 1, 300, true);
    levelMarkerTimer[0] = 1;
    DrawLevelMarker(0);
    auto draws = ImageDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].handle, kImageBase + 46);
    EXPECT_EQ(draws[0].x, f.x - 20);
    EXPECT_EQ(draws[0].y, f.y - 40);
    EXPECT_EQ(levelMarkerTimer[0], 2);
    levelMarkerTimer[0] = 119;
    DrawLevelMarker(0);
    EXPECT_EQ(levelMarkerTimer[0], 0);
    headless::ClearCallLog();
    DrawLevelMarker(0);
    EXPECT_TRUE(ImageDraws().empty());
}

}  // namespace
