#include "platform/sdl/render_frame.h"

#include <algorithm>
#include <utility>

namespace sdlrender {

void FrameCalls::SetBlend(int mode, int level) {
    blendMode_ = mode;
    blendLevel_ = level;
}

void FrameCalls::SetDefaultFontSize(int size) {
    if (size > 0) defaultFontSize_ = size;
}

FrameCalls::Call& FrameCalls::Add(Kind kind) {
    Call& call = calls_.emplace_back();
    call.kind = kind;
    // Kept as the canvas reads it (only mode 1 has a level, clamped to 0..255), so that the
    // same drawing reached by other settings is the same call.
    if (blendMode_ == 1 && kind != Kind::Clear) {
        call.blendMode = 1;
        call.blendLevel = std::clamp(blendLevel_, 0, 255);
    } else {
        call.blendMode = 0;
        call.blendLevel = 255;
    }
    return call;
}

void FrameCalls::Clear() {
    Add(Kind::Clear);
}

void FrameCalls::DrawImage(int x, int y, int handle, bool transparent, bool mirrored) {
    Call& call = Add(Kind::Image);
    call.x1 = x;
    call.y1 = y;
    call.handle = handle;
    call.first = transparent;
    call.second = mirrored;
}

void FrameCalls::DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
    Call& call = Add(Kind::Stretched);
    call.x1 = x1;
    call.y1 = y1;
    call.x2 = x2;
    call.y2 = y2;
    call.handle = handle;
    call.first = transparent;
}

void FrameCalls::DrawImageRotated(int cx, int cy, double scale, double angle, int handle,
                                  bool transparent, bool flipped) {
    Call& call = Add(Kind::Rotated);
    call.x1 = cx;
    call.y1 = cy;
    call.scale = scale;
    call.angle = angle;
    call.handle = handle;
    call.first = transparent;
    call.second = flipped;
}

void FrameCalls::DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
    Call& call = Add(Kind::Rect);
    call.x1 = x1;
    call.y1 = y1;
    call.x2 = x2;
    call.y2 = y2;
    call.color = color;
    call.first = filled;
}

void FrameCalls::DrawCircle(int x, int y, int radius, uint32_t color, bool filled) {
    Call& call = Add(Kind::Circle);
    call.x1 = x;
    call.y1 = y;
    call.x2 = radius;
    call.color = color;
    call.first = filled;
}

void FrameCalls::DrawText(int x, int y, std::string_view utf8, uint32_t color, uint32_t edgeColor,
                          int font, bool vertical) {
    Call& call = Add(Kind::Text);
    call.x1 = x;
    call.y1 = y;
    call.color = color;
    call.edgeColor = edgeColor;
    call.handle = font;
    call.fontSize = font < 0 ? defaultFontSize_ : 0;
    call.first = vertical;
    call.textStart = uint32_t(text_.size());
    call.textLength = uint32_t(utf8.size());
    text_.append(utf8);
}

void FrameCalls::Run(Canvas& canvas, const Call& call) const {
    canvas.SetBlend(call.blendMode, call.blendLevel);
    switch (call.kind) {
        case Kind::Clear:
            canvas.Clear();
            break;
        case Kind::Image:
            canvas.DrawImage(call.x1, call.y1, call.handle, call.first, call.second);
            break;
        case Kind::Stretched:
            canvas.DrawImageStretched(call.x1, call.y1, call.x2, call.y2, call.handle, call.first);
            break;
        case Kind::Rotated:
            canvas.DrawImageRotated(call.x1, call.y1, call.scale, call.angle, call.handle,
                                    call.first, call.second);
            break;
        case Kind::Rect:
            canvas.DrawRect(call.x1, call.y1, call.x2, call.y2, call.color, call.first);
            break;
        case Kind::Circle:
            canvas.DrawCircle(call.x1, call.y1, call.x2, call.color, call.first);
            break;
        case Kind::Text:
            if (call.handle < 0) canvas.SetDefaultFontSize(call.fontSize);
            canvas.DrawText(call.x1, call.y1,
                            std::string_view(text_).substr(call.textStart, call.textLength),
                            call.color, call.edgeColor, call.handle, call.first);
            break;
    }
}

void FrameCalls::DrawKept(Canvas& canvas) {
    // Calls drawn now name pictures that are about to change: the same calls in the next frame
    // will draw something else.
    if (drawn_ < calls_.size()) drawnBeforeChange_ = true;
    for (; drawn_ < calls_.size(); ++drawn_) Run(canvas, calls_[drawn_]);
    showAgain_ = true;
}

bool FrameCalls::Finish(Canvas& canvas) {
    // A frame that draws nothing (a paused battle holding its picture) leaves the picture on
    // show as it is; it is presented again only if the window needs it.
    if (calls_.empty()) {
        const bool showAgain = showAgain_;
        showAgain_ = drawnBeforeChange_;
        drawnBeforeChange_ = false;
        return showAgain;
    }
    // Without a clear first, the frame is drawn over the last one and differs from it even
    // with the same calls.
    const bool unchanged = !showAgain_ && !calls_.empty() && calls_.front().kind == Kind::Clear &&
                           calls_ == shown_ && text_ == shownText_;
    if (!unchanged) {
        for (; drawn_ < calls_.size(); ++drawn_) Run(canvas, calls_[drawn_]);
        std::swap(calls_, shown_);
        std::swap(text_, shownText_);
        showAgain_ = drawnBeforeChange_;
        drawnBeforeChange_ = false;
    }
    calls_.clear();
    text_.clear();
    drawn_ = 0;
    return !unchanged;
}

}  // namespace sdlrender
