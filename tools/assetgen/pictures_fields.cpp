// The fields: ground pictures whose surfaces meet the platforms' standing heights, the star
// backdrop, the needle bars, the field objects, and the previews st1..st10 drawn from the
// fields' own platform tables.
#include <cmath>
#include <string>

#include "fields/layouts.h"
#include "recipes.h"

using namespace art;

namespace {

// Field.png and Ice.png are drawn 46 pixels above the surface they stand for (y 511 for a
// surface at 557); StarG.png 87 above (y 450 for 537).
constexpr double kGrassSurface = 46;
constexpr double kStarSurface = 87;

// Paints back to front in a strip 89 high: bushes, soil, turf, then tufts. The soil hides the
// lower part of each bush, so the order matters. All random values come from one Dice stream, so
// an extra draw early on shifts everything placed after it.
void GrassGround(cairo_t* cr, double w) {
    Dice dice(11);
    // bushes and tall grass behind the surface
    for (double x = -20; x < w + 20; x += dice.Range(60, 120)) {
        const double r = dice.Range(14, 22);
        // The centre sits 0.35 r above the surface and the lower end sinks below it. For r = 20
        // the bush spans y 19 to 59, and the soil later covers it from 46 down.
        Ellipse(cr, x, kGrassSurface - r * 0.35, r * 1.5, r);
        FillShadeStroke(cr, Hex(0x3fae4a), Hex(0x2c8a3c), 2);
    }
    cairo_rectangle(cr, 0, kGrassSurface, w, 89 - kGrassSurface);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, kGrassSurface, 0, 89);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.36, 0.22);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.36, 0.22, 0.14);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this releases just the one made here.
    cairo_pattern_destroy(p);
    for (int i = 0; i < 40; ++i) {  // pebbles
        Ellipse(cr, dice.Range(0, w), dice.Range(kGrassSurface + 16, 86), dice.Range(2, 5),
                dice.Range(1.5, 3));
        Fill(cr, Hex(0x7a5a40));
        // Fill keeps the path, so without this each pebble would be added to the ones before it
        // and all of them filled again.
        cairo_new_path(cr);
    }
    // turf with a wavy lower edge
    cairo_new_path(cr);
    cairo_move_to(cr, 0, kGrassSurface);
    cairo_line_to(cr, w, kGrassSurface);
    // Walks back from right to left, so the lower edge closes against the straight top. The sine
    // keeps it between y 53 and 59; at x = 0 it is exactly 56.
    for (double x = w; x >= 0; x -= 20)
        cairo_line_to(cr, x, kGrassSurface + 10 + 3 * std::sin(x * 0.13));
    cairo_close_path(cr);
    Fill(cr, Hex(0x5ccf52));
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, kGrassSurface, w, 3);
    Fill(cr, Hex(0x9af07a));
    cairo_new_path(cr);
    // tufts and flowers just above the surface
    for (double x = 4; x < w; x += dice.Range(14, 30)) {
        // Clears whatever path the previous tuft's flower left, so it cannot join this one.
        cairo_new_path(cr);
        cairo_move_to(cr, x - 4, kGrassSurface + 1);
        cairo_line_to(cr, x - 2, kGrassSurface - dice.Range(5, 9));
        cairo_line_to(cr, x, kGrassSurface + 1);
        cairo_line_to(cr, x + 3, kGrassSurface - dice.Range(4, 8));
        cairo_line_to(cr, x + 5, kGrassSurface + 1);
        Fill(cr, Hex(0x4cbf48));
        cairo_new_path(cr);
        // About a quarter of the tufts get a flower. The colour draw happens just for those, so
        // changing this chance also moves the tufts that follow.
        if (dice.Unit() < 0.25) {
            const Rgb petals[3] = {Hex(0xffffff), Hex(0xffe14a), Hex(0xff8fc0)};
            Star(cr, x + 8, kGrassSurface - 7, 3.5, 1.8, 5);
            // The upper limit of 2.99 keeps the truncated index within 0 to 2 even if Unit()
            // returns 1; a draw of 0.5 gives 1.495, hence petal 1.
            FillStroke(cr, petals[int(dice.Range(0, 2.99))], 0.8);
        }
    }
}

