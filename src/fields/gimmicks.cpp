#include "fields/gimmicks.h"

#include "fields/field_object.h"
#include "fighters/state.h"
#include "platform/platform.h"

namespace {

constexpr int kBodyHeight = 40;
// The span of a fighter's feet, x + 12 .. x + 22, as the platform step measures it.
constexpr int kFeetLeft = 12;
constexpr int kFeetRight = 22;
// The darkest grey a darkening platform reaches: below it a kind would name a picture or a
// hazard, so the platform stays this grey, visible and solid.
constexpr int16_t kDarkestGrey = 155;

bool Absent(const Platform& pl) {
    return pl.x == 0 && pl.drawY == 0 && pl.topY == 0 && pl.width == 0 && pl.height == 0 &&
           pl.kind == 0;
}

bool FeetOver(const Platform& pl, const Fighter& f) {
    return pl.x <= f.x + kFeetRight && f.x + kFeetLeft <= pl.x + pl.width;
}

// Standing on the platform: its surface is the fighter's floor and the feet are on it.
bool StandsOn(const Platform& pl, const Fighter& f) {
    return f.floorY == pl.topY && f.y + kBodyHeight == pl.topY && FeetOver(pl, f);
}

// Moves a platform sideways, with whoever of the carried sides stands on it.
void SlidePlatform(int index, int step, bool carrySide1 = true) {
    Platform& pl = platforms[index];
    if (step == 0 || Absent(pl)) return;
    for (int p = 0; p < (carrySide1 ? 2 : 1); ++p) {
        Fighter& f = fighters[p];
        if (StandsOn(pl, f)) f.x = static_cast<int16_t>(f.x + step);
    }
    pl.x = static_cast<int16_t>(pl.x + step);
}

// Two steps out and two back: +step for the first and third quarter of a cycle of
// 4 * quarter frames (counted from 1), -step for the second and fourth.
int Swing(int clock, int quarter, int step) {
    if (clock < 1 || clock > 4 * quarter) return 0;
    return ((clock - 1) / quarter) % 2 == 0 ? step : -step;
}

// --- field 1: scrolling --------------------------------------------------------------------

void ShiftShots(Fighter& f, int step) {
    for (int s = 0; s < kShotSlots; ++s) f.shotX[s] = static_cast<int16_t>(f.shotX[s] + step);
}

void ScrollField() {
    switch (fieldClock) {
        case 0:
            scrollStep = RandomUpTo(1) == 0 ? -1 : 1;
            break;
        case 800:
            scrollStep = static_cast<int16_t>(-scrollStep);
            break;
        case 1600:
            scrollStep = 0;
            break;
        case 2000:
            fieldClock = -1;  // the next frame starts a new cycle at 0
            break;
    }
    if (fieldClock % 2 != 0) return;
    // Everything but the ground slides together, so nothing moves against anything else.
    for (Fighter& f : fighters) {
        f.x = static_cast<int16_t>(f.x + scrollStep);
        ShiftShots(f, scrollStep);
    }
    for (int i = 1; i < kPlatformCount; ++i) {
        platforms[i].x = static_cast<int16_t>(platforms[i].x + scrollStep);
    }
}

// --- field 3: rising and sinking platforms, sinking shots ----------------------------------

constexpr int kLiftCycle = 160;
constexpr int kLiftStep = 2;
constexpr int kLifts[] = {1, 2, 4, 5, 10, 15};

void SinkShots(int step) {
    for (Fighter& f : fighters) {
        for (int s = 0; s < kShotSlots; ++s) f.shotY[s] = static_cast<int16_t>(f.shotY[s] + step);
    }
}

// A fighter on the platform (its floor was the old surface and its feet are close above the
// new one) rides along; one that has jumped clear of it is left alone. The feet must be over
// the platform: a fighter on another platform of the same height stays where it is.
void CarryRiders(const Platform& pl, int step) {
    for (Fighter& f : fighters) {
        if (!FeetOver(pl, f)) continue;
        const int newTop = pl.topY;
        if (f.floorY + step != newTop) continue;
        if (newTop - f.y - kBodyHeight >= 2 * f.speed + 2) continue;
        if (step < 0) {
            f.y = static_cast<int16_t>(newTop - kBodyHeight);
        } else {
            f.y = static_cast<int16_t>(f.y + step);
        }
        f.fallSpeed = 0;
        f.jumpStage = 0;
    }
}

void LiftPlatform(int index, int step) {
    Platform& pl = platforms[index];
    if (Absent(pl)) return;
    pl.drawY = static_cast<int16_t>(pl.drawY + step);
    pl.topY = static_cast<int16_t>(pl.topY + step);
    CarryRiders(pl, step);
}

void MoveStarPlatforms() {
    if (fieldClock > kLiftCycle) fieldClock = 0;
    const int clock = fieldClock;
    int step = 0;  // upward first, then back down
    if (clock >= 1 && clock <= kLiftCycle / 2) step = -kLiftStep;
    if (clock > kLiftCycle / 2 && clock <= kLiftCycle) step = kLiftStep;
    if (step == 0) return;
    for (int index : kLifts) LiftPlatform(index, step);
    SlidePlatform(13, -step);
    SlidePlatform(14, step);
}

void RunStarField() {
    SinkShots(3);
    MoveStarPlatforms();
}

// --- field 4: unstable gravity ---------------------------------------------------------------

void RunUnstableGravity() {
    if (fieldClock >= 10) {
        gravity = static_cast<int16_t>(RandomUpTo(3) - 1);
        fieldClock = 0;
    }
    for (int s = 0; s < kShotSlots; ++s) {
        if (gravity == 2) {
            for (Fighter& f : fighters) f.shotY[s] = static_cast<int16_t>(f.shotY[s] + 3);
        } else if (gravity == -1) {
            for (Fighter& f : fighters) f.shotY[s] = static_cast<int16_t>(f.shotY[s] - 3);
            // 32 in all: upward gravity is re-rolled on the very next frame.
            fieldClock = static_cast<int16_t>(fieldClock + 2);
        }
    }
}

// --- field 5: sliding needle bars and shuffled platforms -----------------------------------

struct Shuffle {
    int16_t clock;
    int16_t platform;
};
constexpr Shuffle kShuffles[] = {{500, 15}, {550, 5},   {600, 8},  {900, 10}, {1100, 14},
                                 {1200, 9}, {1300, 13}, {1700, 7}, {1800, 6}, {1850, 11},
                                 {1900, 3}, {1950, 4},  {2000, 12}};
constexpr int kShuffleEnd = 2000;

void RunNeedleField() {
    Platform& bar1 = platforms[1];
    Platform& bar2 = platforms[2];
    bar1.x = static_cast<int16_t>(bar1.x + 2);
    bar2.x = static_cast<int16_t>(bar2.x - 2);
    if (bar1.x > 800) {
        bar1.x = -301;
        bar2.x = 800;
    }
    for (const Shuffle& shuffle : kShuffles) {
        if (fieldClock == shuffle.clock) {
            platforms[shuffle.platform].x = static_cast<int16_t>(RandomUpTo(800));
        }
    }
    if (fieldClock == kShuffleEnd) fieldClock = 0;
}

// --- field 7: joined sides and the pit -----------------------------------------------------

constexpr int kLeftWrap = -28;
constexpr int kRightWrap = 794;
constexpr int16_t kNoFloor = 1000;

bool CageRunning(const Fighter& other) {
    return other.character == 3 && other.special == 3;
}

void RunWrapField() {
    for (int p = 0; p < 2; ++p) {
        Fighter& f = fighters[p];
        // Over the gap in the ground there is nothing to land on.
        if (f.floorY > 559 && f.x > 294 && f.x < 472) f.floorY = kNoFloor;
        if (f.y > 600) f.y = -40;  // fallen through: in again at the top
        if (f.y < -40) {
            f.y = 600;
            f.floorY = kNoFloor;
        }
        const bool caged = CageRunning(fighters[1 - p]);
        if (f.x < kLeftWrap) f.x = caged ? kLeftWrap : kRightWrap;
        if (f.x > kRightWrap) f.x = caged ? kRightWrap : kLeftWrap;
    }
}

// --- field 8: drifting, darkening, healing platforms ---------------------------------------

constexpr int kDriftCycle = 400;

void DriftPlatforms(int clock) {
    // Platform 3 goes out and back once per cycle; 4, 7 and 10..15 twice; 8 against 4.
    SlidePlatform(3, clock <= 200 ? 2 : -2);
    const int wide = Swing(clock, 100, 4);
    SlidePlatform(4, wide);
    SlidePlatform(7, wide);
    SlidePlatform(8, -wide);
    const int narrow = Swing(clock, 100, 2);
    for (int i = 10; i < kPlatformCount; ++i) SlidePlatform(i, narrow);
}

void DarkenAndHeal() {
    for (Platform& pl : platforms) {
        if (pl.kind > kDarkestGrey && pl.kind <= 255) pl.kind = static_cast<int16_t>(pl.kind - 1);
    }
    if (fighters[0].hp <= 0 || fighters[1].hp <= 0) return;
    for (Fighter& f : fighters) {
        if (f.y + kBodyHeight != f.floorY) continue;
        f.hp = static_cast<int16_t>(f.hp + (f.hp < 151 ? 3 : 1));
    }
}

void RunSanctuaryField() {
    if (fieldClock > kDriftCycle) fieldClock = 0;
    const int clock = fieldClock;
    if (clock >= 1) DriftPlatforms(clock);
    // Once per cycle, on its last frame (the frame that wraps to 0 moves and heals nothing).
    if (clock == kDriftCycle) DarkenAndHeal();
}

// --- field 10: swinging platforms ------------------------------------------------------------

constexpr int kSwingCycle = 200;

void RunSwingField() {
    if (fieldClock > kSwingCycle) fieldClock = 0;
    const int clock = fieldClock;
    int step = 0;  // for the even-numbered platforms; the odd ones go the other way
    if (clock >= 1 && clock <= 100) step = -2;
    if (clock >= 102 && clock <= kSwingCycle) step = 2;
    if (step == 0) return;
    for (int i = 1; i < kPlatformCount; ++i) {
        // Only side 0 rides along (side 1 is the boss on this field).
        SlidePlatform(i, i % 2 == 0 ? step : -step, false);
    }
}

}  // namespace

void RunGimmickStep() {
    switch (fieldType) {
        case 1:
            ScrollField();
            break;
        case 3:
            RunStarField();
            break;
        case 4:
            RunUnstableGravity();
            break;
        case 5:
            RunNeedleField();
            break;
        case 6:
            RunObjectFieldGimmick();
            break;
        case 7:
            RunWrapField();
            break;
        case 8:
            RunSanctuaryField();
            break;
        case 10:
            RunSwingField();
            break;
    }
}
