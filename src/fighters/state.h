// The shared battle state: both fighter records with their shot slots, the per-side counters
// beside them and the battle-wide values. Every per-frame routine reads and writes these
// directly, side 0 first, then side 1.
#pragma once

#include <cstdint>

#include "fields/layouts.h"

constexpr int kShotSlots = 16;
// A free shot slot lies here, far off the screen.
constexpr int16_t kFreeShotPosition = -10000;

struct Fighter {
    int16_t character;    // 1..5 playable, 6 the boss, 0 none chosen
    int16_t spriteSlot;   // standing picture; hit picture at +10, guarded picture at +12
    int16_t x;            // left edge of the 34x40 body box
    int16_t y;            // top edge; the feet are at y + 40
    int16_t floorY;       // surface the fighter stands or will land on
    int16_t hurtState;    // 0 normal, 1 hit, 2 guarded, 3 out
    int16_t jumpStage;    // 0 on a surface, 1..4 while jumping
    int16_t fallSpeed;    // added to y every frame, capped at 50
    int16_t hp;
    int16_t maxHp;
    int16_t speed;        // a step moves 2 * speed pixels
    int16_t chargeRate;   // boostGauge gain per frame; power gains chargeRate - 1
    uint8_t facingRight;
    int16_t boostGauge;   // 0..320
    int16_t power;        // 0..(level + 5) * 32
    int16_t level;        // 0..15
    uint8_t boostActive;
    int16_t special;      // move in progress, 0 none, 1..4
    uint8_t special3Used;
    int16_t shotX[kShotSlots];
    int16_t shotY[kShotSlots];
    uint8_t shotDirX[kShotSlots];   // 1 moving right
    uint8_t shotDirY[kShotSlots];   // 1 moving up
    int16_t reserved[kShotSlots];   // carries no meaning
    int16_t shotDamage[kShotSlots];
    uint8_t shotActive[kShotSlots];
    int16_t shotRadius[kShotSlots];
};

extern Fighter fighters[2];

// Per-side counters kept beside the records.
extern int16_t hurtTimer[2];
extern int16_t levelMarkerTimer[2];
extern int16_t iceRunRight[2];
extern int16_t iceRunLeft[2];
extern int16_t dropTapTimer[2];
extern uint8_t reflectPending[2];
extern int16_t volleyClock[2];
extern int16_t dashClock[2];
extern int16_t dashHitObject[2];
extern int16_t burstClock[2];

// Battle-wide values.
extern int16_t roundTimer;  // kNoTimeLimit (15000) means no limit
extern int16_t gravity;
extern int16_t tempo;
extern int16_t cageX;
extern int16_t fieldType;
extern int16_t fieldTag;
extern int16_t scrollStep;
extern int16_t fieldClock;
extern Platform platforms[kPlatformCount];

// A moving object on the field that hurts fighters and can be shot (only entry 0 is used).
struct FieldObject {
    int16_t x;
    int16_t y;
    int16_t life;    // shots take their damage from it
    int16_t image;   // image slot of its picture
    int16_t width;
    int16_t height;
    int16_t tag;     // the field it belongs to; live while equal to `fieldTag`, 0 = gone
    uint8_t movingRight;
    int16_t platform;
    int16_t motion;  // 1 walker, 2 faller
    int16_t clock;
};

constexpr int kFieldObjectCount = 16;
extern FieldObject fieldObjects[kFieldObjectCount];

// Calls of the computer controller per side; never reset by the battle set-up, so it carries
// over from battle to battle.
extern int16_t cpuClock[2];

// The boss's position and pattern state.
extern int16_t bossLeft;
extern int16_t bossTop;
extern int16_t bossPattern;
extern int16_t bossStep;
extern int16_t bossCounter;
extern int16_t bossSubCount;
extern int16_t bossAngle;
extern int16_t bossVecX[2];
extern int16_t bossVecY[2];

void setShot(int side, int slot, int x, int y, int damage, int dirX, int dirY, int radius);
void clearShot(int side, int slot);
// Touching circles meet.
bool circlesMeet(int ax, int ay, int ar, int bx, int by, int br);
// Half-open boxes: sharing an edge is not meeting.
bool boxesMeet(int ax, int aw, int ay, int ah, int bx, int bw, int by, int bh);

// Puts every battle value above back to its program-start value (zero; free shot slots).
void ResetBattleState();
