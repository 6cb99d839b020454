// The game both machines of an online session run, reached only through its doors: the start
// of a chosen battle (or of versus battles from the selection on), the way back to the title,
// and whether the frame about to run is a battle frame.
#pragma once

#include <optional>
#include <string>

#include "battle/joined_battle.h"
#include "net/handshake.h"
#include "shell/input.h"

namespace net {

// Seeds the random generator, then runs the session's battles as the start says: the chosen
// battle, or versus battles with the selection before each; returns when they are over.
void PlayOnlineGame(const OnlineStart& start);
// A spectator arriving mid-battle: as PlayOnlineGame, but from the battle as it stands (the
// host's copy of a settled frame). False, nothing run, when the copy fails its checks: `error`
// says which.
bool JoinOnlineGame(const OnlineStart& start, const BattleAsItStands& state, std::string& error);
// True while the frames that run are a battle's (prediction and rollback run only there).
bool BattleFrameNext();
// On to the title, or out of the program when the window was closed.
void ReturnToTitle(bool windowClosed);
// What the computer playing this machine's side at `level` presses now (nullopt outside the
// fight): sent to the other machine as a player's input is.
std::optional<PlayerInput> LocalComputerInput(int side, int level);
// The settings line's choice of no time limit: the host offers it to the joiner.
bool HostNoTimeLimit();

}  // namespace net
