// The per-frame steps that turn each side's input record into motion: walking (with the ice
// field's momentum), dropping through platforms, the held-button jump, gravity and landing, the
// boost and special buttons, the hurt and round timers, and the clamping of positions and hit
// points. Each step works on side 0, then side 1.
#pragma once

// Walking, the drop detector, the jump stages, the boost button and the choice of a special.
void RunInputStep();
// Counts the double tap of `down` and sends a dropping fighter toward the ground.
void RunDropStep();
// The jump's upward push, the fall, gravity and landing on `floorY`.
void RunJumpGravityStep();
// Keeps fighters on the screen (or in the cage) and hit points within 0..maxHp.
void RunBoundsStep();
// Counts the round timer down and ends hits and guards when their time is up.
void RunTimerStep();
