// Something drawn over every frame just before it is shown: online play's network figures and
// its notices. The game itself never draws here; both backends call DrawOverlay from
// PresentFrame.
#pragma once

namespace overlay {

// nullptr: nothing drawn over the frames (the default).
void SetOverlay(void (*draw)());
void DrawOverlay();

}  // namespace overlay
