// A recording made with `skyduel --record`, made ready for the window's replay viewer: its input
// frame by frame, its seed, and a present hook that compares the recording's checkpoints as
// skyduel-sim compares them. The window backend plays the script without knowing the game.
#pragma once

#include <string>

#include "platform/replay_script.h"
#include "replay/scenario.h"

namespace replay {

// Fills `script` from `recording` (`name` is the file's path). False, with the reason, for a
// scenario that is not a recording of a game in the window (no seed of its own, or a battle, a
// story or fixed random values that only the simulator plays, or an online game).
bool WindowReplayOf(const replay::Scenario& recording, const std::string& name,
                    platform::ReplayScript& script, std::string& error);

}  // namespace replay
