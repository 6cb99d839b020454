// Battles set up for measuring: computer against computer, kept in their busiest state (both
// sides firing their fourth special move whenever the computer's rules allow it) for as long
// as the measurement wants. Used by the headless frame-rate benchmark and by the window
// figures, so both measure the same scenes.
#pragma once

#include <string>

namespace perf {

struct BattleScene {
    std::string name;
    int field = 1;  // 0..9 versus fields; ignored for the boss (field 10)
    int side0 = 1;  // characters 1..5
    int side1 = 2;  // 1..5, or 6 for the boss as the story's last battle sets it up
};

// Sets the game state for one battle that runs at once, as a story battle runs (no selection
// before it), with the computer driving both sides on the hardest level and no time limit.
// Call it once the platform has started, then RunBattleSession.
void PrepareBattle(const BattleScene& scene);

// Called after every presented frame: full power, top level and hit points for both sides, so
// the fourth special moves keep coming and nobody wins.
void KeepMovesFiring();

// Shot slots in use on both sides together (0..32).
int BusyShotSlots();

}  // namespace perf
