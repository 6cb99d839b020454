// Character 4's four moves: the rising charge, the twin rise, the star burst and the giant rise.
#include "fighters/moves.h"

namespace specials {
namespace {

constexpr int kRadius = 24;
constexpr int kChargeDamage = 5;
constexpr int kChargeRise = 26;
constexpr int kTwinRiseDamage = 7;
constexpr int kStarDamage = 16;
constexpr int kStarShots = 15;
constexpr int kGiantDamage = 32;
constexpr int kGiantRadius = 245;
constexpr int kGiantWidth = 470;
constexpr int kGiantHeight = 490;
constexpr int kBodyWidth = 34;
constexpr int kBodyHeight = 40;

// The rising charge: no shots; the fighter itself shoots upward against gravity and hurts what
// its body meets.
void StartCharge(int p) {
    Fighter& f = fighters[p];
    f.jumpStage = 0;
    f.fallSpeed = 0;
    dashHitObject[p] = 0;
}

// The charge ends on the landing. It is tested before the rise: the jump and gravity step has
// just put the feet on the surface, and after this frame's rise they would be 26 pixels above it
// again, so a test after the rise would never see the landing.
bool ChargeLanded(int p) {
    const Fighter& f = fighters[p];
    return f.floorY - (f.y + kBodyHeight) < 5 && dashClock[p] > 2 && f.fallSpeed == 0;
}

void RiseCharge(int p) {
    Fighter& f = fighters[p];
    ++dashClock[p];
    f.y = static_cast<int16_t>(f.y - kChargeRise);
}

void ChargeStrikes(int p) {
    const Fighter& f = fighters[p];
    const Fighter& o = fighters[1 - p];
    if (boxesMeet(f.x, kBodyWidth, f.y, kBodyHeight, o.x, kBodyWidth, o.y, kBodyHeight)) {
        HurtOpponent(p, kChargeDamage);
    }
    FieldObject* object = LiveFieldObject();
    if (object && dashHitObject[p] == 0 &&
        boxesMeet(f.x, kBodyWidth, f.y, kBodyHeight, object->x, object->width, object->y,
                  object->height)) {
        object->life = static_cast<int16_t>(object->life - kChargeDamage);
        dashHitObject[p] = 1;
    }
}

void PlaceTwinRise(int p) {
    const Fighter& f = fighters[p];
    setShot(p, 0, f.x - 30, f.y + 34, kTwinRiseDamage, 0, 1, kRadius);
    setShot(p, 1, f.x + 17, f.y + 34, kTwinRiseDamage, 0, 1, kRadius);
}

void MoveTwinRise(int p) {
    for (int s = 0; s < 2; ++s) MoveUpDown(p, s, WithTempo(18));
}

void DrawTwinRise(int p) {
    DrawAllShots(p, 2, kWhite);
}

// The star burst: fifteen shots around the fighter; each flies straight up, straight across or
// slanting, and its picture shows which.
enum class StarPath : uint8_t { Up, Across, Slant };

struct StarShot {
    int16_t dx;
    int16_t dy;
    uint8_t dirX;
    uint8_t dirY;
    StarPath path;
};

constexpr StarShot kStars[kStarShots] = {
    {-6, -49, 0, 1, StarPath::Up},     {-6, -49, 0, 1, StarPath::Slant},
    {-83, 0, 0, 1, StarPath::Up},      {-47, 64, 0, 1, StarPath::Slant},
    {-47, -5, 0, 1, StarPath::Slant},  {-47, -5, 0, 0, StarPath::Across},
    {-6, -49, 1, 1, StarPath::Slant},  {83, 0, 0, 1, StarPath::Up},
    {34, 64, 1, 1, StarPath::Slant},   {34, -5, 1, 1, StarPath::Slant},
    {34, -5, 1, 0, StarPath::Across},  {-160, 49, 0, 1, StarPath::Up},
    {47, -98, 0, 1, StarPath::Slant},  {160, 49, 0, 1, StarPath::Up},
    {-47, -98, 1, 1, StarPath::Slant},
};

void PlaceStarBurst(int p) {
    Fighter& f = fighters[p];
    f.special3Used = 1;
    for (int s = 0; s < kStarShots; ++s) {
        const StarShot& star = kStars[s];
        setShot(p, s, f.x + star.dx, f.y + star.dy, kStarDamage, star.dirX, star.dirY, kRadius);
    }
}

void MoveStarBurst(int p) {
    for (int s = 0; s < kStarShots; ++s) {
        switch (kStars[s].path) {
            case StarPath::Up:
                MoveUpDown(p, s, WithTempo(12));
                break;
            case StarPath::Across:
                MoveAcross(p, s, WithTempo(10));
                break;
            case StarPath::Slant:
                MoveAcross(p, s, WithTempo(10));
                MoveUpDown(p, s, WithTempo(7));
                break;
        }
    }
}

void DrawStarBurst(int p) {
    for (int s = 0; s < kStarShots; ++s) {
        switch (kStars[s].path) {
            case StarPath::Up:
                DrawShot(p, s, kWhite);
                break;
            case StarPath::Across:
                DrawShotFacing(p, s, kWhiteAcross);
                break;
            case StarPath::Slant:
                DrawShotFacing(p, s, kWhiteSlant);
                break;
        }
    }
}

void PlaceGiantRise(int p) {
    setShot(p, 0, fighters[p].x - 235, 700, kGiantDamage, 0, 1, kGiantRadius);
}

// The giant keeps its pace whatever the opponent's boost does to everything else.
void MoveGiantRise(int p) {
    IgnoreOpponentSlowing(p);
    IgnoreOpponentHastening(p);
    MoveUpDown(p, 0, WithTempo(18));
}

void DrawGiantRise(int p) {
    DrawShotStretched(p, 0, kWhite, kGiantWidth, kGiantHeight);
}

}  // namespace

constinit const MoveRules kReroMoves[4] = {
    {.clock = MoveClock::Dash,
     .startsAtClockZero = true,
     .endsAfterClock = INT16_MAX,  // only the landing ends it
     .limits = {},
     .hits = HitTest::None,
     .clashes = false,
     .place = StartCharge,
     .move = RiseCharge,
     .extra = ChargeStrikes,
     .endsNow = ChargeLanded},
    {.slotsToStart = 2,
     .shotSlots = 2,
     .limits = {.right = 900, .left = -47, .top = -100},
     .hits = HitTest::FighterCircle,
     .place = PlaceTwinRise,
     .move = MoveTwinRise,
     .draw = DrawTwinRise},
    {.slotsToStart = kStarShots,
     .shotSlots = kStarShots,
     .limits = {.right = 900, .left = -47, .top = -100},
     .hits = HitTest::FighterCircle,
     .place = PlaceStarBurst,
     .move = MoveStarBurst,
     .draw = DrawStarBurst},
    {.slotsToStart = 1,
     .shotSlots = 1,
     .limits = {.top = -500},
     .hits = HitTest::FighterCircle,
     .place = PlaceGiantRise,
     .move = MoveGiantRise,
     .draw = DrawGiantRise},
};

}  // namespace specials
