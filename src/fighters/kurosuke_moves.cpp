// Character 3's four moves: the red shot, the bouncing balls, the cage and the gatling.
#include "fighters/moves.h"
#include "shell/assets.h"

namespace specials {
namespace {

constexpr int kRadius = 24;
constexpr int kRedShotDamage = 5;
constexpr int kBouncingDamage = 9;
constexpr int kCageDamage = 18;
constexpr int kGatlingDamage = 16;
constexpr int kCageBalls = 9;
constexpr int kGatlingShots = 10;
constexpr int kGapField = 7;

// Shots leave from in front of the fighter, a little above its head.
int MuzzleX(const Fighter& f) {
    return f.facingRight ? f.x + 34 : f.x - 47;
}

void PlaceRedShot(int p) {
    const Fighter& f = fighters[p];
    setShot(p, 0, MuzzleX(f), f.y - 5, kRedShotDamage, f.facingRight, 0, kRadius);
}

// The shot sinks slowly, but flies level while the game is hastened.
void MoveRedShot(int p) {
    MoveAcross(p, 0, WithTempo(6));
    if (tempo <= 0) MoveUpDown(p, 0, 1);
}

void DrawRedShot(int p) {
    DrawAllShotsFacing(p, 1, kSmallRed);
}

void PlaceBouncingBalls(int p) {
    setShot(p, 0, fighters[p].x, -50, kBouncingDamage, 0, 0, kRadius);
    setShot(p, 1, fighters[1 - p].x, -50, kBouncingDamage, 0, 0, kRadius);
}

// Over the gap in field 7's ground there is nothing to bounce off.
bool OverTheGap(const Fighter& f, int s) {
    return fieldType == kGapField && 294 < f.shotX[s] && f.shotX[s] + f.shotRadius[s] < 506;
}

void MoveBouncingBalls(int p) {
    Fighter& f = fighters[p];
    for (int s = 0; s < 2; ++s) {
        MoveUpDown(p, s, WithTempo(15));
        if (f.shotY[s] + 47 > platforms[0].topY && !OverTheGap(f, s)) f.shotDirY[s] = 1;
    }
}

void DrawBouncingBalls(int p) {
    DrawAllShots(p, 2, kRed);
}

// The cage: bars either side of the opponent and nine balls, the first at once and the others
// dropped one every six frames from far above.
void PlaceCage(int p) {
    constexpr int kBallX[kCageBalls] = {0, 30, 60, -30, 90, -30, 30, -90, 120};
    Fighter& f = fighters[p];
    f.special3Used = 1;
    volleyClock[p] = 0;
    const int ox = fighters[1 - p].x;
    cageX = static_cast<int16_t>(ox - 100);
    for (int s = 0; s < kCageBalls; ++s) {
        setShot(p, s, ox + kBallX[s], s == 0 ? -50 : -5000, kCageDamage, 0, 0, kRadius);
    }
}

void MoveCage(int p) {
    Fighter& f = fighters[p];
    const int clock = ++volleyClock[p];
    for (int s = 0; s < kCageBalls; ++s) MoveUpDown(p, s, WithTempo(15));
    if (clock % 6 == 0 && clock < 50) {
        const int s = clock / 6;
        if (f.shotActive[s]) f.shotY[s] = -50;
        PlaySoundSlot(7 + p);
    }
}

void DrawCage(int p) {
    DrawImageSlot(kCageBars, cageX - 10, 0);
    DrawImageSlot(kCageBars, cageX + 214, 0);
    DrawAllShots(p, kCageBalls, kRed);
}

void AimGatling(int p, int s) {
    const Fighter& f = fighters[p];
    setShot(p, s, MuzzleX(f), f.y - 5, kGatlingDamage, f.facingRight, 0, kRadius);
}

// The gatling: the fighter hovers and fires one shot at once, then, from frame 50, one every
// 25 frames the way it faces at that moment, eighteen in all through slots 1..9 twice.
void PlaceGatling(int p) {
    fighters[p].jumpStage = 0;
    iceRunRight[p] = 0;
    iceRunLeft[p] = 0;
    AimGatling(p, 0);
    for (int s = 1; s < kGatlingShots; ++s) setShot(p, s, -50, 0, kGatlingDamage, 0, 0, kRadius);
}

constexpr int kFirstVolley = 50;
constexpr int kVolleyEvery = 25;
constexpr int kLastVolley = 475;

void MoveGatling(int p) {
    Fighter& f = fighters[p];
    IgnoreOpponentSlowing(p);
    const int clock = ++volleyClock[p];
    for (int s = 0; s < kGatlingShots; ++s) {
        MoveAcross(p, s, WithTempo(8));
        f.shotY[s] = static_cast<int16_t>(f.shotY[s] + 1);
    }
    if (clock >= kFirstVolley && clock <= kLastVolley &&
        (clock - kFirstVolley) % kVolleyEvery == 0) {
        AimGatling(p, 1 + (clock - kFirstVolley) / kVolleyEvery % (kGatlingShots - 1));
        PlaySoundSlot(9 + p);
    }
}

void DrawGatling(int p) {
    DrawAllShotsFacing(p, kGatlingShots, kSmallRed);
}

}  // namespace

constinit const MoveRules kKurosukeMoves[4] = {
    {.slotsToStart = 1,
     .shotSlots = 1,
     .limits = {.right = 800, .left = -47},
     .place = PlaceRedShot,
     .move = MoveRedShot,
     .draw = DrawRedShot},
    {.slotsToStart = 2,
     .shotSlots = 2,
     .limits = {.right = 900, .left = -47, .top = -100, .bottom = 700},
     .place = PlaceBouncingBalls,
     .move = MoveBouncingBalls,
     .draw = DrawBouncingBalls},
    // The cage sets its clock to 0 itself; it ends as soon as all nine balls are gone.
    {.slotsToStart = kCageBalls,
     .shotSlots = kCageBalls,
     .clock = MoveClock::Volley,
     .limits = {.right = 900, .left = -47, .bottom = 600},
     .place = PlaceCage,
     .move = MoveCage,
     .draw = DrawCage},
    {.slotsToStart = kGatlingShots,
     .shotSlots = kGatlingShots,
     .clock = MoveClock::Volley,
     .startsAtClockZero = true,
     .endsAfterClock = kLastVolley,
     .limits = {.right = 900, .left = -47},
     .hits = HitTest::Gatling,
     .place = PlaceGatling,
     .move = MoveGatling,
     .draw = DrawGatling},
};

}  // namespace specials
