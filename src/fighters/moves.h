// The shot routine: starts, moves, draws and resolves both sides' special moves, and the
// framework the twenty moves are written in. Each character's four moves live in their own file
// (toshiro_moves.cpp ... medama_moves.cpp) as a table of rules; the rules every move shares
// (cost, level, bounds, end, hits, clashes) live once, in moves.cpp.
#pragma once

#include <cstdint>

#include "fighters/state.h"

// Once per frame, right after the fighters are drawn: side 0's move, then side 1's.
void RunShotRoutine();

// What the movement steps need to know about a side's move in progress.
// Character 4's rising charge: no jump stages, drops to the ground at once.
bool InRisingCharge(int p);
// Character 3's gatling: the fighter flies (no fall, up and down move it).
bool InGatlingFlight(int p);
// Character 3's cage is up: the other side is held between `cageX` and `cageX` + 180.
bool CageHolds(int p);

namespace specials {

// Special n costs this much power times n.
constexpr int kCostPerMove = 160;
constexpr int kTopLevel = 15;
// A shot knocked out by a clash is moved here, off the screen, and freed by its owner's next
// bounds check (so a move whose shots were all knocked out cannot start again at once).
constexpr int16_t kKnockedOutX = 1000;

// Image slots of the shot pictures.
enum ShotPicture : int {
    kCrystal = 4,
    kGreyUp = 5,
    kBall = 6,
    kGreyDown = 7,
    kSmallRed = 8,
    kRed = 9,
    kWhite = 10,
    kWhiteAcross = 15,
    kWhiteSlant = 16,
    kYellow = 17,
    kCageBars = 29,
};

// A slot is freed once its shot passes any of these: x > right, x < left, y < top, y > bottom.
// A limit left out never frees anything.
struct Limits {
    int16_t right = INT16_MAX;
    int16_t left = INT16_MIN;
    int16_t top = INT16_MIN;
    int16_t bottom = INT16_MAX;
};

// How a move's shots are tested against the opponent.
enum class HitTest : uint8_t {
    Circle,         // shot circle against the body circle, or the boss circle for the boss
    FighterCircle,  // always the 17-pixel body circle, even against the boss
    Crystal,        // 33x24 box against the body box; the boss: a 10-pixel circle at its middle
    Gatling,        // as Circle, but the boss loses only shotDamage - 10
    None,           // the move tests its own hits
};

// Which per-side clock a move counts with.
enum class MoveClock : uint8_t { None, Volley, Dash, Burst };

struct MoveRules {
    uint8_t slotsToStart = 0;  // slots 0..n-1 must be free for the move to start
    uint8_t shotSlots = 0;     // the move's shots live in slots 0..n-1
    MoveClock clock = MoveClock::None;
    bool startsAtClockZero = false;  // the clock must be 0 for the move to start
    // With a clock, the move ends only once its clock is above this (and its slots are free).
    int16_t endsAfterClock = 0;
    Limits limits;
    HitTest hits = HitTest::Circle;
    bool clashes = true;
    void (*place)(int p) = nullptr;  // the start frame: places the shots, after cost and level
    void (*move)(int p) = nullptr;   // every frame: the clock, launches and motion
    void (*draw)(int p) = nullptr;
    // Tests of the move's own (the field object, a body charge), after hits and clashes.
    void (*extra)(int p) = nullptr;
    // An end of the move's own, tested before it moves.
    bool (*endsNow)(int p) = nullptr;
};

// The four moves of each character, specials 1..4 in order.
extern const MoveRules kToshiroMoves[4];   // character 1
extern const MoveRules kSakueMoves[4];     // character 2
extern const MoveRules kKurosukeMoves[4];  // character 3
extern const MoveRules kReroMoves[4];      // character 4
extern const MoveRules kMedamaMoves[4];    // character 5

// Shared pieces the moves are written with.

// Pixels per frame of a shot whose speed follows the battle's tempo.
int WithTempo(int speed);
// Moves slot s of side p by `step` pixels in its own horizontal / vertical direction.
void MoveAcross(int p, int s, int step);
void MoveUpDown(int p, int s, int step);
// Counters the opponent's boost for shots that ignore it: character 1's boost slows everything
// by 5, character 3's speeds everything by 5.
void IgnoreOpponentSlowing(int p);
void IgnoreOpponentHastening(int p);
bool OpponentBoosting(int p, int character);

void DrawShot(int p, int s, int picture);
// Mirrored while the shot moves left.
void DrawShotFacing(int p, int s, int picture);
void DrawShotStretched(int p, int s, int picture, int width, int height);
void DrawAllShots(int p, int slots, int picture);
void DrawAllShotsFacing(int p, int slots, int picture);

// The opponent loses `damage` and is stunned, unless it is already stunned or guarded.
void HurtOpponent(int p, int damage);
// The field object, while it is live.
FieldObject* LiveFieldObject();
void KnockOut(int side, int s);
// Character 1's crystals against the field object: it loses the damage, the crystal is gone.
void CrystalsStrikeFieldObject(int p, int slots);

int16_t* ClockOf(MoveClock clock, int p);

}  // namespace specials
