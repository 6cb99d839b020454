// The staff roll that plays over the battle on field 9: headings fade in and out, credit entries
// slide across the screen, and every text on the screen is also an invisible platform (records
// 7, 8 and 9 of the field's table) that carries the fighters standing on it.
#pragma once

#include <cstdint>

// The roll's one shared fade level; 0 when a roll starts. Levels outside 0..255 are clamped by
// the blending (a negative level draws nothing).
extern int16_t staffRollAlpha;

// One frame of the roll at `fieldClock` (1 on the first frame after the count-down): moves,
// fades and draws the credits and writes the platform records they stand for.
void DrawStaffRoll();
