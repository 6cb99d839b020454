// libFuzzer target over the picture decoder: every picture the game shows goes through it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/render_canvas.h"

// Every chunk is checksummed; libpng refuses one whose checksum fails (checksums.h).
#define SKYDUEL_FUZZ_FIX_CHECKSUMS fuzzsums::FixPngChunks
#include "checksums.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    sdlrender::DecodedImage image;
    // The game's transparent colour, as every picture is loaded with it.
    if (!sdlrender::DecodePng(bytes, true, 250, 150, 50, image)) return 0;
    // A picture that decodes must be whole: its pixels are read row by row by the canvas.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        __builtin_trap();
    }
    return 0;
}
