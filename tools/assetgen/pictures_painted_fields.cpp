// The painted look of the battles: a backdrop for each of the eleven fields that says where the
// fight is, and ledges of each field's material in every size its platforms have.
//
// The fighters fly over the whole backdrop, so a light field stays pale where they fly (far
// things are mixed into the sky) and a dark field stays dark; the ground pictures and the HUD
// cover the foot of the picture.
#include <array>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>

#include "fields/layouts.h"
#include "painted_kit.h"
#include "recipes.h"
#include "scenery/painted_names.h"

using namespace art;
using namespace art::paint;

namespace {

// Everything far away in a pale sky, by how far it is (0 near, 1 gone into the haze).
Rgb Far(Rgb c, Rgb sky, double distance) {
    return Mix(c, sky, distance);
}

// A pale sky at least as light as the classic look's light cyan, so dark outlines read on it.
const Rgb kPaleSky = Hex(0xeefbff);
const Rgb kPaleTop = Hex(0xd8f8ff);

// 1 Plain Sky: the open sky of Heaven, islands drifting far off, the cloud sea below.
void PlainSky(cairo_t* cr) {
    Sky(cr, kPaleTop, Hex(0xf2fcff));
    SunDisc(cr, 690, 95, 34, Hex(0xfffdf0), Hex(0xfff6c8), 0.7);
    const Rgb ink = Far(kInk, kPaleSky, 0.6);
    const Rgb turf = Far(Hex(0x7ad46a), kPaleSky, 0.72), rock = Far(Hex(0xe0a878), kPaleSky, 0.78);
    FarIsland(cr, 60, 150, 90, turf, rock, ink);
    FarIsland(cr, 600, 250, 120, turf, rock, ink);
    FarIsland(cr, 330, 120, 60, turf, rock, ink);
    FarIsland(cr, 250, 360, 70, turf, rock, ink);
    const double clouds[][3] = {{120, 60, 0.8},  {470, 200, 0.6}, {720, 330, 0.9}, {90, 300, 0.7},
                                {420, 430, 1.1}, {660, 470, 0.8}, {200, 480, 0.9}};
    for (const auto& c : clouds) PuffCloud(cr, c[0], c[1], c[2], kWhite, Hex(0xe2f2ff), 0.95);
    const Rgb shade = Hex(0xdcecfa);
    CloudSea(cr, 566,
             {shade, shade, kWhite, 4, 12, -20, 840, 30, 50, 16, 26, 0.6, 1.4, 0.5, 1.2, 0.8});
}

// 2 Grassland: Heaven's meadows rolling away under a fair sky.
void Grassland(cairo_t* cr) {
    Sky(cr, kPaleTop, Hex(0xf2fcff));
    SunDisc(cr, 120, 90, 30, Hex(0xfffdf0), Hex(0xfff6c8), 0.6);
    for (const auto& c : std::initializer_list<std::array<double, 3>>{
             {300, 70, 0.7}, {620, 130, 0.9}, {90, 230, 0.6}, {480, 280, 0.7}, {720, 300, 0.6}})
        PuffCloud(cr, c[0], c[1], c[2], kWhite, Hex(0xe2f2ff), 0.95);
    // low hills far off, as pale as the sky itself where the fighters fly
    Hills(cr, 420, 28, 520, 0.5, Far(Hex(0x7fd46f), kPaleSky, 0.94),
          Far(Hex(0x5cb85a), kPaleSky, 0.85));
    Hills(cr, 470, 22, 380, 2.1, Far(Hex(0x6fcf5f), kPaleSky, 0.92),
          Far(Hex(0x4ca84a), kPaleSky, 0.85));
    Hills(cr, 505, 10, 300, 0.9, Far(Hex(0x5cc85a), kPaleSky, 0.9),
          Far(Hex(0x3e9e48), kPaleSky, 0.85));
}

// 3 Ice Cavern: a cave of blue ice, icicles overhead and crystals glinting in the walls.
void IceCavern(cairo_t* cr) {
    Sky(cr, Hex(0x0a1220), Hex(0x0e1a2a));
    Dice dice(8);
    // the far wall: blocks of ice, barely lit
    for (int i = 0; i < 40; ++i) {
        const double x = dice.Range(-20, 800), y = dice.Range(60, 500), w = dice.Range(40, 110);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w * 0.6, y - w * 0.3);
        cairo_line_to(cr, x + w, y + w * 0.2);
        cairo_line_to(cr, x + w * 0.4, y + w * 0.5);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x142438), 0.8);
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x24405e), 0.7);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // columns of ice at the sides
    for (double x : {30.0, 770.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x - 40, 0);
        cairo_curve_to(cr, x - 10, 200, x - 30, 380, x - 45, 600);
        cairo_line_to(cr, x + 45, 600);
        cairo_curve_to(cr, x + 30, 380, x + 10, 200, x + 40, 0);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x12223a));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x3a6488), 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    Icicles(cr, 12, 0, 800, 0, 70, Hex(0x1a3048), Hex(0x4a7aa4));
    // small crystals glinting in the dark
    for (int i = 0; i < 18; ++i) {
        const double x = dice.Range(20, 780), y = dice.Range(80, 480);
        Glow(cr, x, y, 14, Hex(0x6ad0ff), 0.16);
        cairo_new_path(cr);
        Star(cr, x, y, 3.2, 0.9, 4, 0);
        SetColor(cr, Hex(0x9ae4ff), 0.8);
        cairo_fill(cr);
    }
}

