/*
 * Draws the battle picture from the fighters' records and the battle globals, which it reads but
 * does not change. The frame loop calls the background first, then the fighters, then the gauges
 * and timer, since each is painted over what is already there. Side 0 and side 1 have mirrored
 * gauges, and the boss, who can only be drawn on side 1, gets a rotated body, discs in place of
 * overlay pictures and a bar of his own. MakeBattleColours must have run before any of the
 * drawing.
 */
#include "battle/hud.h"

#include <numbers>

#include "battle/frame_loop.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "scenery/look.h"
#include "scenery/painted_fields.h"
#include "shell/assets.h"
#include "shell/globals.h"

BattleColours battleColours;

namespace {

constexpr int kBoss = 6;
constexpr int kGaugeFrameSlot = 3;
constexpr int kLeadSlot = 20;
constexpr int kHpBarSlot = 27;
constexpr int kHpCapSlot = 28;
constexpr int kDigitSlot = 30;
constexpr int kTimerBackSlot = 40;
constexpr int kSlowedSlot = 42;      // "down.png" once the fight runs
constexpr int kHastedSlot = 43;      // "up.png" once the fight runs
constexpr int kSideMarkerSlot = 44;  // + side: "1p.png", "2p.png"
constexpr int kBossRadius = 139;

bool IsBoss(const Fighter& f) {
    return f.character == kBoss;
}
bool Boosting(const Fighter& f, int character) {
    return f.character == character && f.boostActive != 0;
}

// A fighter's picture by its state: standing (also when out), hit, or guarded.
int PictureSlot(const Fighter& f) {
    if (f.hurtState == 1) return f.spriteSlot + 10;
    if (f.hurtState == 2) return f.spriteSlot + 12;
    return f.spriteSlot;
}

// Guards the index into imageHandles, so the slot count itself is already out of range.
bool ValidSlot(int slot) {
    return slot >= 0 && slot < kImageSlotCount;
}

void DrawFighter(const Fighter& f) {
    const int slot = PictureSlot(f);
    if (!ValidSlot(slot)) return;
    // The pictures face left.
    if (f.facingRight == 1) {
        DrawImageSlotMirrored(slot, f.x, f.y);
    } else {
        DrawImageSlot(slot, f.x, f.y);
    }
}

void DrawBossDisc(const Fighter& boss, int level, uint32_t colour) {
    SetBlendMode(kBlendAlpha, level);
    DrawCircle(boss.x, boss.y, kBossRadius, colour, true);
    // Blending is switched off again so that what is drawn next is not see-through.
    SetBlendMode(kBlendNone, 150);
}

void DrawBoss(const Fighter& boss) {
    // The body turns four times as fast as the bob angle.
    const double angle = bossSpin * std::numbers::pi / 45;
    const int handle = ValidSlot(boss.spriteSlot) ? imageHandles[boss.spriteSlot] : -1;
    DrawImageRotated(boss.x, boss.y, 1.0, angle, handle, true, false);
    if (boss.hurtState == 1) DrawBossDisc(boss, 150, battleColours.red);
}

void DrawOverlaysOnSide0(const Fighter& self, const Fighter& other) {
    if (Boosting(other, 1)) DrawImageSlot(kSlowedSlot, self.x, self.y);
    // A boost of character 3 on either side marks this fighter, so both sides show the picture at
    // once; character 1's boost marks only the opponent.
    if (Boosting(other, 3) || Boosting(self, 3)) DrawImageSlot(kHastedSlot, self.x, self.y);
}

void DrawOverlaysOnSide1(const Fighter& self, const Fighter& other) {
    if (Boosting(other, 1)) {
        if (IsBoss(self)) {
            DrawBossDisc(self, 70, battleColours.darkGrey);
        } else {
            DrawImageSlot(kSlowedSlot, self.x, self.y);
        }
    }
    if (Boosting(other, 3) || Boosting(self, 3)) {
        if (IsBoss(self)) {
            DrawBossDisc(self, 150, battleColours.yellow);
        } else {
            DrawImageSlot(kHastedSlot, self.x, self.y);
        }
    }
}

void DrawSide0Gauges(const Fighter& f) {
    const BattleColours& c = battleColours;
    // With maxHp 300 the bar ends at 165 + 200 = 365; hp 150 fills it in yellow from 164 to 264.
    const int barEnd = 165 + 2 * f.maxHp / 3;
    DrawImageSlot(kGaugeFrameSlot, 0, 570);
    DrawImageSlotStretched(kHpBarSlot, 164, 570, barEnd, 600);
    DrawImageSlot(kHpCapSlot, barEnd, 570);
    if (f.boostGauge > 5) DrawRect(4, 574, f.boostGauge / 2, 583, c.white, true);
    // Above 20 the right edge is at least 21 / 4 = 5, just past the left edge at 4.
    if (f.power > 20) DrawRect(4, 587, f.power / 4, 596, c.green, true);
    // Drawn after the green bar, because it covers that bar's lowest rows. Level 3 ends at 64.
    DrawRect(4, 593, f.level * 8 + 40, 596, c.blue, true);
    DrawRect(164, 574, 164 + 2 * f.hp / 3, 596, c.yellow, true);
}

void DrawSide1Gauges(const Fighter& f) {
    const BattleColours& c = battleColours;
    // The bar is side 0's mirrored across the 800-pixel width: its fixed end is 800 - 164 = 636
    // and it grows to the left. With maxHp 300 it runs from 436 to 636.
    const int bar = 2 * f.maxHp / 3;
    DrawImageSlotMirrored(kGaugeFrameSlot, 636, 570);
    DrawImageSlotStretched(kHpBarSlot, 636 - bar, 570, 636, 600);
    DrawImageSlot(kHpCapSlot, 632 - bar, 570);
    if (f.boostGauge > 5) DrawRect(800 - f.boostGauge / 2, 574, 796, 583, c.white, true);
    if (f.power > 20) DrawRect(800 - f.power / 4, 587, 796, 596, c.green, true);
    // The same as 800 - (level * 8 + 40): level 3 starts at 736, where side 0's ends at 64.
    DrawRect((95 - f.level) * 8, 593, 796, 596, c.blue, true);
    DrawRect(636 - 2 * f.hp / 3, 574, 636, 596, c.yellow, true);
}

// The boss has one pixel of bar per hit point and no gauges.
void DrawBossGauge(const Fighter& f) {
    DrawImageSlot(kHpCapSlot, 796, 570);
    // With maxHp 600 the bar runs from 196 to 796, and the left cap goes 4 pixels further out, at
    // 192.
    DrawImageSlotStretched(kHpBarSlot, 796 - f.maxHp, 570, 796, 600);
    DrawImageSlot(kHpCapSlot, 792 - f.maxHp, 570);
    DrawRect(796 - f.hp, 574, 796, 596, battleColours.yellow, true);
}

}  // namespace

