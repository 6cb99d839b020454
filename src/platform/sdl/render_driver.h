// Which kind of renderer is worth trying on this machine.
#pragma once

namespace sdlrender {

// True when the machine has a graphics device an OpenGL driver could draw with: a kernel
// display or render node (/dev/dri) or NVIDIA's own driver. Without one, OpenGL would be drawn
// by the processor, which SDL's software renderer does for less; and loading OpenGL only to
// learn that costs more start-up time and memory than the rest of the game together.
bool GraphicsDevicePresent();

}  // namespace sdlrender
