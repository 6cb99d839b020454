// The game's icon, drawn in code: a sword rising across a round patch of sky. The shapes are laid
// out on a 64-unit square and sampled at any size, so the window's icon and the installed icons
// of every size are the same picture.
#include <algorithm>
#include <cmath>

#include "platform/sdl/backend_state.h"

namespace sdlbackend {
namespace {

constexpr int kDesignSize = 64;  // the square the shapes below are laid out on
constexpr int kSamples = 4;      // per axis and pixel, for smooth edges

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Over(Rgba top, Rgba bottom) {
    float a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return Rgba{};
    auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

Rgba Sky(float x, float y) {
    const float cx = 32, cy = 32;
    float d = std::hypot(x - cx, y - cy);
    if (d > 30.5f) return Rgba{};
    if (d > 28.5f) return Rgba{250, 250, 255, 1};  // rim
    float t = std::clamp(y / kDesignSize, 0.0f, 1.0f);
    Rgba sky{30 + 120 * t, 70 + 150 * t, 190 + 60 * t, 1};
    // Two small clouds drifting behind the blade.
    auto cloud = [&](float ox, float oy) {
        float dx = (x - ox) / 9, dy = (y - oy) / 4;
        return dx * dx + dy * dy < 1;
    };
    if (cloud(20, 24) || cloud(45, 44)) return Rgba{245, 248, 255, 1};
    return sky;
}

Rgba Sword(float x, float y) {
    // The sword's axis runs from the pommel (lower left) to the tip (upper right).
    const float baseX = 15, baseY = 49, tipX = 51, tipY = 13;
    const float length = std::hypot(tipX - baseX, tipY - baseY);
    const float ux = (tipX - baseX) / length, uy = (tipY - baseY) / length;
    float px = x - baseX, py = y - baseY;
    float along = px * ux + py * uy;
    float across = -px * uy + py * ux;
    float side = std::fabs(across);
    const Rgba gold{235, 185, 45, 1}, goldDark{170, 120, 20, 1}, grip{110, 60, 30, 1};
    if (std::hypot(px, py) < 3.8f) return std::hypot(px, py) < 2.6f ? gold : goldDark;
    if (along >= 2 && along < 12 && side < 2.2f) return grip;
    if (along >= 12 && along < 15.5f && side < 9.5f) return side < 8.2f ? gold : goldDark;
    if (along >= 15.5f && along <= length) {
        float half = along > length - 9 ? 3.4f * (length - along) / 9 : 3.4f;
        if (side < half) {
            if (side < 0.7f) return Rgba{255, 255, 255, 1};  // the ridge catches the light
            return across < 0 ? Rgba{225, 232, 242, 1} : Rgba{160, 172, 190, 1};
        }
        if (side < half + 0.9f) return Rgba{60, 70, 90, 1};  // dark outline
    }
    return Rgba{};
}

}  // namespace

SDL_Surface* DrawGameIcon(int size) {
    if (size < 1) return nullptr;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return nullptr;
    const float unit = float(kDesignSize) / float(size);
    for (int y = 0; y < size; ++y) {
        auto* row = static_cast<Uint8*>(icon->pixels) + y * icon->pitch;
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    float fx = (x + (sx + 0.5f) / kSamples) * unit;
                    float fy = (y + (sy + 0.5f) / kSamples) * unit;
                    Rgba c = Over(Sword(fx, fy), Sky(fx, fy));
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            Uint8* pixel = row + x * 4;
            pixel[0] = Uint8(a > 0 ? r / a : 0);
            pixel[1] = Uint8(a > 0 ? g / a : 0);
            pixel[2] = Uint8(a > 0 ? b / a : 0);
            pixel[3] = Uint8(255 * a / (kSamples * kSamples));
        }
    }
    return icon;
}

}  // namespace sdlbackend
