/*
 * Draws the cast with cairo, working from a table of looks keyed by letter. DrawFigure builds a
 * whole body in fixed coordinates and DrawPortrait a framed bust scaled to the given size; for
 * human builds both end in DrawHead, which layers back hair, skin, face and front hair. Shapes are
 * painted back to front, so the order of calls decides what covers what. Negative facing turns a
 * character left and positive right, while detail switches from fixed sprite-sized strokes to ones
 * that mostly scale with the head radius.
 */
#include "characters.h"

#include <cmath>
#include <map>

using namespace art;

namespace {

// Skin is shared by all human builds, so it is kept here and not in Look.
const Rgb kSkin = Hex(0xffd9b8);
const Rgb kSkinShade = Hex(0xf0b48e);
const Rgb kHorn = Hex(0xf5e6b8);

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Keys are case-sensitive: 'B' and 'b' are different characters. Values in each entry
// are matched by position, so their order matters.
const std::map<char, Look>& Cast() {
    static const std::map<char, Look> cast{
        {'G',
         {"Toshiro", 'G', Hex(0x34c759), Hex(0x1f9a45), Hex(0x3a2f2a), Hex(0x241c19), Hex(0xffffff),
          Hex(0x2e9d4f), HairStyle::Spiky, Build::Human, Mood::Grin, 1.0}},
        {'B',
         {"Sakue", 'B', Hex(0x3d7df2), Hex(0x2a57c0), Hex(0x263a80), Hex(0x17255a), Hex(0xffffff),
          Hex(0x2f6fe0), HairStyle::Ponytail, Build::Human, Mood::Smile, 0.95}},
        {'K',
         {"Kurosuke", 'K', Hex(0x2e2e38), Hex(0x1b1b22), Hex(0x24242c), Hex(0x121218),
          Hex(0xe0303a), Hex(0xd02a34), HairStyle::Hood, Build::Human, Mood::Masked, 0.95}},
        {'R',
         {"Rero", 'R', Hex(0xe8413b), Hex(0xb32a2a), Hex(0xa8221f), Hex(0x6e1414), Hex(0xffc93a),
          Hex(0xd9402f), HairStyle::Horns, Build::Human, Mood::Fangs, 1.2}},
        {'M',
         {"Medama", 'M', Hex(0xe040c8), Hex(0xa82a96), Hex(0xe040c8), Hex(0xa82a96), Hex(0xffe14a),
          Hex(0x7a2bd1), HairStyle::None, Build::Eyeball, Mood::Cheer, 1.0}},
        {'Y',
         {"Yuzu", 'Y', Hex(0xffc928), Hex(0xe09a12), Hex(0xc0662a), Hex(0x8a4318), Hex(0xff6f91),
          Hex(0xd08a10), HairStyle::Buns, Build::Human, Mood::Cheer, 0.95}},
        {'E',
         {"Elder", 'E', Hex(0x8d5fe0), Hex(0x6440b0), Hex(0xeeeef4), Hex(0xc4c4d2), Hex(0xffd24a),
          Hex(0x5a4a9a), HairStyle::Elder, Build::Human, Mood::Calm, 1.05}},
        {'b',
         {"Bird", 'b', Hex(0x2ec4c8), Hex(0x1b9198), Hex(0x2ec4c8), Hex(0x1b9198), Hex(0xffb51e),
          Hex(0x20252e), HairStyle::None, Build::Bird, Mood::Talk, 1.0}},
    };
    return cast;
}

// Draws one eye centred on x, y for a head of radius r. Squash narrows it for the eye turned away
// from the viewer. Without detail, r and facing are ignored and the sizes are fixed in drawing
// units, and Hurt is the one mood that changes the shape.
void Eye(cairo_t* cr, const Look& look, double x, double y, double r, double squash, double facing,
         bool detail, Mood mood) {
    if (!detail) {
        // Sprite eyes: a tall dark oval with a pixel of light.
        if (mood == Mood::Hurt) {
            SetColor(cr, kInk);
            cairo_set_line_width(cr, 1.1);
            cairo_move_to(cr, x - 1.3, y - 1.4);
            cairo_line_to(cr, x + 1.3, y + 1.4);
            cairo_move_to(cr, x + 1.3, y - 1.4);
            cairo_line_to(cr, x - 1.3, y + 1.4);
            cairo_stroke(cr);
            return;
        }
        Ellipse(cr, x, y, 0.95 * squash, 1.7);
        Fill(cr, kInk);
        // Clears the path so that nothing of this oval can join the next shape.
        cairo_new_path(cr);
        return;
    }
    // Half-width and half-height follow the head: with r = 100 and no squash the eye is 34 wide
    // and 46 high.
    const double rx = 0.17 * r * squash, ry = 0.23 * r;
    if (mood == Mood::Calm) {  // closed, smiling eyes
        SetColor(cr, kInk);
        cairo_set_line_width(cr, 0.045 * r);
        // Cairo's y axis points down, so going from -0.2 backwards to about -2.94 passes over the
        // top and gives an arch.
        cairo_arc_negative(cr, x, y + ry * 0.3, rx, -0.2, -M_PI + 0.2);
        cairo_stroke(cr);
        return;
    }
    Ellipse(cr, x, y, rx, ry);
    FillStroke(cr, kWhite, 0.03 * r);
    // The iris slides towards the side the face is turned to, by up to 0.3 of the eye's half-width
    // when facing is 1 or -1.
    const double ix = x + facing * rx * 0.3;
    // The iris has to be clipped to the white: at full facing it reaches 0.3 + 0.78 = 1.08
    // half-widths from the centre, past the eye's edge.
    cairo_save(cr);
    Ellipse(cr, x, y, rx, ry);
    cairo_clip(cr);
    Ellipse(cr, ix, y + ry * 0.12, rx * 0.78, ry * 0.8);
    // The gradient spans the whole eye rather than the iris, dark under the lid and light at the
    // bottom.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - ry, 0, y + ry);
    const Rgb top = Darker(look.iris, 0.35), bottom = Lighter(look.iris, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the source, so this releases just the one created
    // here.
    cairo_pattern_destroy(p);
    Ellipse(cr, ix, y + ry * 0.12, rx * 0.38, ry * 0.42);
    Fill(cr, kInk);
    cairo_new_path(cr);
    // Both highlights keep the same offsets from the iris whichever way the face turns, the large
    // one at the upper left and the small one at the lower right, so the light seems to come from
    // one place.
    Ellipse(cr, ix - rx * 0.3, y - ry * 0.3, rx * 0.24, ry * 0.2);
    Fill(cr, kWhite);
    cairo_new_path(cr);
    Ellipse(cr, ix + rx * 0.28, y + ry * 0.35, rx * 0.12, ry * 0.1);
    Fill(cr, kWhite);
    cairo_new_path(cr);
    cairo_restore(cr);
    // upper lid
    SetColor(cr, kInk);
    // The lid is stroked after the clip is lifted, since it lies partly outside the white. With
    // squash at most 1 the height term wins the max, about 0.22 * r against 0.17 * r, so the far
    // eye's lid is not narrowed.
    cairo_set_line_width(cr, 0.06 * r);
    cairo_arc(cr, x, y + ry * 0.15, std::max(rx, ry * 0.95), -M_PI + 0.35, -0.35);
    cairo_stroke(cr);
}

// Tilt raises the left end and lowers the right end by the same 0.05 * r. That puts the inner end
// lower on the left brow alone, so the caller has to flip the sign for the right one.
void Brow(cairo_t* cr, double x, double y, double r, double tilt, Rgb color) {
    // tilt > 0: inner end lower (determined / angry)
    SetColor(cr, color);
    cairo_set_line_width(cr, 0.065 * r);
    cairo_move_to(cr, x - 0.16 * r, y - tilt * 0.05 * r);
    cairo_curve_to(cr, x - 0.05 * r, y - 0.06 * r, x + 0.05 * r, y - 0.06 * r, x + 0.16 * r,
                   y + tilt * 0.05 * r);
    cairo_stroke(cr);
}

// Draws the mouth around x, y. Sprites get a dot or a short line of fixed size; the detailed
// version picks a shape by mood and scales it with r. Masked draws nothing in either case, as the
// hood's mask takes the mouth's place.
void Mouth(cairo_t* cr, double x, double y, double r, Mood mood, bool detail) {
    const double lw = detail ? 0.045 * r : 0.9;
    SetColor(cr, kInk);
    cairo_set_line_width(cr, lw);
    if (!detail) {
        if (mood == Mood::Masked) return;
        // Open-mouthed moods become a filled dot, fully round when hurt and slightly flattened
        // otherwise.
        if (mood == Mood::Hurt || mood == Mood::Cheer || mood == Mood::Fangs) {
            Ellipse(cr, x, y, 1.3, mood == Mood::Hurt ? 1.3 : 1.0);
            Fill(cr, kInk);
            cairo_new_path(cr);
        } else {
            cairo_move_to(cr, x - 1.4, y - 0.3);
            cairo_line_to(cr, x + 1.4, y - 0.3);
            cairo_stroke(cr);
        }
        return;
    }
    switch (mood) {
        case Mood::Grin:
        case Mood::Fangs: {
            // Both moods share one outline; the fanged one is wider, 0.68 * r across against 0.52
            // * r.
            const double w = mood == Mood::Fangs ? 0.34 * r : 0.26 * r;
            cairo_move_to(cr, x - w, y - 0.04 * r);
            cairo_curve_to(cr, x - w * 0.6, y + 0.22 * r, x + w * 0.6, y + 0.22 * r, x + w,
                           y - 0.04 * r);
            cairo_close_path(cr);
            FillStroke(cr, Hex(0x8a2430), lw);
            // teeth
            cairo_save(cr);
            // The same outline is traced again, this time as a clip that keeps the teeth inside
            // the lips. A change to the curve above has to be made here too.
            cairo_move_to(cr, x - w, y - 0.04 * r);
            cairo_curve_to(cr, x - w * 0.6, y + 0.22 * r, x + w * 0.6, y + 0.22 * r, x + w,
                           y - 0.04 * r);
            cairo_close_path(cr);
            cairo_clip(cr);
            // The band starts 0.02 * r above the mouth's upper edge so that no gap shows there;
            // the clip leaves a strip 0.05 * r high.
            cairo_rectangle(cr, x - w, y - 0.06 * r, 2 * w, 0.07 * r);
            Fill(cr, kWhite);
            cairo_new_path(cr);
            if (mood == Mood::Fangs) {
                for (double s : {-1.0, 1.0}) {
                    cairo_move_to(cr, x + s * w * 0.55 - 0.05 * r, y);
                    cairo_line_to(cr, x + s * w * 0.55, y + 0.1 * r);
                    cairo_line_to(cr, x + s * w * 0.55 + 0.05 * r, y);
                    Fill(cr, kWhite);
                    cairo_new_path(cr);
                }
            }
            cairo_restore(cr);
            break;
        }
        case Mood::Cheer:
        case Mood::Talk:
        case Mood::Hurt: {
            Ellipse(cr, x, y + 0.04 * r, mood == Mood::Talk ? 0.09 * r : 0.13 * r,
                    mood == Mood::Talk ? 0.07 * r : 0.11 * r);
            FillStroke(cr, Hex(0x8a2430), lw);
            break;
        }
        case Mood::Smile:
        case Mood::Calm:
        case Mood::Guard:
            // Running backwards from pi - 0.5 to 0.5 passes pi / 2, which is the bottom with y
            // pointing down, so the arc curves like a smile. Raising the centre by 0.12 * r puts
            // its lowest point 0.04 * r below y.
            cairo_arc_negative(cr, x, y - 0.12 * r, 0.16 * r, M_PI - 0.5, 0.5);
            cairo_stroke(cr);
            break;
        case Mood::Masked:
            break;
    }
}

// Hair and headwear drawn behind the head.
void BackHair(cairo_t* cr, const Look& l, double cx, double cy, double r, double facing,
              double lw) {
    // A facing of exactly 0 counts as turned left, which puts the back on the right.
    const double back = facing > 0 ? -1 : 1;  // the side away from the face
    switch (l.hairStyle) {
        case HairStyle::Spiky: {
            cairo_new_path(cr);
            const int spikes = 7;
            for (int i = 0; i <= spikes; ++i) {
                // The angles run over the top of the head from just past the left side to just
                // before the right. Even steps reach out to 1.55 * r and odd ones fall back to r,
                // giving four tips. The last term turns the whole crown a little towards the back
                // of the head.
                const double a = M_PI + 0.15 + i * (M_PI - 0.3) / spikes + back * 0.1;
                const double ro = r * (i % 2 == 0 ? 1.55 : 1.0);
                cairo_line_to(cr, cx + ro * std::cos(a) + back * 0.08 * r,
                              cy - 0.05 * r + ro * std::sin(a));
            }
            cairo_line_to(cr, cx + back * 0.9 * r, cy + 0.3 * r);
            cairo_line_to(cr, cx - back * 0.6 * r, cy + 0.1 * r);
            cairo_close_path(cr);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            break;
        }
        case HairStyle::Ponytail: {
            cairo_new_path(cr);
            // Tail root, high on the back of the head. Every x offset below is multiplied by back,
            // so the tail flips sides with the facing.
            const double px = cx + back * 0.95 * r, py = cy - 0.35 * r;
            cairo_move_to(cr, px - back * 0.15 * r, py - 0.2 * r);
            cairo_curve_to(cr, px + back * 0.8 * r, py - 0.3 * r, px + back * 0.9 * r, py + 0.9 * r,
                           px + back * 0.35 * r, py + 1.45 * r);
            cairo_curve_to(cr, px + back * 0.35 * r, py + 0.8 * r, px, py + 0.4 * r,
                           px - back * 0.1 * r, py + 0.25 * r);
            cairo_close_path(cr);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            // hair behind the head, down to the jaw
            Ellipse(cr, cx + back * 0.1 * r, cy + 0.05 * r, r * 1.08, r * 1.05);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            break;
        }
        // The hood's outer shape, which the face is later drawn over; FrontHair adds the part that
        // frames the opening.
        case HairStyle::Hood: {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 1.15 * r, cy + 0.6 * r);
            cairo_curve_to(cr, cx - 1.35 * r, cy - 1.2 * r, cx + 1.1 * r, cy - 1.55 * r,
                           cx + 1.2 * r, cy + 0.2 * r);
            cairo_line_to(cr, cx + 1.1 * r + back * 0.3 * r, cy + 0.9 * r);
            cairo_close_path(cr);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            break;
        }
        case HairStyle::Buns: {
            for (double s : {-1.0, 1.0}) {
                Ellipse(cr, cx + s * 0.72 * r, cy - 0.78 * r, 0.4 * r, 0.4 * r);
                FillShadeStroke(cr, l.hair, l.hairShade, lw);
            }
            // This ellipse is slightly larger than the head, so a rim of hair stays visible once
            // the skin is painted over it.
            Ellipse(cr, cx, cy + 0.05 * r, r * 1.06, r * 1.02);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            break;
        }
        case HairStyle::Elder: {
            Ellipse(cr, cx + back * 0.15 * r, cy + 0.1 * r, r * 1.05, r * 0.95);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            break;
        }
        case HairStyle::Horns: {
            // horns come out of the sides of the head, curving outwards and up like a bull's
            for (double s : {-1.0, 1.0}) {
                cairo_new_path(cr);
                // The horn's root lies inside the head circle and is hidden by the skin drawn
                // later. Multiplying the x offsets by s mirrors the horn to the other side.
                cairo_move_to(cr, cx + s * 0.5 * r, cy - 0.8 * r);
                cairo_curve_to(cr, cx + s * 0.95 * r, cy - 0.95 * r, cx + s * 1.2 * r,
                               cy - 0.95 * r, cx + s * 1.38 * r, cy - 1.12 * r);
                cairo_curve_to(cr, cx + s * 1.32 * r, cy - 0.7 * r, cx + s * 1.1 * r, cy - 0.45 * r,
                               cx + s * 0.8 * r, cy - 0.4 * r);
                cairo_close_path(cr);
                FillShadeStroke(cr, kHorn, Hex(0xb8a478), lw);
            }
            break;
        }
        case HairStyle::None:
            break;
    }
}

// Draws what lies over the face: fringes, bands, the mask, the beard and the hat. It has to run
// after the eyes and mouth, because several styles cover part of them on purpose.
void FrontHair(cairo_t* cr, const Look& l, double cx, double cy, double r, double facing,
               double lw) {
    // The centre of the turned face, computed as in DrawHead; the two must agree or the hood
    // opening and the beard would sit beside the features.
    const double fx = cx + facing * 0.18 * r;
    switch (l.hairStyle) {
        case HairStyle::Spiky: {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 1.02 * r, cy - 0.05 * r);
            cairo_curve_to(cr, cx - 1.05 * r, cy - 1.42 * r, cx + 1.05 * r, cy - 1.46 * r,
                           cx + 1.02 * r, cy - 0.05 * r);
            // fringe of spikes over the forehead, pointing down
            const int n = 5;
            for (int i = n; i >= 0; --i) {
                // The hairline ended at the right edge, so the points run back from right to left,
                // 0.4 * r apart: i = 5 gives cx + r and i = 0 gives cx - r. Odd points hang lower
                // and form the tips, and the sine makes their lengths uneven.
                const double x = cx + 1.0 * r - i * 0 - (n - i) * (2.0 * r / n);
                const double y =
                    (i % 2 == 0) ? cy - 0.28 * r : cy - 0.05 * r + 0.1 * r * std::sin(i);
                cairo_line_to(cr, x, y);
            }
            cairo_close_path(cr);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            // headband across the forehead, tails behind
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 1.0 * r, cy - 0.36 * r);
            cairo_curve_to(cr, cx - 0.4 * r, cy - 0.55 * r, cx + 0.4 * r, cy - 0.55 * r,
                           cx + 1.0 * r, cy - 0.36 * r);
            SetColor(cr, kInk);
            // The band is one curve stroked twice: first wide in ink, then narrower in the accent
            // colour, which leaves an outline on both sides. For a sprite head with r = 9.3 and lw
            // = 1.25 the widths are about 2.65 and 0.65. The lower limit of 0.6 keeps the colour
            // visible on smaller heads, and the first stroke must preserve the path for the
            // second.
            cairo_set_line_width(cr, 0.15 * r + lw);
            cairo_stroke_preserve(cr);
            SetColor(cr, l.accent);
            cairo_set_line_width(cr, std::max(0.6, 0.15 * r - lw * 0.6));
            cairo_stroke(cr);
            const double back = facing > 0 ? -1 : 1;
            cairo_new_path(cr);
            // The band's loose end, on the side away from the face.
            cairo_move_to(cr, cx + back * 0.95 * r, cy - 0.45 * r);
            cairo_line_to(cr, cx + back * 1.6 * r, cy - 0.2 * r);
            cairo_line_to(cr, cx + back * 1.45 * r, cy + 0.05 * r);
            cairo_close_path(cr);
            FillStroke(cr, l.accent, lw);
            break;
        }
        case HairStyle::Ponytail: {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 1.05 * r, cy + 0.25 * r);
            cairo_curve_to(cr, cx - 1.15 * r, cy - 1.5 * r, cx + 1.15 * r, cy - 1.5 * r,
                           cx + 1.05 * r, cy + 0.25 * r);
            cairo_curve_to(cr, cx + 0.9 * r, cy - 0.2 * r, cx + 0.6 * r, cy - 0.35 * r,
                           fx + 0.2 * r, cy - 0.42 * r);
            // The fringe dips to a point at the face's centre line, so the parting turns with the
            // head.
            cairo_line_to(cr, fx, cy - 0.2 * r);
            cairo_line_to(cr, fx - 0.25 * r, cy - 0.45 * r);
            cairo_curve_to(cr, cx - 0.7 * r, cy - 0.35 * r, cx - 0.95 * r, cy - 0.1 * r,
                           cx - 1.05 * r, cy + 0.25 * r);
            cairo_close_path(cr);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            // ribbon
            const double back = facing > 0 ? -1 : 1;
            const double rx = cx + back * 0.62 * r, ry = cy - 0.85 * r;
            for (double s : {-1.0, 1.0}) {
                cairo_new_path(cr);
                // Each half of the bow is a triangle with its tip on the same knot point.
                cairo_move_to(cr, rx, ry);
                cairo_line_to(cr, rx + s * 0.3 * r, ry - 0.22 * r);
                cairo_line_to(cr, rx + s * 0.3 * r, ry + 0.22 * r);
                cairo_close_path(cr);
                FillStroke(cr, l.accent, lw);
            }
            break;
        }
        case HairStyle::Hood: {
            // the hood's opening frames the face; a mask covers the mouth
            cairo_new_path(cr);
            cairo_save(cr);
            // Limits the hood's fill to the head disc plus half an outline, so the rectangle below
            // can be larger than the head without spilling over its surroundings.
            Ellipse(cr, cx, cy, 1.0 * r + lw / 2, 1.0 * r + lw / 2);
            cairo_clip(cr);
            // With the even-odd rule the ellipse inside the rectangle becomes a hole, so the hair
            // colour covers everything but the face. This needs both shapes on one path, with
            // Ellipse adding to it rather than starting afresh.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_rectangle(cr, cx - 1.6 * r, cy - 1.7 * r, 3.2 * r, 3.0 * r);
            Ellipse(cr, fx, cy + 0.12 * r, 0.82 * r, 0.72 * r);
            Fill(cr, l.hair);
            cairo_new_path(cr);
            cairo_restore(cr);
            // Later fills count on the winding rule, under which overlapping shapes do not punch
            // holes in each other.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_new_path(cr);
            Ellipse(cr, fx, cy + 0.12 * r, 0.82 * r, 0.72 * r);
            SetColor(cr, kInk);
            cairo_set_line_width(cr, lw);
            cairo_stroke(cr);
            // mask over the lower face
            cairo_save(cr);
            // The mask is cut to the same opening, so it fills the hole from 0.38 * r below the
            // head's centre down to the opening's lower edge at 0.84 * r.
            Ellipse(cr, fx, cy + 0.12 * r, 0.82 * r, 0.72 * r);
            cairo_clip(cr);
            cairo_rectangle(cr, cx - 1.2 * r, cy + 0.38 * r, 2.4 * r, r);
            FillStroke(cr, Hex(0x4a4a58), lw);
            cairo_restore(cr);
            // The fill above covered the head's outline, so it is stroked again.
            Ellipse(cr, cx, cy, r, r);
            SetColor(cr, kInk);
            cairo_set_line_width(cr, lw);
            cairo_stroke(cr);
            break;
        }
        case HairStyle::Horns: {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 1.02 * r, cy);
            cairo_curve_to(cr, cx - 1.05 * r, cy - 1.42 * r, cx + 1.05 * r, cy - 1.42 * r,
                           cx + 1.02 * r, cy);
            for (int i = 0; i <= 6; ++i) {
                // Seven points, r / 3 apart and again from right to left, make a zigzag; the even
                // ones hang lower and are the tips.
                const double x = cx + 1.0 * r - i * (2.0 * r / 6);
                cairo_line_to(cr, x, (i % 2 == 0) ? cy - 0.35 * r : cy - 0.6 * r);
            }
            cairo_close_path(cr);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            break;
        }
        case HairStyle::Buns: {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 1.04 * r, cy + 0.1 * r);
            cairo_curve_to(cr, cx - 1.1 * r, cy - 1.45 * r, cx + 1.1 * r, cy - 1.45 * r,
                           cx + 1.04 * r, cy + 0.1 * r);
            // A straight edge between these two points gives a blunt fringe 0.3 * r above the
            // head's centre.
            cairo_line_to(cr, cx + 0.85 * r, cy - 0.3 * r);
            cairo_line_to(cr, cx - 0.85 * r, cy - 0.3 * r);
            cairo_close_path(cr);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            for (double s : {-1.0, 1.0}) {  // hair ties on the buns
                Ellipse(cr, cx + s * 0.55 * r, cy - 0.55 * r, 0.12 * r, 0.12 * r);
                FillStroke(cr, l.accent, lw * 0.8);
            }
            break;
        }
        case HairStyle::Elder: {
            // beard
            cairo_new_path(cr);
            // The beard is fixed to both sides of the head, but its tip follows the face's centre
            // line, so it swings with the facing. Its sagging upper edge leaves the eyes free.
            cairo_move_to(cr, cx - 0.85 * r, cy + 0.1 * r);
            cairo_curve_to(cr, cx - 0.8 * r, cy + 1.3 * r, fx - 0.1 * r, cy + 1.6 * r, fx,
                           cy + 1.65 * r);
            cairo_curve_to(cr, fx + 0.1 * r, cy + 1.6 * r, cx + 0.8 * r, cy + 1.3 * r,
                           cx + 0.85 * r, cy + 0.1 * r);
            cairo_curve_to(cr, cx + 0.4 * r, cy + 0.45 * r, cx - 0.4 * r, cy + 0.45 * r,
                           cx - 0.85 * r, cy + 0.1 * r);
            cairo_close_path(cr);
            FillShadeStroke(cr, l.hair, l.hairShade, lw);
            // moustache
            for (double s : {-1.0, 1.0}) {
                // Two flat ellipses that overlap at the centre line, since each is wider than its
                // offset: 0.24 * r against 0.2 * r.
                Ellipse(cr, fx + s * 0.2 * r, cy + 0.42 * r, 0.24 * r, 0.1 * r);
                FillStroke(cr, l.hair, lw * 0.8);
            }
            // pointed hat with a brim
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 0.95 * r, cy - 0.5 * r);
            cairo_curve_to(cr, cx - 0.5 * r, cy - 1.2 * r, cx + 0.1 * r, cy - 1.9 * r,
                           cx + 0.75 * r, cy - 2.05 * r);
            cairo_curve_to(cr, cx + 0.55 * r, cy - 1.5 * r, cx + 0.7 * r, cy - 1.0 * r,
                           cx + 0.95 * r, cy - 0.5 * r);
            cairo_close_path(cr);
            FillShadeStroke(cr, l.main, l.shade, lw);
            // The brim is centred on the cone's base line and drawn after it, which hides the
            // seam. It reaches 1.35 * r to each side where the cone ends at 0.95 * r.
            Ellipse(cr, cx, cy - 0.5 * r, 1.35 * r, 0.24 * r);
            FillShadeStroke(cr, l.main, l.shade, lw);
            Star(cr, cx + 0.1 * r, cy - 1.05 * r, 0.2 * r, 0.09 * r, 5);
            FillStroke(cr, l.accent, lw * 0.6);
            break;
        }
        case HairStyle::None:
            break;
    }
}

}  // namespace