// Uses the same strip as the grass, surface at 46 and foot at 89, so both grounds can be placed by
// the same rule. The drifts come first because the ice block has to cover their lower ends.
void IceGround(cairo_t* cr, double w) {
    Dice dice(5);
    for (double x = -20; x < w + 20; x += dice.Range(50, 110)) {  // snow drifts
        const double r = dice.Range(10, 18);
        Ellipse(cr, x, kGrassSurface - r * 0.2, r * 2, r);
        FillShadeStroke(cr, Hex(0xf4fbff), Hex(0xc8e4f4), 2);
    }
    cairo_rectangle(cr, 0, kGrassSurface, w, 89 - kGrassSurface);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, kGrassSurface, 0, 89);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.72, 0.92, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.32, 0.58, 0.82);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // cracks and glints in the ice
    for (int i = 0; i < 26; ++i) {
        const double x = dice.Range(0, w), y = dice.Range(kGrassSurface + 10, 84);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + dice.Range(-14, 14), y + dice.Range(-8, 8));
        cairo_line_to(cr, x + dice.Range(-20, 20), y + dice.Range(-6, 10));
    }
    // The 26 cracks were gathered into one path and are stroked once, so places where they cross
    // do not become brighter than the 0.7 alpha.
    SetColor(cr, kWhite, 0.7);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 0, kGrassSurface, w, 4);
    Fill(cr, Hex(0xffffff));
    cairo_new_path(cr);
    // icicles under the lip
    for (double x = 6; x < w; x += dice.Range(16, 34)) {
        // Each move_to starts a separate triangle, and the single fill after the loop closes them
        // all. They hang from y 50, the foot of the white lip, and their tips reach y 56 to 64.
        cairo_move_to(cr, x - 4, kGrassSurface + 4);
        cairo_line_to(cr, x, kGrassSurface + 4 + dice.Range(6, 14));
        cairo_line_to(cr, x + 4, kGrassSurface + 4);
    }
    Fill(cr, Hex(0xeaf8ff));
    cairo_new_path(cr);
}

// The strip is 150 high, with its surface at 87 to leave room for the spires. They are painted
// first so that the ground hides their feet, which reach 2 below the surface.
void StarGround(cairo_t* cr, double w) {
    Dice dice(3);
    // crystal spires behind the surface
    for (double x = 10; x < w; x += dice.Range(50, 110)) {
        // A height of at most 80 keeps the highest tip at y 7, which leaves room for the outline
        // inside the picture.
        const double hgt = dice.Range(25, 80), half = dice.Range(7, 13);
        cairo_new_path(cr);
        cairo_move_to(cr, x - half, kStarSurface + 2);
        // The shoulders lie at 80% of the height and 60% of the half width. With hgt 50 and half
        // 10 they are 6 either side of x at y 47, below a tip at y 37.
        cairo_line_to(cr, x - half * 0.6, kStarSurface - hgt * 0.8);
        cairo_line_to(cr, x, kStarSurface - hgt);
        cairo_line_to(cr, x + half * 0.6, kStarSurface - hgt * 0.8);
        cairo_line_to(cr, x + half, kStarSurface + 2);
        cairo_close_path(cr);
        FillShadeStroke(cr, Hex(0x9a7ae8), Hex(0x6a4ac0), 2, 0.2);
        cairo_move_to(cr, x, kStarSurface - hgt + 4);
        cairo_line_to(cr, x, kStarSurface - 2);
        SetColor(cr, Hex(0xd8c8ff));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 0, kStarSurface, w, 150 - kStarSurface);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, kStarSurface, 0, 150);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.30, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.12, 0.10, 0.22);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    for (int i = 0; i < 50; ++i) {
        Star(cr, dice.Range(0, w), dice.Range(kStarSurface + 10, 146), dice.Range(2, 4), 1, 4);
        Fill(cr, Hex(0xfff6c0), dice.Range(0.5, 1));
        // The sparkles are partly transparent, so a path left over would paint the earlier ones
        // again and make them more solid.
        cairo_new_path(cr);
    }
    cairo_rectangle(cr, 0, kStarSurface, w, 4);
    Fill(cr, Hex(0xc8b8ff));
    cairo_new_path(cr);
}

