/*
 * Draws scenery in layers straight onto a cairo context, with 800 by 600 written in as the picture
 * size where a piece spans it. Each piece paints back to front, so later fills cover earlier ones,
 * and the caller decides the layering between pieces by its call order. Shape helpers such as
 * Ellipse and RoundedRect only add to the current path; a cairo_new_path, or the fill or stroke
 * before, has to leave it empty first. Pieces that take a seed and scatter things roll their own
 * Dice, so a seed repeats its picture, and adding, dropping or reordering a roll changes
 * everything rolled after it.
 */
#include "painted_kit.h"

#include <cmath>

namespace art::paint {

void Sky(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1) {
    cairo_new_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, y0, 800, y1 - y0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern since cairo_set_source, so this only
    // gives up ours.
    cairo_pattern_destroy(p);
}

void CloudSea(cairo_t* cr, double top, const CloudSeaLook& look) {
    Dice dice(look.seed);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, top + look.bandDrop, 800, 600 - top);
    SetColor(cr, look.band);
    cairo_fill(cr);
    // The gap is rolled after the puff's radius, so the two alternate in the dice sequence. gapMin
    // must be above zero for x to reach x1. A puff's shade also covers part of the previous puff's
    // cap where they overlap, which keeps the row reading as separate heaps.
    for (double x = look.x0; x < look.x1; x += dice.Range(look.gapMin, look.gapMax)) {
        const double r = dice.Range(look.radiusMin, look.radiusMax);
        cairo_new_path(cr);
        Ellipse(cr, x, top + r * look.shadeDropBy, r * look.shadeWidthBy, r);
        SetColor(cr, look.shade);
        cairo_fill(cr);
        cairo_new_path(cr);
        Ellipse(cr, x - 3, top + r * look.capDropBy, r * look.capWidthBy, r * look.capHeightBy);
        SetColor(cr, look.lit);
        cairo_fill(cr);
    }
}

void PuffCloud(cairo_t* cr, double x, double y, double s, Rgb body, Rgb shade, double alpha) {
    // Each row is an offset in units of 30 * s, then a size factor. At s = 1 the shade reaches
    // from x - 50.8 (-0.9 * 30 - 0.7 * 34) to x + 76.5 (1.7 * 30 + 0.75 * 34).
    const double puffs[6][3] = {{0, 0, 1.0},      {0.9, -0.35, 0.8}, {1.7, 0.05, 0.75},
                                {-0.9, 0.1, 0.7}, {0.45, 0.3, 0.9},  {1.25, 0.35, 0.7}};
    cairo_new_path(cr);
    // All six puffs go into one path and one fill, so with alpha below 1 their overlaps don't turn
    // denser.
    for (const auto& p : puffs) {
        cairo_new_sub_path(cr);
        Ellipse(cr, x + p[0] * 30 * s, y + p[1] * 30 * s, p[2] * 34 * s, p[2] * 28 * s);
    }
    SetColor(cr, shade, alpha);
    cairo_fill(cr);
    // The same puffs again, smaller and moved up and to the left, which leaves the shade showing
    // mostly along the lower right.
    for (const auto& p : puffs) {
        cairo_new_sub_path(cr);
        Ellipse(cr, x + p[0] * 30 * s - 4 * s, y + p[1] * 30 * s - 5 * s, p[2] * 30 * s,
                p[2] * 24 * s);
    }
    SetColor(cr, body, alpha);
    cairo_fill(cr);
}

// `x` is the left end and `y` the line between turf and rock; the rock hangs to y + 0.55 * w.
// `ink` outlines only the turf and darkens the rock's shade, because FillShadeStroke always
// outlines in kInk.
void FarIsland(cairo_t* cr, double x, double y, double w, Rgb top, Rgb rock, Rgb ink) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_curve_to(cr, x + w * 0.85, y + w * 0.25, x + w * 0.6, y + w * 0.45, x + w * 0.5,
                   y + w * 0.55);
    cairo_curve_to(cr, x + w * 0.4, y + w * 0.45, x + w * 0.15, y + w * 0.25, x, y);
    cairo_close_path(cr);
    FillShadeStroke(cr, rock, Mix(rock, ink, 0.15), 2, 0.6);
    RoundedRect(cr, x - 3, y - 6, w + 6, 11, 5);
    FillStroke(cr, top, 2, ink);
}

