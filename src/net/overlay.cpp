#include "net/overlay.h"

#include <cstdio>

#include "net/link.h"
#include "platform/overlay.h"
#include "platform/platform.h"

namespace net {
namespace {

constexpr int64_t kEndNoticeMs = 4000;  // how long the end of a session is told

struct Overlay {
    bool figuresShown = false;
    int smallFont = -1;
    bool f3Held = false;
    bool live = false;
    OnlineFigures figures;
    std::string endNotice;
    int64_t endNoticeUntil = 0;
    int font = -1;
};

Overlay& TheOverlay() {
    static Overlay overlay;
    return overlay;
}

int NoticeFont() {
    Overlay& o = TheOverlay();
    if (o.font < 0) o.font = CreateFontToHandle(nullptr, 22, -1, -1, -1, -1, false);
    return o.font;
}

// A dark box across the screen with the lines in it, over whatever is drawn.
// `opaque`: a notice drawn again and again over the same picture (the waiting notice over the
// frozen battle) must not let its see-through box darken a little more each time.
void DrawNotice(const std::vector<std::string>& lines, int top, bool opaque = false) {
    const int height = 16 + 30 * int(lines.size());
    if (!opaque) SetBlendMode(kBlendAlpha, 200);
    DrawRect(0, top, 800, top + height, MakeColor(10, 10, 30), true);
    SetBlendMode(kBlendNone, 0);
    const uint32_t white = MakeColor(255, 255, 255);
    for (size_t i = 0; i < lines.size(); ++i) {
        DrawTextWithFont(24, top + 10 + 30 * int(i), lines[i].c_str(), white, NoticeFont(), 0,
                         false);
    }
}

// One line under the timer: round trip, input delay, the last rollback's depth (the deepest,
// and all frames run again), the packets lost and those dropped as forged or unreadable.
void DrawFigures(const OnlineFigures& f) {
    Overlay& o = TheOverlay();
    if (o.smallFont < 0) o.smallFont = CreateFontToHandle(nullptr, 14, -1, -1, -1, -1, false);
    char line[192];
    std::snprintf(line, sizeof line,
                  "%s  RTT %d ms  delay %d  rollback %d (deepest %d, %lld frames)  lost %d%%  "
                  "dropped %lld",
                  f.path == "relayed" ? "relayed" : "direct", f.roundTripMs, f.inputDelay,
                  f.core.lastRollback, f.core.deepestRollback, (long long)f.core.framesRunAgain,
                  f.lostPercent, (long long)f.dropped);
    DrawRect(130, 54, 670, 72, MakeColor(0, 0, 0), true);
    DrawTextWithFont(136, 55, line, MakeColor(128, 255, 255), o.smallFont, 0, false);
}

// Players are told when somebody watches, in a corner out of the battle's way.
void DrawWatching(int watching) {
    Overlay& o = TheOverlay();
    if (o.smallFont < 0) o.smallFont = CreateFontToHandle(nullptr, 14, -1, -1, -1, -1, false);
    char line[32];
    std::snprintf(line, sizeof line, "%d watching", watching);
    DrawTextWithFont(704, 580, line, MakeColor(255, 255, 160), o.smallFont, 0, false);
}

void DrawOverlayNow() {
    Overlay& o = TheOverlay();
    if (o.live) {
        const bool held = IsKeyDown(kKeyF3) != 0;
        if (held && !o.f3Held) o.figuresShown = !o.figuresShown;
        o.f3Held = held;
        if (o.figuresShown) DrawFigures(o.figures);
        if (o.figures.watching > 0) DrawWatching(o.figures.watching);
    }
    if (!o.endNotice.empty()) {
        if (SteadyMilliseconds() < o.endNoticeUntil) {
            DrawNotice({o.endNotice}, 250);
        } else {
            o.endNotice.clear();
        }
    }
    if (!o.live && o.endNotice.empty()) overlay::SetOverlay(nullptr);
}

}  // namespace

void ShowLiveOverlay() {
    Overlay& o = TheOverlay();
    o.live = true;
    o.figures = OnlineFigures{};
    overlay::SetOverlay(DrawOverlayNow);
}

void HideLiveOverlay() {
    TheOverlay().live = false;
}

OnlineFigures& OverlayFigures() {
    return TheOverlay().figures;
}

void DrawWaitingScreen(const std::vector<std::string>& lines) {
    DrawRect(0, 0, 801, 601, MakeColor(25, 25, 25), true);
    DrawNotice(lines, 230);
}

void DrawWaitingNotice(int64_t waitedMs) {
    DrawNotice({"Waiting for the other player... " + std::to_string(waitedMs / 1000) + " s",
                "Escape leaves the game."},
               250, true);
}

void TellOverTitle(const std::string& message) {
    if (message.empty()) return;
    Overlay& o = TheOverlay();
    o.endNotice = message;
    o.endNoticeUntil = SteadyMilliseconds() + kEndNoticeMs;
    overlay::SetOverlay(DrawOverlayNow);
}

void ClearOverTitle() {
    TheOverlay().endNotice.clear();
}

std::string EndMessage(OnlineEnd end, const std::string& detail) {
    switch (end) {
        case OnlineEnd::Finished:
        case OnlineEnd::WindowClosed:
        case OnlineEnd::GaveUp:
            return "";
        case OnlineEnd::CannotOpen:
        case OnlineEnd::NobodyAnswered:
        case OnlineEnd::Refused:
            return detail;
        case OnlineEnd::OtherLeft:
            return detail == "closed" ? "The other player closed the game."
                                      : "The other player left the game.";
        case OnlineEnd::TimedOut:
            return "The other player stopped answering.";
        case OnlineEnd::OutOfStep:
            return detail.empty() ? "The two games went out of step."
                                  : "The two games went out of step. Report: " + detail;
        case OnlineEnd::Broken:
            return "The other machine sent what this game cannot read" +
                   (detail.empty() ? std::string(".") : " (" + detail + ").");
    }
    return "";
}

}  // namespace net
