// The field gimmicks (scrolling, moving and re-placed platforms, changing gravity, wrapping
// edges, darkening and healing platforms) and the field object of field 6.
#pragma once

#include "fields/field_object.h"

// One frame of the running field's gimmick (only while the fight runs).
void RunGimmickStep();
