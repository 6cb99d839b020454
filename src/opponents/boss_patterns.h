// What the boss driver and its eight patterns share: who is who, the boss's mood (slowed or
// hastened by the player's boost), its level, the approach to a pattern's start point, and the
// pattern frames themselves. Only the boss files include this.
#pragma once

#include <cstdint>

#include "fighters/state.h"

namespace boss {

// A pattern has ended; the driver chooses the next one on the following frame.
constexpr int16_t kFinished = 100;

inline Fighter& Player() {
    return fighters[0];
}
inline Fighter& Body() {
    return fighters[1];
}

// The boss's pattern pair (spiral centre or velocity) lives in the first word of each.
inline int16_t& VecX() {
    return bossVecX[0];
}
inline int16_t& VecY() {
    return bossVecY[0];
}

// Character 1's boost slows the boss; character 3's boost hastens its shots.
bool Slowed();
bool Hastened();
// The story's level, 1..3, that the boss fights at.
int Level();

inline void Add(int16_t& value, int amount) {
    value = static_cast<int16_t>(value + amount);
}
inline int Toward(int from, int to) {
    return from < to ? 1 : (from > to ? -1 : 0);
}

// Pattern angles are degrees; positions and speeds taken from them are truncated toward zero.
double SinDeg(double degrees);
double CosDeg(double degrees);
int16_t Trunc(double value);

// Where a pattern starts: the boss's centre must lie inside the window; until it does, the boss
// closes in on the target by 4 pixels a frame on each axis.
struct StartWindow {
    int targetX, targetY;
    int left, right, top, bottom;
};
// True when the centre is inside the window (the pattern sets itself up now); otherwise moves
// the boss one approach step and returns false.
bool ReachStart(const StartWindow& window);

// The last step of every shot pattern's frame, over the boss's slots 0..count-1: a shot hurts a
// player who is not already hurt, and clashes with the player's shots while a special runs.
void HitAndClash(int count);

// Body patterns.
void RunWideningSpiral();  // 1
void RunSweepingWave();    // 2
void RunBouncing();        // 3
void RunSpiralDash();      // 4
// Shot patterns.
void RunPulsingRing();     // 5
void RunZigZagRain();      // 6
void RunEdgeRun();         // 7
void RunRotatingSpread();  // 8

}  // namespace boss