// 4 Star Road: a clear night with the road of stars running across it.
void StarRoad(cairo_t* cr) {
    Sky(cr, Hex(0x06081a), Hex(0x0e0c26));
    // the road: a faint band of light, then its dense stars
    cairo_save(cr);
    cairo_translate(cr, 400, 260);
    cairo_rotate(cr, -0.32);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        Ellipse(cr, 0, 0, 520 - i * 90, 60 - i * 18);
        SetColor(cr, Hex(0x2a2660), 0.16);
        cairo_fill(cr);
    }
    Stars(cr, 31, 160, -480, -40, 480, 40, Hex(0xd8d0ff), 1.6, 0.05);
    cairo_restore(cr);
    Stars(cr, 32, 150, 0, 0, 800, 450, Hex(0xfff6d8), 1.8, 0.12);
    Stars(cr, 33, 20, 0, 0, 800, 420, Hex(0xc8b8ff), 2.6, 0.6);
    // far crystal peaks on the horizon, behind the ground
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 470);
    Dice dice(34);
    for (double x = 0; x <= 800; x += dice.Range(30, 60))
        cairo_line_to(cr, x, 470 - dice.Range(10, 46));
    cairo_line_to(cr, 800, 470);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x161232));
    cairo_fill(cr);
}

// 5 Red Star: the red star's own dusk, dark and warm, under the field's starry sky (StarR.png's
// painting, the same as the classic look lays over its grey; here it is part of the backdrop,
// so a frame copies one picture where it would blend a second over the first).
void RedStar(cairo_t* cr) {
    Sky(cr, Hex(0x0e0810), Hex(0x1e0c16));
    Glow(cr, 400, 470, 420, Hex(0x5a1420), 0.35);
    Stars(cr, 41, 90, 0, 0, 800, 440, Hex(0xffb0a0), 1.4, 0.05);
    PaintRedStarSky(cr);
}

