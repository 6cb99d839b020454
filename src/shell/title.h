// The title screen and its three menus: top (story, versus, exit), versus (second human or
// computer level 1..3) and one-player (story level 1..3).
#pragma once

// Runs the title loop until `gameState` is 1 or more.
void RunTitleMenu();

// The options screen the title opens when O or joypad 1's Back button is released, with a hint
// line at the foot of the title saying so. Without one (nullptr, the default) the title shows
// no hint and opens nothing.
void SetOptionsScreen(void (*runOptions)());

// Training, opened by T or joypad 1's Start from the top menu, with its own entry in the hint
// line. nullptr (the default): no entry, nothing opens. It runs its own screens and returns
// with `gameState` 10 (the title starts again) or 1.
void SetTrainingScreen(void (*runTraining)());
