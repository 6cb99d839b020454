#include "platform/sdl/render_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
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

bool FrameCalls::CallBox(Canvas& canvas, const Call& call, int box[4]) const {
    constexpr int kMargin = 2;  // smoothed edges of stretched and turned pictures
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    switch (call.kind) {
        case Kind::Image: {
            int w = 0, h = 0;
            if (!canvas.ImageSize(call.handle, w, h)) return false;
            x1 = call.x1, y1 = call.y1, x2 = call.x1 + w, y2 = call.y1 + h;
            break;
        }
        case Kind::Stretched:
        case Kind::Rect:
            x1 = std::min(call.x1, call.x2), x2 = std::max(call.x1, call.x2);
            y1 = std::min(call.y1, call.y2), y2 = std::max(call.y1, call.y2);
            break;
        case Kind::Rotated: {
            int w = 0, h = 0;
            if (!canvas.ImageSize(call.handle, w, h) || !(call.scale >= 0)) return false;
            const int reach = int(std::ceil(std::hypot(w, h) * call.scale / 2));
            x1 = call.x1 - reach, y1 = call.y1 - reach, x2 = call.x1 + reach, y2 = call.y1 + reach;
            break;
        }
        case Kind::Circle:
            x1 = call.x1 - call.x2, y1 = call.y1 - call.x2;
            x2 = call.x1 + call.x2 + 1, y2 = call.y1 + call.x2 + 1;
            break;
        case Kind::Clear:
        case Kind::Text:  // its extent is the font's to say
            return false;
    }
    box[0] = x1 - kMargin, box[1] = y1 - kMargin, box[2] = x2 + kMargin, box[3] = y2 + kMargin;
    return true;
}

bool FrameCalls::RestoreBackdrop(Canvas& canvas) {
    auto backdrop = [&](const std::vector<Call>& calls) {
        if (calls.size() < 2 || calls[0].kind != Kind::Clear) return -1;
        const Call& c = calls[1];
        int w = 0, h = 0;
        const bool whole = c.kind == Kind::Image && c.x1 == 0 && c.y1 == 0 && !c.first &&
                           !c.second && c.blendMode == 0 && canvas.ImageSize(c.handle, w, h) &&
                           w >= kScreenWidth && h >= kScreenHeight;
        return whole ? c.handle : -1;
    };
    const int handle = backdrop(calls_);
    if (showAgain_ || handle < 0 || backdrop(shown_) != handle) return false;
    if (!canvas.KeepsPictureAfterPresent()) return false;
    // The boxes marked on a grid of 16-pixel tiles, so that overlapping ones (a swarm of
    // shots) are put back once; beyond two thirds of the screen one copy of the whole costs
    // less than the pieces.
    constexpr int kTile = 16;
    constexpr int kColumns = kScreenWidth / kTile;
    constexpr int kRows = (kScreenHeight + kTile - 1) / kTile;
    std::array<bool, kColumns * kRows> covered{};
    for (size_t i = 2; i < shown_.size(); ++i) {
        int box[4];
        if (!CallBox(canvas, shown_[i], box)) return false;
        const int c1 = std::max(box[0], 0) / kTile, r1 = std::max(box[1], 0) / kTile;
        const int c2 = std::min((box[2] + kTile - 1) / kTile, kColumns);
        const int r2 = std::min((box[3] + kTile - 1) / kTile, kRows);
        for (int r = r1; r < r2; ++r) {
            for (int c = c1; c < c2; ++c) covered[size_t(r * kColumns + c)] = true;
        }
    }
    if (std::count(covered.begin(), covered.end(), true) > kColumns * kRows * 2 / 3) return false;
    // Runs of covered tiles, a run continued down the rows while it keeps its span: one copy
    // for each piece of the picture put back.
    struct Run {
        int first, last, top;
    };
    std::vector<Run> open, next;
    canvas.SetBlend(0, 255);
    auto put = [&](const Run& run, int bottom) {
        canvas.RestoreBox(handle, run.first * kTile, run.top * kTile, run.last * kTile,
                          bottom * kTile);
    };
    for (int r = 0; r <= kRows; ++r) {
        next.clear();
        for (int c = 0; r < kRows && c < kColumns;) {
            if (!covered[size_t(r * kColumns + c)]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < kColumns && covered[size_t(r * kColumns + c)]) ++c;
            next.push_back({first, c, r});
        }
        for (const Run& run : open) {
            auto same = std::find_if(next.begin(), next.end(), [&](const Run& n) {
                return n.first == run.first && n.last == run.last;
            });
            if (same != next.end()) {
                same->top = run.top;
            } else {
                put(run, r);
            }
        }
        std::swap(open, next);
    }
    return true;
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
        if (drawn_ == 0 && RestoreBackdrop(canvas)) drawn_ = 2;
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
