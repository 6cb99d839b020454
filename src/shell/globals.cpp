/*
 * Defines the shared values; without initializers, these globals start at zero.
 */
#include "shell/globals.h"

int16_t gameState;
uint8_t fullScreenSetting;
uint8_t noTimeLimitSetting;
int16_t joypadCount;
int16_t difficulty;
int16_t titleMenuLevel;
int16_t titleCursorY;
int16_t continueCursorX;
ScreenId currentScreen;