// An unknown letter throws std::out_of_range.
const Look& LookOf(char letter) {
    return Cast().at(letter);
}

// Paints one human head, centred on cx, cy. The order matters: back hair, skin, cheeks, eyes and
// brows, mouth, front hair, each covering part of what came before.
void DrawHead(cairo_t* cr, const Look& look, double cx, double cy, double r, double facing,
              bool detail, Mood mood) {
    // Detailed outlines scale with the head; sprites keep a fixed width so that lines do not
    // vanish on a small head.
    const double lw = detail ? 0.045 * r : 1.25;
    BackHair(cr, look, cx, cy, r, facing, lw);
    Ellipse(cr, cx, cy, r, r);
    FillShadeStroke(cr, kSkin, kSkinShade, lw, 0.45);
    // Turning the head is suggested by sliding the features sideways over an unchanged circle:
    // with r = 9.3 and facing -1 they move about 1.7 to the left.
    const double fx = cx + facing * 0.18 * r;
    const double ey = cy + 0.12 * r;
    const double sep = detail ? 0.36 * r : 0.3 * r;
    // Cheeks would sit at 0.42 * r, below the top of the hood's mask at 0.38 * r, so that style
    // does without them.
    if (detail && look.hairStyle != HairStyle::Hood) {
        for (double s : {-1.0, 1.0}) {
            Ellipse(cr, fx + s * 0.55 * r, cy + 0.42 * r, 0.13 * r, 0.07 * r);
            Fill(cr, Hex(0xff8fa0), 0.45);
            cairo_new_path(cr);
        }
    }
    for (double s : {-1.0, 1.0}) {
        // The far eye is the right one when facing left and the left one when facing right; with
        // facing 0 neither is. It is narrowed to 0.75 at full turn and to about 0.86 at the
        // portrait's 0.55.
        const bool far = (facing < 0 && s > 0) || (facing > 0 && s < 0);
        const double squash = far ? 1 - 0.25 * std::fabs(facing) : 1.0;
        Eye(cr, look, fx + s * sep, ey, r, squash, facing, detail, mood);
        if (detail && mood != Mood::Calm) {
            // Moods without a case here, such as Cheer and Talk, keep level brows.
            double tilt = 0;
            if (mood == Mood::Grin || mood == Mood::Masked || mood == Mood::Fangs ||
                mood == Mood::Guard)
                tilt = 1;
            if (mood == Mood::Hurt || mood == Mood::Smile) tilt = -0.8;
            // Multiplying by -s mirrors the tilt. With tilt 1 the left brow gets 1 and the right
            // one -1, which lowers both inner ends; with -0.8 both inner ends rise. The elder's
            // brows use the hair shade, while the others darken the hair colour.
            Brow(cr, fx + s * sep, ey - 0.38 * r, r, s * tilt * -1,
                 look.hairStyle == HairStyle::Elder ? look.hairShade : Darker(look.hair, 0.3));
        }
    }
    // The hood's mask and the elder's beard take the mouth's place, so no mouth is drawn for
    // either.
    if (look.hairStyle != HairStyle::Hood && look.hairStyle != HairStyle::Elder)
        Mouth(cr, fx, cy + (detail ? 0.55 : 0.58) * r, r, mood, detail);
    FrontHair(cr, look, cx, cy, r, facing, lw);
}

