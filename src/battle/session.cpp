#include "battle/session.h"

#include "shell/globals.h"

// Versus mode arrives with its own issue; until then choosing it returns to the title.
void RunBattleSession() { gameState = kStateBackToTitle; }
