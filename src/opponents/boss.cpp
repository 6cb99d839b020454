#include "opponents/boss.h"

// Filled by the boss work: its patterns and shot patterns.
void RunBossFrame() {}
