// The continue question after a lost story battle and the game-over screen.
#pragma once

#include <cstdint>

#include "shell/release_latch.h"

// The continue question's held buttons: each acts when it is let go.
struct ContinueLatches {
    ReleaseLatch right;
    ReleaseLatch left;
    ReleaseLatch decide;
};
extern ContinueLatches continueLatches;
// A new question counts its buttons afresh (the battle set-up calls it): a button held while
// the previous question was answered must not act on this one. Within one question the latches
// persist from frame to frame, so a button held over the battle's last frame and let go on the
// question still counts.
void ForgetContinueLatches();

// One frame of the continue question, drawn over the battle picture; returns
// `continueCursorX`: 250 continue, 300 give up, otherwise still choosing.
int16_t RunContinueStep();
// The game-over screen, run to its end (`continueCursorX` 100) or until the window closes.
void RunGameOver();
