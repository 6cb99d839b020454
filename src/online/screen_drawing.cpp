/*
 * Draws the parts an online page is built from, straight to the screen at fixed places on an 800
 * by 600 layout. Nothing is kept between calls: the page passes in the fonts, the text and the
 * selection each time, and the typing grid reads its shape and cursor from the TextEntry it is
 * given. The background fills the whole screen, so a page has to draw it before anything else.
 * Within each part, filled boxes go down first and text after them, since later drawing covers
 * earlier.
 */
#include "online/screen_drawing.h"

#include "platform/platform.h"

namespace online {
namespace {

constexpr int kRowStep = 36;
constexpr int kCellWidth = 50;
constexpr int kCellHeight = 40;
constexpr int kCodeBoxWidth = 76;
constexpr int kCodeBoxGap = 12;

uint32_t White() {
    return MakeColor(255, 255, 255);
}
uint32_t Edge() {
    return MakeColor(0, 0, 0);
}
uint32_t Bar() {
    return MakeColor(60, 90, 160);
}

// Plain leaves the switch and takes the white at the end, as would a value outside the enum.
uint32_t ToneColour(Tone tone) {
    switch (tone) {
        case Tone::Quiet:
            return MakeColor(170, 180, 200);
        case Tone::Warning:
            return MakeColor(255, 200, 90);
        case Tone::Plain:
            break;
    }
    return White();
}

// The fonts' letters are about half as wide as they are tall: enough to centre a few.
int TextWidth(const std::string& text, int size) {
    return int(text.size()) * size * 11 / 20;
}

}  // namespace

// The values fill ScreenFonts in the order of its fields. The sizes 22 (row) and 56 (code) are
// repeated in the TextWidth calls below, so change them together or the centring drifts.
ScreenFonts MakeScreenFonts() {
    return {CreateFontToHandle(nullptr, 34, -1, -1, -1, -1, false),
            CreateFontToHandle(nullptr, 22, -1, -1, -1, -1, false),
            CreateFontToHandle(nullptr, 18, -1, -1, -1, -1, false),
            CreateFontToHandle(nullptr, 56, -1, -1, -1, -1, false)};
}

void DrawPageBackground(const ScreenFonts& fonts, const std::string& heading) {
    DrawRect(0, 0, 801, 601, MakeColor(20, 24, 40), true);
    DrawTextWithFont(40, 22, heading.c_str(), White(), fonts.heading, Edge(), false);
}

void DrawRows(const ScreenFonts& fonts, const std::vector<std::string>& rows, int selected,
              int top) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = top + int(i) * kRowStep;
        // The bar is 34 pixels high against a row step of 36, so it stays clear of its neighbours.
        // A `selected` that matches no row draws no bar.
        if (int(i) == selected) DrawRect(40, y - 5, 760, y + 29, Bar(), true);
        DrawTextWithFont(60, y, rows[i].c_str(), White(), fonts.row, Edge(), false);
    }
}

void DrawLine(const ScreenFonts& fonts, int y, const std::string& line, Tone tone) {
    DrawTextWithFont(40, y, line.c_str(), ToneColour(tone), fonts.small, Edge(), false);
}

// An empty string still takes its 24 pixels, so it serves as a blank line.
void DrawLines(const ScreenFonts& fonts, int y, const std::vector<std::string>& lines, Tone tone) {
    for (const std::string& line : lines) {
        DrawLine(fonts, y, line, tone);
        y += 24;
    }
}

void DrawKeysLine(const ScreenFonts& fonts, const std::string& keys) {
    DrawTextWithFont(40, 556, keys.c_str(), MakeColor(190, 190, 200), fonts.small, Edge(), false);
}

void DrawCodeBoxes(const ScreenFonts& fonts, int y, const std::string& code, size_t boxes) {
    // Gaps lie only between boxes: four boxes make 4 * 76 + 3 * 12 = 340 pixels, so the first
    // starts at 400 - 170 = 230.
    const int width = int(boxes) * kCodeBoxWidth + int(boxes - 1) * kCodeBoxGap;
    int x = 400 - width / 2;
    for (size_t i = 0; i < boxes; ++i) {
        DrawRect(x, y, x + kCodeBoxWidth, y + 84, MakeColor(36, 44, 72), true);
        DrawRect(x, y, x + kCodeBoxWidth, y + 84, MakeColor(110, 130, 190), false);
        // The box count rules: characters beyond it are not drawn.
        if (i < code.size()) {
            const std::string c(1, code[i]);
            DrawTextWithFont(x + (kCodeBoxWidth - TextWidth(c, 56)) / 2, y + 10, c.c_str(),
                             MakeColor(255, 230, 120), fonts.code, Edge(), false);
        }
        x += kCodeBoxWidth + kCodeBoxGap;
    }
}

void DrawTypedField(const ScreenFonts& fonts, int y, const std::string& text) {
    DrawRect(40, y - 6, 760, y + 32, MakeColor(36, 44, 72), true);
    DrawRect(40, y - 6, 760, y + 32, MakeColor(110, 130, 190), false);
    const std::string shown = text + "_";
    DrawTextWithFont(52, y, shown.c_str(), MakeColor(255, 230, 120), fonts.row, Edge(), false);
}

void DrawEntryGrid(const ScreenFonts& fonts, int top, const TextEntry& entry,
                   const std::string& action) {
    // Row 0 is the widest character row, so it sets the width; ten columns start at 400 - 250 =
    // 150. A shorter last row keeps the same left edge.
    const int columns = entry.ColumnsIn(0);
    const int left = 400 - columns * kCellWidth / 2;
    for (int row = 0; row < entry.Rows(); ++row) {
        const int y = top + row * kCellHeight;
        // The action row holds no characters, so it is handled before CharacterAt could index past
        // the layout's end.
        if (entry.ActionRow(row)) {
            const int half = columns * kCellWidth / 2;
            const std::string cells[2] = {"Erase", action};
            for (int cell = 0; cell < 2; ++cell) {
                const int x = left + cell * half;
                // `cell` matches kEraseCell (0) and kActionCell (1), the columns the cursor takes
                // in this row.
                const bool here = entry.Row() == row && entry.Column() == cell;
                DrawRect(x + 4, y + 6, x + half - 4, y + kCellHeight,
                         here ? Bar() : MakeColor(36, 44, 72), true);
                DrawTextWithFont(x + (half - TextWidth(cells[cell], 22)) / 2, y + 12,
                                 cells[cell].c_str(), White(), fonts.row, Edge(), false);
            }
            continue;
        }
        for (int column = 0; column < entry.ColumnsIn(row); ++column) {
            const int x = left + column * kCellWidth;
            if (entry.Row() == row && entry.Column() == column) {
                DrawRect(x + 2, y + 2, x + kCellWidth - 2, y + kCellHeight - 2, Bar(), true);
            }
            const std::string c(1, entry.CharacterAt(row, column));
            DrawTextWithFont(x + (kCellWidth - TextWidth(c, 22)) / 2, y + 8, c.c_str(), White(),
                             fonts.row, Edge(), false);
        }
    }
}

}  // namespace online
