// The battle session: versus selection, battle set-up and the battle frame loop.
#pragma once

// Runs versus battles one after another (`gameState` 3), or exactly one story battle
// (`gameState` 2), and reports how it ended through `gameState`.
void RunBattleSession();

// One versus battle (`gameState` 3) with both fighters and the field already chosen: no
// selection before it, and the call returns once its result has been shown (or on Escape or a
// closed window). Online play's scripted battles start this way on both machines at once.
void RunChosenVersusBattle();
