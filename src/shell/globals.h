// Game-wide values that every screen reads and writes: what runs next, the settings line and
// the title menu's state. All are static and zero at program start.
#pragma once

#include <cstdint>

// What the program does next.
enum GameStateValue : int16_t {
    kStateTitle = 0,
    kStateQuit = 1,
    kStateStory = 2,
    kStateVersus = 3,
    kStateContinue = 8,  // continue chosen after a lost story battle
    kStateBackToTitle = 10,
};

extern int16_t gameState;
extern uint8_t fullScreenSetting;   // 0 windowed, other values full screen
extern uint8_t noTimeLimitSetting;  // 1: battles have no time limit
extern int16_t joypadCount;         // counted at each title start; 1000 = demonstration
extern int16_t difficulty;          // 0 second human, 1..3 computer or story level
extern int16_t titleMenuLevel;      // 0 top menu, 1 versus menu, 2 one-player menu
extern int16_t titleCursorY;        // y of the title arrow: the item's identity

// x of the continue screen's arrow; the title start resets it.
extern int16_t continueCursorX;

// Which screen's loop is running. The game's own rules never branch on it; what watches the game
// does: the simulator's screen trace, the replay checkpoints, online play (which runs frames
// again only in a battle), and the options screen, which puts back the screen it was opened from.
enum ScreenId : uint8_t {
    kScreenNone,
    kScreenTitle,
    kScreenVersusSelect,
    kScreenStorySelect,
    kScreenBattle,
    kScreenContinue,
    kScreenGameOver,
    kScreenStory,
    kScreenOptions,
    kScreenHowToPlay,
    kScreenOnline,
};
extern ScreenId currentScreen;

// Value of `roundTimer` that means "no time limit": never counted down, never shown.
constexpr int16_t kNoTimeLimit = 15000;