void Hills(cairo_t* cr, double y, double amplitude, double wavelength, double phase, Rgb fill,
           Rgb crest, double bottom) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, bottom);
    // Steps of 8 land exactly on 800, so the crest reaches the right edge before the path drops to
    // `bottom`.
    for (double x = 0; x <= 800; x += 8) {
        const double k = 2 * M_PI * x / wavelength + phase;
        // The weights add up to 1, so the crest stays within `amplitude` of `y`. The second wave's
        // 2.3 keeps the hills from repeating at every wavelength.
        cairo_line_to(cr, x, y - amplitude * (0.65 * std::sin(k) + 0.35 * std::sin(2.3 * k + 1)));
    }
    cairo_line_to(cr, 800, bottom);
    cairo_close_path(cr);
    SetColor(cr, fill);
    cairo_fill_preserve(cr);
    SetColor(cr, crest);
    cairo_set_line_width(cr, 2);
    // The stroke follows the whole closed outline, so a `bottom` above the picture's lower edge
    // shows a crest-coloured line there too.
    cairo_stroke(cr);
}

void Stars(cairo_t* cr, unsigned seed, int count, double x0, double y0, double x1, double y1,
           Rgb color, double size, double twinkle) {
    Dice dice(seed);
    for (int i = 0; i < count; ++i) {
        const double x = dice.Range(x0, x1), y = dice.Range(y0, y1);
        const double s = dice.Range(0.6, 1.0) * size;
        const double a = dice.Range(0.45, 1.0);
        cairo_new_path(cr);
        // This roll is made for every star, whichever shape follows, so changing `twinkle` swaps
        // shapes without moving any star. At size 2, dots have a radius of 0.72 to 1.2 and glints
        // reach 2.64 to 4.4.
        if (dice.Unit() < twinkle) {
            Star(cr, x, y, s * 2.2, s * 0.5, 4, 0);
        } else {
            Ellipse(cr, x, y, s * 0.6, s * 0.6);
        }
        SetColor(cr, color, a);
        cairo_fill(cr);
    }
}

void SunDisc(cairo_t* cr, double x, double y, double r, Rgb disc, Rgb glow, double glowAlpha) {
    // Glow adds its circle to the current path without clearing it, so the path must be empty on
    // entry. It goes first so that the disc covers its dense middle; at about twice `r` it is down
    // to 0.55 of glowAlpha.
    Glow(cr, x, y, r * 4.5, glow, glowAlpha);
    cairo_new_path(cr);
    Ellipse(cr, x, y, r, r);
    SetColor(cr, disc);
    cairo_fill(cr);
}

void Town(cairo_t* cr, unsigned seed, double base, double height, Rgb wall, Rgb roof, Rgb window,
          Rgb ink) {
    Dice dice(seed);
    // Starts and ends beyond the picture, so houses are cut by its edges instead of leaving gaps
    // there.
    for (double x = -20; x < 820;) {
        const double w = dice.Range(46, 86);
        const double h = height * dice.Range(0.55, 1.0);
        const double top = base - h;
        cairo_new_path(cr);
        // The wall runs 2 pixels below `base`, which puts its bottom outline under a ground drawn
        // later at that height.
        cairo_rectangle(cr, x, top, w, h + 2);
        FillStroke(cr, wall, 2, ink);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 6, top + 1);
        cairo_line_to(cr, x + w / 2, top - w * dice.Range(0.35, 0.55));
        cairo_line_to(cr, x + w + 6, top + 1);
        cairo_close_path(cr);
        FillStroke(cr, roof, 2, ink);
        // lit windows, two rows of small panes
        for (double wy = top + 10; wy < base - 14; wy += 22) {
            for (double wx = x + 9; wx < x + w - 12; wx += 18) {
                // About a third of the panes stay dark. There is one roll per pane, so a change of
                // `height` alters the pane count and with it every later house.
                if (dice.Unit() < 0.35) continue;
                cairo_new_path(cr);
                RoundedRect(cr, wx, wy, 8, 10, 2);
                SetColor(cr, window);
                cairo_fill(cr);
            }
        }
        x += w + dice.Range(2, 14);
    }
}

