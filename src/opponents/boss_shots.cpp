// The boss's shot patterns: a pulsing ring carried across the screen and flung outward, a rain
// dropped while the boss zig-zags, a run round the screen's edge with shots aimed at the player,
// and a rotating three-way spread. The boss's shots live in its own record's slots; the pattern
// moves, draws and frees them itself and tests them against the player every frame.

#include <cmath>
#include <cstdint>

#include "opponents/boss.h"
#include "opponents/boss_patterns.h"
#include "platform/platform.h"
#include "shell/assets.h"

namespace boss {

namespace {

constexpr int kShotPicture = 47;
constexpr int kAimSound = 6;
constexpr int kDropSound = 8;
constexpr int kPulseSound = 10;
constexpr int kHitSound = 11;

constexpr int kShotDamage = 10;
constexpr int kShotRadius = 20;
// A freed boss shot sits here: to the right of the screen, far above it.
constexpr int16_t kFreedX = 1000;
constexpr int16_t kFreedY = -10000;

Fighter& Shots() {
    return Body();
}

// --- the shots every pattern shares ----------------------------------------------------------

void FreeShot(int k) {
    Fighter& b = Shots();
    b.shotX[k] = kFreedX;
    b.shotY[k] = kFreedY;
    b.shotDamage[k] = 0;
    b.shotDirX[k] = 0;
    b.shotDirY[k] = 0;
    b.shotRadius[k] = 0;
    b.shotActive[k] = 0;
}

// A parked slot is taken but lies far off the screen until the pattern places its shot.
void ParkShot(int k) {
    Fighter& b = Shots();
    b.shotX[k] = -1000;
    b.shotY[k] = -20000;
    b.shotDamage[k] = kShotDamage;
    b.shotDirX[k] = 1;
    b.shotDirY[k] = 0;
    b.shotRadius[k] = kShotRadius;
    b.shotActive[k] = 1;
}

void PlaceShot(int k, int x, int y) {
    setShot(1, k, x, y, kShotDamage, 0, 0, kShotRadius);
}

bool OffScreen(int k) {
    const Fighter& b = Shots();
    return b.shotX[k] > 800 || b.shotY[k] < -40 || b.shotX[k] < -40 || b.shotY[k] > 600;
}

bool SlotsFree(int count) {
    const Fighter& b = Shots();
    for (int k = 0; k < count; ++k) {
        if (b.shotActive[k] != 0) return false;
    }
    return true;
}

bool InUse(int k) {
    return Shots().shotActive[k] != 0;
}

void DrawShot(int k) {
    DrawImageSlot(kShotPicture, Shots().shotX[k], Shots().shotY[k]);
}

void MoveShot(int k, int dx, int dy) {
    Add(Shots().shotX[k], dx);
    Add(Shots().shotY[k], dy);
}

// Far-off slots can lie more than 32767 pixels from a player's shot, so the distances are
// squared in 64 bits.
bool CirclesMeetWide(int ax, int ay, int ar, int bx, int by, int br) {
    const int64_t dx = ax - bx;
    const int64_t dy = ay - by;
    const int64_t reach = ar + br;
    return dx * dx + dy * dy <= reach * reach;
}

// --- pattern 5: pulsing ring -----------------------------------------------------------------

constexpr StartWindow kRingStart = {400, 220, 395, 405, 195, 245};
constexpr int kRingShots = 8;
// Where each ring shot starts, from the boss's centre, and its place on the ring in degrees
// from the ring angle.
constexpr int kRingStartOffset[kRingShots][2] = {{160, -20},  {109, 109},  {-20, 160},
                                                 {-149, 109}, {-200, -20}, {-149, -149},
                                                 {-20, -200}, {109, -149}};
constexpr int kRingPlace[kRingShots] = {-90, -135, -180, 135, 90, 45, 0, -45};
constexpr int kRingWidest = 300;
constexpr int kRingNarrowest = 100;
constexpr int kPulsesBeforeRelease = 36;
constexpr int kRingGiveUp = 250;

int RingCarrySpeed() {
    if (Slowed()) return Level() == 1 ? 4 : 6;
    return Level() == 1 ? 8 : 12;
}

// The ring breathes between radius 100 and 300. The angle and its sine are taken in single
// precision, which makes the widest and narrowest radius come out exactly.
int16_t RingRadius() {
    const float radians = static_cast<float>(bossAngle * 3.1415927 / 180.0);
    const float sine = static_cast<float>(std::sin(static_cast<double>(radians)));
    return Trunc(static_cast<double>(sine) * 100.0 + 200.0);
}

void FormRing() {
    const Fighter& b = Body();
    for (int k = 0; k < kRingShots; ++k) {
        PlaceShot(k, b.x + kRingStartOffset[k][0], b.y + kRingStartOffset[k][1]);
    }
}

// Carried on the ring (a shot knocked out of it is simply put back), or, once released, flying
// in across the centre and out on the far side.
void MoveRingShot(int k) {
    Fighter& b = Shots();
    const double a = bossAngle + kRingPlace[k];
    if (bossStep == 3) {
        int vx = Trunc(CosDeg(a) * 15);
        int vy = Trunc(SinDeg(a) * 15);
        if (Slowed()) {
            vx /= 2;
            vy /= 2;
        } else if (Hastened()) {
            vx *= 2;
            vy *= 2;
        }
        MoveShot(k, -vx, -vy);
        return;
    }
    b.shotX[k] = Trunc(CosDeg(a) * bossCounter + b.x - 20);
    b.shotY[k] = Trunc(SinDeg(a) * bossCounter + b.y - 20);
    int carry = RingCarrySpeed();
    if (Hastened()) carry += bossStep == 2 && Level() == 1 ? 4 : 6;
    Add(b.shotX[k], bossStep == 1 ? carry : -carry);
}

void PulseRing() {
    const Fighter& b = Body();
    if (bossStep != 3) {
        int turn = Level() == 3 ? 6 : 4;
        if (Slowed()) turn /= 2;
        Add(bossAngle, turn);
    }
    bossCounter = RingRadius();
    for (int k = 0; k < kRingShots; ++k) {
        MoveRingShot(k);
        DrawShot(k);
    }
    if (b.x < 0) {
        Add(bossLeft, 12);
        bossStep = 1;
    }
    if (b.x > 800) {
        Add(bossLeft, -12);
        bossStep = 2;
    }
}

void FreeRing() {
    for (int k = 0; k < kRingShots; ++k) {
        if ((bossStep == 3 && OffScreen(k)) || bossSubCount > kRingGiveUp) FreeShot(k);
        if (InUse(k)) return;
    }
    if (Shots().shotX[kRingShots - 1] == kFreedX) {
        bossSubCount = 0;
        bossStep = kFinished;
    }
}

// --- pattern 6: zig-zag rain -----------------------------------------------------------------

constexpr int kRainSlots = 16;

bool AtRainStart() {
    const Fighter& b = Body();
    return 395 <= b.x && b.x <= 405 && 25 <= b.y && b.y <= 75;
}

// To the top middle: sideways toward x 400, and down while above 75, otherwise up while below 25.
void ApproachRainStart() {
    const Fighter& b = Body();
    Add(bossLeft, 4 * Toward(b.x, 400));
    if (b.y < 75) {
        Add(bossTop, 4);
    } else if (b.y > 25) {
        Add(bossTop, -4);
    }
}

// Steps 1..4: right and down, left and down, right and up, left and up.
void ZigZagMove(int step) {
    const int side = Slowed() ? 6 : 12;
    const int drop = Slowed() ? 1 : 2;
    Add(bossLeft, step == 1 || step == 3 ? side : -side);
    Add(bossTop, step <= 2 ? drop : -drop);
}

void ZigZag() {
    const Fighter& b = Body();
    switch (bossStep) {
        case 1:
            ZigZagMove(1);
            if (b.x > 800) ZigZagMove(bossStep = 2);
            break;
        case 2:
            ZigZagMove(2);
            if (b.x < 0) ZigZagMove(bossStep = 3);
            break;
        case 3:
            ZigZagMove(3);
            if (b.x > 800) ZigZagMove(bossStep = 4);
            break;
        case 4:
            ZigZagMove(4);
            if (b.x < 0) bossStep = 1;
            break;
        default:
            break;
    }
}

uint8_t DrawDrift() {
    return RandomUpTo(1) != 0 ? 1 : 0;
}

void StartRain() {
    const Fighter& b = Body();
    setShot(1, 0, b.x, b.y, kShotDamage, DrawDrift(), 0, kShotRadius);
    for (int k = 1; k < kRainSlots; ++k) ParkShot(k);
}

// Level 3 drops a shot every 10 frames, 60 in all; levels 1 and 2 every 15 frames, 30 in all.
// The drops take slots 1..15 in turn.
void DropRain() {
    const int every = Level() == 3 ? 10 : 15;
    const int drops = Level() == 3 ? 60 : 30;
    if (bossSubCount <= 0 || bossSubCount % every != 0 || bossSubCount / every > drops) return;
    const int n = bossSubCount / every;
    const int k = (n - 1) % 15 + 1;
    Fighter& b = Shots();
    b.shotX[k] = b.x;
    b.shotY[k] = b.y;
    b.shotDamage[k] = kShotDamage;
    b.shotDirY[k] = 0;
    b.shotRadius[k] = kShotRadius;
    b.shotActive[k] = 1;
    b.shotDirX[k] = DrawDrift();
    PlaySoundSlot(kDropSound);
}

// Every slot falls and drifts, taken or free: the field's tempo speeds the fall up or slows it.
void MoveRain() {
    Fighter& b = Shots();
    constexpr int kFall[] = {7, 10, 15};
    constexpr int kRise[] = {8, 10, 15};
    const int level = Level() - 1;
    int drift = 2;
    if (Slowed()) {
        drift = 1;
    } else if (Hastened()) {
        drift = 3;
    }
    for (int k = 0; k < kRainSlots; ++k) {
        const int fall = b.shotDirY[k] == 0 ? tempo + kFall[level] : -kRise[level] - tempo;
        MoveShot(k, b.shotDirX[k] == 0 ? drift : -drift, fall);
        DrawShot(k);
    }
}

// The rain is over when the last drop (slot 15) falls out below the screen with every other
// slot free; a free slot drifts on, so slot 15 sits at the freed position only in the frame it
// was freed.
void FreeRain() {
    Fighter& b = Shots();
    for (int k = 0; k < kRainSlots; ++k) {
        if (b.shotY[k] > 800) FreeShot(k);
    }
    for (int k = 0; k < kRainSlots; ++k) {
        if (InUse(k)) return;
    }
    if (b.shotX[kRainSlots - 1] == kFreedX) {
        bossSubCount = 0;
        bossStep = kFinished;
    }
}

// --- pattern 7: edge run with aimed shots ----------------------------------------------------

constexpr StartWindow kEdgeStart = {400, 0, 396, 404, -4, 4};
constexpr int kEdgeShots = 6;
constexpr int kAimEvery = 30;
constexpr int kLastAim = 1250;
constexpr int kEdgeWindDown = 1079;  // from here on shots that leave the screen are freed
constexpr int kEdgeGiveUp = 1400;

void StartEdgeRun() {
    bossCounter = 0;
    bossStep = static_cast<int16_t>(RandomUpTo(1) + 1);
    bossSubCount = 0;
    bossLeft = 260;  // the centre exactly at (400, 0)
    bossTop = -140;
    bossShotVX[0] = 0;
    bossShotVY[0] = 0;
}

void RunAlongEdge() {
    constexpr int kSpeed[] = {4, 6, 8};
    constexpr int kSlowSpeed[] = {2, 3, 4};
    const int s = (Slowed() ? kSlowSpeed : kSpeed)[Level() - 1];
    switch (bossStep) {
        case 1:
            Add(bossLeft, s);
            break;
        case 2:
            Add(bossLeft, -s);
            break;
        case 3:
            Add(bossTop, s);
            break;
        case 4:
            Add(bossTop, -s);
            break;
        default:
            break;
    }
}

// At a corner the run turns along the next edge: clockwise from step 1, counter-clockwise from
// step 2. Each turn puts the centre exactly on the side edge it turns along.
void TurnAtCorners() {
    const Fighter& b = Body();
    const bool top = -8 <= b.y && b.y <= 8;
    const bool bottom = 592 <= b.y && b.y <= 608;
    int16_t turned = bossStep;
    if (796 <= b.x && b.x <= 804) {
        if (top && bossStep == 1) turned = 3;
        if (top && bossStep == 4) turned = 2;
        if (bottom && bossStep == 1) turned = 4;
        if (bottom && bossStep == 3) turned = 2;
        if (turned != bossStep) bossLeft = 660;
    } else if (-8 <= b.x && b.x <= 8) {
        if (top && bossStep == 2) turned = 3;
        if (top && bossStep == 4) turned = 1;
        if (bottom && bossStep == 2) turned = 4;
        if (bottom && bossStep == 3) turned = 1;
        if (turned != bossStep) bossLeft = -140;
    }
    bossStep = turned;
}

void AimShot(int k, int targetX, int targetY) {
    const Fighter& b = Body();
    const double a =
        std::atan2(static_cast<double>(targetY - b.y), static_cast<double>(targetX - b.x));
    bossShotVX[k] = Trunc(std::cos(a) * 15);
    bossShotVY[k] = Trunc(std::sin(a) * 15);
}

void OpenEdgeRun() {
    const Fighter& b = Body();
    PlaceShot(0, b.x, b.y);
    AimShot(0, Player().x, Player().y);
    for (int k = 1; k < kEdgeShots; ++k) ParkShot(k);
    PlaySoundSlot(kAimSound);
}

// On level 3 every shot is aimed at the player; lower levels mostly aim 80 pixels above and to
// the left, and only now and then straight at the player.
void FireAimedShot() {
    if (bossSubCount < kAimEvery || bossSubCount > kLastAim || bossSubCount % kAimEvery != 0)
        return;
    const Fighter& b = Body();
    const Fighter& p = Player();
    const int k = (bossSubCount / kAimEvery) % kEdgeShots;
    PlaceShot(k, b.x, b.y);
    bool exact = true;
    if (Level() == 2) exact = RandomUpTo(3) == 1;
    if (Level() == 1) exact = RandomUpTo(6) == 1;
    AimShot(k, exact ? p.x : p.x - 80, exact ? p.y : p.y - 80);
    PlaySoundSlot(kAimSound);
}

void MoveAimedShots() {
    for (int k = 0; k < kEdgeShots; ++k) {
        if (Shots().shotX[k] == kFreedX) continue;
        int vx = bossShotVX[k];
        int vy = bossShotVY[k];
        if (Slowed()) {
            vx -= vx / 2;
            vy -= vy / 2;
        } else if (Hastened()) {
            vx *= 2;
            vy *= 2;
        }
        MoveShot(k, vx, vy);
        DrawShot(k);
    }
}

void FreeAimedShots() {
    for (int k = 0; k < kEdgeShots; ++k) {
        if ((bossSubCount > kEdgeWindDown && OffScreen(k)) || bossSubCount > kEdgeGiveUp)
            FreeShot(k);
        if (InUse(k)) return;
    }
    if (Shots().shotX[kEdgeShots - 1] == kFreedX && bossSubCount > kEdgeWindDown) {
        bossSubCount = 0;
        bossStep = kFinished;
    }
}

// --- pattern 8: rotating spread --------------------------------------------------------------

constexpr StartWindow kSpreadStart = {400, 300, 395, 405, 275, 325};
constexpr int kSpreadShots = 15;
constexpr int kSpreadLastCount = 999;

void StartSpread() {
    bossAngle = 90;
    bossStep = static_cast<int16_t>(RandomUpTo(1) + 1);
    bossSubCount = 0;
    for (int k = 0; k < kSpreadShots; ++k) bossShotVX[k] = bossShotVY[k] = 0;
}

// Three shots together, 140 pixels from the centre opposite the direction the boss faces; the
// volleys take the slot groups 0-2, 3-5, 6-8, 9-11, 12-14 in turn.
void FireVolley() {
    constexpr int kPeriod[] = {40, 30, 20};
    const int period = kPeriod[Level() - 1];
    if (bossSubCount % period != 0) return;
    const Fighter& b = Body();
    const int n = bossSubCount / period;
    const int base = 3 * (n % 5) + 3;
    const int ox = Trunc(CosDeg(bossAngle) * 140);
    const int oy = Trunc(SinDeg(bossAngle) * 140);
    for (int k = base - 3; k < base; ++k) PlaceShot(k, b.x - ox - 20, b.y - oy - 20);
    PlaySoundSlot(kDropSound);
}

// A volley shot still waiting to fly is launched as long as it is not off the screen to the
// side. A volley can be placed at the very left edge (the boss near its left turn, facing
// right); such a shot must fly out like the others, or it would hang there hitting the player
// and keep the pattern from ever ending.
bool ReadyToLaunch(int k) {
    const int16_t x = Shots().shotX[k];
    return bossShotVX[k] == 0 && bossShotVY[k] == 0 && -40 <= x && x < 800;
}

void LaunchAndMoveSpread() {
    constexpr int kFan[] = {-30, 0, 30};
    for (int k = 0; k < kSpreadShots; ++k) {
        if (ReadyToLaunch(k)) {
            const double a = bossAngle + kFan[k % 3];
            bossShotVX[k] = Trunc(CosDeg(a) * 12);
            bossShotVY[k] = Trunc(SinDeg(a) * 12);
        }
        int vx = bossShotVX[k];
        int vy = bossShotVY[k];
        if (Slowed()) {
            vx -= vx / 2;
            vy -= vy / 2;
        } else if (Hastened()) {
            vx *= 2;
            vy *= 2;
        }
        MoveShot(k, -vx, -vy);
        DrawShot(k);
    }
}

void FreeSpread() {
    for (int k = 0; k < kSpreadShots; ++k) {
        if (OffScreen(k)) {
            FreeShot(k);
            bossShotVX[k] = bossShotVY[k] = 0;
        }
        if (InUse(k)) return;
    }
    if (Shots().shotX[kSpreadShots - 1] == kFreedX && bossSubCount == kSpreadLastCount) {
        bossSubCount = 0;
        bossStep = kFinished;
    }
}

}  // namespace

// A boss shot hurts a player who is not already hurt, and flies on; it clashes with the player's
// shots while a special is in progress, the weaker (or both, when equal) knocked out.
void HitAndClash(int count) {
    Fighter& p = Player();
    Fighter& b = Shots();
    for (int k = 0; k < count; ++k) {
        const int64_t dx = (b.shotX[k] + 20) - (p.x + 17);
        const int64_t dy = (b.shotY[k] + 20) - (p.y + 23);
        if (dx * dx + dy * dy < 1370 && p.hurtState == 0) {
            p.hurtState = 1;
            p.hp = static_cast<int16_t>(p.hp - b.shotDamage[k]);
            PlaySoundSlot(kHitSound);
        }
        if (p.special <= 0) continue;
        for (int j = 0; j < kShotSlots; ++j) {
            if (!CirclesMeetWide(b.shotX[k] + b.shotRadius[k], b.shotY[k] + b.shotRadius[k],
                                 b.shotRadius[k], p.shotX[j] + p.shotRadius[j],
                                 p.shotY[j] + p.shotRadius[j], p.shotRadius[j])) {
                continue;
            }
            const int mine = b.shotDamage[k];
            const int theirs = p.shotDamage[j];
            if (theirs <= mine) p.shotX[j] = kFreedX;
            if (mine <= theirs) b.shotX[k] = kFreedX;
        }
    }
}

// Pattern 5: a ring of eight shots pulses about the boss while it is carried from side to side;
// after enough pulses, with the boss near the middle, the ring is flung outward.
void RunPulsingRing() {
    const Fighter& b = Body();
    if (bossStep == 0 && ReachStart(kRingStart)) {
        bossAngle = 90;
        VecX() = VecY() = 0;
        bossCounter = 180;
        bossStep = static_cast<int16_t>(RandomUpTo(1) + 1);
        bossSubCount = 0;
    }
    if (bossStep == 1) Add(bossLeft, RingCarrySpeed());
    if (bossStep == 2) Add(bossLeft, -RingCarrySpeed());
    if (bossStep != 0 && SlotsFree(10)) FormRing();
    // The pulse sounds as the ring reaches its widest, as it stood at the end of last frame.
    // Only a ring that has begun pulses: during the approach the counter still holds whatever
    // an earlier pattern left there, and the boss would beep every frame.
    if (bossStep != 0 && bossCounter == kRingWidest) PlaySoundSlot(kPulseSound);
    if (bossStep > 0) PulseRing();
    if (bossCounter == kRingNarrowest) ++bossSubCount;
    if (bossSubCount > kPulsesBeforeRelease && 351 <= b.x && b.x <= 449) bossStep = 3;
    // The end test waits until the ring has begun: an earlier ring or spread leaves slot 7 at
    // the freed place, and testing during the approach would end a second ring before it
    // ever formed.
    if (bossStep != 0) FreeRing();
    HitAndClash(kRingShots);
}

// Pattern 6: from the top middle the boss zig-zags down and up the screen, dropping shots.
void RunZigZagRain() {
    if (bossStep == 0) {
        if (AtRainStart()) {
            bossStep = static_cast<int16_t>(RandomUpTo(1) + 1);
            bossSubCount = 0;
        } else {
            ApproachRainStart();
        }
    }
    ZigZag();
    if (bossStep != 0 && SlotsFree(kRainSlots)) StartRain();
    DropRain();
    if (bossStep != 0) ++bossSubCount;
    MoveRain();
    FreeRain();
    HitAndClash(kRainSlots);
}

// Pattern 7: the boss runs round the screen's edge, its centre on the edge, firing a shot at the
// player every 30 frames.
void RunEdgeRun() {
    if (bossStep == 0 && ReachStart(kEdgeStart)) StartEdgeRun();
    RunAlongEdge();
    TurnAtCorners();
    if (bossStep != 0 && SlotsFree(kEdgeShots)) OpenEdgeRun();
    FireAimedShot();
    if (bossStep != 0) ++bossSubCount;
    MoveAimedShots();
    FreeAimedShots();
    HitAndClash(kEdgeShots);
}

// Pattern 8: the boss sweeps between x 160 and 640 across the middle, turning while it fires
// three-way volleys out of its back.
void RunRotatingSpread() {
    const Fighter& b = Body();
    if (bossStep == 0 && ReachStart(kSpreadStart)) StartSpread();
    const int carry = Slowed() ? 6 : 12;
    if (bossStep == 1) Add(bossLeft, carry);
    if (bossStep == 2) Add(bossLeft, -carry);
    if (bossAngle >= 360 && bossAngle <= 364) Add(bossAngle, -360);
    if (bossStep != 0) {
        if (b.x < 160) {
            Add(bossLeft, 12);
            bossStep = 1;
        }
        if (b.x > 640) {
            Add(bossLeft, -12);
            bossStep = 2;
        }
        FireVolley();
        LaunchAndMoveSpread();
        Add(bossAngle, RandomUpTo(1) == 0 ? 3 : 4);
        if (bossSubCount < kSpreadLastCount) ++bossSubCount;
    }
    FreeSpread();
    HitAndClash(kSpreadShots);
}

}  // namespace boss
