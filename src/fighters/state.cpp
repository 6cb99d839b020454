/*
 * Holds the battle's shared global state, with the helpers that fill and free shot slots and the
 * two overlap tests used for hits. The globals start out as zero, which is not how a free shot
 * slot looks, so ResetBattleState has to run to park the slots at their far-off position.
 */
#include "fighters/state.h"

#include <cstring>

Fighter fighters[2];
int16_t hurtTimer[2];
int16_t levelMarkerTimer[2];
int16_t iceRunRight[2];
int16_t iceRunLeft[2];
int16_t dropTapTimer[2];
uint8_t reflectPending[2];
int16_t volleyClock[2];
int16_t dashClock[2];
int16_t dashHitObject[2];
int16_t burstClock[2];

int16_t roundTimer;
int16_t gravity;
int16_t tempo;
int16_t cageX;
int16_t fieldType;
int16_t fieldTag;
int16_t scrollStep;
int16_t fieldClock;
Platform platforms[kPlatformCount];
FieldObject fieldObjects[kFieldObjectCount];

int16_t cpuClock[2];
int16_t bossLeft;
int16_t bossTop;
int16_t bossPattern;
int16_t bossStep;
int16_t bossCounter;
int16_t bossSubCount;
int16_t bossAngle;
int16_t bossVecX[2];
int16_t bossVecY[2];

// Overwrites the slot whether or not it is in use, and does not check the slot number, which must
// be 0..15. Values are narrowed to the record's small types.
void setShot(int side, int slot, int x, int y, int damage, int dirX, int dirY, int radius) {
    Fighter& f = fighters[side];
    f.shotX[slot] = static_cast<int16_t>(x);
    f.shotY[slot] = static_cast<int16_t>(y);
    f.shotDamage[slot] = static_cast<int16_t>(damage);
    f.shotDirX[slot] = static_cast<uint8_t>(dirX);
    f.shotDirY[slot] = static_cast<uint8_t>(dirY);
    f.shotRadius[slot] = static_cast<int16_t>(radius);
    f.shotActive[slot] = 1;
}

void clearShot(int side, int slot) {
    Fighter& f = fighters[side];
    f.shotX[slot] = kFreeShotPosition;
    f.shotY[slot] = kFreeShotPosition;
    f.shotDirX[slot] = 0;
    f.shotDirY[slot] = 0;
    f.shotDamage[slot] = 0;
    f.shotActive[slot] = 0;
    f.shotRadius[slot] = 0;
}

// Compares squared distances, which avoids a square root. Radii 24 and 17 reach 41, so the squared
// distance may be up to 1681. Offsets of up to 32000 on each axis still fit 32 bits.
bool circlesMeet(int ax, int ay, int ar, int bx, int by, int br) {
    int32_t dx = ax - bx;
    int32_t dy = ay - by;
    int32_t reach = ar + br;
    return dx * dx + dy * dy <= reach * reach;
}

// A box 34 wide at x = 100 covers 100 to 133, so one starting at 134 does not meet it.
bool boxesMeet(int ax, int aw, int ay, int ah, int bx, int bw, int by, int bh) {
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

void ResetBattleState() {
    std::memset(fighters, 0, sizeof fighters);
    for (int side = 0; side < 2; ++side) {
        // Must follow the memset, which would otherwise wipe the -10000 positions back to zero.
        for (int slot = 0; slot < kShotSlots; ++slot) clearShot(side, slot);
    }
    // These are all two-element int16_t arrays, one value per side; reflectPending holds bytes and
    // so is cleared separately.
    for (int16_t* counters : {hurtTimer, levelMarkerTimer, iceRunRight, iceRunLeft, dropTapTimer,
                              volleyClock, dashClock, dashHitObject, burstClock, cpuClock, bossVecX,
                              bossVecY}) {
        counters[0] = counters[1] = 0;
    }
    reflectPending[0] = reflectPending[1] = 0;
    roundTimer = gravity = tempo = cageX = fieldType = fieldTag = scrollStep = fieldClock = 0;
    std::memset(platforms, 0, sizeof platforms);
    std::memset(fieldObjects, 0, sizeof fieldObjects);
    bossLeft = bossTop = bossPattern = bossStep = bossCounter = bossSubCount = bossAngle = 0;
}
