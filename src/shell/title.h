// The title screen and its three menus: top (story, versus, exit), versus (second human or
// computer level 1..3) and one-player (story level 1..3).
#pragma once

// Runs the title loop until `gameState` is 1 or more.
void RunTitleMenu();

// Screens the title opens with a key of their own, each named on the hint line at the foot of
// the title ("O or Back button: options"), in the order they were added. Without any (the
// default) the title shows no hint and opens nothing.
struct TitleScreen {
    const char* hint;          // its words on the hint line
    int hintX;                 // where they start on the line
    bool (*held)();            // its key (or button) is held; the screen opens when it is let go
    void (*run)();             // runs the screen to its end, then the title goes on
    bool topMenuOnly = false;  // opens only from the top menu, not from a submenu
    bool titleStartsAgain = false;  // afterwards the title starts again (gameState 10)
};
void AddTitleScreen(const TitleScreen& screen);
void ClearTitleScreens();

// The options screen, opened by O or joypad 1's Back button: the first of the title's screens.
// nullptr takes every screen off the title.
void SetOptionsScreen(void (*runOptions)());

// Training, opened by T or joypad 1's Start from the top menu, with its own entry in the hint
// line. nullptr (the default): no entry, nothing opens. It runs its own screens and returns
// with `gameState` 10 (the title starts again) or 1.
void SetTrainingScreen(void (*runTraining)());
