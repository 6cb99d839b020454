#include "fields/field_object.h"

#include "fighters/moves.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/assets.h"

namespace {

constexpr int kObjectField = 6;
constexpr int kObjectPicture = 19;
constexpr int kHitSound = 11;
constexpr int kBodyWidth = 34;
constexpr int kBodyHeight = 40;
constexpr int kTouchDamage = 5;
constexpr int kWornOutHeal = 3;
constexpr int kWalker = 1;
constexpr int kFaller = 2;
// A faller starts again at a random x above the top edge.
constexpr int kFallerTop = -35;
constexpr int kFallerLife = 5;
constexpr int kFallerSpan = 765;
constexpr int kKnockedOut = 1000;

// The three things the field can send in, by a roll of RandomUpTo(2).
enum ObjectKind { kEraser = 0, kFalseCrystal = 1, kFinger = 2 };

bool Live(const FieldObject& object) {
    return object.tag != 0 && object.tag == fieldTag;
}

void PlaceNewObject() {
    const int kind = RandomUpTo(2);
    switch (kind) {
        case kEraser: {
            LoadImageSlot(kObjectPicture, "DATA\\keshigomu.png");
            const int p = RandomUpTo(10);
            setObject(platforms[p].x, platforms[p].topY - 40, 30, kObjectPicture, 34, 40,
                      kObjectField, p, kWalker);
            break;
        }
        case kFalseCrystal:
            LoadImageSlot(kObjectPicture, "DATA\\Nise_crystal.png");
            setObject(RandomUpTo(kFallerSpan), kFallerTop, kFallerLife, kObjectPicture, 35, 35,
                      kObjectField, 0, kFaller);
            break;
        default:
            LoadImageSlot(kObjectPicture, "DATA\\finger01.png");
            setObject(RandomUpTo(kFallerSpan), platforms[0].topY - 70, 50, kObjectPicture, 30, 70,
                      kObjectField, 0, kWalker);
            break;
    }
}

// A walker turns round at the ends of its platform (a faller keeps within the ground's span).
void KeepToPlatform(FieldObject& object) {
    // The index is one the object was placed with (0..10); the mask only guards the table.
    const Platform& pl = platforms[object.platform & (kPlatformCount - 1)];
    if (pl.x < object.x) {
        if (pl.x + pl.width <= object.x + object.width) {
            object.x = static_cast<int16_t>(pl.x + pl.width - object.width);
            object.movingRight = 0;
        }
    } else {
        object.x = pl.x;
        object.movingRight = 1;
    }
}

void Move(FieldObject& object) {
    const int t = tempo / 2;
    if (object.motion == kWalker) {
        if (object.movingRight) {
            object.x = static_cast<int16_t>(object.x + t + 5);
        } else {
            object.x = static_cast<int16_t>(object.x - (5 + t));
        }
    } else if (object.motion == kFaller) {
        object.y = static_cast<int16_t>(object.y + t + gravity + 8);
        // A faller is never gone: worn out or fallen off the bottom, it starts again at the top.
        if (object.y > 600 || object.life < 1) {
            object.x = static_cast<int16_t>(RandomUpTo(kFallerSpan));
            object.y = kFallerTop;
            object.life = kFallerLife;
        }
    }
    if (object.motion == kWalker && object.life < 1) object.tag = 0;
}

void TouchFighters(const FieldObject& object) {
    for (int p = 0; p < 2; ++p) {
        Fighter& f = fighters[p];
        if (!boxesMeet(f.x, kBodyWidth, f.y, kBodyHeight, object.x, object.width, object.y,
                       object.height)) {
            continue;
        }
        // Character 4's rising charge rams through it unharmed.
        if (f.hurtState != 0 || InRisingCharge(p)) continue;
        f.hp = static_cast<int16_t>(f.hp - kTouchDamage);
        f.hurtState = 1;
        PlaySoundSlot(kHitSound);
    }
}

// Every shot that meets it wears it down; each hit that lands once it is worn out heals the
// shooter. A fourth special's shots fly on through it, the others are used up.
void TakeShots(FieldObject& object) {
    for (int p = 0; p < 2; ++p) {
        Fighter& f = fighters[p];
        if (f.special <= 0) continue;
        for (int s = 0; s < kShotSlots; ++s) {
            const int size = 2 * f.shotRadius[s];
            if (!boxesMeet(f.shotX[s], size, f.shotY[s], size, object.x, object.width, object.y,
                           object.height)) {
                continue;
            }
            object.life = static_cast<int16_t>(object.life - f.shotDamage[s]);
            if (object.life < 1) f.hp = static_cast<int16_t>(f.hp + kWornOutHeal);
            if (f.special != 4) {
                f.shotX[s] = kKnockedOut;
                f.shotY[s] = kKnockedOut;
            }
        }
    }
}

}  // namespace

void setObject(int x, int y, int life, int image, int width, int height, int tag, int platform,
               int motion) {
    FieldObject& object = fieldObjects[0];
    object.x = static_cast<int16_t>(x);
    object.y = static_cast<int16_t>(y);
    object.life = static_cast<int16_t>(life);
    object.image = static_cast<int16_t>(image);
    object.width = static_cast<int16_t>(width);
    object.height = static_cast<int16_t>(height);
    object.tag = static_cast<int16_t>(tag);
    object.movingRight = 0;
    object.platform = static_cast<int16_t>(platform);
    object.motion = static_cast<int16_t>(motion);
    object.clock = 0;
}

void RunObjectFieldGimmick() {
    const FieldObject& object = fieldObjects[0];
    // The first one comes at 100 whatever is on the field; later ones only when the last walker
    // is gone. A faller stays until the cycle brings the next object at 100.
    const bool first = fieldClock == 100;
    const bool another =
        fieldClock >= 200 && fieldClock % 200 == 0 && object.tag == 0 && object.motion != kFaller;
    if (first || another) PlaceNewObject();
    if (fieldClock >= 1500) fieldClock = 0;
}

void UpdateFieldObject() {
    for (FieldObject& object : fieldObjects) {
        if (!Live(object)) continue;
        KeepToPlatform(object);
        Move(object);
        // A walker worn out by last frame's shots is gone before it can touch anyone again.
        if (!Live(object)) continue;
        TouchFighters(object);
        TakeShots(object);
    }
}

void DrawFieldObject() {
    for (const FieldObject& object : fieldObjects) {
        if (!Live(object)) continue;
        if (object.movingRight) {
            DrawImageSlotMirrored(object.image, object.x, object.y);
        } else {
            DrawImageSlot(object.image, object.x, object.y);
        }
    }
}