// The red star sky of field 4, drawn over the dark background: stars and a ringed planet on a
// see-through sky, the bottom left clear for the ground.
void RedStars(cairo_t* cr) {
    // Works in the coordinates of an 800-wide field and paints no background of its own: the
    // caller's colour, or the key colour in StarR.png, shows between the shapes. Stars stay above
    // y 440.
    Dice dice(21);
    // flat nebulae: a few nested blobs, darkest outside, over the dark grey sky
    const struct {
        double x, y, r;
        unsigned colors[3];
    } nebulae[] = {{600, 170, 200, {0x361624, 0x4a1a2e, 0x5e2036}},
                   {150, 300, 160, {0x2e1630, 0x3c1a3e, 0x4c2050}}};
    for (const auto& n : nebulae)
        for (int layer = 0; layer < 3; ++layer) {
            // Scales the layers to 1, 0.72 and 0.44, largest first so the inner ones stay visible.
            // A radius of 200 gives 200, 144 and 88. The colours are opaque because the hard edge
            // would turn a faint wash either solid or into the key colour.
            const double k = 1.0 - layer * 0.28;
            cairo_new_path(cr);
            // 24 steps of 15 degrees make a full turn. On an empty path the first line_to acts as
            // a move_to, so no separate start point is needed.
            for (int i = 0; i <= 24; ++i) {
                const double a = i * M_PI / 12;
                // Whole multiples of the angle bring the outline back to its start without a jump.
                // The layer number shifts one wave, so the nested edges do not run parallel.
                const double wobble = 1 + 0.12 * std::sin(a * 3 + layer) + 0.06 * std::cos(a * 5);
                cairo_line_to(cr, n.x + n.r * k * wobble * std::cos(a),
                              n.y + n.r * k * 0.7 * wobble * std::sin(a));
            }
            cairo_close_path(cr);
            Fill(cr, Hex(n.colors[layer]));
            cairo_new_path(cr);
        }
    for (int i = 0; i < 140; ++i) {
        const double x = dice.Range(0, 800), y = dice.Range(0, 440), s = dice.Range(1.2, 4.5);
        Star(cr, x, y, s, s * 0.4, 4, dice.Range(0, 1));
        Fill(cr, dice.Unit() < 0.7 ? Hex(0xff7a7a) : Hex(0xffe0a0));
        cairo_new_path(cr);
    }
    // planet
    Ellipse(cr, 620, 150, 52, 52);
    FillShadeStroke(cr, Hex(0xff6a4a), Hex(0xc0302a), 3);
    // The rotation is needed just while the ring's path is built. Cairo keeps path points already
    // transformed, so the ellipse stays tilted after the restore, and the pen that strokes it is
    // not rotated.
    cairo_save(cr);
    cairo_translate(cr, 620, 150);
    cairo_rotate(cr, -0.35);
    Ellipse(cr, 0, 0, 92, 18);
    cairo_restore(cr);
    SetColor(cr, Hex(0xffc0a0));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

// The cloud sea under Heaven, shown only in the stories, in the year its clouds turned grey.
void CloudFloor(cairo_t* cr, double w, double h) {
    Dice dice(17);
    const double surface = 35;
    const Rgb body = Hex(0xb4bbc6), shade = Hex(0x9ca4b1), top = Hex(0xd3d8df);
    // The height h runs past the bottom edge, where the canvas cuts it off. The body starts 6
    // below the surface, behind the row of puffs.
    cairo_rectangle(cr, 0, surface + 6, w, h);
    Fill(cr, body);
    cairo_new_path(cr);
    for (double x = -10; x < w + 30; x += dice.Range(28, 46)) {
        const double r = dice.Range(14, 24);
        Ellipse(cr, x, surface + r * 0.55, r * 1.3, r);
        Fill(cr, shade);
        cairo_new_path(cr);
        // A smaller light puff moved left and up leaves a shaded rim. For r = 20 both left edges
        // fall at x - 26, while the shade shows 6 wide on the right and 5 deep below.
        Ellipse(cr, x - 3, surface + r * 0.45, r * 1.15, r * 0.85);
        Fill(cr, top);
        cairo_new_path(cr);
    }
    for (double x = 10; x < w; x += dice.Range(40, 70)) {
        Ellipse(cr, x, dice.Range(55, 70), dice.Range(18, 30), 5);
        Fill(cr, shade);
        cairo_new_path(cr);
    }
}

void SmallCloud(Canvas& c) {
    cairo_t* cr = c.cr();
    const double puffs[4][3] = {{30, 24, 14}, {50, 17, 16}, {70, 24, 13}, {50, 28, 12}};
    // The four puffs are collected in one path, so the shading crosses the cloud as a whole
    // instead of each puff. They span about x 13 to 86 and y 1 to 40, which the canvas has to
    // hold.
    for (const auto& p : puffs) Ellipse(cr, p[0], p[1], p[2] * 1.2, p[2]);
    FillShadeStroke(cr, kWhite, Hex(0xd8e8f8), 2.2, 0.3);
}

void NeedleBar(Canvas& c) {  // a hazard: 300x40, spikes on top
    cairo_t* cr = c.cr();
    const double w = c.width();
    // One spike every 15 pixels, 20 over a width of 300. Their feet end at y 16, just inside the
    // bar drawn over them from y 15.
    for (double x = 0; x < w; x += 15) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + 1, 16);
        cairo_line_to(cr, x + 7.5, 1);
        cairo_line_to(cr, x + 14, 16);
        cairo_close_path(cr);
        FillShadeStroke(cr, Hex(0xe8ecf4), Hex(0x9aa4b8), 1.4, 0.2);
    }
    RoundedRect(cr, 1, 15, w - 2, 24, 4);
    FillShadeStroke(cr, Hex(0xffd23f), Hex(0xe0a010), 2);
    for (double x = 10; x < w; x += 30) {  // warning stripes
        cairo_new_path(cr);
        cairo_move_to(cr, x, 17);
        cairo_line_to(cr, x + 12, 17);
        cairo_line_to(cr, x + 4, 37);
        cairo_line_to(cr, x - 8, 37);
        cairo_close_path(cr);
        Fill(cr, Hex(0x2a2430));
        cairo_new_path(cr);
    }
    // The first outline call consumed the bar's path, so it is built again to put the ink rim on
    // top of the stripes.
    RoundedRect(cr, 1, 15, w - 2, 24, 4);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void Eraser(Canvas& c) {  // keshigomu: a walking eraser, facing left
    cairo_t* cr = c.cr();
    for (double x : {10.0, 23.0}) {
        Ellipse(cr, x, 37, 4, 2.5);
        FillStroke(cr, Hex(0x3b3340), 1.2);
    }
    RoundedRect(cr, 3, 6, 28, 29, 5);
    FillShadeStroke(cr, Hex(0xfff4f0), Hex(0xe8d0d0), 1.5);
    // The sleeve covers x 15 to 31 and leaves the left end of the body bare for the face.
    cairo_rectangle(cr, 15, 6, 16, 29);  // paper sleeve
    FillStroke(cr, Hex(0x3d7df2), 1.5);
    Text(cr, "E", 23, 25, 11, kWhite, Align::Center);
    // angry face on the bare end
    for (double x : {7.0, 12.0}) {
        Ellipse(cr, x, 17, 1.3, 2.2);
        Fill(cr, kInk);
        cairo_new_path(cr);
    }
    // Each brow drops from y 12.5 at its outer end to 14 at its inner end, which makes the frown.
    // Brows and mouth share one stroke.
    cairo_move_to(cr, 5, 12.5);
    cairo_line_to(cr, 8.5, 14);
    cairo_move_to(cr, 14, 12.5);
    cairo_line_to(cr, 10.5, 14);
    cairo_move_to(cr, 7, 24);
    cairo_line_to(cr, 12, 24);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void FakeCrystal(Canvas& c) {  // Nise_crystal: a falling false crystal with an eye
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 17.5, 1.5);
    cairo_line_to(cr, 31, 13);
    cairo_line_to(cr, 17.5, 33.5);
    cairo_line_to(cr, 4, 13);
    cairo_close_path(cr);
    FillShadeStroke(cr, Hex(0xd070ff), Hex(0x8a30c0), 1.6, 0.3);
    cairo_move_to(cr, 4, 13);
    cairo_line_to(cr, 31, 13);
    cairo_move_to(cr, 17.5, 1.5);
    cairo_line_to(cr, 12, 13);
    cairo_line_to(cr, 17.5, 33.5);
    SetColor(cr, Hex(0xf0c8ff));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Ellipse(cr, 17.5, 17, 4.5, 3.2);
    FillStroke(cr, kWhite, 1.1);
    // The pupil lies 1 left of the eye's centre, so the crystal looks to the left.
    Ellipse(cr, 16.5, 17, 1.7, 2.2);
    Fill(cr, Hex(0xe0202a));
    cairo_new_path(cr);
}