// 6 Needle Bars: the steelworks at the edge of the sky: towers and chains in the haze.
void NeedleBars(cairo_t* cr) {
    Sky(cr, kPaleTop, Hex(0xf2fcff));
    for (const auto& c : std::initializer_list<std::array<double, 3>>{
             {140, 90, 0.8}, {560, 60, 0.6}, {700, 240, 0.8}, {260, 300, 0.6}})
        PuffCloud(cr, c[0], c[1], c[2], kWhite, Hex(0xe2f2ff), 0.95);
    const Rgb steel = Far(Hex(0x5a6a84), kPaleSky, 0.8);
    const Rgb steelFar = Far(Hex(0x5a6a84), kPaleSky, 0.9);
    for (double x : {120.0, 420.0, 700.0}) SteelTower(cr, x, 600, 150, 70, steelFar, 3);
    for (double x : {260.0, 560.0}) SteelTower(cr, x, 600, 60, 90, steel, 4);
    // chains slung between the towers
    cairo_new_path(cr);
    cairo_move_to(cr, 260, 80);
    cairo_curve_to(cr, 340, 180, 480, 180, 560, 80);
    cairo_move_to(cr, 120, 170);
    cairo_curve_to(cr, 170, 230, 220, 230, 260, 160);
    cairo_move_to(cr, 560, 140);
    cairo_curve_to(cr, 610, 220, 660, 220, 700, 170);
    SetColor(cr, steel);
    cairo_set_line_width(cr, 3);
    cairo_set_dash(cr, (const double[]){6, 4}, 2, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    PuffCloud(cr, 420, 470, 1.2, kWhite, Hex(0xe2f2ff), 0.95);
    // the steel deck under the ground bar
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 568, 800, 32);
    SetColor(cr, Far(Hex(0x6a7a94), kPaleSky, 0.4));
    cairo_fill(cr);
    for (double x = 10; x < 800; x += 40) {
        cairo_new_path(cr);
        Ellipse(cr, x, 584, 2.5, 2.5);
        SetColor(cr, Far(Hex(0x3a4a64), kPaleSky, 0.3));
        cairo_fill(cr);
    }
}

// 7 Sunset Town: the town of Heaven at sundown, its windows lit.
void SunsetTown(cairo_t* cr) {
    Sky(cr, Hex(0xffe3b8), Hex(0xfff1d8));
    const Rgb haze = Hex(0xfff0d6);
    SunDisc(cr, 560, 430, 46, Hex(0xfff8e0), Hex(0xffc070), 0.55);
    for (const auto& c : std::initializer_list<std::array<double, 3>>{
             {140, 110, 0.9}, {470, 70, 0.7}, {700, 170, 0.8}, {300, 250, 0.6}})
        PuffCloud(cr, c[0], c[1], c[2], Hex(0xfff4e6), Hex(0xffd6b0), 0.95);
    Town(cr, 61, 500, 90, Far(Hex(0xb88aa8), haze, 0.62), Far(Hex(0x9a5a78), haze, 0.6),
         Far(Hex(0xffd060), haze, 0.3), Far(kInk, haze, 0.7));
    Town(cr, 62, 530, 70, Far(Hex(0xc8869a), haze, 0.5), Far(Hex(0xa84e5a), haze, 0.5),
         Hex(0xffe08a), Far(kInk, haze, 0.6));
}

