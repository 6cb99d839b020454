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
// The default font's size until the game sets one.
constexpr int kDefaultFontSize = 16;

// RGBA pixels, row by row, 4 bytes a pixel.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes PNG bytes; pixels of the transparent colour (when `useTransparent`) get alpha 0.
// False on truncated or garbage data, never a crash, and before decoding when the picture is
// over the game's budget (archive/load_budgets.h); `why` then says why.
bool DecodePng(const std::vector<uint8_t>& bytes, bool useTransparent, uint8_t red, uint8_t green,
               uint8_t blue, DecodedImage& out, std::string* why = nullptr);
// True when the bytes are a PNG file whose header the game accepts (a picture within the
// budget); only the header is read, so the pixels may still turn out broken. `why` as above;
// the picture's size goes to `width` and `height` when given.
bool CheckPngHeader(const std::vector<uint8_t>& bytes, std::string* why = nullptr,
                    int* width = nullptr, int* height = nullptr);
// DecodePng straight into ARGB8888 words (rows `pitch` bytes apart) for a picture of exactly
// `width` x `height`, saving the decoded copy; false, with the words left in any state, on
// anything DecodePng would refuse (and on a big-endian machine, where the layout differs).
bool DecodePngToWords(const std::vector<uint8_t>& bytes, bool useTransparent, uint8_t red,
                      uint8_t green, uint8_t blue, int width, int height, uint8_t* pixels,
                      int pitch);
// Writes RGBA pixels as a PNG file.
bool WritePng(const std::string& path, const DecodedImage& image);

class Canvas {
  public:
    // Draws straight onto the renderer's output when that is exactly 800x600 (a window of the
    // picture's own size, or a surface for screenshots), and into an 800x600 texture of the
    // renderer otherwise, for the window to show scaled. Clear() decides again each frame.
    explicit Canvas(SDL_Renderer* renderer);
    // False when there is nowhere to draw (the renderer could not make the texture); every
    // draw then does nothing.
    bool Ok() const;
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Images: handles are the canvas's own (>= 0); -1 on failure. The second form reworks the
    // decoded pixels where they lie rather than in a copy.
    int CreateImage(const DecodedImage& image);
    int CreateImage(DecodedImage&& image);
    // A picture from PNG bytes, decoded when it is first drawn rather than now (the window uses
    // it for the pictures loaded before its first frame, which that frame may not show). One
    // that cannot be decoded then draws nothing, as one that failed to load would.
    int CreateImageLater(std::vector<uint8_t> png, bool useTransparent, uint8_t red, uint8_t green,
                         uint8_t blue);
    // Decodes every picture still waiting. Returns the handles of the waiting pictures that
    // turned out unreadable since the last call, whenever they were decoded.
    std::vector<int> DecodeWaitingImages();
    void FreeImage(int handle);

    // Starts a new picture in black. The clear is left out when the first thing drawn covers
    // the whole picture with opaque pixels anyway (a field's background).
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
    // Whether a picture turned for a blended draw is kept for the next draw at the same angle
    // (on by default with SDL's software renderer; off, every draw turns it anew).
    void KeepTurnedPictures(bool keep);

    // Text in the game's faces (DejaVu Sans and IPAGothic). Font handles are the canvas's
    // own; the default font has the size set by SetDefaultFontSize.
    void SetDefaultFontSize(int size);
    // A font handle (the same handle again for the same request), or -1.
    int CreateFont(int size);
    int CreateFont(const FontSpec& style);
    // Draws with the top-left of the text at (x, y); edgeColor 0 draws no edge.
    void DrawText(int x, int y, std::string_view utf8, uint32_t color, uint32_t edgeColor,
                  int font /* -1: the default font */, bool vertical = false);

    // The size of a picture; false for a handle that holds none.
    bool ImageSize(int handle, int& width, int& height);
    // Whether what is drawn stays in place from one presented frame to the next (the canvas's
    // own texture, or the software renderer's window surface): only then may a frame be drawn
    // over the last one.
    bool KeepsPictureAfterPresent();
    // Copies the box (x1, y1)-(x2, y2) of an opaque picture drawn at (0, 0) back into place,
    // clipped to the picture: what drawing the picture again would leave there.
    void RestoreBox(int handle, int x1, int y1, int x2, int y2);

    // Ends the picture drawn so far. Returns the texture to show it from, or nullptr when it
    // was drawn straight onto the renderer's output. Either way the output is the renderer's
    // target afterwards.
    SDL_Texture* Finish();
    // The 800x600 picture drawn so far, for a screenshot.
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
