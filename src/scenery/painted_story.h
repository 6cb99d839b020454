// The painted look of the story scenes: each place as a picture of its sky and ground, and a
// vignette of the place where a narration has no speaker's portrait.
#pragma once

// Draws the place of `step` of the character's story over the whole screen; false when the step
// has no place (the classic sky and ground are drawn) or its picture is missing.
bool DrawPaintedStoryPlace(int character, int step);

// Whether this frame's sky and ground were the painted place's (which has a ground of its own
// where the boss's scene lays its strip).
bool PaintedStoryPlaceShown();

// Draws the place's vignette in the portrait's place of the dialogue box.
void DrawPaintedVignette(int character, int step);
