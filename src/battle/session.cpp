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

BattleExit RunOneBattle() {
    const BattleExit exit = RunBattleLoop();
    FreeReplacedSounds();
    ReleaseImageSlots(0, 49);
    ReleasePaintedField();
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
