// The training dummy on side 1: what it does each frame, and the controls it records and
// plays back.
#pragma once

#include <cstdint>

#include "shell/input.h"
#include "training/recordings.h"

namespace training {

enum class DummyMode : uint8_t {
    Still,
    WalkToward,
    WalkAway,
    Jump,  // stands, and jumps now and then
    Computer1,
    Computer2,
    Computer3,
    Playback,
    Count,
};
const char* DummyModeName(DummyMode mode);
// 1..3 for the computer's modes, else 0.
int ComputerLevel(DummyMode mode);

enum class PlaybackOrder : uint8_t { LoopSlot, RandomSlot };

ControlBits BitsOf(const PlayerInput& in);
PlayerInput InputOf(ControlBits bits);

// What the dummy carries from frame to frame. It is kept with a saved position, so a restored
// position plays on exactly as it did the first time.
struct DummyClock {
    int32_t frames = 0;       // frames the dummy has been driven in its mode
    int16_t playSlot = 0;     // the slot being played back
    int16_t playFrame = 0;    // the next frame of that slot
    uint32_t random = 12345;  // the dummy's own draws (never the game's generator)
};

struct DummyPlan {
    DummyMode mode = DummyMode::Still;
    int slot = 0;  // the slot the player chose (played, or recorded into)
    PlaybackOrder order = PlaybackOrder::LoopSlot;
};

// The dummy's controls for the next frame (the computer's modes give none: the battle's own
// computer controller drives the side). Advances the clock.
PlayerInput NextDummyInput(const DummyPlan& plan, const RecordingSlots& slots, DummyClock& clock);

}  // namespace training