// `x` is the left edge, not the middle as in SteelTower and Chimney.
void Pillar(cairo_t* cr, double x, double base, double top, double w, Rgb stone, Rgb shade,
            Rgb ink) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x, top + 12, w, base - top - 12);
    FillShadeStroke(cr, stone, shade, 2, 0.1);
    // Flutes fall at a quarter, half and three quarters of the width; the 2 pixels off the limit
    // keep a fourth from landing on the right outline. The path is empty here because
    // FillShadeStroke ends with a stroke.
    for (double fx = x + w * 0.25; fx < x + w - 2; fx += w * 0.25) {  // flutes
        cairo_move_to(cr, fx, top + 16);
        cairo_line_to(cr, fx, base - 8);
    }
    SetColor(cr, shade);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Capital and foot are drawn last and overlap the shaft's ends, hiding its top and bottom
    // outlines.
    RoundedRect(cr, x - 6, top, w + 12, 13, 3);
    FillStroke(cr, stone, 2, ink);
    RoundedRect(cr, x - 5, base - 9, w + 10, 10, 3);
    FillStroke(cr, stone, 2, ink);
}

void SteelTower(cairo_t* cr, double x, double base, double top, double w, Rgb steel, double line) {
    const double half = w / 2, topHalf = w * 0.22;
    cairo_new_path(cr);
    cairo_move_to(cr, x - half, base);
    cairo_line_to(cr, x - topHalf, top);
    cairo_move_to(cr, x + half, base);
    cairo_line_to(cr, x + topHalf, top);
    // Bays are at most 40 pixels high, and there is at least one while `base` is below `top`. A
    // tower 150 high gets int(3.75) + 1 = 4 bays of 37.5.
    const int bays = int((base - top) / 40) + 1;
    for (int i = 0; i <= bays; ++i) {
        const double t0 = double(i) / bays, t1 = double(i + 1) / bays;
        // The last pass (i == bays) draws only the top rung, and its t1 is past 1, hence the
        // clamp.
        const double y0 = base - (base - top) * t0, y1 = base - (base - top) * std::min(t1, 1.0);
        // Half-widths follow the slanted legs, so rungs and braces end on them: with w = 100,
        // halfway up, it is 50 + (22 - 50) * 0.5 = 36.
        const double h0 = half + (topHalf - half) * t0,
                     h1 = half + (topHalf - half) * std::min(t1, 1.0);
        cairo_move_to(cr, x - h0, y0);
        cairo_line_to(cr, x + h0, y0);
        if (i < bays) {
            cairo_move_to(cr, x - h0, y0);
            cairo_line_to(cr, x + h1, y1);
            cairo_move_to(cr, x + h0, y0);
            cairo_line_to(cr, x - h1, y1);
        }
    }
    SetColor(cr, steel);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x - topHalf - 6, top - 8, 2 * topHalf + 12, 8);
    SetColor(cr, steel);
    cairo_fill(cr);
}

