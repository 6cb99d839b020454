// A scenario's input frame by frame, for a replay that asks for its frames in order: the keys
// held, both joypads' bits and the joypads attached. Holds are swept as the frames go by, so a
// frame costs what changes in it, however long the recording.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/keys.h"
#include "platform/replay_script.h"
#include "replay/scenario.h"

namespace replay {

// One frame of input as a backend replays it.
using ScriptedFrame = platform::ScriptedFrame;

class ScriptedInput {
  public:
    explicit ScriptedInput(const replay::Scenario& scenario);

    // The input on `frame` (counted from 1; frame 0 holds nothing), read as the scripted backend
    // reads the same lines. Frames are asked for in order; asking for the same frame again
    // gives the same answer.
    ScriptedFrame At(int frame);

    // The last frame any input line, checkpoint or the frame count names (0 for none).
    int LastNamedFrame() const { return lastNamed_; }

  private:
    struct Hold {
        int first, last;
        int target;     // the GameKey, or the joypad (1, 2)
        uint32_t bits;  // the joypad's bits
    };
    struct Sweep {
        std::vector<Hold> byStart;
        size_t nextStart = 0;
        std::vector<Hold> active;
    };
    static void Advance(Sweep& sweep, int frame);

    Sweep keys_;
    Sweep pads_;
    int joypads_ = 0;                                  // attached as of frame_
    std::vector<replay::JoypadChange> joypadChanges_;  // by frame, in line order on a tie
    size_t nextChange_ = 0;
    int lastNamed_ = 0;
    int frame_ = 0;
};

}  // namespace replay
