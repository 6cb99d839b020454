#include "fields/platforms.h"

#include <algorithm>

#include "fields/layouts.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "scenery/look.h"
#include "scenery/painted_fields.h"
#include "shell/assets.h"

namespace {

constexpr int kBodyHeight = 40;
// The fighter's feet: the span x + 12 .. x + 22 of its body.
constexpr int kFeetLeft = 12;
constexpr int kFeetRight = 22;
// A hazard hurts feet less than 20 pixels above its surface.
constexpr int kHazardReach = kBodyHeight + 20;
constexpr int16_t kYellowHazard = 2;
constexpr int16_t kNeedleHazard = 19;
constexpr int kHazardSound = 14;
constexpr int kObjectField = 6;

bool Absent(const Platform& pl) {
    return pl.x == 0 && pl.drawY == 0 && pl.topY == 0 && pl.width == 0 && pl.height == 0 &&
           pl.kind == 0;
}

bool Under(const Platform& pl, const Fighter& f) {
    return !Absent(pl) && pl.x <= f.x + kFeetRight && f.x + kFeetLeft <= pl.x + pl.width &&
           f.y + kBodyHeight <= pl.topY;
}

void HurtOnHazard(const Platform& pl, Fighter& f) {
    if (pl.kind != kYellowHazard && pl.kind != kNeedleHazard) return;
    if (pl.topY - f.y >= kHazardReach || f.hurtState != 0) return;
    f.hp = static_cast<int16_t>(f.hp - (pl.kind == kNeedleHazard ? 8 : 5));
    f.hurtState = 1;
    PlaySoundSlot(kHazardSound);
}

}  // namespace

void InstallFieldLayout() {
    const FieldLayout& layout = FieldLayoutOf(fieldType);
    std::copy(layout.platforms.begin(), layout.platforms.end(), platforms);
    gravity = layout.gravity;
    tempo = 0;
    scrollStep = 0;
    if (fieldType == kObjectField) fieldObjects[0] = FieldObject{};
}

void RunPlatformStep() {
    for (Fighter& f : fighters) {
        for (const Platform& pl : platforms) {
            if (!Under(pl, f)) continue;
            // No break: the last platform in table order wins, even over a nearer one.
            f.floorY = pl.topY;
            HurtOnHazard(pl, f);
        }
    }
}

void DrawPlatforms() {
    for (const Platform& pl : platforms) {
        if (PaintedLook() && DrawPaintedPlatform(pl)) continue;
        const int kind = pl.kind;
        const int x2 = pl.x + pl.width;
        const int y2 = pl.drawY + pl.height;
        if (kind >= 3 && kind <= 154 && kind != 10) {
            // Picture kinds name an image slot; a kind past the last slot has no picture to show.
            if (kind < kImageSlotCount) DrawImageSlot(kind, pl.x, pl.drawY);
            continue;
        }
        uint32_t colour;
        switch (kind) {
            case 0:
                colour = MakeColor(255, 0, 0);
                break;
            case 1:
                colour = MakeColor(150, 255, 255);
                break;
            case 2:
                colour = MakeColor(255, 255, 0);
                break;
            case 10:
                colour = MakeColor(30, 30, 30);
                break;
            default:
                // 155..255: grey of that level; a kind outside every range is left undrawn.
                if (kind < 155 || kind > 255) continue;
                colour = MakeColor(kind, kind, kind);
                break;
        }
        DrawRect(pl.x, pl.drawY, x2, y2, colour, true);
    }
}