void Finger(Canvas& c) {  // finger01: a giant pointing finger that walks along the ground
    cairo_t* cr = c.cr();
    const Rgb skin = Hex(0xffd2b0), shade = Hex(0xe8a880);
    RoundedRect(cr, 6, 2, 18, 48, 9);
    FillShadeStroke(cr, skin, shade, 1.6);
    RoundedRect(cr, 9, 4, 12, 10, 4);  // nail
    FillStroke(cr, Hex(0xfff0ea), 1.2);
    for (double y : {24.0, 36.0}) {
        cairo_move_to(cr, 10, y);
        cairo_curve_to(cr, 13, y + 2, 17, y + 2, 20, y);
    }
    SetColor(cr, Darker(shade, 0.2));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Drawn after the finger so that it covers the finger's rounded lower end, which reaches y 50.
    RoundedRect(cr, 2, 46, 26, 23, 8);  // knuckles
    FillShadeStroke(cr, skin, shade, 1.6);
    for (double x : {9.0, 15.0, 21.0}) {
        cairo_move_to(cr, x, 50);
        cairo_line_to(cr, x, 58);
    }
    SetColor(cr, shade);
    cairo_stroke(cr);
}

// ---- previews -------------------------------------------------------------------------------

struct FieldInfo {
    const char* name;
    Rgb background;
};

