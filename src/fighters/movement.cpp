#include "fighters/movement.h"

#include <algorithm>

#include "fighters/moves.h"
#include "fighters/state.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "shell/input.h"

namespace {

constexpr int kBodyHeight = 40;
constexpr int kIceField = 2;
constexpr int kHeavyField = 3;
constexpr int kGapField = 7;
constexpr int kIceRunMax = 40;
// Walking on ice for more than this many frames adds a pixel per step and a slide afterwards.
constexpr int kIceRunFast = 19;
constexpr int kIceSlide = 3;
// Double tap of `down`: the detector counts 2..9 after a release; a press on 6..9 is a tap.
constexpr int16_t kTapHeld = 1;
constexpr int16_t kTapFirst = 6;
constexpr int16_t kTapLast = 9;
constexpr int16_t kTapExpired = 10;
constexpr int16_t kDoubleTap = 100;
constexpr int16_t kDropping = 300;
constexpr int kMaxJumpStage = 4;
constexpr int kMaxFallSpeed = 50;
constexpr int16_t kScreenRight = 766;  // 800 less the body width
// A hit blocks walking for its first 56 frames; the stun itself lasts 80.
constexpr int kHitWalkBlock = 55;
constexpr int kHitFrames = 80;
constexpr int kGuardFrames = 50;

int16_t Ground() {
    return platforms[0].topY;
}

bool OnSurface(const Fighter& f) {
    return f.y + kBodyHeight == f.floorY;
}

// The three movement specials that fly instead of jumping and falling.
bool InFirstSpecialOf4(const Fighter& f) {
    return f.character == 4 && f.special == 1;
}
bool InFourthSpecialOf3(const Fighter& f) {
    return f.character == 3 && f.special == 4;
}
bool BoostingAs5(const Fighter& f) {
    return f.character == 5 && f.boostActive == 1;
}
bool BoostingAs1(const Fighter& f) {
    return f.character == 1 && f.boostActive == 1;
}

// Field 7's ground has a gap in the middle; nobody may be sent down to a ground that is not there.
bool OverTheGap(const Fighter& f) {
    return fieldType == kGapField && f.x > 293 && f.x < 473;
}

void SendToGround(Fighter& f) {
    if (!OverTheGap(f)) f.floorY = Ground();
}

void Add(int16_t& value, int amount) {
    value = static_cast<int16_t>(value + amount);
}

void WalkRight(int p) {
    Fighter& f = fighters[p];
    const Fighter& other = fighters[1 - p];
    const bool blockedByHit = f.hurtState == 1 && hurtTimer[p] <= kHitWalkBlock;
    if (playerInput[p].right && !blockedByHit) {
        Add(f.x, 2 * f.speed);
        if (BoostingAs1(other)) Add(f.x, -3);
        if (fieldType == kIceField && OnSurface(f)) {
            if (iceRunRight[p] < kIceRunMax) ++iceRunRight[p];
            if (iceRunRight[p] > kIceRunFast) Add(f.x, 1);
        }
        f.facingRight = 1;
    } else if (fieldType == kIceField && iceRunRight[p] > 0) {
        Add(f.x, kIceSlide);
        --iceRunRight[p];
    }
}

void WalkLeft(int p) {
    Fighter& f = fighters[p];
    const Fighter& other = fighters[1 - p];
    const bool blockedByHit = f.hurtState == 1 && hurtTimer[p] <= kHitWalkBlock;
    if (playerInput[p].left && !blockedByHit) {
        Add(f.x, -2 * f.speed);
        if (BoostingAs1(other)) Add(f.x, 3);
        if (fieldType == kIceField && OnSurface(f)) {
            if (iceRunLeft[p] < kIceRunMax) ++iceRunLeft[p];
            if (iceRunLeft[p] > kIceRunFast) Add(f.x, -1);
        }
        f.facingRight = 0;
    } else if (fieldType == kIceField && iceRunLeft[p] > 0) {
        Add(f.x, -kIceSlide);
        --iceRunLeft[p];
    }
}

void PressDown(int p) {
    Fighter& f = fighters[p];
    if (playerInput[p].down) {
        if (f.y + kBodyHeight < Ground()) {
            if (InFirstSpecialOf4(f) || InFourthSpecialOf3(f) || BoostingAs5(f)) {
                SendToGround(f);
            } else {
                // Holding `down` keeps the detector at its first count; only a fresh press
                // while it counts after a release is a double tap.
                if (dropTapTimer[p] >= kTapFirst && dropTapTimer[p] <= kTapLast) {
                    dropTapTimer[p] = kDoubleTap;
                }
                if (dropTapTimer[p] < kDoubleTap) dropTapTimer[p] = kTapHeld;
            }
        }
        if (InFourthSpecialOf3(f)) Add(f.y, 3 * f.speed);
        if (BoostingAs5(f)) Add(f.y, 2 * (f.speed + 2));
    } else if (dropTapTimer[p] == kDropping) {
        dropTapTimer[p] = 0;
    }
}

void PressJump(int p) {
    Fighter& f = fighters[p];
    const PlayerInput& in = playerInput[p];
    if (!in.buttonA || f.jumpStage >= kMaxJumpStage) return;
    if (in.down) {
        if (f.y + kBodyHeight < Ground()) SendToGround(f);
        return;
    }
    const bool flying = InFirstSpecialOf4(f) || InFourthSpecialOf3(f) || BoostingAs5(f);
    if (f.jumpStage == 0 && !flying) PlaySoundSlot(1 + p);
    if (InFirstSpecialOf4(f)) return;
    if (InFourthSpecialOf3(f)) {
        Add(f.y, -3 * f.speed);
        return;
    }
    ++f.jumpStage;
}

void PressBoost(int p) {
    Fighter& f = fighters[p];
    if (!playerInput[p].buttonB) {
        f.boostActive = 0;
    } else if (f.boostGauge == 320) {
        f.boostActive = 1;
    }
}

// The move `buttonC` asks for at the fighter's power: stronger moves need more power, `up`
// (and, for the third, an earlier third) falls back to the second, `buttonD` always the first.
int16_t ChosenSpecial(const Fighter& f, const PlayerInput& in) {
    if (f.power < 160) return 0;
    if (in.buttonD || f.power < 320) return 1;
    if (f.power < 480) return 2;
    if (f.power < 640) return (in.up || f.special3Used == 1) ? 2 : 3;
    return in.up ? 2 : 4;
}

void PressSpecial(int p) {
    Fighter& f = fighters[p];
    if (playerInput[p].buttonC && f.special == 0) f.special = ChosenSpecial(f, playerInput[p]);
}

int JumpRise(const Fighter& f) {
    const int speed = f.speed;
    switch (f.jumpStage) {
        case 1:
            // The first stage pushes only on the take-off frame.
            if (f.y >= f.floorY - kBodyHeight || fieldType == kHeavyField || BoostingAs5(f)) {
                return 2 * (speed + 2);
            }
            return -1;
        case 2:
            return 2 * (speed + 2);
        case 3:
            return 2 * (speed + 3);
        case 4:
            return 2 * (speed + 4);
        default:
            return -1;
    }
}

void JumpAndFall(int p) {
    Fighter& f = fighters[p];
    const int rise = JumpRise(f);
    if (rise >= 0) {
        Add(f.y, -rise);
        if (f.character == 4) Add(f.y, -1);
    }
    if (!InFourthSpecialOf3(f) && !BoostingAs5(f)) Add(f.y, f.fallSpeed);
    Add(f.fallSpeed, gravity);
    if (f.fallSpeed > kMaxFallSpeed) f.fallSpeed = kMaxFallSpeed;
    // The top edge pulls down harder, except on the field that wraps round top to bottom.
    if (f.y < 1 && fieldType != kGapField) Add(f.fallSpeed, gravity);
    if (f.y >= f.floorY - kBodyHeight) {
        f.y = static_cast<int16_t>(f.floorY - kBodyHeight);
        f.jumpStage = 0;
        f.fallSpeed = 0;
    }
}

void KeepInBounds(int p) {
    Fighter& f = fighters[p];
    const bool caged = CageHolds(1 - p);
    const bool free = fieldType == kGapField || f.character == 6;
    if (caged) {
        f.x = std::max(f.x, cageX);
        f.x = std::min(f.x, static_cast<int16_t>(cageX + 180));
    } else if (!free) {
        f.x = std::clamp(f.x, int16_t{0}, kScreenRight);
    }
    if (!free && f.y < 0) f.y = 0;
    if (f.hp < 0) f.hp = 0;
    if (f.hp > f.maxHp) f.hp = f.maxHp;
}

// Hits and guards end after their time. `>=` rather than `==`: a timer that some other routine
// left beyond the limit must still end the state instead of stunning the fighter for good.
void CountHurt(int p) {
    Fighter& f = fighters[p];
    int limit = 0;
    if (f.hurtState == 2) limit = kGuardFrames;
    if (f.hurtState == 1) limit = kHitFrames;
    if (limit == 0) return;
    ++hurtTimer[p];
    if (hurtTimer[p] >= limit) {
        hurtTimer[p] = 0;
        f.hurtState = 0;
    }
}

}  // namespace

