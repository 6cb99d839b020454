// Scene 5 of every story: the boss's arrival on its flight path, the white flash, the shots that
// cross the screen while it speaks, its end after the battle (trembling, white-out, the burst of
// light) and the protagonist's closing words.
#pragma once

#include <cstdint>

// What a step's work asks of the frame.
enum class StepFlow : uint8_t {
    Draw,   // draw the current step and present
    Again,  // the step changed: run the new step's work in this same frame
};

// Sets the boss sequence's own state back to its start (no particles, no overlays).
void ResetFinalSequence();
// Forgets this frame's overlays; the driver calls it at the start of every frame.
void BeginFinalSequenceFrame();
// The automatic work of a step from 100 on (the battle step 140 excepted).
StepFlow RunFinalSequenceStep(int character);
// Strip, protagonist, the spinning boss, the flying shots and the burst.
void DrawBossLayers(int step);
// The white flash and white-out over everything.
void DrawFinalOverlays();
// Places the boss and the flight point as they are on arriving at the step without input.
void PlaceBossForStep(int step);
