#include "fighters/specials.h"

// The special moves arrive with their own work.
void RunShotRoutine() {}
