/*
 * Starts a battle from a BattleChoice by writing the game's globals, and lets the computer decide
 * one side's input without disturbing them. StartChosenBattle sets the mode, timer and level first
 * and fills the fighters after, because the records depend on the level; RunChosenBattle then
 * picks the loop to run. ComputerDecision borrows the live game between a save and a load, and
 * keeps its own clock in localComputer from one call to the next.
 */
#include "battle/chosen_battle.h"

#include "battle/frame_loop.h"
#include "battle/selection.h"
#include "battle/session.h"
#include "fighters/state.h"
#include "opponents/cpu.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "story/scenes.h"

namespace {

constexpr int kBoss = 6;

bool FightersChosen(const BattleChoice& choice) {
    return choice.character[0] != 0 || choice.character[1] != 0;
}

// The records as the selection fills them, at the choice's level; the boss battle as the
// story sets it up (its own field and arrival).
void FillFighters(const BattleChoice& choice) {
    FillFighterRecord(0, choice.character[0]);
    if (choice.character[1] == kBoss) {
        SetUpBossBattle();
    } else {
        FillFighterRecord(1, choice.character[1]);
    }
    // Comes after the records are filled, so a given value replaces the one filled in; this holds
    // for the boss too.
    for (int side = 0; side < 2; ++side) {
        if (choice.hp[side]) fighters[side].hp = int16_t(*choice.hp[side]);
    }
    if (choice.character[1] != kBoss) fieldType = fieldTag = int16_t(choice.field);
}

}  // namespace

void StartChosenBattle(const BattleChoice& choice) {
    gameState = choice.mode == BattleChoice::Mode::Story ? kStateStory : kStateVersus;
    noTimeLimitSetting = choice.noTimeLimit ? 1 : 0;
    roundTimer = choice.noTimeLimit ? kNoTimeLimit : 0;
    difficulty = choice.difficulty;
    joypadCount = choice.joypads;
    if (FightersChosen(choice)) FillFighters(choice);
    // Cleared only now: the records above were filled at the chosen level.
    if (choice.humansOnly) difficulty = 0;
    // The selection, when it runs, sets the font itself.
    if (FightersChosen(choice)) SetDefaultFontSize(kSelectionFontSize);
}

void RunChosenBattle(const BattleChoice& choice) {
    StartChosenBattle(choice);
    if (choice.mode == BattleChoice::Mode::Versus && FightersChosen(choice)) {
        RunChosenVersusBattle();
    } else {
        RunBattleSession();
    }
}

void LeaveChosenBattles(bool windowClosed) {
    // A quit already under way is kept even when windowClosed is false.
    gameState = windowClosed || gameState == kStateQuit ? kStateQuit : kStateBackToTitle;
}

bool BattleOnScreen() {
    return currentScreen == kScreenBattle;
}

bool NoTimeLimitSet() {
    return noTimeLimitSetting == 1;
}

namespace {
// The computer deciding for this machine's side: its clock, which the shared game never moves.
struct LocalComputer {
    bool fighting = false;
    int16_t clock[2] = {0, 0};
    SavedGameState saved;
};
LocalComputer localComputer;
}  // namespace

std::optional<PlayerInput> ComputerDecision(int side, int level) {
    LocalComputer& c = localComputer;
    if (currentScreen != kScreenBattle || !fightBegun || BattleHasEnded()) {
        // The next fight then takes its clock from cpuClock again.
        c.fighting = false;
        return std::nullopt;
    }
    if (!c.fighting) c.clock[side] = cpuClock[side];
    c.fighting = true;
    SaveGameState(c.saved);
    const int16_t level0 = difficulty;
    difficulty = int16_t(level);
    cpuClock[side] = c.clock[side];
    RunCpuController(side);
    // The clock and the input are copied out before LoadGameState puts the game back.
    c.clock[side] = cpuClock[side];
    const PlayerInput decided = playerInput[side];
    LoadGameState(c.saved);
    difficulty = level0;
    return decided;
}