// Backgrounds follow the battle's own colours for each field.
const FieldInfo kFields[10] = {
    {"Plain Sky", Hex(0x80ffff)},   {"Grassland", Hex(0x80ffff)},    {"Ice Cavern", Hex(0x323232)},
    {"Star Road", Hex(0x1e1e1e)},   {"Red Star", Hex(0x1e1e1e)},     {"Needle Bars", Hex(0x80ffff)},
    {"Sunset Town", Hex(0xf8a60a)}, {"Endless Loop", Hex(0x80ffff)}, {"Sanctuary", Hex(0xffffff)},
    {"Staff Roll", Hex(0x1e1e1e)},
};

// Runs a ground painter as if its finished picture were pasted at (x, y). The clip cuts off bushes
// and drifts that reach past the sides, and the restore lifts both clip and offset. `draw` is a
// plain function pointer, so a lambda passed here cannot capture anything.
void DrawImageAt(cairo_t* cr, double x, double y, double w, double h,
                 void (*draw)(cairo_t*, double, double)) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    draw(cr, w, h);
    cairo_restore(cr);
}

Rgb KindColor(int kind) {
    switch (kind) {
        case 0:
            return Hex(0xff0000);
        case 1:
            return Hex(0x96ffff);
        case 2:
            return Hex(0xffff00);
        case 10:
            return Hex(0x1e1e1e);
        default:
            // Other kinds are their own grey level: kind 200 gives 200 / 255, about 0.78 in each
            // channel. Kinds 18 and 19 do not reach this, since Preview draws them as pictures.
            return Rgb{kind / 255.0, kind / 255.0, kind / 255.0};
    }
}

