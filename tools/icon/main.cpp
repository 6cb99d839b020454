// skyduel-icon SIZE OUT.png: writes the game's icon, the same drawing the window shows, as a
// SIZE x SIZE PNG for the desktop's icon theme. Run by the build; nothing needs it at run time.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/backend_state.h"
#include "platform/sdl/render_canvas.h"

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: skyduel-icon SIZE OUT.png (SIZE 1..1024)\n");
        return 2;
    }
    SDL_Surface* icon = sdlbackend::DrawGameIcon(size);
    if (!icon) {
        std::fprintf(stderr, "skyduel-icon: cannot draw the icon (%s)\n", SDL_GetError());
        return 1;
    }
    sdlrender::DecodedImage image;
    image.width = size;
    image.height = size;
    image.rgba.resize(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        std::memcpy(&image.rgba[size_t(y) * size * 4],
                    static_cast<const Uint8*>(icon->pixels) + y * icon->pitch, size_t(size) * 4);
    }
    SDL_FreeSurface(icon);
    if (!sdlrender::WritePng(argv[2], image)) {
        std::fprintf(stderr, "skyduel-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
