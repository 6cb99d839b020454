// Character 1's four moves: the crystal, the twin balls, the crystal wall and the giant ball.
#include "fighters/moves.h"

namespace specials {
namespace {

constexpr int kCrystalDamage = 4;
constexpr int kCrystalRadius = 12;
constexpr int kTwinBallDamage = 8;
constexpr int kWallDamage = 16;
constexpr int kBallRadius = 24;
constexpr int kWallCrystals = 8;
constexpr int kGiantDamage = 32;
constexpr int kGiantRadius = 245;
constexpr int kGiantWidth = 470;
constexpr int kGiantHeight = 490;

// Crystals fly faster while the thrower boosts: its own boost slows everything else.
int CrystalSpeed(int p) {
    return WithTempo(fighters[p].boostActive ? 20 : 15);
}

void PlaceCrystal(int p) {
    const Fighter& f = fighters[p];
    setShot(p, 0, f.facingRight ? f.x + 34 : f.x - 34, f.y + 8, kCrystalDamage, f.facingRight, 0,
            kCrystalRadius);
}

void MoveCrystal(int p) {
    MoveAcross(p, 0, CrystalSpeed(p));
}
void DrawCrystal(int p) {
    DrawAllShotsFacing(p, 1, kCrystal);
}
void CrystalMeetsObject(int p) {
    CrystalsStrikeFieldObject(p, 1);
}

// One ball over the thrower, one over the opponent.
void PlaceTwinBalls(int p) {
    setShot(p, 0, fighters[p].x, -50, kTwinBallDamage, 0, 0, kBallRadius);
    setShot(p, 1, fighters[1 - p].x, -50, kTwinBallDamage, 0, 0, kBallRadius);
}

void MoveTwinBalls(int p) {
    const int speed = WithTempo(fighters[p].boostActive ? 23 : 18);
    for (int s = 0; s < 2; ++s) MoveUpDown(p, s, speed);
}

void DrawTwinBalls(int p) {
    DrawAllShots(p, 2, kBall);
}

// Eight crystals in a slanting column sweep across from the thrower's back edge; the last one
// is sent at the opponent's height.
void PlaceCrystalWall(int p) {
    Fighter& f = fighters[p];
    f.special3Used = 1;
    const int right = f.facingRight;
    for (int i = 0; i < kWallCrystals; ++i) {
        setShot(p, i, right ? -10 * i : 800 + 10 * i, 80 * i + 15, kWallDamage, right, 0,
                kBallRadius);
    }
    setShot(p, kWallCrystals - 1, right ? 0 : 800, fighters[1 - p].y, kWallDamage, right, 0,
            kBallRadius);
}

void MoveCrystalWall(int p) {
    const int speed = CrystalSpeed(p);
    for (int s = 0; s < kWallCrystals; ++s) MoveAcross(p, s, speed);
}

void DrawCrystalWall(int p) {
    DrawAllShotsFacing(p, kWallCrystals, kCrystal);
}
void CrystalWallMeetsObject(int p) {
    CrystalsStrikeFieldObject(p, kWallCrystals);
}

void PlaceGiantBall(int p) {
    setShot(p, 0, fighters[1 - p].x - 235, -490, kGiantDamage, 0, 0, kGiantRadius);
}

// The giant ball keeps its pace when character 3's boost hastens everything else.
void MoveGiantBall(int p) {
    IgnoreOpponentHastening(p);
    MoveUpDown(p, 0, WithTempo(18));
}

void DrawGiantBall(int p) {
    DrawShotStretched(p, 0, kBall, kGiantWidth, kGiantHeight);
}

}  // namespace

constinit const MoveRules kToshiroMoves[4] = {
    {.slotsToStart = 1,
     .shotSlots = 1,
     .limits = {.right = 800, .left = -33},
     .hits = HitTest::Crystal,
     .clashes = false,
     .place = PlaceCrystal,
     .move = MoveCrystal,
     .draw = DrawCrystal,
     .extra = CrystalMeetsObject},
    {.slotsToStart = 2,
     .shotSlots = 2,
     .limits = {.right = 900, .left = -47, .bottom = 600},
     .place = PlaceTwinBalls,
     .move = MoveTwinBalls,
     .draw = DrawTwinBalls},
    {.slotsToStart = kWallCrystals,
     .shotSlots = kWallCrystals,
     .limits = {.right = 900, .left = -47},
     .hits = HitTest::Crystal,
     .clashes = false,
     .place = PlaceCrystalWall,
     .move = MoveCrystalWall,
     .draw = DrawCrystalWall,
     .extra = CrystalWallMeetsObject},
    {.slotsToStart = 1,
     .shotSlots = 1,
     .limits = {.bottom = 800},
     .place = PlaceGiantBall,
     .move = MoveGiantBall,
     .draw = DrawGiantBall},
};

}  // namespace specials
