// The rules the battle state keeps after every battle frame, whatever the fighters do: hit points
// within their limits, free shot slots off the screen, gauges within their limits, fighters
// inside the bounds the bounds step holds them to, a sound field, and a battle that ends.
#pragma once

#include <string>
#include <vector>

#include "fields/layouts.h"

namespace soak {

// What the checker knows about the battle beyond the state itself.
struct BattleFrame {
    int framesRun = 0;    // frames of this battle presented so far, the one just checked included
    int frameBudget = 0;  // frames the battle may take from its first frame to its end
    Platform ground{};    // platforms[0] as the set-up laid it
};

// One broken rule: `rule` names it (the same text every time it breaks), `detail` gives the
// values seen.
struct Breach {
    std::string rule;
    std::string detail;
};

// Frames a battle may take, from its first frame until the session leaves it, when the set-up
// gave the round timer `roundTimer` frames.
int FrameBudget(int roundTimer);

// Checks the live battle state after a frame has been presented; one entry per broken rule.
std::vector<Breach> CheckBattleState(const BattleFrame& frame);

}  // namespace soak
