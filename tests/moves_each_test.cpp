// The twenty moves, each fired by side 0 from (300, 517) against side 1 at (600, 517): where the
// shots are on the start frame and later, their damage and radius, what they look like, and the
// frame on which the move is over.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fighters/gauges.h"
#include "fighters/movement.h"
#include "fighters/moves.h"
#include "moves_fixture.h"

namespace {

using headless::CallKind;

// One checkpoint of a flight. A damage of 0 switches off the radius check too, so later rows give
// only a position, which is compared with the slot as it stands after that frame's step.
struct ShotAt {
    int frame;  // 1 = the start frame
    int slot;
    int x;
    int y;
    int damage;  // 0: not checked
    int radius;
};

// One move from launch to end. `endFrame` is exact: the move must still be running on every frame
// before it and be over on that one. `opponentFacingRight` changes where some shots are aimed:
// slot 4 of CrossFire starts at x 724 against an opponent facing left and at x 510 against one
// facing right.
struct MoveCase {
    std::string name;
    int character;
    int special;
    bool facingRight;
    std::vector<ShotAt> shots;
    int endFrame;  // the frame on which `special` returns to 0
    bool opponentFacingRight = false;
};

// GoogleTest finds this by argument type and prints the case's name in its messages; without it a
// failing case would be shown as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter interface is added to the fixture, so each case gets a newly built and set up
// fixture and no clock or shot carries over from the case before.
class MoveTest : public BattleStepTest, public ::testing::WithParamInterface<MoveCase> {};

// Steps the shot routine by itself, without input, gravity or timers, so that positions depend
// only on the move. Checkpoints are compared after the step, which is why the rows for frame 1
// hold positions the start frame has already worked on.
TEST_P(MoveTest, ShotsFlyAndTheMoveEnds) {
    const MoveCase& c = GetParam();
    Fighter& f = Stand(0, c.character, 300, c.facingRight);
    fighters[1].facingRight = c.opponentFacingRight;
    // The move is set directly instead of through the special button, so the button's choice by
    // power plays no part here.
    f.special = static_cast<int16_t>(c.special);
    for (int frame = 1; frame <= c.endFrame; ++frame) {
        RunShotRoutine();
        for (const ShotAt& at : c.shots) {
            if (at.frame != frame) continue;
            SCOPED_TRACE("frame " + std::to_string(frame) + " slot " + std::to_string(at.slot));
            EXPECT_EQ(f.shotActive[at.slot], 1);
            EXPECT_EQ(f.shotX[at.slot], at.x);
            EXPECT_EQ(f.shotY[at.slot], at.y);
            // Damage and radius are compared together, and only in rows that name a damage.
            if (at.damage) {
                EXPECT_EQ(f.shotDamage[at.slot], at.damage);
                EXPECT_EQ(f.shotRadius[at.slot], at.radius);
            }
        }
        if (frame < c.endFrame) {
            // An assertion that stops the test: once a move has ended early, the remaining
            // checkpoints would only add misleading failures.
            ASSERT_EQ(f.special, c.special) << "ended early, on frame " << frame;
        }
    }
    EXPECT_EQ(f.special, 0);
    // A finished move must leave nothing behind: a slot still active or a clock still running
    // would reach into the next move. GatlingWaitsForItsClock shows a clock left above 0 holding
    // back a start.
    for (int s = 0; s < kShotSlots; ++s) EXPECT_EQ(f.shotActive[s], 0) << "slot " << s;
    EXPECT_EQ(volleyClock[0], 0);
    EXPECT_EQ(burstClock[0], 0);
}

// Two rows of one slot give its speed. CrystalRight goes from x 349 on frame 1 to 799 on frame 31,
// 450 pixels in 30 steps or 15 a frame; the next step would reach 814, off the 800-pixel screen,
// and frame 32 ends the move. Many cases therefore finish with a row one frame before `endFrame`,
// for the shot that leaves last. In Cage and Gatling a slot can also jump between rows, because it
// is launched later: Cage's slot 1 creeps from -4985 to -4925 by frame 5, then starts from -50 on
// frame 6.
const MoveCase kMoves[] = {
    // Character 1.
    {"CrystalRight", 1, 1, true, {{1, 0, 349, 525, 4, 12}, {31, 0, 799, 525, 0, 0}}, 32},
    {"CrystalLeft", 1, 1, false, {{1, 0, 251, 525, 4, 12}, {19, 0, -19, 525, 0, 0}}, 20},
    {"TwinBalls",
     1,
     2,
     true,
     {{1, 0, 300, -32, 8, 24}, {1, 1, 600, -32, 8, 24}, {36, 1, 600, 598, 0, 0}},
     37},
    {"CrystalWallRight",
     1,
     3,
     true,
     {{1, 0, 15, 15, 16, 24},
      {1, 6, -45, 495, 16, 24},
      {1, 7, 15, 517, 16, 24},
      {64, 6, 900, 495, 0, 0}},
     65},
    {"CrystalWallLeft",
     1,
     3,
     false,
     {{1, 0, 785, 15, 16, 24},
      {1, 6, 845, 495, 0, 0},
      {1, 7, 785, 517, 0, 0},
      {60, 6, -40, 495, 0, 0}},
     61},
    {"GiantBall", 1, 4, true, {{1, 0, 365, -472, 32, 245}, {71, 0, 365, 788, 0, 0}}, 72},
    // Character 2.
    {"SplitShotRight",
     2,
     1,
     true,
     {{1, 0, 327, 478, 2, 24}, {1, 1, 327, 556, 2, 24}, {48, 0, 797, 149, 0, 0}},
     49},
    {"SplitShotLeft", 2, 1, false, {{1, 0, 260, 478, 2, 24}, {1, 1, 260, 556, 2, 24}}, 32},
    {"FanRight",
     2,
     2,
     true,
     {{1, 0, 329, 475, 4, 24},
      {1, 1, 329, 479, 4, 24},
      {1, 2, 329, 495, 4, 24},
      {1, 3, 329, 491, 4, 24}},
     41},
    {"FanLeft",
     2,
     2,
     false,
     {{1, 0, 258, 475, 4, 24},
      {1, 1, 258, 479, 4, 24},
      {1, 2, 258, 559, 4, 24},
      {1, 3, 258, 555, 4, 24}},
     27},
    {"CrossFire",
     2,
     3,
     true,
     {{1, 0, -37, -42, 18, 24},
      {1, 1, 790, -42, 18, 24},
      {1, 2, -37, 593, 18, 24},
      {1, 3, 790, 593, 18, 24},
      {1, 4, 724, -68, 20, 24},
      {1, 5, 724, 668, 20, 24},
      {95, 1, -150, 616, 0, 0}},
     96},
    {"CrossFireAtOpponentFacingRight",
     2,
     3,
     true,
     {{1, 4, 510, -68, 20, 24}, {1, 5, 510, 668, 20, 24}},
     96,
     true},
    {"Storm",
     2,
     4,
     true,
     {{1, 0, -37, -42, 28, 24},
      {1, 1, 158, -42, 28, 24},
      {1, 2, 790, -42, 28, 24},
      {1, 3, 595, -42, 28, 24},
      {1, 4, -37, 593, 28, 24},
      {1, 5, 158, 593, 28, 24},
      {1, 6, 790, 593, 28, 24},
      {1, 7, 595, 593, 28, 24},
      {1, 8, 335, 510, 28, 24},
      {1, 9, 335, 514, 28, 24},
      {1, 10, 278, 510, 28, 24},
      {1, 11, 278, 514, 28, 24},
      {1, 12, 292, 458, 28, 24},
      {1, 13, 292, 567, 28, 24},
      {1, 14, 296, 458, 28, 24},
      {1, 15, 296, 567, 28, 24},
      {107, 1, 688, 700, 0, 0}},
     108},
    // Character 3.
    {"RedShotRight", 3, 1, true, {{1, 0, 340, 513, 5, 24}, {77, 0, 796, 589, 0, 0}}, 78},
    {"RedShotLeft", 3, 1, false, {{1, 0, 247, 513, 5, 24}, {50, 0, -47, 562, 0, 0}}, 51},
    {"BouncingBalls",
     3,
     2,
     true,
     {{1, 0, 300, -35, 9, 24},
      {1, 1, 600, -35, 9, 24},
      {37, 0, 300, 505, 0, 0},
      {38, 0, 300, 520, 0, 0},
      {39, 0, 300, 505, 0, 0},
      {79, 1, 600, -95, 0, 0}},
     80},
    {"Cage",
     3,
     3,
     true,
     {{1, 0, 600, -35, 18, 24},
      {1, 1, 630, -4985, 18, 24},
      {1, 7, 510, -4985, 18, 24},
      {1, 8, 720, -4985, 18, 24},
      {5, 1, 630, -4925, 0, 0},
      {6, 1, 630, -50, 0, 0},
      {43, 0, 600, 595, 0, 0},
      {48, 8, 720, -50, 0, 0},
      {91, 8, 720, 595, 0, 0}},
     92},
    {"Gatling",
     3,
     4,
     true,
     {{1, 0, 342, 513, 16, 24},
      {49, 0, 726, 561, 0, 0},
      {50, 1, 334, 512, 16, 24},
      {51, 1, 342, 513, 0, 0},
      {75, 2, 334, 512, 0, 0},
      {275, 1, 334, 512, 0, 0},
      {475, 9, 334, 512, 16, 24},
      {545, 9, 894, 582, 0, 0}},
     546},
    // Character 4 (its first move has a test of its own).
    {"TwinRise",
     4,
     2,
     true,
     {{1, 0, 270, 533, 7, 24}, {1, 1, 317, 533, 7, 24}, {36, 0, 270, -97, 0, 0}},
     37},
    {"StarBurst",
     4,
     3,
     true,
     {{1, 0, 294, 456, 16, 24},
      {1, 1, 284, 461, 16, 24},
      {1, 2, 217, 505, 16, 24},
      {1, 3, 243, 574, 16, 24},
      {1, 4, 243, 505, 16, 24},
      {1, 5, 243, 512, 16, 24},
      {1, 6, 304, 461, 16, 24},
      {1, 7, 383, 505, 16, 24},
      {1, 8, 344, 574, 16, 24},
      {1, 9, 344, 505, 16, 24},
      {1, 10, 344, 512, 16, 24},
      {1, 11, 140, 554, 16, 24},
      {1, 12, 337, 412, 16, 24},
      {1, 13, 460, 554, 16, 24},
      {1, 14, 263, 412, 16, 24},
      {64, 14, 893, -29, 0, 0}},
     65},
    {"GiantRise", 4, 4, true, {{1, 0, 65, 682, 32, 245}, {66, 0, 65, -488, 0, 0}}, 67},
    // Character 5.
    {"Drops",
     5,
     1,
     true,
     {{1, 0, 300, 562, 6, 17},
      {4, 0, 300, 595, 0, 0},
      {10, 1, 300, 551, 6, 17},
      {40, 4, 300, 551, 6, 17}},
     45},
    {"EightWays",
     5,
     2,
     true,
     {{1, 0, 300, 472, 9, 17},
      {1, 1, 345, 472, 9, 17},
      {1, 2, 345, 517, 9, 17},
      {1, 3, 345, 567, 9, 17},
      {1, 4, 300, 567, 9, 17},
      {1, 5, 255, 567, 9, 17},
      {1, 6, 255, 517, 9, 17},
      {1, 7, 255, 467, 9, 17},
      {58, 0, 300, -98, 0, 0}},
     59},
    {"BigDrops",
     5,
     3,
     true,
     {{1, 0, 249, 559, 20, 68},
      {20, 1, 249, 551, 20, 68},
      {40, 2, 249, 551, 20, 68},
      {60, 3, 249, 551, 20, 68}},
     67},
    {"DoubleBurst",
     5,
     4,
     true,
     {{1, 0, 300, 472, 34, 34},
      {1, 1, 345, 472, 34, 34},
      {1, 2, 345, 517, 34, 34},
      {1, 3, 345, 567, 34, 34},
      {1, 4, 300, 567, 34, 34},
      {1, 5, 255, 567, 34, 34},
      {1, 6, 255, 517, 34, 34},
      {1, 7, 255, 467, 34, 34},
      {20, 8, 335, 477, 40, 34},
      {20, 15, 265, 477, 40, 34},
      {21, 8, 340, 467, 0, 0},
      {21, 9, 345, 472, 0, 0},
      {21, 10, 345, 562, 0, 0},
      {21, 11, 340, 567, 0, 0},
      {21, 12, 260, 567, 0, 0},
      {21, 13, 255, 562, 0, 0},
      {21, 14, 255, 472, 0, 0},
      {21, 15, 260, 467, 0, 0},
      {77, 15, -20, -93, 0, 0}},
     78},
};

// The case name becomes the last part of the test's name, so names must be unique within the table
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllMoves, MoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return info.param.name; });

