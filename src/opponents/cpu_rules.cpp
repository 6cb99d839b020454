// The computer's rule list for each of the five characters. Rules run in the order written and
// a later rule overwrites what an earlier one set; every chance is a fresh draw taken exactly
// where the rule reaches it, so a seeded battle plays out the same way every time.
#include "fighters/state.h"
#include "opponents/cpu_turn.h"
#include "shell/globals.h"
#include "shell/input.h"

namespace cpu {
namespace {

constexpr int kFullBoost = 320;
constexpr int kFullPower = 640;

// The chance that lets an attack rule list run this frame; no level at all (a second human's
// side driven by the computer) never attacks.
bool AttackGate(int easy, int normal, bool hardEven) {
    switch (difficulty) {
        case 1:
            return OneIn(easy);
        case 2:
            return OneIn(normal);
        case 3:
            return hardEven ? EvenDraw() : true;
    }
    return false;
}

void AskFirst(Turn& t) {
    t.in.buttonC = 1;
    t.in.buttonD = 1;
}

void AskSecond(Turn& t) {
    t.in.buttonC = 1;
    t.in.up = 1;
}

// `buttonC` alone: the strongest special that power allows.
void AskStrongest(Turn& t) {
    t.in.buttonC = 1;
    t.in.up = 0;
    t.in.buttonD = 0;
}

// --- character 1 ---------------------------------------------------------------------------

void Character1Attacks(Turn& t) {
    const Fighter& d = t.d;
    const Fighter& o = t.o;
    const bool levelHeight = (t.dy2 <= 3000 && (difficulty == 1 || difficulty == 2)) ||
                             (t.dy2 <= 900 && difficulty == 3) || (o.y < 300 && d.level < 5);
    if (d.power >= 160 && t.LevelAllows() && t.OpponentOpen() && levelHeight) {
        t.FaceOpponent();
        // In the air the crystals are only readied; they fly once it stands.
        if (t.Stands()) t.in.buttonC = 1;
        t.in.buttonD = 1;
    }
    const bool inReach = o.y <= 300 || (t.dx2 <= 100 && difficulty == 3) ||
                         (t.dx2 <= 25 && (difficulty == 1 || difficulty == 2));
    if (d.power >= 320 && t.OpponentOpen() && d.level < 15 && inReach) AskSecond(t);
    if (d.power >= 480 && d.special3Used == 0 && t.OpponentOpen() && difficulty != 1) {
        AskStrongest(t);
    }
    if (d.power == kFullPower && (d.special3Used == 1 || difficulty == 1) && t.OpponentOpen() &&
        d.boostGauge == kFullBoost) {
        AskStrongest(t);
    }
}

}  // namespace

void PlayCharacter1(Turn& t) {
    if (t.Every(20)) {
        Wander(t, 20);
        // Boost is let go on the wander frames, unless a move wants it held. The demonstration's
        // side 0 looks at the opponent's fourth special instead of its own.
        const bool keep = t.d.special == 2 || (t.side == 1 ? t.d.special == 4 : t.o.special == 4);
        if (!keep) t.in.buttonB = 0;
    }
    Stop(t);
    ChancePlatformHop(t);
    Edges(t);
    if (AttackGate(30, 20, true)) Character1Attacks(t);
    if (difficulty == 2 || difficulty == 3) {
        if (t.d.special == 2 || t.d.special == 4) t.in.buttonB = 1;
        if (OneIn(100) && t.d.boostGauge == kFullBoost && difficulty == 3) t.in.buttonB = 1;
    }
    Field5Finish(t);
}

// --- character 2 ---------------------------------------------------------------------------

namespace {

bool Close(const Turn& t) {
    return t.dx >= -64 && t.dx <= 64 && t.dy >= -50 && t.dy <= 50;
}

bool Apart(const Turn& t) {
    return (t.dy >= 50 || t.dy <= -50) && (t.dx >= 64 || t.dx <= -64);
}

bool InCorner(const Fighter& o) {
    return (o.x < 70 || o.x > 730) && (o.y > 500 || o.y < 80);
}

void Character2Approaches(Turn& t) {
    const int every = difficulty == 1 ? 30 : (difficulty == 2 || difficulty == 3) ? 20 : 0;
    if (every == 0 || !t.Every(every)) return;
    // Toward an opponent on the right two times in three, unless it is far overhead; away to
    // the left otherwise.
    if (t.dx > 0 && TwoInThree() && t.d.y - t.o.y <= 300) {
        t.in.right = 1;
        t.in.left = 0;
    } else {
        t.in.left = 1;
        t.in.right = 0;
    }
    t.in.buttonA = 0;
}

// The hardest level jumps over shots while the opponent's special runs. A free slot lies far
// above and so counts as a shot overhead.
void Character2Dodges(Turn& t) {
    if (difficulty != 3 || t.o.special <= 0) return;
    for (int s = 0; s < 4; ++s) {
        if (t.o.shotY[s] - t.d.y <= 30) t.in.buttonA = 1;
    }
}

// Returns false when the boost rule is to be skipped this frame.
bool Character2Attacks(Turn& t) {
    const Fighter& d = t.d;
    const bool eager = d.special3Used == 1 || (d.special3Used == 0 && d.level < 10);
    if (d.level < 15 && eager && Close(t)) {
        t.FaceOpponentTiesRight();
        t.in.buttonA = 1;
        t.in.buttonC = 1;
    }
    if (d.level < 15 && eager && Apart(t)) {
        t.FaceOpponentTiesRight();
        t.in.buttonC = 1;
    }
    if (d.special3Used == 0) {
        // Both controllers look at side 0's record here: the opponent's for side 1, its own
        // for the demonstration's side 0.
        const PlayerInput& first = playerInput[0];
        if (d.power >= 480 && (first.left == 0 || first.buttonA == 1 || t.clock == 1000)) {
            t.in.buttonC = 1;
        }
    }
    if (d.power == kFullPower) {
        if (Close(t) || InCorner(t.o)) {
            t.in.buttonC = 1;
            return true;
        }
        if (difficulty == 1) {
            t.in.buttonC = 1;
            return false;
        }
    }
    const bool willing =
        d.special3Used == 1 || difficulty == 1 || (d.special3Used == 0 && d.level < 10);
    if (willing && Apart(t) && OneIn(50)) {
        t.in.up = 1;
        t.FaceOpponentTiesRight();
        t.in.buttonC = 1;
    }
    return true;
}

void Character2Boosts(Turn& t) {
    const bool now = difficulty == 3 || (difficulty == 2 && OneIn(25));
    if (!now) return;
    const Fighter& d = t.d;
    t.in.buttonB = d.power < (d.level + 5) * 32 && d.special == 0 ? 1 : 0;
}

}  // namespace

void PlayCharacter2(Turn& t) {
    Character2Approaches(t);
    Stop(t);
    // Climbs toward an opponent more than 100 pixels overhead, never onto a needle bar.
    if (t.d.y - t.o.y > 100) PlatformHop(t, fieldType == 5);
    Character2Dodges(t);
    Edges(t);
    bool boost = true;
    if (AttackGate(30, 10, false)) boost = Character2Attacks(t);
    if (boost) Character2Boosts(t);
    Field5Finish(t);
}

// --- character 3 ---------------------------------------------------------------------------

namespace {

void Character3Attacks(Turn& t) {
    const Fighter& d = t.d;
    const Fighter& o = t.o;
    const bool level = (t.dy >= -30 && t.dy <= 30) || (o.y < 300 && d.level < 5);
    if (d.power >= 160 && t.LevelAllows() && level && t.OpponentOpen()) {
        t.FaceOpponent();
        if (t.Stands()) t.in.buttonC = 1;
        t.in.buttonD = 1;
        // Boosted shots for a far opponent.
        const int64_t far = difficulty == 1 ? 90000 : 6400;
        t.in.buttonB = t.dx2 > far ? 1 : 0;
    }
    if (d.power >= 320 && (o.y <= 300 || (t.dx > 0 && t.dx < 10)) && t.OpponentOpen() &&
        d.level < 15) {
        AskSecond(t);
    }
    if (d.power >= 480 && d.special3Used == 0 && t.OpponentOpen() && difficulty >= 2) {
        AskStrongest(t);
    }
    if (d.power == kFullPower && (d.special3Used == 1 || difficulty == 1) && t.OpponentOpen()) {
        // Below the hardest level it does not fly into a fourth special of the opponent's.
        if (difficulty == 3 || o.special != 4) t.in.buttonC = 1;
        t.in.up = 0;
        t.in.buttonD = 0;
    }
}

bool SteeringChance(const Turn& t) {
    // The demonstration's side 0 steers far more often.
    const bool side0 = t.side == 0;
    switch (difficulty) {
        case 1:
            return OneIn(30);
        case 2:
            return side0 ? OneIn(3) : OneIn(15);
        case 3:
            return side0 ? EvenDraw() : OneIn(5);
    }
    return false;
}

// While the fourth special lets it fly, it steers toward the opponent now and then.
void Character3Steers(Turn& t) {
    if (t.d.special != 4 || !t.Every(3) || !SteeringChance(t)) return;
    t.in.right = t.dx > 64 ? 1 : 0;
    t.in.left = t.dx < 10 ? 1 : 0;
    t.in.down = t.d.y < t.o.y ? 1 : 0;
    t.in.buttonA = t.o.y < t.d.y ? 1 : 0;
    t.in.buttonB = t.dx > 80 ? 1 : 0;
    t.FaceOpponent();
}

}  // namespace

void PlayCharacter3(Turn& t) {
    if (t.Every(20)) {
        Wander(t, 20);
        if (t.d.special == 0) t.in.buttonB = 0;
    }
    Stop(t);
    ChancePlatformHop(t);
    Edges(t);
    if (AttackGate(25, 10, true)) Character3Attacks(t);
    Character3Steers(t);
    if (OneIn(100) && t.d.boostGauge == kFullBoost) t.in.buttonB = 1;
    Field5Finish(t);
}

// --- character 4 ---------------------------------------------------------------------------

namespace {

constexpr int kWatchedShots = 6;

// Boosts to turn the opponent's shots round when one comes near, jumping over a shot at its
// height and stepping toward the middle of the screen from one that is level with it.
void Character4WatchesShots(Turn& t) {
    if (t.o.special <= 0) return;
    if (difficulty != 3 && !(difficulty == 2 && OneIn(10))) return;
    for (int s = 0; s < kWatchedShots; ++s) {
        const int64_t sx = int32_t{t.o.shotX[s]} - t.d.x;
        const int64_t sy = int32_t{t.o.shotY[s]} - t.d.y;
        if (sy * sy <= 900 && sx * sx <= 3600) {
            t.in.buttonB = 1;
            t.in.buttonA = 1;
        } else if (sx * sx <= 3600 && t.in.buttonB == 0) {
            t.in.buttonB = 1;
            if (t.d.x <= 400) {
                t.in.right = 1;
                t.in.left = 0;
            } else if (t.in.right == 0) {
                t.in.left = 1;
            }
        }
    }
}

void Character4Attacks(Turn& t) {
    const Fighter& d = t.d;
    const Fighter& o = t.o;
    const int64_t chargeReach = difficulty == 3 ? 900 : 2600;
    if (d.power >= 160 && t.LevelAllows() && t.OpponentOpen() && t.dx2 <= chargeReach) {
        t.FaceOpponent();
        AskFirst(t);
    }
    if (d.power >= 320 && t.LevelAllows() && t.OpponentOpen() && t.dx2 <= 2500) {
        AskSecond(t);
        t.in.buttonD = 0;
    }
    if (d.power >= 480 && d.level < 15 && o.y <= d.y && t.OpponentOpen() && difficulty >= 2) {
        AskStrongest(t);
    }
    const int64_t fourthReach = difficulty == 3 ? 33000 : 40000;
    if (d.power == kFullPower && t.OpponentOpen() && t.dx2 <= fourthReach) AskStrongest(t);
}

}  // namespace

void PlayCharacter4(Turn& t) {
    // Boost, once started, stays held until it ends.
    if (t.d.boostActive == 0) t.in.buttonB = 0;
    Wander(t, 30);
    Stop(t);
    ChancePlatformHop(t);
    Edges(t);
    Character4WatchesShots(t);
    if (AttackGate(30, 10, false)) Character4Attacks(t);
    // The rising charge comes down onto the opponent's level.
    if (t.d.special == 1 && t.d.floorY != t.o.floorY) t.in.down = 1;
    Field5Finish(t);
}

// --- character 5 ---------------------------------------------------------------------------

namespace {

// How far above its target height character 5 must be before it drops toward it.
enum class Descent { FirstSpecial, Other };

bool WellAbove(const Turn& t, int target, Descent descent) {
    if (t.d.y > target) return false;
    const int64_t gap = target - t.d.y;
    if (descent == Descent::Other) return gap * gap >= 900;
    if (difficulty == 3) return gap * gap >= 900;
    if (difficulty == 1) return gap * gap >= 2500;
    return false;
}

// Level 1 draws 1 in 20 first. Whenever that draw is not taken or fails, a second draw of 1 in
// 5 follows, at every level, but it decides only at level 2; level 3 always chases. The number
// of draws matters as much as their outcome: every later draw of the frame depends on it.
bool ChaseChance() {
    if (difficulty == 1 && OneIn(20)) return true;
    const bool secondDraw = OneIn(5);
    return (difficulty == 2 && secondDraw) || difficulty == 3;
}

// Flies toward a point 50 pixels above the opponent.
void Chase(Turn& t, Descent descent) {
    if (!ChaseChance()) return;
    if (t.dx2 >= 400) {
        const bool right = t.o.x > t.d.x;
        t.in.right = right ? 1 : 0;
        t.in.left = right ? 0 : 1;
    }
    const int target = t.o.y - 50;
    t.in.buttonA = t.d.y >= target ? 1 : 0;
    t.in.down = WellAbove(t, target, descent) ? 1 : 0;
}

bool Above(const Turn& t) {
    return t.d.y < t.o.y;
}

void Character5First(Turn& t) {
    const Fighter& d = t.d;
    if (!((d.power >= 160 && t.LevelAllows() && t.OpponentOpen()) || d.special == 1)) return;
    t.in.buttonB = 1;
    Chase(t, Descent::FirstSpecial);
    const int64_t reach = difficulty == 3 ? 4900 : difficulty == 2 ? 6400 : 10000;
    if (difficulty >= 1 && t.dx2 <= reach && Above(t) && OneIn(25)) AskFirst(t);
}

void AskSecondUnlessFirst(Turn& t) {
    t.in.buttonC = 1;
    if (t.in.buttonD == 0) t.in.up = 1;
}

void Character5Second(Turn& t) {
    const Fighter& d = t.d;
    if (!(d.power >= 320 && t.LevelAllows() && t.OpponentOpen())) return;
    if (d.floorY == t.o.floorY && t.dy2 <= 400) AskSecondUnlessFirst(t);
    if (Above(t) && t.dx2 <= 400) AskSecondUnlessFirst(t);
}

void Character5Third(Turn& t) {
    const Fighter& d = t.d;
    if (difficulty != 2 && difficulty != 3) return;
    if (!((d.power >= 480 && d.level < 15 && t.OpponentOpen()) || d.special == 3)) return;
    t.in.buttonB = 1;
    Chase(t, Descent::Other);
    if (t.dx2 <= 4900 && Above(t)) AskStrongest(t);
}

void Character5Fourth(Turn& t) {
    if (!(t.d.power == kFullPower && t.OpponentOpen())) return;
    t.in.buttonB = 1;
    Chase(t, Descent::Other);
    if (t.dy2 <= 4900 || (t.dx2 <= 4900 && difficulty == 1)) AskStrongest(t);
}

}  // namespace

void PlayCharacter5(Turn& t) {
    if (t.d.boostActive == 0) t.in.buttonB = 0;
    Wander(t, 30);
    Stop(t);
    // Its boost lets it hover: a hop onto a platform is taken boosted.
    if (ChancePlatformHop(t)) t.in.buttonB = 1;
    Edges(t);
    Character5First(t);
    Character5Second(t);
    Character5Third(t);
    Character5Fourth(t);
    Field5Finish(t);
}

}  // namespace cpu
