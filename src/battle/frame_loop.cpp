#include "battle/frame_loop.h"

#include <cmath>
#include <numbers>

#include "battle/chosen_battle.h"
#include "battle/hud.h"
#include "battle/outcome.h"
#include "battle/pause.h"
#include "fields/gimmicks.h"
#include "fields/platforms.h"
#include "fighters/gauges.h"
#include "fighters/movement.h"
#include "fighters/moves.h"
#include "fighters/state.h"
#include "opponents/boss.h"
#include "opponents/cpu.h"
#include "platform/platform.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "story/staff_roll.h"

uint8_t fightBegun;
int16_t resultPos;
int16_t bossSpin;
int16_t lastBossPattern;

namespace {

constexpr int kBoss = 6;
constexpr int kStaffRollField = 9;
constexpr int kObjectField = 6;
constexpr int kDemonstration = kDemonstrationJoypads;

// Online play: each side's record comes from its own machine, or from the computer when that
// machine lets the computer play its side (the computer at that side's level, side 1 first as
// in the demonstration).
void ReadSharedControls(const SharedControls& shared) {
    for (int side = 0; side < 2; ++side) {
        if (shared.computerLevel[side] == 0) playerInput[side] = shared.side[side];
    }
    for (int side : {1, 0}) {
        if (shared.computerLevel[side] == 0) continue;
        const int16_t level = difficulty;
        difficulty = shared.computerLevel[side];
        RunCpuController(side);
        difficulty = level;
    }
}

// Who drives which side once the fight runs: the computer takes side 1 against one player,
// both sides in the demonstration; two humans share the keyboard (without a joypad), the
// keyboard and joypad 1, or two joypads. With three or more joypads two humans play on joypads
// 1 and 2.
void ReadBattleControls() {
    if (const SharedControls* shared = InstalledSharedControls()) {
        ReadSharedControls(*shared);
    } else if (difficulty > 0 && joypadCount == kDemonstration) {
        RunCpuController(1);
        RunCpuController(0);
    } else if (difficulty > 0) {
        ReadMenuInput();
        RunCpuController(1);
    } else {
        ReadVersusInput();
    }
}

// Step 5: the fighters are out once the battle has ended; otherwise, in the fight, the
// controls are read and the input step runs.
void ControlsOrOut() {
    if (BattleHasEnded()) {
        fighters[0].hurtState = 3;
        fighters[1].hurtState = 3;
    } else if (fightBegun) {
        ReadBattleControls();
        RunInputStep();
    }
}

// Step 6: movement, platforms, gauges and bounds run in every frame, count-down included.
void MoveFighters() {
    RunDropStep();
    RunJumpGravityStep();
    RunPlatformStep();
    RunGaugeStep();
    RunBoundsStep();
}

// Step 7: character 2 always charges at its own rate, whatever its boost did to it.
void KeepCharacter2Rate() {
    for (Fighter& f : fighters) {
        if (f.character == 2) f.chargeRate = 5;
    }
}

void TurnBoss(int amount) {
    bossSpin = static_cast<int16_t>(bossSpin + amount);
    // A full turn starts again at 0. The spin can also grow by 2 more while the boss takes
    // aim; taking 360 off keeps the same angle without letting the value run away.
    if (bossSpin >= 360) bossSpin = static_cast<int16_t>(bossSpin - 360);
}

// Step 10: the boss spins, bobs during the count-down, and its record follows its picture.
void PlaceBoss() {
    Fighter& boss = fighters[1];
    if (boss.character != kBoss) return;
    TurnBoss(2);
    if (!fightBegun) {
        bossTop = static_cast<int16_t>(std::sin(bossSpin * std::numbers::pi / 180) * 20 + 240);
    }
    boss.x = static_cast<int16_t>(bossLeft + 140);
    boss.y = static_cast<int16_t>(bossTop + 140);
    if (boss.hurtState == 2) boss.hurtState = 0;  // the boss is never guarded
}

// Step 17: the boss's own frame; it spins faster while it takes aim for the dash and holds its
// angle during the dash.
void RunBoss() {
    if (fighters[1].character != kBoss || fighters[1].hp <= 0) return;
    RunBossFrame();
    if (bossPattern == 4 && bossStep == 3) {
        if (bossCounter > 70) TurnBoss(2);
        if (bossCounter > 100) bossSpin = 0;
    }
}

// Step 19.
void AdvanceFieldClock() {
    ++fieldClock;
    if (fieldClock > 2500 && fieldType != kStaffRollField) fieldClock = 0;
}

// Step 20: when character 4's boost ends, the shots it turned round are turned back.
void EndReflections() {
    for (int p = 0; p < 2; ++p) {
        const Fighter& f = fighters[p];
        if (reflectPending[p] != 1 || f.character != 4 || f.boostActive != 0) continue;
        Fighter& other = fighters[1 - p];
        for (int slot = 0; slot < kShotSlots; ++slot) {
            other.shotDirX[slot] = static_cast<uint8_t>(1 - other.shotDirX[slot]);
            other.shotDirY[slot] = static_cast<uint8_t>(1 - other.shotDirY[slot]);
        }
        reflectPending[p] = 0;
    }
}

bool BothStanding() {
    return int32_t{fighters[0].hp} * fighters[1].hp > 0;
}

// Step 23: Escape leaves, Q takes up joypads plugged in during play, W starts the
// demonstration, the computer playing a game against itself at the level chosen. A game for two
// humans has no level to hand over: there W does nothing, where it would give both sides to the
// two-joypad mapping and freeze a game played on the keyboard. Returns true when the pause
// button went down in a fight that is running: the frame is then finished and shown paused.
// Online, Escape on either machine leaves, the joypads of one machine are none of the other's
// business, and nobody pauses a game the other is playing.
bool ReadBattleKeys() {
    if (const SharedControls* shared = InstalledSharedControls()) {
        if (shared->leave) gameState = kStateBackToTitle;
        return false;
    }
    if (IsKeyDown(kKeyEscape)) gameState = kStateBackToTitle;
    if (IsKeyDown(kKeyQ)) joypadCount = static_cast<int16_t>(CountJoypads());
    if (IsKeyDown(kKeyW) && difficulty > 0) joypadCount = kDemonstration;
    const bool pause = PauseButtonPressed();
    return pause && fightBegun && !BattleHasEnded() && gameState != kStateBackToTitle;
}

}  // namespace

