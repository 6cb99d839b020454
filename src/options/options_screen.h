// The options screen, opened from the title: volumes, full screen, the time limit, scaling, and
// the keys of both keyboard sides and the buttons of both joypads. Every change is heard or
// seen at once; the settings file is written when the screen is left.
#pragma once

#include <string>

// Where the options screen keeps the options ("" keeps them for this run only, as the
// simulator does). The program sets it once, after loading that file.
void SetOptionsFile(const std::string& path);

// Runs the screen until it is left with cancel, Escape or its "Back" row, or the window closes
// (`gameState` 1 then, as on the title). The title's pictures and sounds stay loaded meanwhile.
void RunOptionsScreen();

// A row at the foot of the General page that opens a screen of its own ("How to play"): the
// programs add them, in the order the rows show.
void AddOptionsScreenRow(const char* label, void (*run)());
void ClearOptionsScreenRows();
