#include "fighters/gauges.h"

#include "fighters/state.h"
#include "shell/assets.h"

namespace {

constexpr int kLevelMarkerPicture = 46;
constexpr int kLevelMarkerFrames = 120;
// Character 5 hovers cheaply once the first bite of its gauge is gone.
constexpr int kFlightCheapBelow = 260;

int PowerLimit(const Fighter& f) {
    return (f.level + 5) * 32;
}

void Charge(Fighter& f) {
    if (!f.boostActive) f.boostGauge = static_cast<int16_t>(f.boostGauge + f.chargeRate);
    if (f.boostGauge > kFullBoostGauge) f.boostGauge = kFullBoostGauge;
    // A move in progress holds the power gauge where the move left it.
    if (f.special == 0) {
        f.power = static_cast<int16_t>(f.power + f.chargeRate - 1);
        if (f.character == 5 && f.power % 8 == 0) {
            f.power = static_cast<int16_t>(f.power + f.chargeRate);
        }
    }
    if (f.power > PowerLimit(f)) f.power = static_cast<int16_t>(PowerLimit(f));
}

void ReverseShots(int side) {
    Fighter& f = fighters[side];
    for (int s = 0; s < kShotSlots; ++s) {
        f.shotDirX[s] = f.shotDirX[s] ? 0 : 1;
        f.shotDirY[s] = f.shotDirY[s] ? 0 : 1;
    }
}

// One frame of side p's boost; returns what it costs.
int Boost(int p) {
    Fighter& f = fighters[p];
    const int o = 1 - p;
    switch (f.character) {
        case 1:
            tempo = static_cast<int16_t>(tempo - 5);
            return 5;
        case 2:
            ++f.chargeRate;
            return 5;
        case 3:
            tempo = static_cast<int16_t>(tempo + 5);
            return 5;
        case 4:
            // Only the first frame of a boost (the gauge still full) turns the shots round.
            if (f.boostGauge == kFullBoostGauge && fighters[o].special >= 1 &&
                fighters[o].special <= 3) {
                ReverseShots(o);
                reflectPending[p] = 1;
            }
            return 10;
        case 5:
            f.jumpStage = 0;
            f.fallSpeed = 0;
            f.y = static_cast<int16_t>(f.y + gravity - 1);
            iceRunRight[p] = 0;
            iceRunLeft[p] = 0;
            return f.boostGauge > kFlightCheapBelow ? 8 : 3;
        default:
            return 0;
    }
}

}  // namespace

void RunGaugeStep() {
    for (Fighter& f : fighters) Charge(f);
}

void RunBoostStep() {
    for (int p = 0; p < 2; ++p) {
        Fighter& f = fighters[p];
        if (f.boostActive != 1) continue;
        f.boostGauge = static_cast<int16_t>(f.boostGauge - Boost(p));
        if (f.boostGauge < 0) {
            f.boostGauge = 0;
            f.boostActive = 0;
        }
    }
}

void DrawLevelMarker(int p) {
    if (levelMarkerTimer[p] <= 0) return;
    const Fighter& f = fighters[p];
    DrawImageSlot(kLevelMarkerPicture, f.x - 20, f.y - 40);
    if (++levelMarkerTimer[p] >= kLevelMarkerFrames) levelMarkerTimer[p] = 0;
}
