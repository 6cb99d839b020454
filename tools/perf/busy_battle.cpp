#include "busy_battle.h"

#include "battle/selection.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/entry.h"
#include "shell/globals.h"
#include "story/scenes.h"

namespace perf {
namespace {

// Both sides driven by the computer, as the demonstration does.
constexpr int16_t kComputerBothSides = 1000;
constexpr int16_t kHardest = 3;
constexpr int16_t kTopLevel = 15;
// Power at the top level: (level + 5) * 32; the fourth special costs all of it.
constexpr int16_t kFullPower = (kTopLevel + 5) * 32;
constexpr int16_t kFullBoost = 320;

constexpr int kBoss = 6;
}  // namespace

void PrepareBattle(const BattleScene& scene) {
    ResetGameState();
    gameState = kStateStory;
    noTimeLimitSetting = 1;
    roundTimer = kNoTimeLimit;
    difficulty = kHardest;
    joypadCount = kComputerBothSides;
    FillFighterRecord(0, scene.side0);
    if (scene.side1 == kBoss) {
        SetUpBossBattle();
    } else {
        FillFighterRecord(1, scene.side1);
        fieldType = fieldTag = int16_t(scene.field);
    }
    // The versus selection leaves the default font at 30; the staff roll's lines use it.
    SetDefaultFontSize(30);
}

void KeepMovesFiring() {
    for (Fighter& f : fighters) {
        f.hp = f.maxHp;
        f.level = kTopLevel;
        f.power = kFullPower;
        // The third special counts as used, so the computer goes for the fourth at once.
        f.special3Used = 1;
        f.boostGauge = kFullBoost;
        // A stunned side is no target for the computer's specials: hits still land and are
        // drawn, but nobody stays stunned.
        if (f.hurtState == 1) f.hurtState = 0;
    }
}

int BusyShotSlots() {
    int busy = 0;
    for (const Fighter& f : fighters) {
        for (int slot = 0; slot < kShotSlots; ++slot) busy += f.shotActive[slot] != 0;
    }
    return busy;
}

}  // namespace perf