namespace {

// Draws a character that is one big eye with wings, used for both the figure and the portrait.
// Wings come first so that the body covers their roots. The eye and mouth shift with facing, and
// the iris shifts further within the eye.
void DrawEyeball(cairo_t* cr, const Look& l, double cx, double cy, double r, double facing,
                 bool detail, Mood mood) {
    const double lw = detail ? 0.04 * r : 1.25;
    // little wings behind the body
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + s * 0.7 * r, cy - 0.2 * r);
        cairo_line_to(cr, cx + s * 1.35 * r, cy - 0.75 * r);
        cairo_line_to(cr, cx + s * 1.2 * r, cy - 0.25 * r);
        cairo_line_to(cr, cx + s * 1.4 * r, cy - 0.05 * r);
        cairo_line_to(cr, cx + s * 1.1 * r, cy + 0.1 * r);
        cairo_line_to(cr, cx + s * 0.8 * r, cy + 0.35 * r);
        cairo_close_path(cr);
        FillShadeStroke(cr, Hex(0x7a2bd1), Hex(0x5a1ea0), lw);
    }
    Ellipse(cr, cx, cy, r, r);
    FillShadeStroke(cr, l.main, l.shade, lw, 0.45);
    // the great eye
    const double ex = cx + facing * 0.18 * r, ey = cy - 0.1 * r, er = 0.58 * r;
    Ellipse(cr, ex, ey, er, er);
    FillStroke(cr, kWhite, lw);
    if (mood == Mood::Hurt) {
        SetColor(cr, kInk);
        cairo_set_line_width(cr, detail ? 0.08 * r : 1.2);
        // A shallow V in place of the iris: the ends lie 0.3 * er above the eye's centre and the
        // middle 0.1 * er below it.
        cairo_move_to(cr, ex - er * 0.6, ey - er * 0.3);
        cairo_line_to(cr, ex, ey + er * 0.1);
        cairo_line_to(cr, ex + er * 0.6, ey - er * 0.3);
        cairo_stroke(cr);
    } else {
        // No clip is needed here, unlike in Eye: at full facing the iris reaches 0.3 + 0.55 = 0.85
        // of the eye's radius and stays inside the white.
        const double ix = ex + facing * er * 0.3;
        Ellipse(cr, ix, ey, er * 0.55, er * 0.55);
        Fill(cr, l.iris);
        cairo_new_path(cr);
        Ellipse(cr, ix, ey, er * 0.27, er * 0.27);
        Fill(cr, kInk);
        cairo_new_path(cr);
        Ellipse(cr, ix - er * 0.2, ey - er * 0.22, er * 0.14, er * 0.14);
        Fill(cr, kWhite);
        cairo_new_path(cr);
    }
    if (detail) {  // lashes
        SetColor(cr, kInk);
        cairo_set_line_width(cr, 0.04 * r);
        for (int i = -2; i <= 2; ++i) {
            // Five lashes fan out around straight up, 0.35 radians or about 20 degrees apart, from
            // the eye's edge to 1.3 times its radius.
            const double a = -M_PI / 2 + i * 0.35;
            cairo_move_to(cr, ex + er * std::cos(a), ey + er * std::sin(a));
            cairo_line_to(cr, ex + er * 1.3 * std::cos(a), ey + er * 1.3 * std::sin(a));
        }
        cairo_stroke(cr);
    }
    // small mouth under the eye
    SetColor(cr, kInk);
    cairo_set_line_width(cr, detail ? 0.05 * r : 1.0);
    cairo_arc_negative(cr, ex, cy + 0.55 * r, detail ? 0.16 * r : 2.0, M_PI - 0.5, 0.5);
    cairo_stroke(cr);
}

