#include "opponents/cpu.h"

// Filled by the computer-opponent work: the controller that plays a fighter.
void RunCpuController(int) {}
