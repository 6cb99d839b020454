// The boss's body patterns: its body is the attack. A widening spiral, a sweeping wave along the
// screen, bouncing off the screen's edges, and a spiral that winds up into a dash at the player.

#include "opponents/boss_patterns.h"

#include <cstdint>

#include "platform/platform.h"
#include "shell/assets.h"

namespace boss {

namespace {

constexpr int kMetalSound = 2;  // a bounce off an edge
constexpr int kSwishSound = 4;  // a wave's turning point; the dash setting off

// The spiral patterns start with the boss's centre at the middle of the screen.
constexpr StartWindow kSpiralStart = {400, 300, 395, 405, 275, 325};

// --- spiral (patterns 1 and 4) ---------------------------------------------------------------

// The boss's centre circles the point where the spiral began, at radius `bossCounter`.
void StartSpiral() {
    bossAngle = 90;
    VecX() = bossLeft;
    VecY() = bossTop;
    bossCounter = 0;
    bossStep = static_cast<int16_t>(RandomUpTo(1) + 1);
    bossSubCount = 0;
}

void PlaceOnSpiral() {
    bossLeft = Trunc(VecX() + bossCounter * CosDeg(bossAngle));
    bossTop = Trunc(VecY() - bossCounter * SinDeg(bossAngle));
}

// One full turn brings the angle back to 90, whichever way it turns.
void TurnForward(int amount) {
    Add(bossAngle, amount);
    if (bossAngle == 450 || bossAngle == 451) bossAngle = 90;
}

void TurnBackward(int amount) {
    Add(bossAngle, -amount);
    if (bossAngle == -270 || bossAngle == -271) bossAngle = 90;
}

bool OnQuarterDegree() {
    return bossAngle % 4 == 0;
}

// --- pattern 2 -------------------------------------------------------------------------------

constexpr int kSweepTop = 275;
constexpr int kSweepBottom = 325;

bool AtSweepHeight() {
    const Fighter& b = Body();
    return kSweepTop <= b.y && b.y <= kSweepBottom;
}

// Sideways 6 pixels a frame toward an edge, and 1 pixel a frame toward the middle height.
void HeadForEdge(int edgeX) {
    const Fighter& b = Body();
    Add(bossLeft, 6 * Toward(b.x, edgeX));
    Add(bossTop, Toward(b.y, 300));
}

void StartSweep(int step) {
    bossStep = static_cast<int16_t>(step);
    bossAngle = 0;
    bossSubCount = 0;
}

// The harder the level, the slower the crossing and the more waves on the way.
int SweepDrift() {
    return 4 - Level();
}

void Sweep() {
    const Fighter& b = Body();
    Add(bossAngle, Slowed() ? 3 : 5);
    bossTop = Trunc(SinDeg(bossAngle) * 200 + 160);
    const int phase = bossAngle % 360;
    if (phase == 90 || phase == 270) PlaySoundSlot(kSwishSound);
    if (bossStep == 3) {
        if (b.x > 779) bossStep = kFinished;
        Add(bossLeft, SweepDrift());
    } else {
        Add(bossLeft, -SweepDrift());
        if (b.x < 21) bossStep = kFinished;
    }
}

// --- pattern 3 -------------------------------------------------------------------------------

int DrawSideSpeed() {
    constexpr int kSpread[] = {1, 3, 5};  // levels 1..3: 2..4, 2..8, 2..12
    return RandomUpTo(kSpread[Level() - 1]) * 2 + 2;
}

int DrawUpDownSpeed() {
    switch (Level()) {
        case 3:
            return RandomUpTo(5) * 2 + 6;
        case 2:
            return RandomUpTo(3) * 2 + 2;
        default:
            return RandomUpTo(2) * 2 + 2;
    }
}

void Bounce(int16_t& velocity, int newVelocity) {
    velocity = static_cast<int16_t>(newVelocity);
    ++bossSubCount;
    PlaySoundSlot(kMetalSound);
}

int BouncesToEnd() {
    constexpr int kBounces[] = {10, 15, 20};
    return kBounces[Level() - 1];
}

// --- pattern 4 -------------------------------------------------------------------------------

constexpr int kDashMaxRadius = 450;
constexpr int kDashAim = 80;
constexpr int kDashGo = 101;
constexpr int kDashLeaving = 115;

void BeginDash() {
    bossStep = 3;
    bossCounter = 0;
}

int WindTurn() {
    int turn = Level() == 1 ? 3 : 5;
    if (Slowed()) turn -= 2;
    return turn;
}

// The spiral widens (or, the other way round, deepens) until the boss breaks out into the dash:
// at a radius of 300 plus a fresh draw each frame, and at 450 at the latest. Returns true when
// the dash begins; the boss then stays put this frame.
bool WindUp() {
    if (bossStep == 1) {
        TurnForward(WindTurn());
        if (OnQuarterDegree()) Add(bossCounter, 2);
        const int draw = RandomUpTo(100);
        if (bossCounter == draw + 300 || bossCounter == kDashMaxRadius) {
            BeginDash();
            return true;
        }
    } else {
        TurnBackward(WindTurn());
        if (OnQuarterDegree()) Add(bossCounter, -2);
        const int draw = RandomUpTo(100);
        if (bossCounter == -300 - draw || bossCounter == -kDashMaxRadius) {
            BeginDash();
            return true;
        }
    }
    return false;
}

bool CentreOffScreen() {
    const Fighter& b = Body();
    return b.x < 0 || b.x > 800 || b.y < 0 || b.y > 600;
}

// One frame of the dash along one axis: the aim over 15 (level 3) or 25, less the aim over 30 or
// 50 when slowed. A short aim would truncate to no movement at all and leave the boss hanging on
// the screen for the rest of the battle, so the dash always covers at least a pixel a frame on
// an axis it aims along.
int DashStep(int aim) {
    const bool fast = Level() == 3;
    int step = aim / (fast ? 15 : 25);
    if (Slowed()) step -= aim / (fast ? 30 : 50);
    if (step == 0) step = Toward(0, aim);
    return step;
}

void Dash() {
    Fighter& p = Player();
    const Fighter& b = Body();
    Add(bossCounter, 1);
    if (bossCounter == kDashAim) {
        VecX() = static_cast<int16_t>(p.x - b.x);
        VecY() = static_cast<int16_t>(p.y - b.y);
    } else if (bossCounter >= kDashGo) {
        if (bossCounter == kDashGo) PlaySoundSlot(kSwishSound);
        Add(bossLeft, DashStep(VecX()));
        // Aimed straight at its own centre the boss would not move at all: it drops instead.
        Add(bossTop, VecX() == 0 && VecY() == 0 ? 1 : DashStep(VecY()));
    }
    if (bossCounter > kDashLeaving && CentreOffScreen()) ++bossSubCount;
}

}  // namespace

// Pattern 1: the boss circles its start point in a widening spiral. On level 3 it goes out to
// radius 500, turns round and comes back in to its start; on level 2 it ends at radius 500, on
// level 1 at 300.
void RunWideningSpiral() {
    if (bossStep == 0) {
        if (!ReachStart(kSpiralStart)) return;
        StartSpiral();
    }
    const int turn = Slowed() ? 1 : 2;
    const bool turnsRound = Level() == 3;
    if (bossStep == 1) {
        TurnForward(turn);
        if (OnQuarterDegree()) Add(bossCounter, 1);
        if (turnsRound && bossCounter == 500) bossStep = 2;
    } else if (bossStep == 2) {
        TurnBackward(turn);
        if (OnQuarterDegree()) Add(bossCounter, -1);
        if (turnsRound && bossCounter == -500) bossStep = 1;
    }
    PlaceOnSpiral();
    if (bossCounter == 0) ++bossSubCount;
    const int32_t radiusSquared = int32_t{bossCounter} * bossCounter;
    switch (Level()) {
        case 3:
            if (bossSubCount >= 2) bossStep = kFinished;
            break;
        case 2:
            if (radiusSquared == 500 * 500) bossStep = kFinished;
            break;
        default:
            if (radiusSquared == 300 * 300) bossStep = kFinished;
            break;
    }
}

// Pattern 2: the boss goes to the left or right edge at mid height, then sweeps across the
// screen in a wave between heights 100 and 500.
void RunSweepingWave() {
    const Fighter& b = Body();
    if (bossStep == 0) bossStep = static_cast<int16_t>(b.x <= 400 ? RandomUpTo(1) + 1 : 2);
    if (bossStep == 1) {
        if (b.x >= 26 || !AtSweepHeight()) {
            HeadForEdge(0);
            return;
        }
        StartSweep(3);
    }
    if (bossStep == 2) {
        if (b.x < 775 || !AtSweepHeight()) {
            HeadForEdge(800);
            return;
        }
        StartSweep(4);
    }
    Sweep();
}

// Pattern 3: the boss flies off up and to the right and bounces off the screen's edges. The
// bounce count can pass its end value when a corner bounce counts two in one frame; the pattern
// ends once the count has reached the value, so that a corner never keeps the boss bouncing for
// the rest of the battle.
void RunBouncing() {
    if (bossStep == 0) {
        VecX() = static_cast<int16_t>(DrawSideSpeed());
        VecY() = static_cast<int16_t>(-DrawUpDownSpeed());
        bossStep = 1;
        bossSubCount = 0;
    }
    const Fighter& b = Body();
    if (b.x < 0) Bounce(VecX(), DrawSideSpeed());
    if (b.x > 800) Bounce(VecX(), -DrawSideSpeed());
    if (b.y < 0) Bounce(VecY(), DrawUpDownSpeed());
    if (b.y > 600) Bounce(VecY(), -DrawUpDownSpeed());
    int dx = VecX();
    int dy = VecY();
    if (Slowed()) {
        dx /= 2;
        dy /= 2;
    }
    Add(bossLeft, dx);
    Add(bossTop, dy);
    // A hit turns the boss back the way it came, once, on the first frame after the hit.
    if (b.hurtState == 1 && hurtTimer[1] == 1) {
        VecX() = static_cast<int16_t>(-VecX());
        VecY() = static_cast<int16_t>(-VecY());
    }
    if (bossSubCount >= BouncesToEnd()) bossStep = kFinished;
}

// Pattern 4: a fast spiral that breaks out into a dash at where the player stood when the boss
// took aim; the pattern ends once the dash has carried the boss off the screen.
void RunSpiralDash() {
    if (bossStep == 0) {
        if (!ReachStart(kSpiralStart)) return;
        StartSpiral();
    }
    if (bossStep == 1 || bossStep == 2) {
        if (!WindUp()) PlaceOnSpiral();
    } else if (bossStep == 3) {
        Dash();
    }
    if (bossSubCount >= 1) bossStep = kFinished;
}

}  // namespace boss