// `field` counts from 0 and indexes kFields unchecked, so it must be 0 to 9. The scene is drawn
// first in field coordinates, the name plate and frame afterwards in canvas pixels.
void Preview(Canvas& c, int field) {
    cairo_t* cr = c.cr();
    const FieldInfo& info = kFields[field];
    cairo_save(cr);
    // Lets everything up to the restore use 800 x 600 field coordinates; a canvas 200 wide would
    // scale x by 0.25.
    cairo_scale(cr, c.width() / 800.0, c.height() / 600.0);
    SetColor(cr, info.background);
    cairo_paint(cr);
    if (field == 4) RedStars(cr);
    const FieldLayout& layout = FieldLayoutOf(field);
    for (const Platform& p : layout.platforms) {
        // Skips table entries with no size; an entry with just one zero side still goes on.
        if (p.width == 0 && p.height == 0) continue;
        // The ground painters bring their own size, so the platform's width and height are not
        // used. drawY is the top of the picture, and the standing surface appears 46 below it for
        // grass and ice, 87 for the star ground.
        if (p.kind == 18) {
            if (field == 1 || field == 6)
                DrawImageAt(cr, p.x, p.drawY, 800, 89,
                            [](cairo_t* c2, double w, double) { GrassGround(c2, w); });
            else if (field == 2)
                DrawImageAt(cr, p.x, p.drawY, 800, 89,
                            [](cairo_t* c2, double w, double) { IceGround(c2, w); });
            else
                DrawImageAt(cr, p.x, p.drawY, 800, 150,
                            [](cairo_t* c2, double w, double) { StarGround(c2, w); });
        } else if (p.kind == 19) {
            // A plainer version of NeedleBar with the same spike and bar positions but no outlines
            // or stripes.
            cairo_save(cr);
            cairo_translate(cr, p.x, p.drawY);
            cairo_rectangle(cr, 0, 0, 300, 40);
            cairo_clip(cr);
            for (double x = 0; x < 300; x += 15) {
                cairo_move_to(cr, x + 1, 16);
                cairo_line_to(cr, x + 7.5, 1);
                cairo_line_to(cr, x + 14, 16);
            }
            Fill(cr, Hex(0xe8ecf4));
            cairo_new_path(cr);
            cairo_rectangle(cr, 0, 15, 300, 25);
            Fill(cr, Hex(0xffd23f));
            cairo_new_path(cr);
            cairo_restore(cr);
        } else {
            cairo_rectangle(cr, p.x, p.drawY, p.width, p.height);
            Fill(cr, KindColor(p.kind));
            // Fill has kept the rectangle's path, so the rim can stroke it directly. The pen width
            // is in field units and shrinks with the preview.
            if (p.kind >= 155) {  // pale platforms: a rim so they read on a pale sky
                SetColor(cr, Hex(0x9090a0));
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
            cairo_new_path(cr);
        }
    }
    // Leaves the field scale, so the label keeps its size of 17 pixels however small the preview
    // is.
    cairo_restore(cr);
    // name plate
    const std::string label = std::to_string(field + 1) + "  " + info.name;
    const double tw = TextWidth(cr, label, 17);
    // The plate is 20 wider than the text and starts 10 to its left, which gives equal margins at
    // both ends.
    RoundedRect(cr, 6, c.height() - 32, tw + 20, 26, 8);
    FillStroke(cr, Hex(0x1d2440), 2, Hex(0xffd23f));
    Text(cr, label, 16, c.height() - 13, 17, kWhite);
    // Inset by 1 with a pen 2 wide, the stroke covers exactly the outer two pixels on every side.
    cairo_rectangle(cr, 1, 1, c.width() - 2, c.height() - 2);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

}  // namespace

// Gives the painted Red Star backdrop access to the file-local painter. The caller paints its own
// sky first, because this leaves gaps between the shapes.
void PaintRedStarSky(cairo_t* cr) {
    RedStars(cr);
}

// Appends recipes without drawing anything; each painter runs when its recipe is given a canvas.
// The sprites and grounds use the hard edge because parts of them stay see-through, while the
// previews cover their whole canvas and are opaque.
void AddFieldPictures(std::vector<PictureRecipe>& out) {
    out.push_back({"Field.png", Edge::Hard, [](Canvas& c) { GrassGround(c.cr(), c.width()); }});
    out.push_back({"Ice.png", Edge::Hard, [](Canvas& c) { IceGround(c.cr(), c.width()); }});
    out.push_back({"StarG.png", Edge::Hard, [](Canvas& c) { StarGround(c.cr(), c.width()); }});
    out.push_back({"StarR.png", Edge::Hard, [](Canvas& c) { RedStars(c.cr()); }});
    out.push_back({"cloud.png", Edge::Hard, SmallCloud});
    out.push_back(
        {"CloudF.png", Edge::Hard, [](Canvas& c) { CloudFloor(c.cr(), c.width(), c.height()); }});
    out.push_back({"needle.png", Edge::Hard, NeedleBar});
    out.push_back({"keshigomu.png", Edge::Hard, Eraser});
    out.push_back({"Nise_crystal.png", Edge::Hard, FakeCrystal});
    out.push_back({"finger01.png", Edge::Hard, Finger});
    // The lambda copies f, so each recipe keeps its own field after the loop has moved on. File
    // names count from 1: f = 0 makes st1.png and f = 9 makes st10.png.
    for (int f = 0; f < 10; ++f)
        out.push_back({"st" + std::to_string(f + 1) + ".png", Edge::Opaque,
                       [f](Canvas& c) { Preview(c, f); }});
}
