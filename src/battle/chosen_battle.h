// The one door to a battle whose fighters and field are already chosen: the simulator's battle
// line, online play, the soak and the performance figures all start their battles here, so
// they start them exactly as the versus selection leaves a battle.
#pragma once

#include <cstdint>
#include <optional>

#include "shell/input.h"

// `joypadCount` of the demonstration: the computer drives both sides.
constexpr int16_t kDemonstrationJoypads = 1000;

struct BattleChoice {
    enum class Mode {
        Story,   // `gameState` 2: one battle, the continue screen after a loss
        Versus,  // `gameState` 3: versus battles, the result shown after each
    };
    Mode mode = Mode::Versus;
    bool noTimeLimit = false;  // the settings line's choice; the round timer follows it
    // The level the fighters' records are filled at (their hit points depend on it).
    int16_t difficulty = 1;
    // Two humans drive the fighters (`difficulty` 0 once the records are filled): the
    // simulator's cpu=none, and online versus, where each machine drives its own side.
    bool humansOnly = false;
    int16_t joypads = 0;  // `joypadCount`
    // 1..5 (side 1: 6 the boss battle as the story's fifth sets it up); 0 on both sides: the
    // versus selection chooses them and the field.
    int character[2] = {0, 0};
    int field = 0;             // 0..10; the boss battle has its own
    std::optional<int> hp[2];  // hit points in place of the selection's
};

// The font size the versus selection leaves as the default: the staff roll's entries are drawn
// in it.
constexpr int kSelectionFontSize = 30;

// Puts the choice into the game as the selection leaves it: mode, time limit, level, drivers,
// and with the fighters chosen their records, the field and the default font (the platform
// must be running). The caller then runs the battle its own way, or RunChosenBattle below.
void StartChosenBattle(const BattleChoice& choice);

// StartChosenBattle, then the battle: a versus choice with its fighters runs that one battle
// and returns once its result has been shown; any other runs the battle session (a story
// battle, or versus battles from the selection on); either reports through `gameState`.
void RunChosenBattle(const BattleChoice& choice);

// After a mode that ran chosen battles: on to the title, or out of the program when the window
// was closed (or the battle already found it closed).
void LeaveChosenBattles(bool windowClosed);

// True while a battle's own frames run (not the selection, the result's way out or the
// continue screen): online play predicts and rolls back only these.
bool BattleOnScreen();

// The settings line's choice of no time limit, as the title start left it: an online host
// offers it to the joiner.
bool NoTimeLimitSet();

// Online play with the computer on this machine's side: what it would press for `side` at
// `level` (1..3) in the battle as it stands, the game left exactly as it was (the computer's
// own clock goes on beside it, from the value the fight began with). nullopt outside the fight
// (the count-down, the end), where no record drives the fighters.
std::optional<PlayerInput> ComputerDecision(int side, int level);
