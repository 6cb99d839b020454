/*
 * Draws training's overlay from data it only reads: the global fighters for the collision shapes,
 * and the histories, readouts and menu lines that callers hand in. MakeViewFonts has to run before
 * anything with text, since the text calls use the two font handles kept here. A side's box colour
 * from kSideColours also colours its history and readout, so a reader can match text to fighter.
 * Within a panel the order of calls is the layering: backing first, text over it.
 */
#include "training/view.h"

#include "fighters/state.h"
#include "platform/platform.h"

namespace training {
namespace {

constexpr int kBoss = 6;
constexpr int kBossRadius = 140;
// Measured from the fighter's position, which is the box's top left corner.
constexpr int kBodyWidth = 34, kBodyHeight = 40;
// The circle spans x 0 to 34 and y 6 to 40 of the box, so it touches both sides and the bottom
// edge.
constexpr int kCircleDx = 17, kCircleDy = 23, kCircleRadius = 17;
constexpr int kCrystalWidth = 33, kCrystalHeight = 24;

// Both stay -1 until MakeViewFonts fills them.
int smallFont = -1;
int menuFont = -1;

uint32_t Colour(const uint8_t (&rgb)[3]) {
    return MakeColor(rgb[0], rgb[1], rgb[2]);
}

uint32_t White() {
    return MakeColor(255, 255, 255);
}
uint32_t Edge() {
    return MakeColor(0, 0, 0);
}

// The boss's position is the centre of its circle, while the others' is a corner of their box.
// Character 0 gets no body shape, but its shot slots are still looked at.
void DrawSideShapes(int side) {
    const Fighter& f = fighters[side];
    const SideColours& c = kSideColours[side];
    // The circle first: where it touches the box, the box's edge stays whole.
    if (f.character == kBoss) {
        DrawCircle(f.x, f.y, kBossRadius, Colour(c.circle), false);
    } else if (f.character != 0) {
        DrawCircle(f.x + kCircleDx, f.y + kCircleDy, kCircleRadius, Colour(c.circle), false);
        DrawRect(f.x, f.y, f.x + kBodyWidth, f.y + kBodyHeight, Colour(c.box), false);
    }
    // Character 1's crystals (its first and third specials) hit a fighter with their box; every
    // other shot hits with its circle.
    const bool crystals = f.character == 1 && (f.special == 1 || f.special == 3);
    // Live shots can sit in any slot, so an inactive one is skipped and does not end the loop.
    for (int slot = 0; slot < kShotSlots; ++slot) {
        if (!f.shotActive[slot]) continue;
        const int x = f.shotX[slot], y = f.shotY[slot];
        if (crystals) {
            DrawRect(x, y, x + kCrystalWidth, y + kCrystalHeight, Colour(c.shot), false);
            continue;
        }
        // A shot's position is the corner of the square around its circle. At x = 100 with radius
        // 8 the centre is 108.
        const int r = f.shotRadius[slot];
        DrawCircle(x + r, y + r, r, Colour(c.shot), false);
    }
}

// Arrows for the directions, then the buttons by the letters the game's own keys have.
std::string ControlsLabel(ControlBits bits) {
    // The index is the bit number, so bits 4 and 5 held together (0x30) read "ShZ".
    static constexpr const char* kNames[8] = {
        "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x92", "\xE2\x86\x90", "Sh", "Z", "X", "C"};
    if (bits == 0) return "-";
    std::string text;
    for (int i = 0; i < 8; ++i) {
        if ((bits >> i) & 1) text += kNames[i];
    }
    return text;
}

// The blend mode outlasts the call that sets it. Without the reset, the text drawn over the
// backing would be translucent too.
void Shade(int x1, int y1, int x2, int y2) {
    SetBlendMode(kBlendAlpha, 160);
    DrawRect(x1, y1, x2, y2, MakeColor(0, 0, 0), true);
    SetBlendMode(kBlendNone, 255);
}

// Zero means "not happened yet" in move, firstShot and recovery. Move 2 with cost 30, firstShot
// 12, recovery 0 and running 20 gives "special 2: cost 30, shot on frame 12, running (20)".
std::string SpecialText(const SpecialData& s) {
    if (s.move == 0) return "no special yet";
    std::string text = "special " + std::to_string(s.move) + ": cost " + std::to_string(s.cost);
    text += s.firstShot ? ", shot on frame " + std::to_string(s.firstShot) : ", no shot yet";
    text += s.recovery ? ", free after " + std::to_string(s.recovery)
                       : ", running (" + std::to_string(s.running) + ")";
    return text;
}

}  // namespace

const SideColours kSideColours[2] = {
    {{0, 255, 255}, {0, 140, 255}, {140, 255, 140}},
    {{255, 160, 0}, {255, 60, 60}, {255, 120, 255}},
};

void MakeViewFonts() {
    smallFont = CreateFontToHandle(nullptr, 14, -1, -1, -1, -1, false);
    menuFont = CreateFontToHandle(nullptr, 18, -1, -1, -1, -1, false);
}

void DrawCollisionShapes() {
    DrawSideShapes(0);
    DrawSideShapes(1);
}

void DrawInputHistory(const InputHistory (&history)[2]) {
    constexpr int kTop = 96, kLine = 16;
    for (int side = 0; side < 2; ++side) {
        const InputHistory& h = history[side];
        const int x = side == 0 ? 4 : 704;
        // The backing grows with the entries: three rows shade y 94 to 146. With none it would
        // still leave a strip four pixels high, hence the test.
        if (h.count > 0) Shade(x - 2, kTop - 2, x + 94, kTop + h.count * kLine + 2);
        for (int i = 0; i < h.count; ++i) {
            const HeldControls& e = h.entries[size_t(i)];
            // Only the text is capped, to keep long holds inside the 30 pixels before the controls
            // column.
            const std::string held = e.frames > 999 ? "999+" : std::to_string(e.frames);
            DrawTextWithFont(x, kTop + i * kLine, held.c_str(), MakeColor(200, 200, 200), smallFont,
                             0, false);
            DrawTextWithFont(x + 30, kTop + i * kLine, ControlsLabel(e.bits).c_str(),
                             Colour(kSideColours[side].box), smallFont, 0, false);
        }
    }
}

void DrawReadout(const SideReadout (&readout)[2]) {
    constexpr int kTop = 24;
    Shade(156, kTop - 2, 644, kTop + 34);
    for (int side = 0; side < 2; ++side) {
        const SideReadout& r = readout[side];
        std::string text = (side == 0 ? "1P " : "2P ");
        text += "hit " + std::to_string(r.lastDamage) + "  combo " + std::to_string(r.combo) +
                "  " + SpecialText(r.special);
        DrawTextWithFont(160, kTop + side * 16, text.c_str(), Colour(kSideColours[side].box),
                         smallFont, 0, false);
    }
}

void DrawHintLine(const std::string& hint, const std::string& status) {
    // Along the top: the gauges take the foot of the screen, and without a time limit the top
    // holds nothing else.
    Shade(0, 0, 800, 19);
    DrawTextWithFont(4, 2, hint.c_str(), White(), smallFont, 0, false);
    DrawTextWithFont(700, 2, status.c_str(), MakeColor(255, 230, 120), smallFont, 0, false);
}

void DrawMenu(const std::vector<MenuLine>& lines, int cursor, const std::string& footer) {
    constexpr int kLeft = 130, kTop = 56, kLine = 24;
    // 40 pixels for the title, 24 for each line and 30 for the footer: five lines end at 56 + 40 +
    // 120 + 30 = 246, with the footer at 220.
    const int bottom = kTop + 40 + int(lines.size()) * kLine + 30;
    DrawRect(kLeft, kTop, 800 - kLeft, bottom, MakeColor(20, 24, 40), true);
    DrawRect(kLeft, kTop, 800 - kLeft, bottom, MakeColor(120, 140, 200), false);
    DrawTextWithFont(kLeft + 20, kTop + 8, "Training", MakeColor(255, 230, 120), menuFont, Edge(),
                     false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = kTop + 40 + int(i) * kLine;
        // A cursor outside the list marks no line.
        const uint32_t colour = int(i) == cursor ? MakeColor(255, 230, 120) : White();
        if (int(i) == cursor) DrawTextWithFont(kLeft + 8, y, ">", colour, menuFont, 0, false);
        DrawTextWithFont(kLeft + 28, y, lines[i].label.c_str(), colour, menuFont, 0, false);
        if (!lines[i].value.empty()) {
            const std::string value = "< " + lines[i].value + " >";
            DrawTextWithFont(kLeft + 250, y, value.c_str(), colour, menuFont, 0, false);
        }
    }
    DrawTextWithFont(kLeft + 20, bottom - 26, footer.c_str(), MakeColor(180, 180, 200), smallFont,
                     0, false);
}

}  // namespace training
