/*
 * Keeps one look for the whole process, Classic until SetLook.
 */
#include "scenery/look.h"

namespace {
Look look = Look::Classic;
}

void SetLook(Look chosen) {
    look = chosen;
}

Look CurrentLook() {
    return look;
}
