// What training shows about the frames that ran: each side's recent controls with how long
// each was held, the last hit's damage, the hits in a row, and the last special's frame data.
#pragma once

#include <array>
#include <cstdint>

#include "training/recordings.h"

namespace training {

inline constexpr int kHistoryLength = 16;

struct HeldControls {
    ControlBits bits = 0;
    int32_t frames = 0;
};

// The newest first.
struct InputHistory {
    std::array<HeldControls, kHistoryLength> entries{};
    int count = 0;
    void Add(ControlBits bits);
};

struct SpecialData {
    int16_t move = 0;       // 1..4; 0 before the first
    int16_t cost = 0;       // power it took
    int32_t firstShot = 0;  // frames from its start to its first shot on the screen (0: none yet)
    int32_t recovery = 0;   // frames from its start until the side could start another (0: running)
    int32_t running = 0;    // frames since it started, while it runs
};

struct SideReadout {
    int16_t lastDamage = 0;  // hit points the side's last hit took from the other
    int16_t combo = 0;       // hits in a row on the other side since it was last free
    int32_t otherFreeFrames = 2;
    SpecialData special;
};

// What the side looked like before a frame, to compare with after it.
struct SideBefore {
    int16_t hp, power, special, hurtState;
};
SideBefore SideBeforeFrame(int side);

// After a frame ran (before training refills anything): hits the side dealt, and its special.
void NoteFrame(int side, const SideBefore (&before)[2], SideReadout& readout);

}  // namespace training