void Icicles(cairo_t* cr, unsigned seed, double x0, double x1, double y, double length, Rgb ice,
             Rgb rim) {
    Dice dice(seed);
    for (double x = x0; x < x1; x += dice.Range(14, 34)) {
        const double w = dice.Range(6, 16), l = length * dice.Range(0.3, 1.0);
        cairo_new_path(cr);
        // The root starts 2 pixels above `y`, tucked into the edge it hangs from.
        cairo_move_to(cr, x - w / 2, y - 2);
        cairo_line_to(cr, x + w / 2, y - 2);
        cairo_line_to(cr, x + w * 0.1, y + l);
        cairo_close_path(cr);
        SetColor(cr, ice);
        cairo_fill_preserve(cr);
        SetColor(cr, rim);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

void Flame(cairo_t* cr, double x, double base, double h, Rgb outer, Rgb inner) {
    for (int layer = 0; layer < 2; ++layer) {
        // The inner flame is the same shape at 0.55 of the size on the same base, so it sits low
        // inside the outer one.
        const double k = layer == 0 ? 1.0 : 0.55;
        const double w = h * 0.42 * k;
        cairo_new_path(cr);
        cairo_move_to(cr, x, base - h * k);
        cairo_curve_to(cr, x + w * 0.2, base - h * k * 0.6, x + w, base - h * k * 0.45, x + w * 0.8,
                       base - h * k * 0.12);
        cairo_curve_to(cr, x + w * 0.6, base, x - w * 0.6, base, x - w * 0.8, base - h * k * 0.12);
        cairo_curve_to(cr, x - w, base - h * k * 0.45, x - w * 0.3, base - h * k * 0.5, x,
                       base - h * k);
        cairo_close_path(cr);
        SetColor(cr, layer == 0 ? outer : inner);
        cairo_fill(cr);
    }
}

void Chimney(cairo_t* cr, double x, double base, double top, double w, Rgb brick, Rgb ink) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - w / 2, base);
    cairo_line_to(cr, x - w * 0.36, top);
    cairo_line_to(cr, x + w * 0.36, top);
    cairo_line_to(cr, x + w / 2, base);
    cairo_close_path(cr);
    FillShadeStroke(cr, brick, Mix(brick, ink, 0.25), 2.5, 0.2);
    for (double y = top + 14; y < base; y += 14) {  // courses of brick
        cairo_move_to(cr, x - w * 0.45, y);
        cairo_line_to(cr, x + w * 0.45, y);
    }
    SetColor(cr, Mix(brick, ink, 0.35), 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The cap overlaps the shaft by 2 pixels and covers its top outline, so it has to come after
    // it.
    RoundedRect(cr, x - w * 0.44, top - 8, w * 0.88, 10, 3);
    FillStroke(cr, Mix(brick, ink, 0.15), 2.5, ink);
}

// Five puffs rise from (x, y), each larger and fainter than the last: the fifth is 88 * s up, 32 *
// s by 26 * s in radius, at 0.4 of `alpha`. The sine sways them sideways without dice, so equal
// arguments give equal smoke.
void Smoke(cairo_t* cr, double x, double y, double s, Rgb color, double alpha) {
    for (int i = 0; i < 5; ++i) {
        cairo_new_path(cr);
        Ellipse(cr, x + std::sin(i * 1.7) * 10 * s, y - i * 22 * s, (12 + i * 5) * s,
                (10 + i * 4) * s);
        SetColor(cr, color, alpha * (1 - i * 0.15));
        cairo_fill(cr);
    }
}

void Snow(cairo_t* cr, unsigned seed, int count, double y0, double y1, Rgb color, double alpha) {
    Dice dice(seed);
    for (int i = 0; i < count; ++i) {
        cairo_new_path(cr);
        Ellipse(cr, dice.Range(0, 800), dice.Range(y0, y1), dice.Range(1.2, 3), dice.Range(1.2, 3));
        SetColor(cr, color, alpha * dice.Range(0.5, 1));
        cairo_fill(cr);
    }
}

void Tree(cairo_t* cr, double x, double base, double s, Rgb leaves, Rgb trunk, Rgb ink) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x - 4 * s, base - 26 * s, 8 * s, 26 * s);
    FillStroke(cr, trunk, 2, ink);
    // The three leaf shapes share one path, so the shade is laid over the crown as a whole. The
    // crown reaches down to base - 18 * s and hides the top of the trunk.
    cairo_new_path(cr);
    Ellipse(cr, x, base - 40 * s, 22 * s, 20 * s);
    cairo_new_sub_path(cr);
    Ellipse(cr, x - 14 * s, base - 30 * s, 14 * s, 12 * s);
    cairo_new_sub_path(cr);
    Ellipse(cr, x + 14 * s, base - 30 * s, 14 * s, 12 * s);
    FillShadeStroke(cr, leaves, Mix(leaves, ink, 0.2), 2, 0.5);
}

