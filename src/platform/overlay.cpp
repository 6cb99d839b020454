#include "platform/overlay.h"

#include "platform/rerun.h"

namespace overlay {
namespace {
void (*overlayDraw)() = nullptr;
bool drawing = false;  // the overlay may itself present a frame; it is not drawn into itself
}  // namespace

void SetOverlay(void (*draw)()) {
    overlayDraw = draw;
}

void DrawOverlay() {
    if (!overlayDraw || drawing || rerun::Silent()) return;
    drawing = true;
    overlayDraw();
    drawing = false;
}

}  // namespace overlay