// 8 Endless Loop: a sky that runs round on itself, and the ground split over a glowing rift.
void EndlessLoop(cairo_t* cr) {
    Sky(cr, kPaleTop, Hex(0xf2fcff));
    // winds that loop round: pale rings and arrows around the edges
    const Rgb wind = Hex(0xffffff);
    for (const auto& r : std::initializer_list<std::array<double, 4>>{
             {160, 150, 90, 0.0}, {640, 220, 110, 1.3}, {400, 380, 70, 2.2}, {120, 420, 60, 0.7}}) {
        cairo_new_path(cr);
        cairo_arc(cr, r[0], r[1], r[2], r[3], r[3] + 1.6 * M_PI);
        SetColor(cr, wind, 0.85);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        const double a = r[3] + 1.6 * M_PI;
        const double ex = r[0] + r[2] * std::cos(a), ey = r[1] + r[2] * std::sin(a);
        const double tx = -std::sin(a), ty = std::cos(a);
        cairo_new_path(cr);
        cairo_move_to(cr, ex + tx * 14, ey + ty * 14);
        cairo_line_to(cr, ex - ty * 10, ey + tx * 10);
        cairo_line_to(cr, ex + ty * 10, ey - tx * 10);
        cairo_close_path(cr);
        SetColor(cr, wind, 0.85);
        cairo_fill(cr);
    }
    for (const auto& c : std::initializer_list<std::array<double, 3>>{
             {320, 90, 0.7}, {560, 420, 0.8}, {720, 80, 0.6}})
        PuffCloud(cr, c[0], c[1], c[2], kWhite, Hex(0xe2f2ff), 0.95);
    // the rift under the gap in the ground (x 300 to 500), warm light rising from it
    Glow(cr, 400, 610, 110, Hex(0xffc890), 0.5);
    for (double side : {0.0, 1.0}) {
        const double x0 = side == 0 ? 0 : 500, x1 = side == 0 ? 300 : 800;
        cairo_new_path(cr);
        cairo_move_to(cr, x0, 566);
        cairo_line_to(cr, x1, 566);
        if (side == 0) {
            cairo_line_to(cr, 280, 600);
        } else {
            cairo_line_to(cr, 800, 600);
            cairo_line_to(cr, 520, 600);
            cairo_line_to(cr, 500, 566);
        }
        cairo_line_to(cr, x0, 600);
        cairo_close_path(cr);
        FillShadeStroke(cr, Hex(0xb8b4c0), Hex(0x9894a4), 2, 0.3);
    }
}

// 9 Sanctuary: the white hall of the sanctuary. The classic field is pure white, and so is the
// hall wherever the fighters fly: its marble columns stand at the very edges, its floor under
// the ground's line, and the ledges are white marble.
void Sanctuary(cairo_t* cr) {
    Sky(cr, kWhite, kWhite);
    const Rgb stone = Hex(0xf4f6fb), shade = Hex(0xdfe4ee), ink = Hex(0xa0a8bc);
    for (double x : {-16.0, 786.0}) Pillar(cr, x, 600, 40, 30, stone, shade, ink);
    cairo_new_path(cr);  // the marble floor, its slabs
    cairo_rectangle(cr, 0, 570, 800, 30);
    SetColor(cr, Hex(0xe8ecf4));
    cairo_fill(cr);
    for (double x = 0; x < 800; x += 50) {
        cairo_move_to(cr, x, 570);
        cairo_line_to(cr, x - 12, 600);
    }
    SetColor(cr, Hex(0xc8d0de));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// 10 Staff Roll: a quiet night at the theatre of the sky: a moon, curtains, the stage lamps.
void StaffRoll(cairo_t* cr) {
    Sky(cr, Hex(0x0a0c22), Hex(0x16142e));
    SunDisc(cr, 400, 120, 36, Hex(0x3a3a5a), Hex(0x4a4a8a), 0.25);
    Stars(cr, 101, 120, 0, 0, 800, 500, Hex(0xe0e0ff), 1.5, 0.1);
    for (double side : {0.0, 1.0}) {  // curtains at both sides, folds in dark red
        for (int fold = 0; fold < 4; ++fold) {
            const double x = side == 0 ? fold * 16 : 800 - fold * 16;
            const double dir = side == 0 ? 1 : -1;
            cairo_new_path(cr);
            cairo_move_to(cr, x, 0);
            cairo_curve_to(cr, x + dir * 30, 200, x + dir * 10, 400, x + dir * 34, 600);
            cairo_line_to(cr, x + dir * 16, 600);
            cairo_curve_to(cr, x - dir * 6, 400, x + dir * 12, 200, x - dir * 16, 0);
            cairo_close_path(cr);
            SetColor(cr, fold % 2 ? Hex(0x2a0c16) : Hex(0x360e1c));
            cairo_fill(cr);
        }
    }
    cairo_new_path(cr);  // the valance across the top
    for (double x = 0; x < 800; x += 50) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + 25, 0, 26, 0, M_PI);
    }
    SetColor(cr, Hex(0x3a1020));
    cairo_fill(cr);
    cairo_new_path(cr);  // the stage floor
    cairo_rectangle(cr, 0, 568, 800, 32);
    SetColor(cr, Hex(0x2a1a14));
    cairo_fill(cr);
}

