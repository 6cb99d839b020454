// The work of online play's worst case, on purpose: before every battle frame the game goes
// back 8 frames (the deepest rollback) and runs them again in silence, as a machine whose
// every guess of the other player's input proved wrong would.
#pragma once

#include <cstdint>

namespace perf {

// Installs the frame-start hook that rolls back before every battle frame; Stop removes it.
// `afterEachFrame` runs after every frame run again, as the measurement's present hook runs
// after every frame shown (the busy battles' top-up), so the frames run again are as busy as
// the others.
void StartRollingBack(void (*afterEachFrame)() = nullptr);
void StopRollingBack();
// Rollbacks done since StartRollingBack, and the processor time they took in all.
int64_t RollbacksDone();
double RollbackProcessorSeconds();
// Shot slots in use on both sides after a frame run again once the fight has begun, on average.
double RerunBusySlots();

}  // namespace perf
