// The game's replay option: a recording played in the window, from the title to its end, with
// the game's pictures and sounds. The recording stands in for the keyboard, the joypads and the
// random seed; the player's own keys drive the viewer only: Space pauses, Right held runs the
// game four times as fast, Escape leaves. The recording's checkpoints are compared as
// skyduel-sim compares them, and the first that differs stops the replay with a message.
#pragma once

#include <string>

#include "replay/scenario.h"

namespace sdlreplay {

// Makes the next run of the game (RunProgram) play `recording`. False, with the reason, for a
// scenario that is not a recording of a game in the window (no seed of its own, or a battle, a
// story or fixed random values that only the simulator plays).
bool StartReplay(const sim::Scenario& recording, const std::string& name, std::string& error);

// After the run: 0 when the replay reached its end or the viewer left it, 3 when it went out of
// step with the recording (what differs has gone to stderr, as skyduel-sim writes it).
int FinishReplay();

// The viewer's state, for tests: whether it holds the game still (paused, the frame presented
// before the pause on screen).
bool Paused();
// Frames presented so far, and how many of them reached the screen (fast-forward shows one in
// four).
int FramesShown();

}  // namespace sdlreplay