void Ground(cairo_t* cr, unsigned seed, double surface, double x0, double x1, Soil soil) {
    Dice dice(seed);
    struct Colors {
        unsigned lip, top, body, deep, fleck;
    };
    // Zeroed, so a soil without a case below would come out black.
    Colors c{};
    switch (soil) {
        case Soil::Grass:
            c = {0x9af07a, 0x5ccf52, 0x8c5c38, 0x5c3a24, 0x7a5a40};
            break;
        case Soil::Snow:
            c = {0xffffff, 0xf2f8ff, 0xd6e6f4, 0xb4cce4, 0xc6dcf0};
            break;
        case Soil::Rock:
            c = {0xd0a088, 0xb0705a, 0x8a4c3c, 0x5a2e26, 0x9a6050};
            break;
        case Soil::Tiles:
            c = {0xf0a080, 0xd06a48, 0xa84c34, 0x783424, 0xe08a68};
            break;
        case Soil::Ember:
            c = {0xff9a5a, 0xd84a2a, 0x7a2420, 0x3a1418, 0xffb040};
            break;
        case Soil::Ash:
            c = {0x8a8088, 0x6a6068, 0x4a4248, 0x2a2428, 0x7a6a70};
            break;
        case Soil::Crystal:
            c = {0xc8b8ff, 0x7a5ad0, 0x3a2c6a, 0x1c1638, 0xfff0c0};
            break;
    }
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, surface, x1 - x0, 600 - surface + 1);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, surface, 0, 600);
    const Rgb body = Hex(c.body), deep = Hex(c.deep);
    cairo_pattern_add_color_stop_rgb(p, 0, body.r, body.g, body.b);
    cairo_pattern_add_color_stop_rgb(p, 1, deep.r, deep.g, deep.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // One fleck for every 14 pixels of width: 57 for a ground 800 wide. They come before the top
    // layer, which covers any that reach up into it.
    for (int i = 0; i < int((x1 - x0) / 14); ++i) {  // pebbles, cracks or glints
        cairo_new_path(cr);
        Ellipse(cr, dice.Range(x0, x1), dice.Range(surface + 10, 598), dice.Range(1.5, 4),
                dice.Range(1, 2.5));
        SetColor(cr, Hex(c.fleck), soil == Soil::Crystal || soil == Soil::Ember ? 0.9 : 0.7);
        cairo_fill(cr);
    }
    // the top layer with a wavy lower edge, and its lit lip
    cairo_new_path(cr);
    cairo_move_to(cr, x0, surface);
    cairo_line_to(cr, x1, surface);
    // Runs right to left to continue from the surface line's end. The layer is 5.5 to 10.5 pixels
    // deep, and `seed` shifts the wave so that grounds differ.
    for (double x = x1; x >= x0; x -= 10)
        cairo_line_to(cr, x, surface + 8 + 2.5 * std::sin(x * 0.21 + seed));
    cairo_close_path(cr);
    SetColor(cr, Hex(c.top));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, surface, x1 - x0, 3);
    SetColor(cr, Hex(c.lip));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, surface);
    cairo_line_to(cr, x1, surface);
    SetColor(cr, kInk, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (soil == Soil::Grass) {  // tufts standing on the line
        // Drawn after the ink line so the blades stand in front of it. Each tuft spans x - 4 to x
        // + 5, so the first starts at x0 and the last may pass x1 by just under 5 pixels.
        for (double x = x0 + 4; x < x1; x += dice.Range(12, 26)) {
            cairo_new_path(cr);
            cairo_move_to(cr, x - 4, surface + 1);
            cairo_line_to(cr, x - 2, surface - dice.Range(4, 8));
            cairo_line_to(cr, x, surface + 1);
            cairo_line_to(cr, x + 3, surface - dice.Range(3, 7));
            cairo_line_to(cr, x + 5, surface + 1);
            SetColor(cr, Hex(0x4cbf48));
            cairo_fill(cr);
        }
    }
}

}  // namespace art::paint