// What the start frame draws, in slot order after anything the move draws first.
struct LookCase {
    std::string name;
    int character;
    int special;
    bool facingRight;
    // Counts image draws from 0, not shot slots. The two differ when the move draws something
    // first: Cage draws its two bars at 0 and 1, so the ball in slot 0 is draw 2.
    int drawIndex;
    CallKind kind;
    // Added to `kImageBase` to give the expected handle.
    int picture;
    // The second pair is the far corner, not a size: BigDropStretched runs from x 249 to 385, 136
    // pixels, twice the radius of 68 that kMoves expects for the same shot.
    int x, y, x2, y2;  // x2, y2 for stretched pictures only
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveLookTest : public BattleStepTest, public ::testing::WithParamInterface<LookCase> {};

// Runs a single frame and picks one draw out of it. The expected places of the shots are the same
// as in the frame 1 rows of kMoves, so a shot is drawn where its slot says it is.
TEST_P(MoveLookTest, StartFrameDrawsThePicture) {
    const LookCase& c = GetParam();
    Fighter& f = Stand(0, c.character, 300, c.facingRight);
    f.special = static_cast<int16_t>(c.special);
    RunShotRoutine();
    const auto draws = ImageDraws();
    // Stops the test before the index below could read past the end of the list.
    ASSERT_GT(draws.size(), static_cast<size_t>(c.drawIndex));
    const headless::Call& draw = draws[c.drawIndex];
    EXPECT_EQ(draw.kind, c.kind);
    EXPECT_EQ(draw.handle, kImageBase + c.picture);
    EXPECT_EQ(draw.x, c.x);
    EXPECT_EQ(draw.y, c.y);
    if (c.kind == CallKind::DrawStretched) {
        EXPECT_EQ(draw.x2, c.x2);
        EXPECT_EQ(draw.y2, c.y2);
    }
}

// Mirroring does not follow from the fighter's facing alone: StarSlantLeft and
// StormAroundFighterUp are mirrored although the fighter faces right, because the picture has to
// match the way the single shot goes.
const LookCase kLooks[] = {
    {"CrystalRight", 1, 1, true, 0, CallKind::DrawImage, 4, 349, 525, 0, 0},
    {"CrystalLeftMirrored", 1, 1, false, 0, CallKind::DrawMirrored, 4, 251, 525, 0, 0},
    {"TwinBall", 1, 2, true, 1, CallKind::DrawImage, 6, 600, -32, 0, 0},
    {"GiantBallStretched", 1, 4, true, 0, CallKind::DrawStretched, 6, 365, -472, 835, 18},
    {"SplitShotUp", 2, 1, true, 0, CallKind::DrawImage, 5, 327, 478, 0, 0},
    {"SplitShotDown", 2, 1, true, 1, CallKind::DrawImage, 7, 327, 556, 0, 0},
    {"SplitShotDownLeft", 2, 1, false, 1, CallKind::DrawMirrored, 7, 260, 556, 0, 0},
    {"StormAroundFighterUp", 2, 4, true, 8, CallKind::DrawMirrored, 5, 335, 510, 0, 0},
    {"RedShotLeft", 3, 1, false, 0, CallKind::DrawMirrored, 8, 247, 513, 0, 0},
    {"BouncingBall", 3, 2, true, 0, CallKind::DrawImage, 9, 300, -35, 0, 0},
    {"CageLeftBar", 3, 3, true, 0, CallKind::DrawImage, 29, 490, 0, 0, 0},
    {"CageRightBar", 3, 3, true, 1, CallKind::DrawImage, 29, 714, 0, 0, 0},
    {"CageFirstBall", 3, 3, true, 2, CallKind::DrawImage, 9, 600, -35, 0, 0},
    {"GatlingRight", 3, 4, true, 0, CallKind::DrawImage, 8, 342, 513, 0, 0},
    {"TwinRise", 4, 2, true, 0, CallKind::DrawImage, 10, 270, 533, 0, 0},
    {"StarStraightUp", 4, 3, true, 0, CallKind::DrawImage, 10, 294, 456, 0, 0},
    {"StarSlantLeft", 4, 3, true, 1, CallKind::DrawMirrored, 16, 284, 461, 0, 0},
    {"StarAcrossLeft", 4, 3, true, 5, CallKind::DrawMirrored, 15, 243, 512, 0, 0},
    {"StarSlantRight", 4, 3, true, 6, CallKind::DrawImage, 16, 304, 461, 0, 0},
    {"StarAcrossRight", 4, 3, true, 10, CallKind::DrawImage, 15, 344, 512, 0, 0},
    {"GiantRiseStretched", 4, 4, true, 0, CallKind::DrawStretched, 10, 65, 682, 535, 1172},
    {"Drop", 5, 1, true, 0, CallKind::DrawImage, 17, 300, 562, 0, 0},
    {"BigDropStretched", 5, 3, true, 0, CallKind::DrawStretched, 17, 249, 559, 385, 695},
    {"DoubleBurstStretched", 5, 4, true, 2, CallKind::DrawStretched, 17, 345, 517, 413, 585},
};

INSTANTIATE_TEST_SUITE_P(AllMoves, MoveLookTest, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return info.param.name; });

