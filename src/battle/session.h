// The battle session: versus selection, battle set-up and the battle frame loop.
#pragma once

// Runs versus battles one after another (`gameState` 3), or exactly one story battle
// (`gameState` 2), and reports how it ended through `gameState`.
void RunBattleSession();