void MakeBattleColours() {
    // The values are matched by position, so their order must follow the members of BattleColours.
    battleColours =
        BattleColours{MakeColor(255, 255, 255), MakeColor(128, 255, 255), MakeColor(20, 230, 150),
                      MakeColor(0, 0, 255),     MakeColor(255, 255, 0),   MakeColor(255, 0, 0),
                      MakeColor(50, 50, 50),    MakeColor(30, 30, 30),    MakeColor(248, 166, 10)};
}

void DrawFieldBackground() {
    const BattleColours& c = battleColours;
    uint32_t colour = c.darkerGrey;
    switch (fieldType) {
        case 0:
        case 1:
        case 5:
        case 7:
            colour = c.lightCyan;
            break;
        case 2:
            colour = c.darkGrey;
            break;
        case 6:
            colour = c.orange;
            break;
        case 8:
            colour = c.white;
            break;
        default:  // 3, 4, 9, 10
            break;
    }
    // The painted backdrop stands for the flat colour, and for field 4's star sky with it: the
    // red star's backdrop has the same sky painted in.
    if (PaintedLook() && DrawPaintedBackground()) return;
    DrawRect(0, 0, 801, 601, colour, true);
    if (fieldType == 4) DrawImageSlot(19, 0, 0);
}

void DrawFighters() {
    const Fighter& f0 = fighters[0];
    const Fighter& f1 = fighters[1];
    // Side 0 and its overlays come first, so side 1 lies on top where the two overlap.
    DrawFighter(f0);
    DrawOverlaysOnSide0(f0, f1);
    if (IsBoss(f1)) {
        DrawBoss(f1);
    } else {
        DrawFighter(f1);
    }
    DrawOverlaysOnSide1(f1, f0);
    if (fightBegun) {
        DrawImageSlot(kSideMarkerSlot, f0.x + 3, f0.y - 16);
        if (!IsBoss(f1)) DrawImageSlot(kSideMarkerSlot + 1, f1.x + 3, f1.y - 16);
    }
}

void DrawGauges(int side) {
    const Fighter& f = fighters[side];
    if (side == 0) {
        DrawSide0Gauges(f);
    } else if (IsBoss(f)) {
        DrawBossGauge(f);
    } else {
        DrawSide1Gauges(f);
    }
}

void DrawTimer() {
    // Has to come before the division, as this value stands for no limit and is not a time to
    // show.
    if (roundTimer == kNoTimeLimit) return;
    DrawImageSlot(kTimerBackSlot, 366, 4);
    // A timer of 7500 gives 125 seconds, drawn from digit slots 31, 32 and 35. Below zero it is
    // held at 000, which keeps the slots from going under kDigitSlot.
    const int seconds = roundTimer > 0 ? roundTimer / 60 : 0;
    DrawImageSlot(kDigitSlot + seconds / 100, 369, 14);
    DrawImageSlot(kDigitSlot + seconds % 100 / 10, 390, 14);
    DrawImageSlot(kDigitSlot + seconds % 10, 411, 14);
}

void DrawLeadMarker() {
    // With equal hit points neither test holds and no marker is drawn.
    if (fighters[0].hp > fighters[1].hp) DrawImageSlot(kLeadSlot, 0, 560);
    if (fighters[0].hp < fighters[1].hp) DrawImageSlot(kLeadSlot, 783, 560);
}
