#include "fighters/gauges.h"

// The gauges arrive with the special-moves work.
void RunGaugeStep() {}
void RunBoostStep() {}
void DrawLevelMarker(int) {}