void RunInputStep() {
    for (int p = 0; p < 2; ++p) {
        WalkRight(p);
        WalkLeft(p);
        PressDown(p);
        PressJump(p);
        PressBoost(p);
        PressSpecial(p);
    }
}

void RunDropStep() {
    for (int p = 0; p < 2; ++p) {
        if (dropTapTimer[p] <= 0) continue;
        const bool wasDropping = dropTapTimer[p] >= kDropping;
        ++dropTapTimer[p];
        if (dropTapTimer[p] == kTapExpired) {
            dropTapTimer[p] = 0;
        } else if (dropTapTimer[p] >= kDoubleTap) {
            Fighter& f = fighters[p];
            if (!OverTheGap(f)) {
                f.floorY = Ground();
                // Off the surface it stood on, so that the platform step lets it fall through.
                if (!wasDropping) Add(f.y, 5);
            }
            dropTapTimer[p] = kDropping;
        }
    }
}

void RunJumpGravityStep() {
    for (int p = 0; p < 2; ++p) JumpAndFall(p);
}

void RunBoundsStep() {
    for (int p = 0; p < 2; ++p) KeepInBounds(p);
}

void RunTimerStep() {
    if (roundTimer != kNoTimeLimit) {
        --roundTimer;
        if (roundTimer < 0) roundTimer = 0;
    }
    for (int p = 0; p < 2; ++p) CountHurt(p);
}
