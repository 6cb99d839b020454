/*
 * Runs battles in sequence: the session's colours and fonts are made once, then each battle is set
 * up, played by the frame loop and put away. The entry points differ in whether a selection comes
 * first and whether more battles may follow.
 */
#include "battle/session.h"

#include "battle/frame_loop.h"
#include "battle/hud.h"
#include "battle/outcome.h"
#include "battle/setup.h"
#include "platform/platform.h"
#include "scenery/painted_fields.h"
#include "shell/assets.h"

namespace {

// The staff roll's fonts, in the default face.
void MakeFonts() {
    fontLarge = CreateFontToHandle(nullptr, 50, -1, -1, -1, -1, false);
    fontMedium = CreateFontToHandle(nullptr, 40, -1, -1, -1, -1, false);
    fontSmall = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, false);
}

void StartSession() {
    MakeBattleColours();
    MakeFonts();
    lastBossPattern = 0;
}

void PutBattleAway() {
    FreeReplacedSounds();
    // Set-up skips a slot that has no file for the battle, so without this a field 5 battle would
    // keep field 1's ground picture in slot 18.
    ReleaseImageSlots(0, 49);
    ReleasePaintedField();
}

BattleExit RunOneBattle() {
    const BattleExit exit = RunBattleLoop();
    PutBattleAway();
    return exit;
}

}  // namespace

void RunBattleSession() {
    StartSession();
    while (true) {
        SetUpBattle();
        if (RunOneBattle() != BattleExit::NextVersusBattle) return;
    }
}

void RunChosenVersusBattle() {
    StartSession();
    SetUpChosenBattle();
    RunOneBattle();
}

bool JoinBattleSession(bool oneBattle, const std::function<bool()>& arrive) {
    StartSession();
    SetUpChosenBattle();
    // Must follow set-up, which resets `fieldClock`, `roundTimer` and `fightBegun` and would
    // overwrite the state put in here.
    if (!arrive()) {
        PutBattleAway();
        return false;
    }
    // The count-down is silent; the fight has its field's music from its first frame.
    if (fightBegun) PlayFieldMusic();
    BattleExit exit = RunOneBattle();
    while (!oneBattle && exit == BattleExit::NextVersusBattle) {
        SetUpBattle();
        exit = RunOneBattle();
    }
    return true;
}
