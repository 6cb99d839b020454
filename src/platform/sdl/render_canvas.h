// Drawing on an SDL renderer into the game's 800x600 picture: images, shapes, blending and text.
// Shared by the window backend and by the headless backend's screenshots, so both draw the
// same picture.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/text_fonts.h"

namespace sdlrender {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// RGBA pixels, row by row, 4 bytes a pixel.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes PNG bytes; pixels of the transparent colour (when `useTransparent`) get alpha 0.
// False on truncated or garbage data, never a crash.
bool DecodePng(const std::vector<uint8_t>& bytes, bool useTransparent, uint8_t red, uint8_t green,
               uint8_t blue, DecodedImage& out);
// Writes RGBA pixels as a PNG file.
bool WritePng(const std::string& path, const DecodedImage& image);

class Canvas {
  public:
    // Draws into an 800x600 target texture of the renderer.
    explicit Canvas(SDL_Renderer* renderer);
    // False when the renderer could not make the target texture; every draw then does nothing.
    bool Ok() const;
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Images: handles are the canvas's own (>= 0); -1 on failure.
    int CreateImage(const DecodedImage& image);
    void FreeImage(int handle);

    void Clear();
    void DrawImage(int x, int y, int handle, bool transparent, bool mirrored);
    void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
    void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, bool transparent,
                          bool flipped);
    void DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled);
    void DrawCircle(int x, int y, int radius, uint32_t color, bool filled);
    // mode 0 opaque, 1 alpha with opacity level/256; the level is clamped to 0..255, so a
    // negative level draws nothing and one above 255 draws opaque. Other modes draw opaque.
    void SetBlend(int mode, int level);

    // Text in the game's faces (DejaVu Sans and IPAGothic). Font handles are the canvas's
    // own; the default font has the size set by SetDefaultFontSize.
    void SetDefaultFontSize(int size);
    // A font handle (the same handle again for the same request), or -1.
    int CreateFont(int size);
    int CreateFont(const FontSpec& style);
    // Draws with the top-left of the text at (x, y); edgeColor 0 draws no edge.
    void DrawText(int x, int y, std::string_view utf8, uint32_t color, uint32_t edgeColor,
                  int font /* -1: the default font */, bool vertical = false);

    // The 800x600 picture drawn so far, for presenting or for a screenshot.
    SDL_Texture* Target() const;
    bool ReadPixels(DecodedImage& out);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Colours travel as 0x00RRGGBB, as MakeColor builds them.
inline uint32_t PackColor(int red, int green, int blue) {
    return (uint32_t(red & 255) << 16) | (uint32_t(green & 255) << 8) | uint32_t(blue & 255);
}

}  // namespace sdlrender
