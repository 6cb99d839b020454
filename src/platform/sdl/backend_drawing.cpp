// Pictures, shapes, blending and text of the window backend: game paths are read through the
// file layer, decoded here and drawn on the window's canvas.
#include <algorithm>
#include <vector>

#include "archive/files.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "platform/sdl/backend_state.h"

namespace sdlbackend {
namespace {

struct TransparentColor {
    // Until the game names a transparent colour, every pixel of a picture stays visible.
    bool set = false;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

TransparentColor transparentColor;
int pendingDefaultFontSize = 0;  // asked for before the window existed

sdlrender::Canvas* Canvas() {
    return Window().canvas.get();
}

// The canvas to draw on: none while a frame is run again in silence.
sdlrender::Canvas* DrawingCanvas() {
    return rerun::backend::Silent() ? nullptr : Canvas();
}

// A font size asked for before the canvas existed is applied once it does.
sdlrender::Canvas* CanvasWithFonts() {
    sdlrender::Canvas* canvas = Canvas();
    if (canvas && pendingDefaultFontSize > 0) {
        canvas->SetDefaultFontSize(pendingDefaultFontSize);
        pendingDefaultFontSize = 0;
    }
    return canvas;
}

}  // namespace
}  // namespace sdlbackend

using sdlbackend::Canvas;

void SetArchiveExtension(const char* extension) {
    gamefiles::SetArchiveExtension(extension ? extension : "");
}

void SetTransparentColor(int red, int green, int blue) {
    sdlbackend::transparentColor = {true, uint8_t(std::clamp(red, 0, 255)),
                                    uint8_t(std::clamp(green, 0, 255)),
                                    uint8_t(std::clamp(blue, 0, 255))};
}

int LoadImageFile(const char* path) {
    if (!path) return -1;
    sdlrender::Canvas* canvas = Canvas();
    if (!canvas) {
        sdlbackend::ReportLoadFailure(path, "the window is not open");
        return -1;
    }
    const int again = rerun::backend::TakeAgain(rerun::backend::Kind::Image, path);
    if (again >= 0) return again;
    std::vector<uint8_t> bytes;
    if (!gamefiles::ReadGameFile(path, bytes)) {
        sdlbackend::ReportLoadFailure(path, "file missing");
        return -1;
    }
    const sdlbackend::TransparentColor& key = sdlbackend::transparentColor;
    sdlrender::DecodedImage image;
    if (!sdlrender::DecodePng(bytes, key.set, key.red, key.green, key.blue, image)) {
        sdlbackend::ReportLoadFailure(path, "not a readable PNG picture");
        return -1;
    }
    int handle = canvas->CreateImage(image);
    if (handle < 0) sdlbackend::ReportLoadFailure(path, "no room for the picture");
    rerun::backend::NoteLoad(rerun::backend::Kind::Image, path, handle);
    return handle;
}

void FreeImage(int handle) {
    if (rerun::backend::HoldFree(rerun::backend::Kind::Image, handle)) return;
    sdlbackend::FreeImageNow(handle);
}

void sdlbackend::FreeImageNow(int handle) {
    if (Canvas()) Canvas()->FreeImage(handle);
}

using sdlbackend::DrawingCanvas;

void DrawImageAt(int x, int y, int handle, bool transparent) {
    if (DrawingCanvas()) DrawingCanvas()->DrawImage(x, y, handle, transparent, false);
}

void DrawImageMirrored(int x, int y, int handle, bool transparent) {
    if (DrawingCanvas()) DrawingCanvas()->DrawImage(x, y, handle, transparent, true);
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    if (DrawingCanvas()) DrawingCanvas()->DrawImageStretched(x1, y1, x2, y2, handle, transparent);
}

void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, bool transparent,
                      bool flipped) {
    if (DrawingCanvas()) {
        DrawingCanvas()->DrawImageRotated(cx, cy, scale, angle, handle, transparent, flipped);
    }
}

uint32_t MakeColor(int red, int green, int blue) {
    return sdlrender::PackColor(red, green, blue);
}

void DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
    if (DrawingCanvas()) DrawingCanvas()->DrawRect(x1, y1, x2, y2, color, filled);
}

void DrawCircle(int x, int y, int radius, uint32_t color, bool filled) {
    if (DrawingCanvas()) DrawingCanvas()->DrawCircle(x, y, radius, color, filled);
}

void SetBlendMode(int mode, int level) {
    // A silent frame sets its blend and puts it back like any other, drawing nothing between.
    if (DrawingCanvas()) DrawingCanvas()->SetBlend(mode, level);
}

void DrawText(int x, int y, const char* text, uint32_t color, uint32_t edgeColor) {
    if (!text || rerun::backend::Silent()) return;
    if (sdlrender::Canvas* canvas = sdlbackend::CanvasWithFonts()) {
        canvas->DrawText(x, y, text, color, edgeColor, -1);
    }
}

void DrawTextWithFont(int x, int y, const char* text, uint32_t color, int font, uint32_t edgeColor,
                      bool vertical) {
    if (!text || font < 0) return;
    if (DrawingCanvas()) DrawingCanvas()->DrawText(x, y, text, color, edgeColor, font, vertical);
}

int CreateFontToHandle(const char* face, int size, int thickness, int fontType, int charSet,
                       int edgeSize, bool italic) {
    sdlrender::Canvas* canvas = sdlbackend::CanvasWithFonts();
    if (!canvas) return -1;
    sdlrender::FontSpec request;
    request.face = face ? face : "";
    request.size = size;  // -1: the default size
    // Thickness runs 0..9 with 6 for a regular face; heavier asks draw the face in bold. The
    // type (smoothing) and the character set need nothing: every font is smoothed, and text
    // is UTF-8 throughout.
    request.bold = thickness > 6;
    request.italic = italic;
    request.edgeSize = edgeSize > 0 ? edgeSize : 1;
    return canvas->CreateFont(request);
}

void SetDefaultFontSize(int size) {
    if (size <= 0) return;
    if (Canvas()) {
        sdlbackend::pendingDefaultFontSize = 0;
        Canvas()->SetDefaultFontSize(size);
    } else {
        sdlbackend::pendingDefaultFontSize = size;
    }
}
