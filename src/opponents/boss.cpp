#include "opponents/boss.h"

#include <algorithm>
#include <cmath>

#include "battle/frame_loop.h"
#include "opponents/boss_patterns.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"

int16_t bossShotVX[kBossShotVelocities];
int16_t bossShotVY[kBossShotVelocities];

namespace boss {

namespace {

constexpr double kPi = 3.1415927;

}  // namespace

bool Slowed() {
    return Player().character == 1 && Player().boostActive == 1;
}
bool Hastened() {
    return Player().character == 3 && Player().boostActive == 1;
}

// The boss only ever fights in the story, at levels 1..3. Anything else (a versus-style level 0
// from a test harness) fights as the nearest story level, so that every pattern keeps an end.
int Level() {
    return std::clamp<int>(difficulty, 1, 3);
}

double SinDeg(double degrees) {
    return std::sin(degrees * kPi / 180.0);
}
double CosDeg(double degrees) {
    return std::cos(degrees * kPi / 180.0);
}
int16_t Trunc(double value) {
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

bool ReachStart(const StartWindow& w) {
    const Fighter& b = Body();
    if (w.left <= b.x && b.x <= w.right && w.top <= b.y && b.y <= w.bottom) return true;
    Add(bossLeft, 4 * Toward(b.x, w.targetX));
    Add(bossTop, 4 * Toward(b.y, w.targetY));
    return false;
}

}  // namespace boss

namespace {

constexpr int kHitSound = 11;
// The body hurts a player whose body circle centre comes within 157 pixels of its centre.
constexpr int64_t kContactReachSquared = 157 * 157;
constexpr int kContactDamage = 5;

void TouchPlayer() {
    Fighter& p = boss::Player();
    const Fighter& b = boss::Body();
    // 64 bits: a dashing boss can be far enough off the screen to overflow 32.
    const int64_t cx = (p.x + 17) - b.x;
    const int64_t cy = (p.y + 23) - b.y;
    if (cx * cx + cy * cy > kContactReachSquared || p.hurtState != 0) return;
    p.hp = static_cast<int16_t>(p.hp - kContactDamage);
    p.hurtState = 1;
    PlaySoundSlot(kHitSound);
}

// The boss grows more dangerous as it weakens and as time runs short: the first group whose
// hit points it still has above the floor (with more than 3000 frames left) gives the
// candidates; below all of them, or late in the battle, only the last group is left.
struct PatternGroup {
    int hpAbove;
    int first, last;
};
constexpr PatternGroup kPatternGroups[] = {{240, 1, 3}, {170, 3, 5}, {80, 4, 6}};
constexpr PatternGroup kLastGroup = {0, 7, 8};
constexpr int kLateFrames = 3000;

const PatternGroup& PatternGroupNow() {
    if (roundTimer > kLateFrames) {
        for (const PatternGroup& g : kPatternGroups) {
            if (boss::Body().hp > g.hpAbove) return g;
        }
    }
    return kLastGroup;
}

using PatternFrame = void (*)();
constexpr PatternFrame kPatternFrames[] = {
    nullptr,
    boss::RunWideningSpiral,
    boss::RunSweepingWave,
    boss::RunBouncing,
    boss::RunSpiralDash,
    boss::RunPulsingRing,
    boss::RunZigZagRain,
    boss::RunEdgeRun,
    boss::RunRotatingSpread,
};
constexpr int kPatternCount = 8;

}  // namespace

int ChooseBossPattern() {
    const PatternGroup& g = PatternGroupNow();
    int pattern = RandomUpTo(g.last - g.first) + g.first;
    // Never the same pattern twice running: the next one up, wrapping round inside the group.
    if (pattern == lastBossPattern) ++pattern;
    if (pattern > g.last) pattern = g.first;
    bossPattern = static_cast<int16_t>(pattern);
    lastBossPattern = bossPattern;
    bossSubCount = 0;
    return pattern;
}

void RunBossFrame() {
    TouchPlayer();
    if (bossStep == boss::kFinished) {
        bossStep = 0;
        bossPattern = 0;
        ChooseBossPattern();
    } else if (bossStep == 0 && bossPattern == 0) {
        ChooseBossPattern();
    }
    if (bossPattern >= 1 && bossPattern <= kPatternCount) kPatternFrames[bossPattern]();
}
