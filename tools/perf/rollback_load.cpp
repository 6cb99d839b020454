/*
 * Each rollback loads a state from a ring of saved ones, reruns battle steps up to the present
 * frame and refreshes the ring on the way. Starting clears the totals, which stay readable after
 * stopping.
 */
#include "rollback_load.h"

#include <ctime>
#include <vector>

#include "battle/frame_loop.h"
#include "platform/rerun.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "shell/pacing.h"

namespace perf {
namespace {

constexpr int kDepth = 8;

struct Rolling {
    std::vector<SavedGameState> saved = std::vector<SavedGameState>(kDepth + 1);
    int frame = 0;  // battle frames begun
    int64_t rollbacks = 0;
    double seconds = 0;
};
Rolling rolling;

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void RollBack() {
    if (currentScreen != kScreenBattle) return;
    Rolling& r = rolling;
    const int frame = ++r.frame;
    // Nine slots cover the present frame and the eight before it: frame 9 loads slot 1, and its
    // own state then goes into slot 0.
    auto before = [&r](int f) -> SavedGameState& { return r.saved[f % (kDepth + 1)]; };
    if (frame > kDepth) {
        const double start = ThreadSeconds();
        rerun::FinishRerun();
        rerun::Confirm(frame - kDepth - 1);
        const int from = frame - kDepth;
        LoadGameState(before(from));
        rerun::Rewind(from);
        rerun::SetSilent(true);
        for (int f = from; f < frame; ++f) {
            // The slot for `from` was just loaded, so only later ones need saving again.
            if (f > from) SaveGameState(before(f));
            rerun::StartFrame(f);
            RunBattleStep();
        }
        rerun::SetSilent(false);
        rerun::FinishRerun();
        r.seconds += ThreadSeconds() - start;
        ++r.rollbacks;
    }
    // Runs in the first eight frames too, filling the ring, and stays outside the timed stretch.
    SaveGameState(before(frame));
    rerun::StartFrame(frame);
}

}  // namespace

void StartRollingBack() {
    rolling = Rolling{};
    rerun::Begin();
    SetFrameStartHook(RollBack);
}

void StopRollingBack() {
    SetFrameStartHook(nullptr);
    rerun::End();
}

int64_t RollbacksDone() {
    return rolling.rollbacks;
}

double RollbackProcessorSeconds() {
    return rolling.seconds;
}

}  // namespace perf
