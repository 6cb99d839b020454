/*
 * Makes every battle frame from the ninth on pay for a full rollback, inside the frame-start hook.
 * The hook loads the oldest state it needs from a ring, silently steps back up to the present
 * frame, then saves that frame for later rollbacks. Its totals outlive stopping and are cleared by
 * the next start.
 */
#include "rollback_load.h"

#include <ctime>
#include <vector>

#include "battle/frame_loop.h"
#include "busy_battle.h"
#include "platform/rerun.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "shell/pacing.h"

namespace perf {
namespace {

constexpr int kDepth = 8;

struct Rolling {
    // Frame f lives in slot f % 9: at frame 9, frame 1 is in slot 1 and frame 9 goes to slot 0.
    std::vector<SavedGameState> saved = std::vector<SavedGameState>(kDepth + 1);
    int frame = 0;  // battle frames begun
    int64_t rollbacks = 0;
    double seconds = 0;
    void (*afterEachFrame)() = nullptr;
    int64_t rerunFrames = 0;
    int64_t rerunBusy = 0;  // shot slots in use, summed over the frames run again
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
    auto before = [&r](int f) -> SavedGameState& { return r.saved[f % (kDepth + 1)]; };
    if (frame > kDepth) {
        const double start = ThreadSeconds();
        rerun::FinishRerun();
        // No later rollback reaches this frame: frame 9 confirms 0 and returns to 1.
        rerun::Confirm(frame - kDepth - 1);
        const int from = frame - kDepth;
        LoadGameState(before(from));
        rerun::Rewind(from);
        rerun::SetSilent(true);
        for (int f = from; f < frame; ++f) {
            // The first state was just loaded, so its slot already holds it.
            if (f > from) SaveGameState(before(f));
            rerun::StartFrame(f);
            RunBattleStep();
            if (r.afterEachFrame) r.afterEachFrame();
            // Counted once the fight has begun, as the frames shown are measured.
            if (fightBegun) {
                r.rerunBusy += BusyShotSlots();
                ++r.rerunFrames;
            }
        }
        rerun::SetSilent(false);
        rerun::FinishRerun();
        r.seconds += ThreadSeconds() - start;
        ++r.rollbacks;
    }
    // Saved outside the timed span, and from frame 1, so frame 9 has a state to load.
    SaveGameState(before(frame));
    rerun::StartFrame(frame);
}

}  // namespace

void StartRollingBack(void (*afterEachFrame)()) {
    rolling = Rolling{};
    rolling.afterEachFrame = afterEachFrame;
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

double RerunBusySlots() {
    // Zero until a rerun frame has been counted.
    return rolling.rerunFrames ? double(rolling.rerunBusy) / double(rolling.rerunFrames) : 0;
}

}  // namespace perf
