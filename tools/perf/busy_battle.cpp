#include "busy_battle.h"

#include "battle/chosen_battle.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/entry.h"

namespace perf {
namespace {

constexpr int16_t kHardest = 3;
constexpr int16_t kTopLevel = 15;
// Power at the top level: (level + 5) * 32; the fourth special costs all of it.
constexpr int16_t kFullPower = (kTopLevel + 5) * 32;
constexpr int16_t kFullBoost = 320;
}  // namespace

void PrepareBattle(const BattleScene& scene) {
    ResetGameState();
    BattleChoice choice;
    choice.mode = BattleChoice::Mode::Story;
    choice.noTimeLimit = true;
    choice.difficulty = kHardest;
    choice.joypads = kDemonstrationJoypads;
    choice.character[0] = scene.side0;
    choice.character[1] = scene.side1;
    choice.field = scene.field;
    StartChosenBattle(choice);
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