// Takes neither facing nor mood: the bird has one pose, looking right with its beak open. Its line
// width always scales with r, as DrawPortrait is the sole caller.
void DrawBird(cairo_t* cr, const Look& l, double cx, double cy, double r) {
    const double lw = 0.04 * r;
    // tail feathers and crest
    for (int i = -1; i <= 1; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 0.1 * r, cy - 0.85 * r);
        // The middle feather rises to 1.45 * r and the outer two to 1.3 * r. Their roots lie
        // inside the body, which is painted next and covers them.
        cairo_line_to(cr, cx - 0.25 * r + i * 0.25 * r, cy - 1.45 * r + std::abs(i) * 0.15 * r);
        cairo_line_to(cr, cx + 0.15 * r + i * 0.1 * r, cy - 0.8 * r);
        cairo_close_path(cr);
        FillStroke(cr, l.accent, lw);
    }
    Ellipse(cr, cx, cy, r, r * 0.95);
    FillShadeStroke(cr, l.main, l.shade, lw, 0.45);
    // white face and belly
    Ellipse(cr, cx + 0.25 * r, cy + 0.1 * r, 0.6 * r, 0.65 * r);
    Fill(cr, Hex(0xf4fbff));
    cairo_new_path(cr);
    // wing
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 0.75 * r, cy);
    cairo_curve_to(cr, cx - 0.8 * r, cy + 0.7 * r, cx - 0.2 * r, cy + 0.9 * r, cx - 0.05 * r,
                   cy + 0.75 * r);
    cairo_curve_to(cr, cx - 0.35 * r, cy + 0.5 * r, cx - 0.4 * r, cy + 0.1 * r, cx - 0.75 * r, cy);
    FillStroke(cr, l.shade, lw);
    // eyes, looking right
    for (double s : {0.0, 1.0}) {
        // The offsets are not symmetric: the eyes sit at 0.05 * r and 0.5 * r, both right of the
        // centre, to turn the face that way.
        const double ex = cx + 0.05 * r + s * 0.45 * r, ey = cy - 0.15 * r;
        Ellipse(cr, ex, ey, 0.13 * r, 0.17 * r);
        Fill(cr, kInk);
        cairo_new_path(cr);
        Ellipse(cr, ex + 0.04 * r, ey - 0.06 * r, 0.05 * r, 0.05 * r);
        Fill(cr, kWhite);
        cairo_new_path(cr);
    }
    // beak, open as if talking
    cairo_new_path(cr);
    const double bx = cx + 0.3 * r, by = cy + 0.12 * r;
    cairo_move_to(cr, bx - 0.15 * r, by);
    cairo_line_to(cr, bx + 0.45 * r, by + 0.02 * r);
    cairo_line_to(cr, bx + 0.05 * r, by + 0.12 * r);
    cairo_close_path(cr);
    FillStroke(cr, l.accent, lw);
    cairo_new_path(cr);
    // The lower half starts just beneath the upper one and drops away, and the space between them
    // reads as an open beak.
    cairo_move_to(cr, bx - 0.12 * r, by + 0.14 * r);
    cairo_line_to(cr, bx + 0.3 * r, by + 0.2 * r);
    cairo_line_to(cr, bx - 0.02 * r, by + 0.3 * r);
    cairo_close_path(cr);
    FillStroke(cr, Darker(l.accent, 0.2), lw);
    // cheek
    Ellipse(cr, cx + 0.72 * r, cy + 0.18 * r, 0.1 * r, 0.07 * r);
    Fill(cr, Hex(0xff8fa0), 0.6);
    cairo_new_path(cr);
}

}  // namespace

