// What a battle frame draws besides platforms and shots: the field background, both fighters
// with their overlays and markers, the gauges, the timer and the lead marker.
#pragma once

#include <cstdint>

// The session's colours, made once per session.
struct BattleColours {
    uint32_t white, lightCyan, green, blue, yellow, red, darkGrey, darkerGrey, orange;
};
extern BattleColours battleColours;
void MakeBattleColours();

void DrawFieldBackground();
// Both fighters (the boss turning), the boost overlays and, once the fight runs, the side
// markers above their heads.
void DrawFighters();
// Side 0's gauges at the bottom left, or side 1's mirrored at the bottom right (the boss's as a
// long hit-point bar).
void DrawGauges(int side);
// The seconds left, unless the battle has no time limit.
void DrawTimer();
// The flash beside the gauges of the side with more hit points.
void DrawLeadMarker();
