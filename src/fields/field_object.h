// The field object of field 6: an eraser or a finger walking on a platform, or a false crystal
// falling from the top. It hurts fighters it touches and can be shot, which heals the shooter
// once it is worn out.
#pragma once

#include <cstdint>

// Fills entry 0 of `fieldObjects`, facing left, with its clock at 0.
void setObject(int x, int y, int life, int image, int width, int height, int tag, int platform,
               int motion);
// Field 6's gimmick: a new object at clock 100, and on every 200th frame while none is left.
void RunObjectFieldGimmick();
// Moves the live field object, lets it hurt fighters and be shot (field 6 only).
void UpdateFieldObject();
// Draws the live field object (field 6 only, right after its update).
void DrawFieldObject();