// Moves with a clock play their sound again at every launch.
TEST_F(BattleStepTest, ClockedMovesPlayTheirSoundAtEveryLaunch) {
    struct Case {
        int character, special, frames;
        // The frames with a launch, in order; a second sound on the same frame would add that
        // frame twice and fail the comparison.
        std::vector<int> soundFrames;
    };
    // The frame counts equal the `endFrame` of the same moves in kMoves, so each run covers a
    // whole move. Cage launches on frame 1, on frame 6 and then every sixth frame up to 48, nine
    // sounds for its nine slots.
    const Case cases[] = {
        {3, 3, 92, {1, 6, 12, 18, 24, 30, 36, 42, 48}},
        {5, 1, 45, {1, 10, 20, 30, 40}},
        {5, 3, 67, {1, 20, 40, 60}},
        {5, 4, 78, {1, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("character " + std::to_string(c.character) + " special " +
                     std::to_string(c.special));
        Fighter& f = Stand(0, c.character, 300, true);
        f.level = 10;
        f.power = 480;
        f.special = static_cast<int16_t>(c.special);
        std::vector<int> heard;
        for (int frame = 1; frame <= c.frames; ++frame) {
            // Emptied before every step so that a sound is counted for the frame that played it;
            // otherwise the sound of frame 1 would be heard again on every later frame.
            headless::ClearCallLog();
            RunShotRoutine();
            for (int slot : SoundSlotsPlayed()) {
                // The sound slot depends on the move and not on the character: special 1 plays
                // slot 3 and special 3 plays slot 7.
                EXPECT_EQ(slot, 2 * c.special + 1);
                heard.push_back(frame);
            }
        }
        EXPECT_EQ(heard, c.soundFrames);
        EXPECT_EQ(f.special, 0);
    }
}

// A character-4 boost turns the whole move round while it lasts, drops launched meanwhile too,
// and turns it back at its end: every drop then falls out below the screen and the move ends.
TEST_F(BattleStepTest, DropsLaunchedWhileTurnedRoundFallAgainWhenTheBoostEnds) {
    Fighter& f = Stand(0, 5, 300, true);
    f.y = 100;  // drops start at y 134
    f.special = 1;
    // What side 1's boost does to this side's shots at its start and at its end.
    auto turnRound = [&f](bool boostStarts) {
        // Taking each direction from 1 swaps 0 and 1, so a second call undoes the first. All slots
        // are turned, whether or not they are in flight.
        for (int s = 0; s < kShotSlots; ++s) {
            f.shotDirX[s] = static_cast<uint8_t>(1 - f.shotDirX[s]);
            f.shotDirY[s] = static_cast<uint8_t>(1 - f.shotDirY[s]);
        }
        // Stays set between the two calls, while slots 1, 2 and 3 are launched on frames 10, 20
        // and 30.
        reflectPending[1] = boostStarts ? 1 : 0;
    };
    for (int frame = 1; frame <= 102; ++frame) {
        RunShotRoutine();
        // Turned after the step, so frame 6 is the first to move the other way. Slot 0 has fallen
        // to 134 + 5 * 11 = 189 by then and rises 30 frames to -141; slot 1, launched at 134 on
        // frame 10, rises 25 frames to the same height.
        if (frame == 5) turnRound(true);
        if (frame == 35) turnRound(false);
        // Slot 2 drops at frame 20 from y 134 and rises 11 a frame until the boost ends.
        if (frame == 21) {
            EXPECT_EQ(f.shotY[2], 123);
        }
    }
    // The longest way down: slots 0 and 1 rose to y -141 by frame 35, then fall 11 a frame and
    // pass y 600 on the 68th frame after.
    EXPECT_EQ(f.special, 1);
    // Frame 103, the 68th after the turn back: -141 + 67 * 11 = 596 was still on the screen on
    // frame 102, and 607 is below it.
    RunShotRoutine();
    EXPECT_EQ(f.special, 0);
}

// The gatling fires each later shot the way the fighter faces at that moment, from where it is.
TEST_F(BattleStepTest, GatlingAimsEachShotFromWhereTheFighterIsNow) {
    Fighter& f = Stand(0, 3, 300, true);
    f.special = 4;
    // Runs 49 frames, so that the call after the fighter has been moved is frame 50, on which slot
    // 1 is launched.
    for (int frame = 1; frame < 50; ++frame) RunShotRoutine();
    f.x = 200;
    f.y = 400;
    f.facingRight = 0;
    RunShotRoutine();
    // Facing left, a shot starts 47 pixels left of the fighter and 5 above: 200 - 47 = 153 and 400
    // - 5 = 395. With the place and facing of the move's start it would be at 334, 512, as in
    // kMoves.
    EXPECT_EQ(f.shotX[1], 153);
    EXPECT_EQ(f.shotY[1], 395);
    EXPECT_EQ(f.shotDirX[1], 0);
}

// The gatling starts only once the cage's clock is back at 0.
TEST_F(BattleStepTest, GatlingWaitsForItsClock) {
    Fighter& f = Stand(0, 3, 300, true);
    volleyClock[0] = 3;
    f.special = 4;
    RunShotRoutine();
    // The power is still what the fighter was stood up with and slot 0 is empty, so the waiting
    // frame neither spends nor launches anything.
    EXPECT_EQ(f.power, 640);
    EXPECT_EQ(f.shotActive[0], 0);
}

TEST_F(BattleStepTest, BouncingBallFallsThroughTheGapOfField7) {
    fieldType = 7;
    Fighter& f = Stand(0, 3, 300, true);
    f.special = 2;
    for (int frame = 1; frame <= 40; ++frame) RunShotRoutine();
    // Slot 0 over the gap (294 < 300 and 324 < 506) keeps falling; slot 1 at 600 bounced.
    EXPECT_EQ(f.shotY[0], 550);
    // Direction 0 is down and 1 is up. On solid ground the ball turns at y 520 on frame 38; here
    // slot 0 goes on at 15 a frame, -35 + 39 * 15 = 550.
    EXPECT_EQ(f.shotDirY[0], 0);
    EXPECT_EQ(f.shotDirY[1], 1);
    // Eleven more steps would take slot 0 to y 715, well below the screen, while slot 1, rising
    // since frame 38, is only at about 325 and still in flight.
    for (int frame = 41; frame <= 51; ++frame) RunShotRoutine();
    EXPECT_EQ(f.shotActive[0], 0);
    EXPECT_EQ(f.shotActive[1], 1);
}

// Character 4's rising charge: up 26 a frame against gravity, and over on the landing. The
// jump and gravity step runs before the shot routine as in a battle frame.
TEST_F(BattleStepTest, RisingChargeEndsOnTheLanding) {
    Fighter& f = Stand(0, 4, 300, true);
    f.level = 0;
    // The least power at which the special button chooses move 1; the check after the loop expects
    // all of it to be spent.
    f.power = 160;
    // The opponent stands on a platform right above, where the charge passes on its second frame.
    Fighter& o = Stand(1, 1, 300, false);
    // Floor and height are changed together: this character's feet are 40 below its y, so 480 - 40
    // = 440 puts it standing on the platform.
    o.floorY = 480;
    o.y = 440;
    f.special = 1;
    std::vector<int> ys;
    int endFrame = 0;
    // The limit of 200 keeps a charge that never ends from looping for ever; `endFrame` would stay
    // 0 and fail its check.
    for (int frame = 1; frame <= 200 && endFrame == 0; ++frame) {
        RunJumpGravityStep();
        RunShotRoutine();
        ys.push_back(f.y);
        if (f.special == 0) endFrame = frame;
        if (frame == 1) {
            EXPECT_EQ(o.hp, 200) << "the boxes do not meet yet";
        }
        if (frame == 2) {
            EXPECT_EQ(o.hp, 195);
            EXPECT_EQ(o.hurtState, 1);
        }
    }
    // `ys[n]` is the height after frame n + 1. The first two frames rise the full 26; then the
    // fall grows by 1 a frame, from 1 on frame 3 to 50 on frame 52. That adds up to 1275, and 517
    // - 52 * 26 + 1275 = 440. From there the fall stays at 50, a net 24 down a frame: 464, then
    // 488.
    EXPECT_EQ(ys[0], 491);
    EXPECT_EQ(ys[1], 465);
    EXPECT_EQ(ys[51], 440);
    EXPECT_EQ(ys[52], 464);
    EXPECT_EQ(ys[53], 488);
    // Frame 55's fall (50, the most) puts it on the ground and the charge is over.
    EXPECT_EQ(endFrame, 55);
    EXPECT_EQ(f.y, 517);
    EXPECT_EQ(dashClock[0], 0);
    EXPECT_EQ(f.power, 0);
    // The charge passes the opponent again on its way down. The loop never runs the timer step,
    // which is what ends a hit, so the opponent stays stunned throughout and must not lose another
    // 5.
    EXPECT_EQ(o.hp, 195) << "one hit per stun";
    // The next frame the power gauge fills again.
    RunGaugeStep();
    EXPECT_EQ(f.power, 2);
}

// Runs several frames so that a strike repeated on each frame of contact would leave less life
// than expected. `dashHitObject` is the mark, kept per side, that the strike has been made.
TEST_F(BattleStepTest, RisingChargeStrikesTheFieldObjectOncePerMove) {
    fieldType = fieldTag = 6;
    fieldObjects[0] = FieldObject{290, 420, 30, 19, 34, 40, 6, 0, 0, 1, 0};
    Fighter& f = Stand(0, 4, 300, true);
    f.special = 1;
    for (int frame = 1; frame <= 4; ++frame) {
        RunJumpGravityStep();
        RunShotRoutine();
    }
    EXPECT_EQ(fieldObjects[0].life, 25);
    EXPECT_EQ(dashHitObject[0], 1);
}

}  // namespace
