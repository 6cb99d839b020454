// The title screen and its three menus: top (story, versus, exit), versus (second human or
// computer level 1..3) and one-player (story level 1..3).
#pragma once

// Runs the title loop until `gameState` is 1 or more.
void RunTitleMenu();
