// The cast: standing, hit and guarded pictures of the fighters (34x40, facing left), the story's
// two further characters, the boss, and the portraits of the dialogue scenes.
#include <cmath>

#include "characters.h"
#include "recipes.h"

using namespace art;

namespace {

// A look whose own mood is Masked keeps its mask; the others smile, whatever mood their look
// carries.
void Standing(Canvas& c, char letter) {
    DrawFigure(c.cr(), LookOf(letter),
               LookOf(letter).mood == Mood::Masked ? Mood::Masked : Mood::Smile);
}

// Hit: knocked back (leaning away from the way it faces), X eyes, a red flash and an impact star.
void Hit(Canvas& c, char letter) {
    cairo_t* cr = c.cr();
    // The figure goes into a group that starts transparent, so the red paint below tints the
    // figure's own pixels and leaves the picture around it clear.
    cairo_push_group(cr);
    cairo_save(cr);
    cairo_translate(cr, 17, 40);
    cairo_rotate(cr, 0.2);
    // The figure's point (17, 39), near the feet, is the pivot and lands on (17, 40). Turning 0.2
    // radians clockwise carries a point 30 pixels above it about 6 pixels to the right.
    cairo_translate(cr, -17, -39);
    DrawFigure(cr, LookOf(letter), Mood::Hurt);
    cairo_restore(cr);
    // ATOP keeps the alpha already in the group. The pop restores the state saved by the push, so
    // this operator does not reach the stars.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    SetColor(cr, Hex(0xff2a2a), 0.42);
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    Star(cr, 5.5, 7, 5.5, 2.3, 6, 0.2);
    FillStroke(cr, Hex(0xfff25a), 1.0);
    Star(cr, 29, 4, 3.2, 1.4, 5, 0.5);
    FillStroke(cr, kWhite, 0.9);
}

// Guarded: arms raised and a bright shield in front.
void Guard(Canvas& c, char letter) {
    cairo_t* cr = c.cr();
    DrawFigure(cr, LookOf(letter), Mood::Guard);
    cairo_new_path(cr);
    cairo_move_to(cr, 6.5, 2.5);
    cairo_curve_to(cr, -1.5, 12, -1.5, 28, 6.5, 37.5);
    // The way back bends less to the left, which leaves a crescent: at half height its outer edge
    // is at x 0.5 and its inner edge at 3.5.
    cairo_curve_to(cr, 2.5, 27, 2.5, 13, 6.5, 2.5);
    cairo_close_path(cr);
    FillStroke(cr, Hex(0x8ff0ff), 1.1, Hex(0x1c5e8a));
    cairo_new_path(cr);
    cairo_move_to(cr, 2.6, 12);
    cairo_curve_to(cr, 1.9, 18, 1.9, 22, 2.6, 28);
    SetColor(cr, kWhite);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// The boss: a black spiked orb with a burning face, drawn to turn (it spins in the battle).
void Boss(Canvas& c) {
    cairo_t* cr = c.cr();
    const double cx = 140, cy = 140;
    // spikes
    const int spikes = 14;
    for (int i = 0; i < spikes; ++i) {
        const double a = i * 2 * M_PI / spikes;
        // Spikes stand about 0.45 radians apart and are 0.32 wide at the base. Their base radius
        // of 110 lies under the body's 116, so the body drawn later covers the joint.
        const double a0 = a - 0.16, a1 = a + 0.16;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + 110 * std::cos(a0), cy + 110 * std::sin(a0));
        cairo_line_to(cr, cx + 138 * std::cos(a), cy + 138 * std::sin(a));
        cairo_line_to(cr, cx + 110 * std::cos(a1), cy + 110 * std::sin(a1));
        cairo_close_path(cr);
        FillShadeStroke(cr, Hex(0x3c3450), Hex(0x1c1828), 3);
        cairo_move_to(cr, cx + 114 * std::cos(a - 0.05), cy + 114 * std::sin(a - 0.05));
        cairo_line_to(cr, cx + 132 * std::cos(a), cy + 132 * std::sin(a));
        SetColor(cr, Hex(0xff4a6a));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // body with a violet rim light
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 35, cy - 40, 10, cx, cy, 118);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.30, 0.27, 0.40);
    cairo_pattern_add_color_stop_rgb(p, 0.7, 0.09, 0.08, 0.13);
    // The rim light starts on a circle of radius 10 + 0.93 * 108, about 110; the body ends at 116,
    // just inside the gradient's outer 118.
    cairo_pattern_add_color_stop_rgb(p, 0.93, 0.16, 0.08, 0.28);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.25, 0.85);
    cairo_arc(cr, cx, cy, 116, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // a ring of runes
    cairo_arc(cr, cx, cy, 96, 0, 2 * M_PI);
    SetColor(cr, Hex(0x6a3fb0), 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8 + 0.1;
        // The ring angle is also passed to Star, so the runes turn with their place on the ring.
        Star(cr, cx + 96 * std::cos(a), cy + 96 * std::sin(a), 6, 2.5, 4, a);
        Fill(cr, Hex(0xb98cff));
        cairo_new_path(cr);
    }
    // eyes: angular, glowing red
    for (double s : {-1.0, 1.0}) {
        Glow(cr, cx + s * 34, cy - 18, 34, Hex(0xff3030), 0.55);
        cairo_new_path(cr);
        // s mirrors the x offsets about the centre: this corner lands at x 128 for -1 and at 152
        // for 1.
        cairo_move_to(cr, cx + s * 12, cy - 10);
        cairo_line_to(cr, cx + s * 58, cy - 36);
        cairo_line_to(cr, cx + s * 50, cy - 6);
        cairo_close_path(cr);
        FillStroke(cr, Hex(0xff3a2a), 3);
        cairo_new_path(cr);
        cairo_move_to(cr, cx + s * 24, cy - 12);
        cairo_line_to(cr, cx + s * 46, cy - 24);
        cairo_line_to(cr, cx + s * 44, cy - 11);
        cairo_close_path(cr);
        Fill(cr, Hex(0xfff0a0));
        cairo_new_path(cr);
    }
    // jagged grin
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 56, cy + 30);
    for (int i = 0; i <= 8; ++i) {
        const double x = cx - 56 + i * 14;
        // Odd points drop 12 pixels for the zigzag, and the sine bows the edge by up to 10: point
        // 0 is at y 170, point 1 near 186, point 4 at 180.
        cairo_line_to(cr, x, cy + 30 + (i % 2 ? 12 : 0) + 10 * std::sin(i * M_PI / 8));
    }
    cairo_line_to(cr, cx + 40, cy + 62);
    cairo_curve_to(cr, cx + 10, cy + 78, cx - 10, cy + 78, cx - 40, cy + 62);
    cairo_close_path(cr);
    FillStroke(cr, Hex(0x5a0a1a), 3);
    for (int i = 0; i < 7; ++i) {
        const double x = cx - 42 + i * 14;
        cairo_new_path(cr);
        cairo_move_to(cr, x - 5, cy + 38 + 8 * std::sin((i + 0.5) * M_PI / 7));
        cairo_line_to(cr, x, cy + 50 + 8 * std::sin((i + 0.5) * M_PI / 7));
        cairo_line_to(cr, x + 5, cy + 38 + 8 * std::sin((i + 0.5) * M_PI / 7));
        cairo_close_path(cr);
        Fill(cr, kWhite);
        cairo_new_path(cr);
    }
    // highlight
    Ellipse(cr, cx - 52, cy - 66, 26, 12);
    SetColor(cr, kWhite, 0.25);
    cairo_fill(cr);
}

}  // namespace

