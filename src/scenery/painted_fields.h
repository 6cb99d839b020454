// The painted look of a battle: the field's backdrop in place of its flat colour, and ledges of
// the field's material exactly where the classic look draws its bars.
#pragma once

#include "fields/layouts.h"

// Loads the backdrop and the ledges of `fieldType` (the set-up of a battle, after the layout is
// installed); whatever an earlier battle or scene held is freed first.
void PreparePaintedField();

// Frees the backdrop and the ledges (the battle is over).
void ReleasePaintedField();

// Draws the backdrop; false when it is missing (the classic colour is drawn instead).
bool DrawPaintedBackground();

// Draws one platform as a ledge covering exactly its box; false when its kind has no ledge
// (pictures, hazards) or the ledges are missing, and the classic drawing is used.
bool DrawPaintedPlatform(const Platform& platform);
