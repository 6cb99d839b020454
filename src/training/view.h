// What training draws over the battle: the collision shapes, the controls history, the frame
// data readout, the hint line and the menu. Drawing only: nothing here changes the battle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "training/observe.h"

namespace training {

// Colours of the shapes, by side: the body box, the body circle (and the boss's circle), the
// shots' circles.
struct SideColours {
    uint8_t box[3], circle[3], shot[3];
};
extern const SideColours kSideColours[2];

void MakeViewFonts();
// Outlines of both sides' body boxes, body circles or the boss's circle, and every live shot.
void DrawCollisionShapes();
void DrawInputHistory(const InputHistory (&history)[2]);
void DrawReadout(const SideReadout (&readout)[2]);
// The one-line hint along the foot of the screen, with a status word at its right end.
void DrawHintLine(const std::string& hint, const std::string& status);

struct MenuLine {
    std::string label;
    std::string value;  // "" for an action
};
void DrawMenu(const std::vector<MenuLine>& lines, int cursor, const std::string& footer);

}  // namespace training