// Draws a standing figure facing left, in fixed units centred on x = 17 with the shoes near y =
// 38; the caller has to set up any scaling and placement. The eyeball has a branch of its own, and
// every other build gets the human body.
void DrawFigure(cairo_t* cr, const Look& l, Mood mood, bool detail) {
    // Drawn large (cards, title) the figure gets finer lines and the portrait's eyes.
    const double lw = detail ? 0.7 : 1.25;
    if (l.build == Build::Eyeball) {
        // feet
        for (double x : {12.0, 21.0}) {
            Ellipse(cr, x, 37.2, 3.4, 2.2);
            FillStroke(cr, l.shade, lw);
        }
        DrawEyeball(cr, l, 17, 21, 13.2, -1, detail, mood);
        return;
    }
    // Bulk widens the torso and moves the arms outwards around x = 17, while legs and head stay as
    // they are. At 1.0 the torso spans 10 to 24, at 1.2 it spans 8.6 to 25.4.
    const double b = l.bulk;
    const Rgb trousers = Darker(l.main, 0.5);
    // back arm
    Ellipse(cr, 17 + 7.5 * b, 25, 2.8, 4.2);
    FillStroke(cr, l.shade, lw);
    // legs and shoes
    for (double x : {13.0, 20.0}) {
        RoundedRect(cr, x - 2.3, 29, 4.6, 8, 1.5);
        FillStroke(cr, trousers, lw);
        // Shoes are set 0.8 to the left of the legs, so the toes point the way the figure faces.
        Ellipse(cr, x - 0.8, 37.8, 3.3, 1.8);
        FillStroke(cr, l.hairStyle == HairStyle::Elder ? l.shade : Hex(0x3b3340), lw);
    }
    // torso (robes flare out for the elder)
    if (l.hairStyle == HairStyle::Elder) {
        cairo_new_path(cr);
        cairo_move_to(cr, 12, 19);
        cairo_line_to(cr, 22, 19);
        cairo_line_to(cr, 26, 36);
        cairo_line_to(cr, 8, 36);
        cairo_close_path(cr);
        FillShadeStroke(cr, l.main, l.shade, lw);
    } else {
        RoundedRect(cr, 17 - 7 * b, 18.5, 14 * b, 13, 3.5);
        FillShadeStroke(cr, l.main, l.shade, lw);
        // The belt is inset by 0.8 on each side to leave the torso's outline showing.
        cairo_rectangle(cr, 17 - 7 * b + 0.8, 27, 14 * b - 1.6, 2.2);
        Fill(cr, l.hairStyle == HairStyle::Hood ? Hex(0x5a5a68) : Darker(l.main, 0.55));
        cairo_new_path(cr);
    }
    // scarf for the hooded one, flying behind
    if (l.hairStyle == HairStyle::Hood) {
        cairo_new_path(cr);
        // Fixed coordinates: the ends trail to the right because the figure faces left.
        cairo_move_to(cr, 11, 18.5);
        cairo_line_to(cr, 24, 18.5);
        cairo_line_to(cr, 33, 16);
        cairo_line_to(cr, 31, 21);
        cairo_line_to(cr, 24, 22);
        cairo_line_to(cr, 11, 22);
        cairo_close_path(cr);
        FillStroke(cr, l.accent, lw);
    }
    // front arm and hand
    if (mood == Mood::Guard) {
        // The guarding arm is raised in front of the chest at a fixed place, so bulk does not move
        // it.
        Ellipse(cr, 9.5, 21.5, 3.2, 3.2);
        FillStroke(cr, l.main, lw);
        Ellipse(cr, 7, 19.5, 2.2, 2.2);
        FillStroke(cr, kSkin, lw);
    } else {
        Ellipse(cr, 17 - 7.3 * b, 24.5, 2.9, 4.3);
        FillStroke(cr, l.main, lw);
        Ellipse(cr, 17 - 7.6 * b, 28.8, 2.1, 2.1);
        FillStroke(cr, kSkin, lw);
    }
    // The head comes last because it overlaps the body: its lower edge is at 10.8 + 9.3 = 20.1,
    // below the torso's top at 18.5.
    DrawHead(cr, l, 17, 10.8, 9.3, -1, detail, mood);
}

