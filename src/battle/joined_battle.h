// A battle joined as it stands: what a watcher arriving in the middle of an online battle is
// given by the host, and how it starts from it. The host copies its game after a settled frame:
// every value of the game state but its own handles, and which file of DATA each picture and
// sound slot holds. The watcher sets the same battle up as the selection leaves it, loads the
// copy, checks every value the battle picks a table entry, a slot or a branch by, and loads the
// files the host's slots hold where its own differ; then the battle runs on from that frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/assets.h"
#include "shell/game_state.h"

struct BattleAsItStands {
    int16_t character[2] = {0, 0};                       // side 0: 1..5, side 1: 1..6 (the boss)
    int16_t field = 0;                                   // 0..10
    SavedGameState shared;                               // SaveSharedGameState's copy
    std::array<uint32_t, kImageSlotCount> imageFiles{};  // ImageSlotFile of each slot
    std::array<uint32_t, kSoundSlotCount> soundFiles{};  // SoundSlotFile of each slot
};

// True after a frame a watcher may start from: the count-down or the fight of a versus
// battle, not ended, nobody leaving.
bool BattleJoinable();
// The host: the battle as it stands now.
BattleAsItStands BattleNow();

// The watcher: the battle set up, `state` put into it and run on from there; unless
// `oneBattle` (a session of one chosen battle), the versus battles after it follow with the
// selection before each, as RunChosenBattle runs them. False, with nothing run and the game as
// it was, when the state fails its checks; `error` then says which.
bool JoinBattle(const BattleAsItStands& state, bool noTimeLimit, bool oneBattle,
                std::string& error);

// Every value the battle uses to pick a table entry, a slot or a branch is one the game itself
// could hold, and the battle is a versus battle under way.
bool BattleValuesInBounds(std::string& error);
