// The field gimmicks (scrolling, moving and re-placed platforms, changing gravity, wrapping
// edges, darkening and healing platforms) and the field object of field 6.
#pragma once

// One frame of the running field's gimmick (only while the fight runs).
void RunGimmickStep();
// Moves the live field object, lets it hurt fighters and be shot (field 6 only).
void UpdateFieldObject();
// Draws the live field object (field 6 only, right after its update).
void DrawFieldObject();
