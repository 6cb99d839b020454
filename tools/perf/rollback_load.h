// The work of online play's worst case, on purpose: before every battle frame the game goes
// back 8 frames (the deepest rollback) and runs them again in silence, as a machine whose
// every guess of the other player's input proved wrong would.
#pragma once

#include <cstdint>

namespace perf {

// Installs the frame-start hook that rolls back before every battle frame; Stop removes it.
void StartRollingBack();
void StopRollingBack();
// Rollbacks done since StartRollingBack, and the processor time they took in all.
int64_t RollbacksDone();
double RollbackProcessorSeconds();

}  // namespace perf
