// Character 5's four moves: the drops, the eight ways, the big drops and the double burst. All
// of them fly the yellow ball.
#include "fighters/moves.h"
#include "shell/assets.h"

namespace specials {
namespace {

constexpr int kDropDamage = 6;
constexpr int kDropRadius = 17;
constexpr int kDrops = 5;
constexpr int kDropEvery = 10;
constexpr int kEightWayDamage = 9;
constexpr int kBigDropDamage = 20;
constexpr int kBigDropRadius = 68;
constexpr int kBigDrops = 4;
constexpr int kBigDropEvery = 20;
constexpr int kBigDropSize = 136;
constexpr int kBurstDamage = 34;
constexpr int kSecondBurstDamage = 40;
constexpr int kBurstRadius = 34;
constexpr int kBurstSize = 68;
constexpr int kSecondBurstAt = 20;

// A clocked launch: slot `clock / every` drops from under the fighter where it is now. While a
// character-4 boost holds this side's shots turned round, the drop starts turned round too, so
// the boost's end turns it back down with the others. Launched falling there, it would be
// turned upward at the boost's end, and a drop is only freed below the screen: the move would
// last until its position ran out of range, some 3000 frames, with no special for its fighter
// meanwhile.
void LaunchOnBeat(int p, int every, int last, int sound, int dx, int damage, int radius) {
    const int clock = burstClock[p];
    if (clock % every != 0 || clock > last) return;
    const Fighter& f = fighters[p];
    const int turned = reflectPending[1 - p];
    setShot(p, clock / every, f.x + dx, f.y + 34, damage, turned, turned, radius);
    PlaySoundSlot(sound + p);
}

// The drops: one at once, then one every ten frames, four more.
void PlaceDrops(int p) {
    const Fighter& f = fighters[p];
    setShot(p, 0, f.x, f.y + 34, kDropDamage, 0, 0, kDropRadius);
    for (int s = 1; s < kDrops; ++s) setShot(p, s, -50, f.y + 34, kDropDamage, 0, 0, kDropRadius);
}

void MoveDrops(int p) {
    ++burstClock[p];
    for (int s = 0; s < kDrops; ++s) MoveUpDown(p, s, WithTempo(11));
    LaunchOnBeat(p, kDropEvery, kDropEvery * (kDrops - 1), 3, 0, kDropDamage, kDropRadius);
}

void DrawDrops(int p) {
    DrawAllShots(p, kDrops, kYellow);
}

// The eight ways around the fighter, as offsets and directions; the upward and downward ones do
// not move sideways, the level ones do not move up or down.
struct Way {
    int16_t dx;
    int16_t dy;
    int8_t across;  // -1 left, 0 none, 1 right
    int8_t upDown;  // -1 up, 0 none, 1 down
};

constexpr Way kWays[8] = {
    {0, -35, 0, -1}, {35, -35, 1, -1}, {35, 0, 1, 0},   {35, 40, 1, 1},
    {0, 40, 0, 1},   {-35, 40, -1, 1}, {-35, 0, -1, 0}, {-35, -40, -1, -1},
};

void PlaceEightWays(int p) {
    const Fighter& f = fighters[p];
    for (int s = 0; s < 8; ++s) {
        const Way& w = kWays[s];
        setShot(p, s, f.x + w.dx, f.y + w.dy, kEightWayDamage, w.across > 0, w.upDown < 0,
                kDropRadius);
    }
}

// These follow their direction flags, so a reversal turns them round.
void MoveEightWays(int p) {
    for (int s = 0; s < 8; ++s) {
        if (kWays[s].across != 0) MoveAcross(p, s, WithTempo(10));
        if (kWays[s].upDown != 0) MoveUpDown(p, s, WithTempo(10));
    }
}

void DrawEightWays(int p) {
    DrawAllShots(p, 8, kYellow);
}

// The big drops: one at once, then one every twenty frames, three more.
void PlaceBigDrops(int p) {
    Fighter& f = fighters[p];
    f.special3Used = 1;
    setShot(p, 0, f.x - 51, f.y + 34, kBigDropDamage, 0, 0, kBigDropRadius);
    for (int s = 1; s < kBigDrops; ++s) {
        setShot(p, s, -200, -300, kBigDropDamage, 0, 0, kBigDropRadius);
    }
}

void MoveBigDrops(int p) {
    ++burstClock[p];
    for (int s = 0; s < kBigDrops; ++s) MoveUpDown(p, s, WithTempo(8));
    LaunchOnBeat(p, kBigDropEvery, kBigDropEvery * (kBigDrops - 1), 7, -51, kBigDropDamage,
                 kBigDropRadius);
}

void DrawBigDrops(int p) {
    for (int s = 0; s < kBigDrops; ++s)
        DrawShotStretched(p, s, kYellow, kBigDropSize, kBigDropSize);
}

// The double burst: eight big balls out the eight ways at once, then at frame 20 eight more in
// pairs from the four corners around the fighter, each pair fanning out.
struct SecondBurst {
    int16_t dx;  // start offset from the fighter
    int16_t dy;
    int8_t vx;  // pixels per frame before the tempo
    int8_t vy;
};

constexpr SecondBurst kSecondBurst[8] = {
    {35, -40, 5, -10}, {35, -40, 10, -5}, {35, 40, 10, 5},     {35, 40, 5, 10},
    {-35, 40, -5, 10}, {-35, 40, -10, 5}, {-35, -40, -10, -5}, {-35, -40, -5, -10},
};

void PlaceDoubleBurst(int p) {
    const Fighter& f = fighters[p];
    for (int s = 0; s < 8; ++s) {
        setShot(p, s, f.x + kWays[s].dx, f.y + kWays[s].dy, kBurstDamage, 0, 0, kBurstRadius);
        setShot(p, 8 + s, -100, 0, 0, 0, 0, 0);
    }
}

// The tempo makes a speed larger or smaller in size, whichever way it points.
int Paced(int v) {
    return v > 0 ? v + tempo : v < 0 ? v - tempo : 0;
}

void MoveDoubleBurst(int p) {
    Fighter& f = fighters[p];
    IgnoreOpponentSlowing(p);
    IgnoreOpponentHastening(p);
    const int clock = ++burstClock[p];
    for (int s = 0; s < 8; ++s) {
        f.shotX[s] = static_cast<int16_t>(f.shotX[s] + Paced(10 * kWays[s].across));
        f.shotY[s] = static_cast<int16_t>(f.shotY[s] + Paced(10 * kWays[s].upDown));
    }
    if (clock > kSecondBurstAt) {
        for (int s = 0; s < 8; ++s) {
            f.shotX[8 + s] = static_cast<int16_t>(f.shotX[8 + s] + Paced(kSecondBurst[s].vx));
            f.shotY[8 + s] = static_cast<int16_t>(f.shotY[8 + s] + Paced(kSecondBurst[s].vy));
        }
    }
    if (clock == kSecondBurstAt) {
        for (int s = 0; s < 8; ++s) {
            setShot(p, 8 + s, f.x + kSecondBurst[s].dx, f.y + kSecondBurst[s].dy,
                    kSecondBurstDamage, 0, 0, kBurstRadius);
        }
        PlaySoundSlot(9 + p);
    }
}

void DrawDoubleBurst(int p) {
    for (int s = 0; s < kShotSlots; ++s) DrawShotStretched(p, s, kYellow, kBurstSize, kBurstSize);
}

}  // namespace

constinit const MoveRules kMedamaMoves[4] = {
    {.slotsToStart = kDrops,
     .shotSlots = kDrops,
     .clock = MoveClock::Burst,
     .startsAtClockZero = true,
     .endsAfterClock = kDropEvery * (kDrops - 1),
     .limits = {.bottom = 600},
     .hits = HitTest::FighterCircle,
     .place = PlaceDrops,
     .move = MoveDrops,
     .draw = DrawDrops},
    {.slotsToStart = 8,
     .shotSlots = 8,
     .limits = {.right = 900, .left = -47, .top = -100, .bottom = 700},
     .hits = HitTest::FighterCircle,
     .place = PlaceEightWays,
     .move = MoveEightWays,
     .draw = DrawEightWays},
    {.slotsToStart = kBigDrops,
     .shotSlots = kBigDrops,
     .clock = MoveClock::Burst,
     .startsAtClockZero = true,
     .endsAfterClock = kBigDropEvery * (kBigDrops - 1),
     .limits = {.bottom = 600},
     .hits = HitTest::FighterCircle,
     .place = PlaceBigDrops,
     .move = MoveBigDrops,
     .draw = DrawBigDrops},
    {.slotsToStart = kShotSlots,
     .shotSlots = kShotSlots,
     .clock = MoveClock::Burst,
     .startsAtClockZero = true,
     .endsAfterClock = kSecondBurstAt,
     .limits = {.right = 900, .left = -47, .top = -100, .bottom = 700},
     .hits = HitTest::FighterCircle,
     .place = PlaceDoubleBurst,
     .move = MoveDoubleBurst,
     .draw = DrawDoubleBurst},
};

}  // namespace specials
