#include "training/observe.h"

#include "fighters/state.h"

namespace training {
namespace {

// The dummy counts as free again once it has ended two frames in a row unhurt: a hit that
// lands on the frame after its stun ran out still belongs to the same combo.
constexpr int32_t kFreeAfter = 2;

bool ShotOnScreen(const Fighter& f) {
    for (int slot = 0; slot < kShotSlots; ++slot) {
        if (!f.shotActive[slot]) continue;
        if (f.shotX[slot] > -100 && f.shotX[slot] < 900 && f.shotY[slot] > -100 &&
            f.shotY[slot] < 700) {
            return true;
        }
    }
    return false;
}

void NoteHits(int side, const SideBefore (&before)[2], SideReadout& readout) {
    const int other = 1 - side;
    const Fighter& target = fighters[other];
    const int damage = before[other].hp - target.hp;
    // A hit is the other side going from unhurt to stunned with hit points lost.
    if (damage > 0 && before[other].hurtState == 0 && target.hurtState == 1) {
        readout.lastDamage = int16_t(damage);
        readout.combo = readout.otherFreeFrames < kFreeAfter ? int16_t(readout.combo + 1) : 1;
        readout.otherFreeFrames = 0;
        return;
    }
    if (target.hurtState == 0) ++readout.otherFreeFrames;
}

void NoteSpecial(int side, const SideBefore (&before)[2], SpecialData& data) {
    const Fighter& f = fighters[side];
    if (before[side].special == 0 && f.special > 0) {
        data = SpecialData{};
        data.move = f.special;
        data.cost = int16_t(before[side].power - f.power);
        data.running = 0;
    }
    if (data.move == 0 || data.recovery != 0) return;
    ++data.running;
    if (data.firstShot == 0 && ShotOnScreen(f)) data.firstShot = data.running;
    if (f.special == 0) data.recovery = data.running;
}

}  // namespace

void InputHistory::Add(ControlBits bits) {
    if (count > 0 && entries[0].bits == bits) {
        ++entries[0].frames;
        return;
    }
    for (int i = kHistoryLength - 1; i > 0; --i) entries[size_t(i)] = entries[size_t(i - 1)];
    entries[0] = {bits, 1};
    if (count < kHistoryLength) ++count;
}

SideBefore SideBeforeFrame(int side) {
    const Fighter& f = fighters[side];
    return {f.hp, f.power, f.special, f.hurtState};
}

void NoteFrame(int side, const SideBefore (&before)[2], SideReadout& readout) {
    NoteHits(side, before, readout);
    NoteSpecial(side, before, readout.special);
}

}  // namespace training
