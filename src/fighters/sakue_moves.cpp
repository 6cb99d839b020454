// Character 2's four moves: the split shot, the fan, the cross fire and the storm. All of them
// fly slanting grey shots: the picture points up or down with the shot.
#include "fighters/moves.h"

namespace specials {
namespace {

constexpr int kRadius = 24;
constexpr int kSplitDamage = 2;
constexpr int kFanDamage = 4;
constexpr int kCornerDamage = 18;
constexpr int kAimedDamage = 20;
constexpr int kStormDamage = 28;
constexpr int kCrossShots = 6;

void DrawGrey(int p, int slots) {
    for (int s = 0; s < slots; ++s) {
        DrawShotFacing(p, s, fighters[p].shotDirY[s] ? kGreyUp : kGreyDown);
    }
}

// Shots leave from in front of the fighter's head.
int MuzzleX(const Fighter& f) {
    return f.x + (f.facingRight ? 17 : -30);
}

void PlaceSplitShot(int p) {
    const Fighter& f = fighters[p];
    setShot(p, 0, MuzzleX(f), f.y - 32, kSplitDamage, f.facingRight, 1, kRadius);
    setShot(p, 1, MuzzleX(f), f.y + 32, kSplitDamage, f.facingRight, 0, kRadius);
}

void MoveSlanting(int p, int slots) {
    for (int s = 0; s < slots; ++s) {
        MoveAcross(p, s, WithTempo(10));
        MoveUpDown(p, s, WithTempo(7));
    }
}

void MoveSplitShot(int p) {
    MoveSlanting(p, 2);
}
void DrawSplitShot(int p) {
    DrawGrey(p, 2);
}

// Two shots climb and two sink, steep and shallow; facing right all four leave from above the
// head, facing left the sinking pair leaves from below it.
void PlaceFan(int p) {
    const Fighter& f = fighters[p];
    const int lowY = f.facingRight ? f.y - 32 : f.y + 32;
    setShot(p, 0, MuzzleX(f), f.y - 32, kFanDamage, f.facingRight, 1, kRadius);
    setShot(p, 1, MuzzleX(f), f.y - 32, kFanDamage, f.facingRight, 1, kRadius);
    setShot(p, 2, MuzzleX(f), lowY, kFanDamage, f.facingRight, 0, kRadius);
    setShot(p, 3, MuzzleX(f), lowY, kFanDamage, f.facingRight, 0, kRadius);
}

void MoveFan(int p) {
    constexpr int kClimb[4] = {10, 6, 10, 6};
    for (int s = 0; s < 4; ++s) {
        MoveAcross(p, s, WithTempo(12));
        MoveUpDown(p, s, WithTempo(kClimb[s]));
    }
}

void DrawFan(int p) {
    DrawGrey(p, 4);
}

struct ShotStart {
    int16_t x;
    int16_t y;
    uint8_t dirX;
    uint8_t dirY;
};

// From the four corners of the screen, and a pair aimed at where the opponent is heading.
void PlaceCrossFire(int p) {
    constexpr ShotStart kCorners[4] = {
        {-47, -49, 1, 0}, {800, -49, 0, 0}, {-47, 600, 1, 1}, {800, 600, 0, 1}};
    fighters[p].special3Used = 1;
    for (int s = 0; s < 4; ++s) {
        const ShotStart& c = kCorners[s];
        setShot(p, s, c.x, c.y, kCornerDamage, c.dirX, c.dirY, kRadius);
    }
    const Fighter& o = fighters[1 - p];
    const int aimX = o.x + (o.facingRight ? -100 : 134);
    setShot(p, 4, aimX, -75, kAimedDamage, o.facingRight, 0, kRadius);
    setShot(p, 5, aimX, 675, kAimedDamage, o.facingRight, 1, kRadius);
}

void MoveCrossFire(int p) {
    MoveSlanting(p, kCrossShots);
}
void DrawCrossFire(int p) {
    DrawGrey(p, kCrossShots);
}

// The storm: eight shots from the corners and eight around the fighter. `aroundFighter`
// positions are offsets from the fighter.
struct StormShot {
    ShotStart start;
    bool aroundFighter;
    int8_t across;  // pixels per frame sideways
    bool acrossWithTempo;
    int8_t upDown;  // pixels per frame up or down
    bool upDownWithTempo;
};

constexpr StormShot kStorm[kShotSlots] = {
    {{-47, -49, 1, 0}, false, 10, true, 7, true}, {{153, -49, 1, 0}, false, 5, true, 7, true},
    {{800, -49, 0, 0}, false, 10, true, 7, true}, {{600, -49, 0, 0}, false, 5, true, 7, true},
    {{-47, 600, 1, 1}, false, 10, true, 7, true}, {{153, 600, 1, 1}, false, 5, true, 7, true},
    {{800, 600, 0, 1}, false, 10, true, 7, true}, {{600, 600, 0, 1}, false, 5, true, 7, true},
    {{47, -5, 0, 1}, true, 12, true, 2, false},   {{47, -5, 0, 0}, true, 12, true, 2, false},
    {{-34, -5, 1, 1}, true, 12, true, 2, false},  {{-34, -5, 1, 0}, true, 12, true, 2, false},
    {{-6, -49, 0, 1}, true, 2, false, 10, false}, {{-6, 40, 0, 0}, true, 2, false, 10, false},
    {{-6, -49, 1, 1}, true, 2, false, 10, false}, {{-6, 40, 1, 0}, true, 2, false, 10, false},
};

void PlaceStorm(int p) {
    const Fighter& f = fighters[p];
    for (int s = 0; s < kShotSlots; ++s) {
        const StormShot& shot = kStorm[s];
        const int x = shot.start.x + (shot.aroundFighter ? f.x : 0);
        const int y = shot.start.y + (shot.aroundFighter ? f.y : 0);
        setShot(p, s, x, y, kStormDamage, shot.start.dirX, shot.start.dirY, kRadius);
    }
}

// The storm keeps its pace whatever the opponent's boost does to everything else.
void MoveStorm(int p) {
    IgnoreOpponentSlowing(p);
    IgnoreOpponentHastening(p);
    for (int s = 0; s < kShotSlots; ++s) {
        const StormShot& shot = kStorm[s];
        MoveAcross(p, s, shot.acrossWithTempo ? WithTempo(shot.across) : shot.across);
        MoveUpDown(p, s, shot.upDownWithTempo ? WithTempo(shot.upDown) : shot.upDown);
    }
}

void DrawStorm(int p) {
    DrawGrey(p, kShotSlots);
}

}  // namespace

constinit const MoveRules kSakueMoves[4] = {
    {.slotsToStart = 2,
     .shotSlots = 2,
     .limits = {.right = 800, .left = -47},
     .place = PlaceSplitShot,
     .move = MoveSplitShot,
     .draw = DrawSplitShot},
    {.slotsToStart = 4,
     .shotSlots = 4,
     .limits = {.right = 800, .left = -47},
     .place = PlaceFan,
     .move = MoveFan,
     .draw = DrawFan},
    // The cross fire waits for slot 6 too, although it fires only six shots.
    {.slotsToStart = 7,
     .shotSlots = kCrossShots,
     .limits = {.right = 900, .left = -150},
     .place = PlaceCrossFire,
     .move = MoveCrossFire,
     .draw = DrawCrossFire},
    {.slotsToStart = kShotSlots,
     .shotSlots = kShotSlots,
     .limits = {.right = 900, .left = -150, .top = -100, .bottom = 700},
     .place = PlaceStorm,
     .move = MoveStorm,
     .draw = DrawStorm},
};

}  // namespace specials
