// The staff roll that scrolls over the battle on field 9.
#pragma once

// One frame of the staff roll: moves, fades and draws the credits (which act as platforms).
void DrawStaffRoll();
