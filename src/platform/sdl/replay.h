// The game's replay option: a recording played in the window, from the title to its end, with
// the game's pictures and sounds. The recording stands in for the keyboard, the joypads and the
// random seed; the player's own keys drive the viewer only: Space pauses, Right held runs the
// game four times as fast, Escape leaves. After every presented frame the script's present hook
// is asked whether the game is still in step with the recording (the program installs it: the
// backend knows nothing of the game's state), and the first frame out of step stops the replay
// with a message.
#pragma once

#include "platform/replay_script.h"

namespace sdlreplay {

// Makes the next run of the game (RunProgram) play `script`.
void StartReplay(platform::ReplayScript script);

// After the run: 0 when the replay reached its end or the viewer left it, 3 when it went out of
// step with the recording (the script's failure has gone to stderr).
int FinishReplay();

// The viewer's state, for tests: whether it holds the game still (paused, the frame presented
// before the pause on screen).
bool Paused();
// Frames presented so far, and how many of them reached the screen (fast-forward shows one in
// four).
int FramesShown();

}  // namespace sdlreplay
