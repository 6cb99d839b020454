// Boost and power gauges, the boost modes, levels and the level marker.
#pragma once

// Charges both sides' gauges (every frame, also during the count-down).
void RunGaugeStep();
// Starts, runs and ends boost for both sides (once the fight has begun).
void RunBoostStep();
// Draws side p's level marker while its timer runs.
void DrawLevelMarker(int p);
