#include "net/rollback.h"

#include <algorithm>

#include "battle/frame_loop.h"
#include "platform/rerun.h"

namespace net {

PlayerInput RecordOf(InputBits bits) {
    PlayerInput in{};
    uint8_t* fields[8] = {&in.up,      &in.down,    &in.right,   &in.left,
                          &in.buttonD, &in.buttonA, &in.buttonB, &in.buttonC};
    for (int i = 0; i < 8; ++i) *fields[i] = (bits >> i) & 1u;
    return in;
}

InputBits BitsOf(const PlayerInput& in, bool leave) {
    const uint8_t fields[8] = {in.up,      in.down,    in.right,   in.left,
                               in.buttonD, in.buttonA, in.buttonB, in.buttonC};
    InputBits bits = leave ? kLeaveBit : 0;
    for (int i = 0; i < 8; ++i) {
        if (fields[i]) bits |= InputBits(1u << i);
    }
    return bits;
}

RollbackCore::RollbackCore(const CoreConfig& config) : config_(config) {
    remoteSide_ = 1 - config.localSide;
    for (int side = 0; side < 2; ++side) {
        inputs_[side].assign(kRing, 0);
        frameOf_[side].assign(kRing, 0);
        // A side's first frames, before its delay has passed, have no input.
        known_[side] = config.inputDelay[side];
        for (uint32_t frame = 1; frame <= known_[side]; ++frame) frameOf_[side][frame] = frame;
    }
    used_.assign(kRing, 0);
    for (int side = 0; side < 2; ++side) controls_.computerLevel[side] = config.computerLevel[side];
}

void RollbackCore::AddInput(int side, uint32_t frame, InputBits bits) {
    if (frame <= known_[side] || frame > known_[side] + kFrameWindow) return;
    const uint32_t slot = frame % kRing;
    if (frameOf_[side][slot] == frame) return;  // a duplicate: the first word stands
    inputs_[side][slot] = bits & kAllInputBits;
    frameOf_[side][slot] = frame;
    while (frameOf_[side][(known_[side] + 1) % kRing] == known_[side] + 1) {
        const uint32_t next = ++known_[side];
        // A battle frame that ran on a guess of this input, and guessed wrong.
        const bool ranOnGuess =
            inBattle_ && side == int(remoteSide_) && next <= lastRun_ && next >= battleStart_;
        if (ranOnGuess && used_[next % kRing] != inputs_[side][next % kRing]) {
            if (firstWrong_ == 0 || next < firstWrong_) firstWrong_ = next;
        }
    }
}

InputBits RollbackCore::Input(int side, uint32_t frame) const {
    return BestInput(side, frame);
}

// The input a frame runs with: the side's own when known, otherwise its last known input
// held on (never Escape: nobody leaves on a guess).
InputBits RollbackCore::BestInput(int side, uint32_t frame) const {
    if (frame <= known_[side]) return inputs_[side][frame % kRing];
    const uint32_t last = known_[side];
    return last == 0 ? 0 : InputBits(inputs_[side][last % kRing] & ~kLeaveBit);
}

void RollbackCore::UseInputs(uint32_t frame) {
    InputBits bits[2];
    for (int side = 0; side < 2; ++side) {
        bits[side] = BestInput(side, frame);
        controls_.side[side] = RecordOf(bits[side]);
    }
    controls_.leave = ((bits[0] | bits[1]) & kLeaveBit) ? 1 : 0;
    used_[frame % kRing] = bits[remoteSide_];
}

void RollbackCore::StartBattle(uint32_t frame) {
    rerun::Begin();
    inBattle_ = true;
    battleStart_ = frame;
    firstWrong_ = 0;
}

void RollbackCore::EndBattle() {
    rerun::End();
    inBattle_ = false;
    firstWrong_ = 0;
}

// Loads the state saved before `from` and runs the frames since again, in silence, with the
// inputs now known. A frame that now leaves the battle ends the re-run: it is the next to run.
void RollbackCore::RunAgainFrom(uint32_t from) {
    const uint32_t last = lastRun_;
    LoadGameState(SavedBefore(from));
    rerun::Rewind(from);
    rerun::SetSilent(true);
    for (uint32_t frame = from; frame <= last; ++frame) {
        if (frame > from) SaveGameState(SavedBefore(frame));
        UseInputs(frame);
        rerun::StartFrame(frame);
        if (RunBattleStep() != BattleStep::Present) {
            LoadGameState(SavedBefore(frame));
            rerun::Rewind(frame);
            lastRun_ = frame - 1;
            break;
        }
    }
    rerun::SetSilent(false);
    rerun::FinishRerun();
    const int depth = int(last - from + 1);
    ++figures_.rollbacks;
    figures_.framesRunAgain += depth;
    figures_.lastRollback = depth;
    figures_.deepestRollback = std::max(figures_.deepestRollback, depth);
}

void RollbackCore::SettleFrame(uint32_t frame) {
    if (settledHook_) {
        const InputBits bits[2] = {BestInput(0, frame), BestInput(1, frame)};
        if (frame == lastRun_) {
            settledHook_(frame, bits);
        } else {
            // The state after `frame` is the one saved before the next.
            SaveGameState(scratch_);
            LoadGameState(SavedBefore(frame + 1));
            settledHook_(frame, bits);
            LoadGameState(scratch_);
        }
    }
    settled_ = frame;
    if (inBattle_) rerun::Confirm(frame);
}

void RollbackCore::Settle() {
    const uint32_t known = std::min(known_[0], known_[1]);
    while (settled_ < lastRun_ && settled_ + 1 <= known) SettleFrame(settled_ + 1);
}

// Runs the frame in silence and goes back: true when it would leave the battle.
bool RollbackCore::TrialLeaves(uint32_t frame) {
    SaveGameState(SavedBefore(frame));
    UseInputs(frame);
    rerun::StartFrame(frame);
    rerun::SetSilent(true);
    const bool leaves = RunBattleStep() != BattleStep::Present;
    rerun::SetSilent(false);
    LoadGameState(SavedBefore(frame));
    rerun::Rewind(frame);
    return leaves;
}

bool RollbackCore::Prepare(bool battleFrame) {
    if (!battleFrame) {
        if (inBattle_) {
            Settle();
            EndBattle();
        }
        Settle();
        const uint32_t frame = lastRun_ + 1;
        if (known_[0] < frame || known_[1] < frame) return false;
        UseInputs(frame);
        lastRun_ = frame;
        return true;
    }
    if (!inBattle_) {
        Settle();
        StartBattle(lastRun_ + 1);
    }
    rerun::FinishRerun();
    if (firstWrong_ != 0) {
        const uint32_t from = firstWrong_;
        firstWrong_ = 0;
        RunAgainFrom(from);
    }
    Settle();
    const uint32_t frame = lastRun_ + 1;
    if (frame > known_[remoteSide_] + kMaxRollback) return false;
    // Leaving the battle happens on both machines at the same frame, so only on known input.
    const bool guessed = frame > std::min(known_[0], known_[1]);
    if (guessed && TrialLeaves(frame)) return false;
    SaveGameState(SavedBefore(frame));
    UseInputs(frame);
    rerun::StartFrame(frame);
    lastRun_ = frame;
    return true;
}

void RollbackCore::StartAfter(uint32_t frame) {
    lastRun_ = settled_ = frame;
    for (uint32_t& known : known_) known = std::max(known, frame);
}

void RollbackCore::Finish() {
    Settle();
    if (inBattle_) EndBattle();
}

}  // namespace net