// Draws a bust on a rounded panel of w by h. Everything between the panel and its border is
// clipped to the panel, so rays, shoulders and perch may run past the edges.
void DrawPortrait(cairo_t* cr, const Look& l, double w, double h, Mood mood) {
    // panel
    RoundedRect(cr, 2, 2, w - 4, h - 4, 16);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    const Rgb top = Lighter(l.main, 0.72), bottom = Lighter(l.main, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    // The path is kept through the fill and the clip so that one outline serves both, then dropped
    // before the rays are built.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    // soft rays behind the head
    for (int i = 0; i < 12; ++i) {
        // Rays start every 30 degrees and are about 13 degrees wide. Their length is a fixed 300
        // units, so they reach the border as long as no corner is farther than that from their
        // centre.
        const double a0 = i * M_PI / 6, a1 = a0 + M_PI / 14;
        cairo_move_to(cr, w / 2, h * 0.45);
        cairo_line_to(cr, w / 2 + 300 * std::cos(a0), h * 0.45 + 300 * std::sin(a0));
        cairo_line_to(cr, w / 2 + 300 * std::cos(a1), h * 0.45 + 300 * std::sin(a1));
        cairo_close_path(cr);
    }
    // All twelve wedges are filled as one path, in a single translucent pass.
    SetColor(cr, kWhite, 0.18);
    cairo_fill(cr);
    // Sizes depend on the height alone. For h = 200 the head has a radius of 58 and its centre at
    // y = 88.
    const double r = h * 0.29;
    const double cx = w / 2, cy = h * 0.44;
    if (l.build == Build::Eyeball) {
        DrawEyeball(cr, l, cx, cy + 0.15 * r, r * 1.35, 0.6, true, mood);
    } else if (l.build == Build::Bird) {
        // a perch and the bird on it
        cairo_rectangle(cr, 0, h * 0.86, w, 10);
        FillStroke(cr, Hex(0x8a5a34), 3);
        // The bird's size and offset bring its underside down to the perch: for h = 200 the body
        // ends near y = 171 and the perch begins at 172.
        DrawBird(cr, l, cx, cy + 0.25 * r, r * 1.25);
    } else {
        // shoulders and collar
        Ellipse(cr, cx, h + 0.25 * h, 0.5 * w * l.bulk, 0.5 * h);
        // The ellipse is centred below the panel, so just its upper part shows, as shoulders
        // starting at three quarters of the height.
        FillShadeStroke(cr, l.main, l.shade, 0.045 * r);
        // The neck runs from 0.7 * r to 1.3 * r below the head's centre; the head, drawn last,
        // hides its upper part.
        cairo_rectangle(cr, cx - 0.25 * r, cy + 0.7 * r, 0.5 * r, 0.6 * r);
        FillStroke(cr, kSkinShade, 0.045 * r);
        if (l.hairStyle == HairStyle::Hood) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 0.95 * r, cy + 0.95 * r);
            cairo_line_to(cr, cx + 0.95 * r, cy + 0.95 * r);
            cairo_line_to(cr, cx + 1.9 * r, cy + 0.8 * r);
            cairo_line_to(cr, cx + 1.7 * r, cy + 1.35 * r);
            cairo_line_to(cr, cx - 0.95 * r, cy + 1.35 * r);
            cairo_close_path(cr);
            FillStroke(cr, l.accent, 0.045 * r);
        } else {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 0.45 * r, cy + 1.0 * r);
            cairo_line_to(cr, cx, cy + 1.45 * r);
            cairo_line_to(cr, cx + 0.45 * r, cy + 1.0 * r);
            cairo_line_to(cr, cx + 0.3 * r, cy + 1.75 * r);
            cairo_line_to(cr, cx - 0.3 * r, cy + 1.75 * r);
            cairo_close_path(cr);
            FillStroke(cr, l.accent, 0.04 * r);
        }
        // Portraits look partly to the right, whereas figures face fully left.
        DrawHead(cr, l, cx, cy, r, 0.55, true, mood);
    }
    // The clip must be lifted before the border is drawn, or the outer half of its stroke would be
    // cut away. Four units wide on an outline inset by 2, the border ends exactly at the edges of
    // the w by h area.
    cairo_restore(cr);
    RoundedRect(cr, 2, 2, w - 4, h - 4, 16);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}