void AddFighterPictures(std::vector<PictureRecipe>& out) {
    // The letter is captured by value because the recipe outlives the loop variable. 'Y' and 'E'
    // get a standing picture only; the second loop leaves them out.
    for (char letter : {'G', 'B', 'K', 'R', 'M', 'Y', 'E'})
        out.push_back({std::string(1, letter) + ".png", Edge::Hard,
                       [letter](Canvas& c) { Standing(c, letter); }});
    for (char letter : {'G', 'B', 'K', 'R', 'M'}) {
        out.push_back({std::string(1, letter) + "-M.png", Edge::Hard,
                       [letter](Canvas& c) { Hit(c, letter); }});
        out.push_back({std::string(1, letter) + "-Ma.png", Edge::Hard,
                       [letter](Canvas& c) { Guard(c, letter); }});
    }
    out.push_back({"black.png", Edge::Hard, Boss});
}

void AddPortraitPictures(std::vector<PictureRecipe>& out) {
    const struct {
        const char* file;
        char letter;
    } portraits[] = {{"gup.png", 'G'}, {"bup.png", 'B'}, {"kup.png", 'K'}, {"rup.png", 'R'},
                     {"jup.png", 'M'}, {"yup.png", 'Y'}, {"eup.png", 'E'}, {"bird.png", 'b'}};
    for (const auto& p : portraits) {
        // A copy of the letter is captured, since p refers to an array that ends with this
        // function. 'b' is a look of its own, distinct from 'B'.
        const char letter = p.letter;
        out.push_back({p.file, Edge::Hard, [letter](Canvas& c) {
                           DrawPortrait(c.cr(), LookOf(letter), c.width(), c.height(),
                                        LookOf(letter).mood);
                       }});
    }
}