// 11 The broken seal: the Black Star's sky, a dark vortex over cracked ruins.
void BrokenSeal(cairo_t* cr) {
    Sky(cr, Hex(0x0c0818), Hex(0x1a0c22));
    cairo_save(cr);
    cairo_translate(cr, 400, 200);
    for (int arm = 0; arm < 5; ++arm) {  // the vortex: faint violet arms
        cairo_new_path(cr);
        for (double t = 0; t < 4.2; t += 0.05) {
            const double r = 30 + t * 60, a = arm * 2 * M_PI / 5 + t * 1.1;
            cairo_line_to(cr, r * std::cos(a), r * 0.55 * std::sin(a));
        }
        SetColor(cr, Hex(0x3a1a5a), 0.55);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    Stars(cr, 111, 70, 0, 0, 800, 480, Hex(0xc8a0ff), 1.4, 0.1);
    // ruined pillars of the seal, dark, with violet cracks
    Dice dice(112);
    for (double x : {70.0, 190.0, 610.0, 730.0}) {
        const double top = dice.Range(380, 470);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 18, 600);
        cairo_line_to(cr, x - 18, top + 10);
        cairo_line_to(cr, x - 6, top);
        cairo_line_to(cr, x + 4, top + 14);
        cairo_line_to(cr, x + 18, top + 4);
        cairo_line_to(cr, x + 18, 600);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x1a1226));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x3a2a50));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 4, top + 20);
        cairo_line_to(cr, x + 3, top + 50);
        cairo_line_to(cr, x - 2, top + 80);
        SetColor(cr, Hex(0x8a50d0), 0.8);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 568, 800, 32);
    SetColor(cr, Hex(0x140c1c));
    cairo_fill(cr);
}

// ---- ledges ---------------------------------------------------------------------------------

// A ledge fills its whole box (w x h), edge to edge: the box is where a fighter can stand, so
// nothing of it is see-through and nothing is drawn outside it. A lit top line marks the
// standing surface, a dark line the underside, and the ends are squared off with a bevel.
struct LedgeLook {
    unsigned top, body, under, mark;
};

LedgeLook LookOf(scenery::Material m) {
    using M = scenery::Material;
    switch (m) {
        case M::Cloud:
            return {0xffffff, 0xc4d8f2, 0x3e5a8c,
                    0x9ab4dc};  // cloud on a pale sky: a blue-grey belly
        case M::Turf:
            return {0x9af07a, 0x5ccf52, 0x5c3a24, 0x8c5c38};
        case M::Ice:
            return {0xffffff, 0xa8e8ff, 0x3a80b8, 0xe0f8ff};
        case M::Crystal:
            return {0xe8dcff, 0x9a7ae8, 0x3a2a7a, 0xd8c8ff};
        case M::Ember:
            return {0xffb070, 0x8a2c2a, 0x2a0c10, 0xff8a30};
        case M::Girder:
            return {0xe0e8f4, 0x8a9ab4, 0x2a3448, 0x4a5a74};
        case M::Roof:
            return {0xf4a070, 0xc85a3c, 0x5a2018, 0x8a3424};
        case M::Brick:
            return {0xe0dcd4, 0xa8a098, 0x4a4440, 0x6a625a};
        case M::Marble:
            return {0xffffff, 0xcfd6e6, 0x4a5474, 0xa0aac4};  // marble on white: a grey veined slab
        case M::Stage:
            return {0xffe08a, 0xb87a3a, 0x3a2010, 0x8a5424};
        case M::Obsidian:
            return {0xb890ff, 0x2a1e3a, 0x0a0610, 0x9a60e0};
    }
    return {0xffffff, 0xff0000, 0x000000, 0x800000};
}

