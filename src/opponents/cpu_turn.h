// What one call of the computer controller works with, and the building blocks the five
// characters' rule lists are made of. The rule lists themselves are in cpu_rules.cpp.
#pragma once

#include <cstdint>

#include "fighters/state.h"
#include "shell/input.h"

namespace cpu {

// One call: D is the driven fighter, O its opponent, `in` D's input record.
struct Turn {
    int side;
    Fighter& d;
    const Fighter& o;
    PlayerInput& in;
    int clock;    // cpuClock of the side, already counted for this call
    int32_t dx;   // O.x - D.x
    int32_t dy;   // O.y - D.y
    int64_t dx2;  // squares, wide enough for any two 16-bit positions
    int64_t dy2;

    bool Every(int n) const { return clock % n == 0; }
    // D's feet are on a surface.
    bool Stands() const { return d.floorY == d.y + 40; }
    bool OpponentOpen() const { return o.hurtState == 0; }
    // D may fire a first or second special: below level 10 unless the third special has been
    // used (the easy level never saves up), and never at the top level.
    bool LevelAllows() const;
    void FaceOpponent() { d.facingRight = d.x < o.x ? 1 : 0; }
    void FaceOpponentTiesRight() { d.facingRight = d.x <= o.x ? 1 : 0; }
};

// Chances: every one is a fresh RandomUpTo(100).
bool OneIn(int k);
bool EvenDraw();
bool TwoInThree();

// The slow random walk with its bias toward the opponent, on frames that are multiples of n.
void Wander(Turn& t, int n);
// Both directions released on every 50th frame.
void Stop(Turn& t);
// Jumps when D stands under one of platforms 1..15, less than 80 pixels below its surface.
// Returns whether a platform asked for the jump. `skipNeedleBars` leaves out platforms 1 and 2.
bool PlatformHop(Turn& t, bool skipNeedleBars = false);
// The hop taken only when a 1-in-10 draw succeeds.
bool ChancePlatformHop(Turn& t);
// Turns back from the screen edges (not on field 7, whose sides join).
void Edges(Turn& t);
// Field 5: no jump into a needle bar, and never standing on one.
void Field5Finish(Turn& t);

// The rule lists of characters 1..5.
void PlayCharacter1(Turn& t);
void PlayCharacter2(Turn& t);
void PlayCharacter3(Turn& t);
void PlayCharacter4(Turn& t);
void PlayCharacter5(Turn& t);

}  // namespace cpu
