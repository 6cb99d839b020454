// The battle session: versus selection, battle set-up and the battle frame loop.
#pragma once

#include <functional>

// Runs versus battles one after another (`gameState` 3), or exactly one story battle
// (`gameState` 2), and reports how it ended through `gameState`.
void RunBattleSession();

// One versus battle (`gameState` 3) with both fighters and the field already chosen: no
// selection before it, and the call returns once its result has been shown (or on Escape or a
// closed window). Online play's scripted battles start this way on both machines at once.
void RunChosenVersusBattle();

// A watcher arriving mid-battle: the battle whose fighters and field are already chosen is set
// up as the selection leaves it, then `arrive` puts the game as it stands into it (false: it
// could not, the battle is put away and nothing runs); then the battle goes on from there,
// and, unless `oneBattle`, the versus battles after it with the selection before each.
bool JoinBattleSession(bool oneBattle, const std::function<bool()>& arrive);
