/*
 * Runs each side's special move from a table of rules, so the per-character files supply placing
 * and motion while cost, level, bounds, hits and clashes are handled here. Each frame a side with
 * a move in progress goes through start, motion, drawing, freeing of shots, end test, hits and
 * clashes, in that order. The sides share the global fighter records, clocks and tempo, and side 0
 * is finished before side 1 begins, so side 1 already sees what side 0 did in the same frame.
 */
#include "fighters/moves.h"

#include "shell/assets.h"

namespace specials {
namespace {

constexpr int kBoss = 6;
constexpr int kHitSound = 11;
constexpr int kLevelSound = 12;
constexpr int kTopLevelSound = 13;
// Levels at which the marker shows: every fifth.
constexpr int kMarkerEvery = 5;
// The gatling's shots hurt the boss this much less than their damage.
constexpr int kGatlingBossRelief = 10;

constexpr int kBodyWidth = 34;
constexpr int kBodyHeight = 40;
constexpr int kBodyRadius = 17;
constexpr int kBodyCentreX = 17;
constexpr int kBodyCentreY = 23;
constexpr int kBossRadius = 140;
// Character 1's crystal picture and the small circle at its middle that meets the boss.
constexpr int kCrystalWidth = 33;
constexpr int kCrystalHeight = 24;
constexpr int kCrystalMiddleX = 16;
constexpr int kCrystalMiddleY = 12;
constexpr int kCrystalRadius = 10;

// Both numbers count from 1 and index the tables unchecked; the range test in RunShotRoutine keeps
// them legal.
const MoveRules& RulesOf(int character, int special) {
    static const MoveRules* const kMovesOf[] = {kToshiroMoves, kSakueMoves, kKurosukeMoves,
                                                kReroMoves, kMedamaMoves};
    return kMovesOf[character - 1][special - 1];
}

// A knocked-out shot is still in its slot until its owner's bounds check, but it is gone from
// the game: it meets nothing.
bool InPlay(const Fighter& f, int s) {
    return f.shotActive[s] && f.shotX[s] < kKnockedOutX;
}

// Asked every frame while the move is in progress, not just on the first. Once the shots are
// placed their slots are taken, which keeps the move from starting and being paid for twice; a
// move without shots relies on its clock having left 0 instead.
bool CanStart(int p, const MoveRules& m) {
    const Fighter& f = fighters[p];
    for (int s = 0; s < m.slotsToStart; ++s) {
        if (f.shotActive[s]) return false;
    }
    // A table that sets startsAtClockZero must also name a clock, because ClockOf returns null for
    // None.
    return !m.startsAtClockZero || *ClockOf(m.clock, p) == 0;
}

// Specials 1..3 raise the level, with the marker and a sound at every fifth; a fourth special
// spends everything and starts the climb again.
void ApplyLevelRule(int p) {
    Fighter& f = fighters[p];
    if (f.special == 4) {
        f.level = 0;
        f.special3Used = 0;
        return;
    }
    // Leaving here at the top level also keeps the marker and its sound from repeating, since 15
    // is a multiple of five as well.
    if (f.level >= kTopLevel) return;
    ++f.level;
    if (f.level % kMarkerEvery == 0) {
        levelMarkerTimer[p] = 1;
        PlaySoundSlot(f.level == kTopLevel ? kTopLevelSound : kLevelSound);
    }
}

void Start(int p, const MoveRules& m) {
    Fighter& f = fighters[p];
    // Special 3, for example, costs 160 * 3 = 480.
    f.power = static_cast<int16_t>(f.power - kCostPerMove * f.special);
    ApplyLevelRule(p);
    m.place(p);
    // Each special has a pair of sound slots, one per side: special 1 uses 3 and 4, special 4 uses
    // 9 and 10.
    PlaySoundSlot(2 * f.special + 1 + p);
}

void FreeLeavers(int p, const MoveRules& m) {
    Fighter& f = fighters[p];
    const Limits& l = m.limits;
    for (int s = 0; s < m.shotSlots; ++s) {
        if (!f.shotActive[s]) continue;
        const int x = f.shotX[s];
        const int y = f.shotY[s];
        // The first test frees knocked-out shots even when the move sets no right limit. The
        // limits themselves are still inside: with right = 800 a shot at 800 stays and one at 801
        // is freed.
        if (x >= kKnockedOutX || x > l.right || x < l.left || y < l.top || y > l.bottom) {
            clearShot(p, s);
            f.shotX[s] = kKnockedOutX;
        }
    }
}

// Free slots alone do not end a move that has a clock; the clock must also have passed
// endsAfterClock. With INT16_MAX there it never can, which leaves the ending to endsNow.
bool Finished(int p, const MoveRules& m) {
    const Fighter& f = fighters[p];
    for (int s = 0; s < m.shotSlots; ++s) {
        if (f.shotActive[s]) return false;
    }
    return m.clock == MoveClock::None || *ClockOf(m.clock, p) > m.endsAfterClock;
}

void End(int p, const MoveRules& m) {
    fighters[p].special = 0;
    // Back to 0, or a move with startsAtClockZero could not start the next time.
    if (m.clock != MoveClock::None) *ClockOf(m.clock, p) = 0;
}

// The body circle sits at (17, 23) in the 34x40 box, so a fighter at (100, 300) is tested around
// (117, 323). A shot of radius 24 meets it at a distance of 41 or less.
bool MeetsBody(int cx, int cy, int r, const Fighter& o) {
    return circlesMeet(cx, cy, r, o.x + kBodyCentreX, o.y + kBodyCentreY, kBodyRadius);
}

bool Meets(const Fighter& f, int s, const Fighter& o, HitTest test) {
    const int r = f.shotRadius[s];
    // shotX and shotY are the top left corner of the square around the shot, so adding the radius
    // gives its centre.
    const int cx = f.shotX[s] + r;
    const int cy = f.shotY[s] + r;
    const bool boss = o.character == kBoss;
    switch (test) {
        case HitTest::Crystal:
            if (boss) {
                // For the boss, x and y are used directly as the centre of its circle, with no
                // body offset.
                return circlesMeet(f.shotX[s] + kCrystalMiddleX, f.shotY[s] + kCrystalMiddleY,
                                   kCrystalRadius, o.x, o.y, kBossRadius);
            }
            return boxesMeet(f.shotX[s], kCrystalWidth, f.shotY[s], kCrystalHeight, o.x, kBodyWidth,
                             o.y, kBodyHeight);
        case HitTest::Circle:
        case HitTest::Gatling:
            if (boss) return circlesMeet(cx, cy, r, o.x, o.y, kBossRadius);
            return MeetsBody(cx, cy, r, o);
        case HitTest::FighterCircle:
            return MeetsBody(cx, cy, r, o);
        case HitTest::None:
            break;
    }
    return false;
}

// A shot that hits is not used up and may overlap the opponent for many frames. HurtOpponent
// ignores an opponent already hurt, so of several shots meeting it in one frame the lowest slot
// counts.
void TestHits(int p, const MoveRules& m) {
    if (m.hits == HitTest::None) return;
    const Fighter& f = fighters[p];
    const Fighter& o = fighters[1 - p];
    for (int s = 0; s < m.shotSlots; ++s) {
        if (!InPlay(f, s) || !Meets(f, s, o, m.hits)) continue;
        int damage = f.shotDamage[s];
        if (m.hits == HitTest::Gatling && o.character == kBoss) damage -= kGatlingBossRelief;
        HurtOpponent(p, damage);
    }
}

// Shots of both sides that meet: the weaker is knocked out, both when they are equal.
void Clash(int p, const MoveRules& m) {
    Fighter& f = fighters[p];
    const int o = 1 - p;
    const Fighter& g = fighters[o];
    if (g.special <= 0) return;
    for (int s = 0; s < m.shotSlots; ++s) {
        // The loop stops as soon as the own shot is knocked out. A stronger shot goes on and can
        // knock out several others, with its damage undiminished.
        for (int j = 0; j < kShotSlots && InPlay(f, s); ++j) {
            if (!InPlay(g, j)) continue;
            const int r = f.shotRadius[s];
            const int q = g.shotRadius[j];
            if (!circlesMeet(f.shotX[s] + r, f.shotY[s] + r, r, g.shotX[j] + q, g.shotY[j] + q,
                             q)) {
                continue;
            }
            const int mine = f.shotDamage[s];
            const int theirs = g.shotDamage[j];
            // Damage decides: 16 against 20 loses the 16, while 20 against 20 passes both tests
            // and loses both.
            if (theirs <= mine) KnockOut(o, j);
            if (mine <= theirs) KnockOut(p, s);
        }
    }
}

// The order matters. New shots take their first step in the frame they are placed, and shots past
// the limits are freed before they can hit. Hits come before clashes, so a shot knocked out by
// this side's clash has already had its chance to hurt. A move that ends skips hits, clashes and
// its extra tests in that frame.
void RunMove(int p) {
    Fighter& f = fighters[p];
    const MoveRules& m = RulesOf(f.character, f.special);
    if (CanStart(p, m)) Start(p, m);
    if (m.endsNow && m.endsNow(p)) {
        End(p, m);
        return;
    }
    m.move(p);
    if (m.draw) m.draw(p);
    FreeLeavers(p, m);
    if (Finished(p, m)) {
        End(p, m);
        return;
    }
    TestHits(p, m);
    if (m.clashes) Clash(p, m);
    if (m.extra) m.extra(p);
}

}  // namespace

int WithTempo(int speed) {
    return speed + tempo;
}

void MoveAcross(int p, int s, int step) {
    Fighter& f = fighters[p];
    f.shotX[s] = static_cast<int16_t>(f.shotX[s] + (f.shotDirX[s] ? step : -step));
}

// Screen y grows downward, so moving up subtracts the step.
void MoveUpDown(int p, int s, int step) {
    Fighter& f = fighters[p];
    f.shotY[s] = static_cast<int16_t>(f.shotY[s] + (f.shotDirY[s] ? -step : step));
}

bool OpponentBoosting(int p, int character) {
    const Fighter& o = fighters[1 - p];
    return o.character == character && o.boostActive == 1;
}

// Changes the shared tempo itself, so it must be called before WithTempo, and whatever reads tempo
// afterwards sees the change too. With tempo at -5, a speed of 18 gives 13 before the call and 18
// after it.
void IgnoreOpponentSlowing(int p) {
    if (OpponentBoosting(p, 1)) tempo = static_cast<int16_t>(tempo + 5);
}

void IgnoreOpponentHastening(int p) {
    if (OpponentBoosting(p, 3)) tempo = static_cast<int16_t>(tempo - 5);
}

void DrawShot(int p, int s, int picture) {
    DrawImageSlot(picture, fighters[p].shotX[s], fighters[p].shotY[s]);
}

void DrawShotFacing(int p, int s, int picture) {
    const Fighter& f = fighters[p];
    if (f.shotDirX[s]) {
        DrawImageSlot(picture, f.shotX[s], f.shotY[s]);
    } else {
        DrawImageSlotMirrored(picture, f.shotX[s], f.shotY[s]);
    }
}

void DrawShotStretched(int p, int s, int picture, int width, int height) {
    const Fighter& f = fighters[p];
    DrawImageSlotStretched(picture, f.shotX[s], f.shotY[s], f.shotX[s] + width,
                           f.shotY[s] + height);
}

void DrawAllShots(int p, int slots, int picture) {
    for (int s = 0; s < slots; ++s) DrawShot(p, s, picture);
}

void DrawAllShotsFacing(int p, int slots, int picture) {
    for (int s = 0; s < slots; ++s) DrawShotFacing(p, s, picture);
}

// The hit points may drop below zero here; RunBoundsStep does the clamping.
void HurtOpponent(int p, int damage) {
    Fighter& o = fighters[1 - p];
    if (o.hurtState != 0) return;
    o.hurtState = 1;
    o.hp = static_cast<int16_t>(o.hp - damage);
    PlaySoundSlot(kHitSound);
}

// Points into the shared array, so callers change the object itself; they must check for null
// first.
FieldObject* LiveFieldObject() {
    FieldObject& object = fieldObjects[0];
    // Tag 0 is an empty entry even on field 0, whose tag is 0 too.
    return object.tag != 0 && object.tag == fieldTag ? &object : nullptr;
}

// Moves the shot without freeing it: the slot stays active until FreeLeavers runs for its owner.
void KnockOut(int side, int s) {
    fighters[side].shotX[s] = kKnockedOutX;
}

// Each crystal that meets the object takes its own damage from it, so several can strike in one
// frame.
void CrystalsStrikeFieldObject(int p, int slots) {
    const Fighter& f = fighters[p];
    for (int s = 0; s < slots; ++s) {
        FieldObject* object = LiveFieldObject();
        if (!object) return;
        if (!InPlay(f, s)) continue;
        if (!boxesMeet(f.shotX[s], kCrystalWidth, f.shotY[s], kCrystalHeight, object->x,
                       object->width, object->y, object->height)) {
            continue;
        }
        object->life = static_cast<int16_t>(object->life - f.shotDamage[s]);
        KnockOut(p, s);
    }
}

// Gives the counter itself, so callers can read and reset it through the pointer; None gives null.
int16_t* ClockOf(MoveClock clock, int p) {
    switch (clock) {
        case MoveClock::Volley:
            return &volleyClock[p];
        case MoveClock::Dash:
            return &dashClock[p];
        case MoveClock::Burst:
            return &burstClock[p];
        case MoveClock::None:
            break;
    }
    return nullptr;
}

}  // namespace specials

void RunShotRoutine() {
    for (int p = 0; p < 2; ++p) {
        const Fighter& f = fighters[p];
        // The boss, character 6, fails this test and has no table of moves to index.
        if (f.special > 0 && f.special <= 4 && f.character >= 1 && f.character <= 5) {
            specials::RunMove(p);
        }
    }
}

bool InRisingCharge(int p) {
    return fighters[p].character == 4 && fighters[p].special == 1;
}

bool InGatlingFlight(int p) {
    return fighters[p].character == 3 && fighters[p].special == 4;
}

bool CageHolds(int p) {
    const Fighter& f = fighters[p];
    // The clock runs from the frame the cage is raised: before that `cageX` still holds the
    // last cage's place, and the opponent must not be pulled there.
    return f.character == 3 && f.special == 3 && f.power < 480 && volleyClock[p] > 0;
}
