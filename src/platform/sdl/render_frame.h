// One frame's drawing calls, kept until the frame is presented rather than drawn at once, so
// that a frame drawn exactly as the one on show is not drawn again: the title waiting for
// input, a menu, a paused battle. The calls are carried out on the canvas in the order the
// game made them; only the drawing of a frame identical to the last one is left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/render_canvas.h"

namespace sdlrender {

class FrameCalls {
  public:
    // Blending and the default font size as the game last set them: they apply to the calls
    // that follow, as they would on the canvas.
    void SetBlend(int mode, int level);
    void SetDefaultFontSize(int size);
    int DefaultFontSize() const { return defaultFontSize_; }
    int BlendMode() const { return blendMode_; }
    int BlendLevel() const { return blendLevel_; }
    // No call yet this frame: a frame left as it is (a paused battle) keeps the picture on show.
    bool Empty() const { return calls_.empty(); }

    void Clear();
    void DrawImage(int x, int y, int handle, bool transparent, bool mirrored);
    void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
    void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, bool transparent,
                          bool flipped);
    void DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled);
    void DrawCircle(int x, int y, int radius, uint32_t color, bool filled);
    // `font` -1 is the default font at the default font size in force now.
    void DrawText(int x, int y, std::string_view utf8, uint32_t color, uint32_t edgeColor, int font,
                  bool vertical);

    // Draws the calls kept so far: before a picture is loaded or freed, since a kept call may
    // name its handle. The frame is then drawn in full at the end, whatever it holds.
    void DrawKept(Canvas& canvas);
    // What is on show is no longer the last frame drawn (the window was uncovered or resized,
    // the pictures changed): the next frame is drawn in full.
    void ShowAgain() { showAgain_ = true; }

    // The end of the frame. Draws what is kept unless the frame starts with a clear and its
    // calls are exactly those of the frame on show, which then stays on show, or it has no
    // calls at all (what is on show stays so). True when the frame must be presented.
    bool Finish(Canvas& canvas);

  private:
    enum class Kind : uint8_t { Clear, Image, Stretched, Rotated, Rect, Circle, Text };
    struct Call {
        Kind kind = Kind::Clear;
        bool first = false;   // transparent, filled or vertical
        bool second = false;  // mirrored or flipped
        int blendMode = 0;
        int blendLevel = 0;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // or the centre and the radius
        int handle = -1;                     // picture or font
        int fontSize = 0;                    // the default font's size, for font -1
        uint32_t color = 0;
        uint32_t edgeColor = 0;
        double scale = 0;
        double angle = 0;
        uint32_t textStart = 0;
        uint32_t textLength = 0;

        bool operator==(const Call&) const = default;
    };

    Call& Add(Kind kind);
    void Run(Canvas& canvas, const Call& call) const;
    // A frame that starts, as the one on show did, with a clear and the same opaque picture
    // over the whole screen (a painted field's backdrop) need not copy all of it again: only
    // the boxes the other calls of the frame on show drew over are put back. True when that
    // was done (the frame's first two calls are then carried out).
    bool RestoreBackdrop(Canvas& canvas);
    // The box a call can change (with a margin for smoothing), or false when it cannot be told.
    bool CallBox(Canvas& canvas, const Call& call, int box[4]) const;

    int blendMode_ = 0;
    int blendLevel_ = 255;
    int defaultFontSize_ = kDefaultFontSize;

    std::vector<Call> calls_;
    std::string text_;  // the texts of calls_, one after another
    size_t drawn_ = 0;  // calls_ already carried out by DrawKept
    bool drawnBeforeChange_ = false;
    // The frame on show.
    std::vector<Call> shown_;
    std::string shownText_;
    bool showAgain_ = true;
};

}  // namespace sdlrender
