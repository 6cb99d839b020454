// Pictures, shapes, blending and text of the window backend: game paths are read through the
// file layer, decoded here and drawn on the window's canvas.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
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
// Pictures loaded before the first frame and not decoded yet, by handle: for the message should
// one turn out unreadable.
std::map<int, std::string> waitingPaths;

sdlrender::Canvas* Canvas() {
    return Window().canvas.get();
}

// The frame's drawing calls once the window is open (nothing is drawn before). A font size
// asked for before the window existed applies from then on.
sdlrender::FrameCalls* Frame() {
    WindowState& window = Window();
    if (!window.canvas) return nullptr;
    if (pendingDefaultFontSize > 0) {
        window.frame.SetDefaultFontSize(pendingDefaultFontSize);
        pendingDefaultFontSize = 0;
    }
    return &window.frame;
}

// The frame to draw into: none while a frame is run again in silence.
sdlrender::FrameCalls* DrawingFrame() {
    return rerun::backend::Silent() ? nullptr : Frame();
}

// Pictures are about to be loaded or freed: the kept calls may name their handles.
void DrawKeptCalls() {
    if (sdlrender::FrameCalls* frame = Frame()) frame->DrawKept(*Canvas());
}

}  // namespace

void DecodeWaitingPictures() {
    if (!Canvas()) return;
    for (int handle : Canvas()->DecodeWaitingImages()) {
        auto path = waitingPaths.find(handle);
        ReportLoadFailure(path != waitingPaths.end() ? path->second.c_str() : nullptr,
                          "not a readable PNG picture");
    }
    waitingPaths.clear();
}

}  // namespace sdlbackend

using sdlbackend::Canvas;
using sdlbackend::DrawingFrame;
using sdlbackend::Frame;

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
    std::string why;
    if (!gamefiles::ReadGameFile(path, bytes, gamefiles::kPictureFile, &why)) {
        sdlbackend::ReportLoadFailure(path, why.c_str());
        return -1;
    }
    const sdlbackend::TransparentColor& key = sdlbackend::transparentColor;
    int handle = -1;
    if (!sdlbackend::Window().firstFrameShown) {
        if (!sdlrender::CheckPngHeader(bytes, &why)) {
            sdlbackend::ReportLoadFailure(path, why.c_str());
            return -1;
        }
        // Before the window has shown anything, a picture is decoded when first drawn: the
        // first frame comes up without waiting for the pictures it does not show (the title's
        // menus), which are decoded right after it.
        sdlbackend::DrawKeptCalls();
        handle = canvas->CreateImageLater(std::move(bytes), key.set, key.red, key.green, key.blue);
        sdlbackend::waitingPaths[handle] = path;
    } else {
        sdlrender::DecodedImage image;
        if (!sdlrender::DecodePng(bytes, key.set, key.red, key.green, key.blue, image, &why)) {
            sdlbackend::ReportLoadFailure(path, why.c_str());
            return -1;
        }
        sdlbackend::DrawKeptCalls();
        handle = canvas->CreateImage(std::move(image));
        if (handle < 0) sdlbackend::ReportLoadFailure(path, "no room for the picture");
    }
    if (Frame()) Frame()->ShowAgain();
    rerun::backend::NoteLoad(rerun::backend::Kind::Image, path, handle);
    return handle;
}

void FreeImage(int handle) {
    if (rerun::backend::HoldFree(rerun::backend::Kind::Image, handle)) return;
    sdlbackend::FreeImageNow(handle);
}

void sdlbackend::FreeImageNow(int handle) {
    if (!Frame()) return;
    DrawKeptCalls();
    Canvas()->FreeImage(handle);
    waitingPaths.erase(handle);
    Frame()->ShowAgain();
}

void DrawImageAt(int x, int y, int handle, bool transparent) {
    if (DrawingFrame()) DrawingFrame()->DrawImage(x, y, handle, transparent, false);
}

void DrawImageMirrored(int x, int y, int handle, bool transparent) {
    if (DrawingFrame()) DrawingFrame()->DrawImage(x, y, handle, transparent, true);
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    if (DrawingFrame()) DrawingFrame()->DrawImageStretched(x1, y1, x2, y2, handle, transparent);
}

void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, bool transparent,
                      bool flipped) {
    if (DrawingFrame())
        DrawingFrame()->DrawImageRotated(cx, cy, scale, angle, handle, transparent, flipped);
}

uint32_t MakeColor(int red, int green, int blue) {
    return sdlrender::PackColor(red, green, blue);
}

void DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
    if (DrawingFrame()) DrawingFrame()->DrawRect(x1, y1, x2, y2, color, filled);
}

void DrawCircle(int x, int y, int radius, uint32_t color, bool filled) {
    if (DrawingFrame()) DrawingFrame()->DrawCircle(x, y, radius, color, filled);
}

void SetBlendMode(int mode, int level) {
    // A silent frame sets its blend and puts it back like any other, drawing nothing between.
    if (DrawingFrame()) DrawingFrame()->SetBlend(mode, level);
}

void DrawText(int x, int y, const char* text, uint32_t color, uint32_t edgeColor) {
    if (!text) return;
    if (DrawingFrame()) DrawingFrame()->DrawText(x, y, text, color, edgeColor, -1, false);
}

void DrawTextWithFont(int x, int y, const char* text, uint32_t color, int font, uint32_t edgeColor,
                      bool vertical) {
    if (!text || font < 0) return;
    if (DrawingFrame()) DrawingFrame()->DrawText(x, y, text, color, edgeColor, font, vertical);
}

int CreateFontToHandle(const char* face, int size, int thickness, int /*fontType*/, int /*charSet*/,
                       int edgeSize, bool italic) {
    sdlrender::FrameCalls* frame = Frame();
    if (!frame) return -1;
    sdlrender::FontSpec request;
    request.face = face ? face : "";
    request.size = size > 0 ? size : frame->DefaultFontSize();
    // Thickness runs 0..9 with 6 for a regular face; heavier asks draw the face in bold. The
    // type (smoothing) and the character set need nothing: every font is smoothed, and text
    // is UTF-8 throughout.
    request.bold = thickness > 6;
    request.italic = italic;
    request.edgeSize = edgeSize > 0 ? edgeSize : 1;
    return Canvas()->CreateFont(request);
}

void SetDefaultFontSize(int size) {
    if (size <= 0) return;
    if (Frame()) {
        Frame()->SetDefaultFontSize(size);
    } else {
        sdlbackend::pendingDefaultFontSize = size;
    }
}
