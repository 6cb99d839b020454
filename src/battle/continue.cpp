#include "battle/continue.h"

#include "shell/globals.h"

// Filled by the continue and game-over work.
int16_t RunContinueStep() {
    return continueCursorX;
}
void RunGameOver() {}
