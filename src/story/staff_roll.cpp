#include "story/staff_roll.h"

// Filled by the staff-roll work: the credits over field 9.
void DrawStaffRoll() {}
