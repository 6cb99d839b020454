// How the online screen's pages look: a heading, rows to choose from, the entry's grid, a room
// code in large letters, lines of words, and the keys at the foot. The same plain look as the
// options screen, so the two read as one game's.
#pragma once

#include <string>
#include <vector>

#include "online/text_entry.h"

namespace online {

struct ScreenFonts {
    int heading;
    int row;
    int small;
    int code;  // the room code, read across a room or over a call
};
ScreenFonts MakeScreenFonts();

enum class Tone { Plain, Quiet, Warning };

void DrawPageBackground(const ScreenFonts& fonts, const std::string& heading);
// Rows from `top`, 36 pixels apart, the selected one on a bar.
void DrawRows(const ScreenFonts& fonts, const std::vector<std::string>& rows, int selected,
              int top);
void DrawLine(const ScreenFonts& fonts, int y, const std::string& line, Tone tone);
void DrawLines(const ScreenFonts& fonts, int y, const std::vector<std::string>& lines, Tone tone);
// The keys that work on the page, at its foot.
void DrawKeysLine(const ScreenFonts& fonts, const std::string& keys);
// A code in boxes of its own, one a character (empty boxes for those still to come), centred.
void DrawCodeBoxes(const ScreenFonts& fonts, int y, const std::string& code, size_t boxes);
// A typed line (an address) in a field, with the place the next character goes.
void DrawTypedField(const ScreenFonts& fonts, int y, const std::string& text);
// The entry's grid with its cursor; `action` names the last cell ("Join", "Watch").
void DrawEntryGrid(const ScreenFonts& fonts, int top, const TextEntry& entry,
                   const std::string& action);

}  // namespace online
