// Pausing a battle: Enter or a joypad's Start holds a battle that has begun. Nothing moves and
// the sound holds; a dimmed "Paused" picture says how to go on and how to leave. The paused
// frames still come at the usual pace and are counted, so a recording holds the pause and
// replays it; each is the same picture, drawn once.
#pragma once

class FramePacer;

// Read once per battle frame with the other battle keys: true on the frame the pause button
// goes down. A button already held when the battle starts counts only once let go.
bool PauseButtonPressed();
void ForgetPauseButton();

enum class PauseEnd {
    Resumed,       // the pause button again: the battle goes on with the next frame
    Left,          // Escape: `gameState` is 10, the battle ends as Escape always ends it
    WindowClosed,  // the window was closed
};

// Call instead of presenting a battle frame that the pause button went down in: draws the
// pause picture over it, presents it, and then presents the same picture, untouched, at the
// usual pace until the pause ends.
PauseEnd RunPause(FramePacer& pacer);
