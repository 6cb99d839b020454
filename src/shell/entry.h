// The program: start-up, title menu, and the modes it hands over to.
#pragma once

// Runs the whole game. Returns 0 after a normal end, -1 when the platform cannot start.
// `firstScreen` (online play) runs once in place of the first title, after the start-up; it
// reports through `gameState` as a mode does (10: on to the title).
int RunProgram(void (*firstScreen)() = nullptr);

// Puts every game-wide value back to its program-start value (tests call it first).
void ResetGameState();

// Step 1 of every title start: the title's own state and the battle-wide values that other
// screens own go back to zero (the online screen starts its games from there too).
void ResetForTitleStart();

// The settings of a title start: readme.txt's first line and the player's choices over it
// (full screen, time limit) into the settings globals, and `roundTimer` from the time limit.
void ReadTitleSettings();
