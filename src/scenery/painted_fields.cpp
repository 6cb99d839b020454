#include "scenery/painted_fields.h"

#include <cstdlib>
#include <vector>

#include "fighters/state.h"
#include "platform/platform.h"
#include "scenery/painted_names.h"
#include "scenery/painted_pictures.h"

namespace {

struct Ledge {
    int width, height, handle;
};

// The ledges of the battle being fought, one per size of box the field's layout has.
std::vector<Ledge>& Ledges() {
    static std::vector<Ledge> ledges;
    return ledges;
}

int backdrop = -1;

// The kinds drawn as boxes of the field's material: the plain bar (0), the ice block (1) and
// the greys (155..255, darkening on the sanctuary). The yellow hazard and the black box keep
// their warning colours; picture kinds keep their pictures.
bool LedgeKind(int kind) {
    return kind == 0 || kind == 1 || (kind >= 155 && kind <= 255);
}

bool Known(int width, int height) {
    for (const Ledge& l : Ledges()) {
        if (l.width == width && l.height == height) return true;
    }
    return false;
}

}  // namespace

void ReleasePaintedField() {
    scenery::ReleasePaintedPictures();
    Ledges().clear();
    backdrop = -1;
}

void PreparePaintedField() {
    ReleasePaintedField();
    backdrop = scenery::PaintedPicture(scenery::BackdropName(fieldType));
    const scenery::Material material = scenery::FieldMaterial(fieldType);
    for (const Platform& pl : platforms) {
        if (!LedgeKind(pl.kind) || pl.width <= 0 || pl.height <= 0) continue;
        if (Known(pl.width, pl.height)) continue;
        const int handle =
            scenery::PaintedPicture(scenery::LedgeName(material, pl.width, pl.height));
        if (handle != -1) Ledges().push_back({pl.width, pl.height, handle});
    }
}

bool DrawPaintedBackground() {
    if (backdrop == -1) return false;
    DrawImageAt(0, 0, backdrop, false);
    return true;
}

bool DrawPaintedPlatform(const Platform& pl) {
    if (!LedgeKind(pl.kind) || Ledges().empty()) return false;
    // A box of no size shows nothing in either look.
    if (pl.width <= 0 || pl.height <= 0) return true;
    const Ledge* best = nullptr;
    for (const Ledge& l : Ledges()) {
        if (!best || std::abs(l.width - pl.width) + std::abs(l.height - pl.height) <
                         std::abs(best->width - pl.width) + std::abs(best->height - pl.height)) {
            best = &l;
        }
    }
    const int x2 = pl.x + pl.width;
    const int y2 = pl.drawY + pl.height;
    if (best->width == pl.width && best->height == pl.height) {
        DrawImageAt(pl.x, pl.drawY, best->handle, false);
    } else {
        // A box of a size the layouts never had (a platform a rule re-sized): the nearest ledge
        // stretched over it, so the box is still covered exactly.
        DrawImageStretched(pl.x, pl.drawY, x2, y2, best->handle, false);
    }
    // The sanctuary's platforms darken a step every 400 frames: as much darker here.
    if (pl.kind >= 155 && pl.kind < 255) {
        SetBlendMode(kBlendAlpha, 255 - pl.kind);
        DrawRect(pl.x, pl.drawY, x2, y2, MakeColor(0, 0, 0), true);
        SetBlendMode(kBlendNone, 0);
    }
    return true;
}
