// Boost and power gauges, the boost modes, levels and the level marker.
#pragma once

constexpr int kFullBoostGauge = 320;

// Charges both sides' gauges (every frame, also during the count-down).
void RunGaugeStep();
// Runs a frame of boost for each side whose boost is on (once the fight has begun).
void RunBoostStep();
// Draws side p's level marker while its timer runs, and counts the timer.
void DrawLevelMarker(int p);
