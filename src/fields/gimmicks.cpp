#include "fields/gimmicks.h"

// Filled by the field-gimmicks work: each field's gimmick and the field object.
void RunGimmickStep() {}
void UpdateFieldObject() {}
void DrawFieldObject() {}