void Ledge(Canvas& c, scenery::Material material) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    const LedgeLook look = LookOf(material);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 0, 0, w, h);
    SetColor(cr, Hex(look.body));
    cairo_fill(cr);
    // the material's marks: seams, blocks, tiles or glints
    using M = scenery::Material;
    Dice dice(unsigned(w) * 7 + unsigned(material));
    const double step = material == M::Brick || material == M::Roof ? 16 : 25;
    for (double x = step * dice.Range(0.3, 0.9); x < w - 3; x += step * dice.Range(0.8, 1.2)) {
        cairo_new_path(cr);
        switch (material) {
            case M::Cloud:
            case M::Marble:
            case M::Ice:
            case M::Crystal:
                cairo_move_to(cr, x, 3);
                cairo_line_to(cr, x + 5, h - 2);
                break;
            case M::Ember:
            case M::Obsidian:
                cairo_move_to(cr, x, 3);
                cairo_line_to(cr, x + 3, 5);
                cairo_line_to(cr, x + 1, h - 2);
                break;
            case M::Girder:
                cairo_rectangle(cr, x, h / 2 - 1, 2, 2);
                break;
            default:
                cairo_move_to(cr, x, 3);
                cairo_line_to(cr, x, h - 2);
                break;
        }
        SetColor(cr, Hex(look.mark));
        cairo_set_line_width(cr, 1);
        if (material == M::Girder) {
            cairo_fill(cr);
        } else {
            cairo_stroke(cr);
        }
    }
    if (material == M::Turf) {  // earth under a band of grass
        cairo_rectangle(cr, 0, 4, w, h - 4);
        SetColor(cr, Hex(0x8c5c38));
        cairo_fill(cr);
        for (double x = 3; x < w - 3; x += dice.Range(7, 13)) {
            cairo_rectangle(cr, x, dice.Range(5, h - 3), 2, 1);
            SetColor(cr, Hex(0x6a4228));
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 0, 1, w, 3);
        SetColor(cr, Hex(0x5ccf52));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, 0, w, 2);  // the lit surface
    SetColor(cr, Hex(look.top));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h - 2, w, 2);  // the underside
    SetColor(cr, Hex(look.under));
    cairo_fill(cr);
    for (double x : {0.0, w - 2}) {  // squared ends
        cairo_rectangle(cr, x, 0, 2, h);
        SetColor(cr, Hex(look.under));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 2, 0, 1, h - 2);
    SetColor(cr, Hex(look.top));
    cairo_fill(cr);
}

using Painter = void (*)(cairo_t*);
constexpr Painter kBackdrops[kFieldCount] = {PlainSky,  Grassland,  IceCavern,  StarRoad,
                                             RedStar,   NeedleBars, SunsetTown, EndlessLoop,
                                             Sanctuary, StaffRoll,  BrokenSeal};

}  // namespace

void AddPaintedFieldPictures(std::vector<PictureRecipe>& out) {
    for (int field = 0; field < kFieldCount; ++field) {
        out.push_back({scenery::BackdropName(field), Edge::Opaque,
                       [field](Canvas& c) { kBackdrops[field](c.cr()); }});
    }
    // A ledge for every size of box in the layouts; every name once.
    std::set<std::string> named;
    for (int field = 0; field < kFieldCount; ++field) {
        const scenery::Material material = scenery::FieldMaterial(field);
        for (const Platform& p : FieldLayoutOf(field).platforms) {
            const bool box = p.kind == 0 || p.kind == 1 || (p.kind >= 155 && p.kind <= 255);
            if (!box || p.width <= 0 || p.height <= 0) continue;
            const std::string name = scenery::LedgeName(material, p.width, p.height);
            if (!named.insert(name).second) continue;
            out.push_back({name, Edge::Opaque, [material](Canvas& c) { Ledge(c, material); }});
        }
    }
}
