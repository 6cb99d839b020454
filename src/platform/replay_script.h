// A recorded game played back by a backend. The backend answers the keyboard, the joypads and
// the seed of its random draws from the script, frame by frame, and calls the program's hook
// after every presented frame. What the game's state should be at which frame is the program's
// business (replay/window_replay.h builds a script from a recording with its checkpoints): the
// backend never looks at the game.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/keys.h"

namespace platform {

// One frame of scripted input: the keys held, both joypads' bits and the joypads attached.
struct ScriptedFrame {
    std::bitset<size_t(GameKey::Count)> keys;  // the keys held, by GameKey
    uint32_t pads[2] = {};                     // joypads 1 and 2; 0 for one not attached
    int joypads = 0;

    bool operator==(const ScriptedFrame&) const = default;
};

struct ReplayScript {
    std::string name;  // shown in the window's title
    uint64_t seed = 0;
    // The game is told its window closed once this many frames are shown.
    int lastFrame = 0;
    // The input of `frame` (counted from 1; frame 0 holds nothing), asked for in frame order.
    std::function<ScriptedFrame(int frame)> input;
    // The present hook: after presenting `frame` with `draws` random draws made so far. False
    // stops the replay there, out of step with the recording.
    std::function<bool(int frame, uint64_t draws)> framePresented;
    // After the run, `frames` presented: what went wrong, as lines ("" when nothing did).
    std::function<std::string(int frames)> failure;
};

}  // namespace platform