bool BattleHasEnded() {
    return roundTimer <= 0 || !BothStanding();
}

BattleStep RunBattleStep() {
    if (gameState == kStateBackToTitle) return BattleStep::Leave;  // 3
    DrawFieldBackground();                                         // 4
    ControlsOrOut();                                               // 5
    MoveFighters();                                                // 6
    KeepCharacter2Rate();                                          // 7
    DrawPlatforms();                                               // 8
    if (fieldTag == kObjectField && fightBegun) {                  // 9
        UpdateFieldObject();
        DrawFieldObject();
    }
    PlaceBoss();       // 10
    DrawFighters();    // 11-15
    RunShotRoutine();  // 16
    RunBoss();         // 17
    tempo = 0;         // 18
    if (fightBegun) RunGimmickStep();
    AdvanceFieldClock();                                              // 19
    EndReflections();                                                 // 20
    if (fightBegun) RunBoostStep();                                   // 21
    if (BothStanding() && fightBegun) RunTimerStep();                 // 22
    const bool pause = ReadBattleKeys();                              // 23
    RunBoundsStep();                                                  // 24
    DrawGauges(0);                                                    // 25
    DrawTimer();                                                      // 26
    DrawGauges(1);                                                    // 27
    if (fieldType == kStaffRollField && fightBegun) DrawStaffRoll();  // 28
    DrawLeadMarker();                                                 // 29
    if (BattleHasEnded()) {                                           // 30
        switch (RunResultStep()) {
            case ResultAction::KeepRunning:
                break;
            case ResultAction::Leave:
                return BattleStep::Leave;
            case ResultAction::NextVersusBattle:
                return BattleStep::NextVersusBattle;
        }
    }
    if (!fightBegun) RunCountdownStep();  // 31
    for (int p = 0; p < 2; ++p) {         // 32
        if (levelMarkerTimer[p] > 0) DrawLevelMarker(p);
    }
    return pause ? BattleStep::Paused : BattleStep::Present;
}

BattleExit RunBattleLoop() {
    FramePacer pacer;
    currentScreen = kScreenBattle;
    ForgetPauseButton();
    while (true) {
        ClearDebugText();  // 1
        if (ProcessMessage() == -1) return BattleExit::Leave;
        pacer.BeginFrame();  // 2
        switch (RunBattleStep()) {
            case BattleStep::Present:
                break;
            case BattleStep::Paused:  // 33, paused: the frame is shown until the pause ends
                if (RunPause(pacer) == PauseEnd::WindowClosed) return BattleExit::Leave;
                continue;
            case BattleStep::Leave:
                return BattleExit::Leave;
            case BattleStep::NextVersusBattle:
                return BattleExit::NextVersusBattle;
        }
        PresentFrame();  // 33
    }
}
