// How the window shows the game's 800x600 picture: chosen by the player on the command line,
// given to the window backend before the platform starts. The game itself never sees them.
#pragma once

struct DisplayOptions {
    bool integerScale = false;  // whole multiples of the picture only, nearest-neighbour
    bool vsync = true;          // wait for the display's refresh where it keeps pace
};

// Takes effect when the window is opened (InitPlatform); the scaling also in a running window.
void SetDisplayOptions(const DisplayOptions& options);
// Switches whole-multiple scaling alone, at once (the options screen's setting).
void SetIntegerScale(bool on);
