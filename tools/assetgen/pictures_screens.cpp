// Screens: the title with its menus, the selection screens' banners, name lists and character
// cards, the continue panel, the game-over picture and the dialogue box.
#include <cmath>
#include <string>

#include "characters.h"
#include "fighters/move_names.h"
#include "recipes.h"

using namespace art;

namespace {

const Rgb kPanel = Hex(0x1d2440);
const Rgb kPanelEdge = Hex(0x0c1022);
const Rgb kGold = Hex(0xffd23f);
const Rgb kGoldDeep = Hex(0xff8a1f);

// A dark rounded panel with a light rim: the menus and name lists.
void Panel(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // The 4 pixel outline reaches 2 pixels beyond the given box, so callers that fill a whole
    // canvas pass a box inset by 2. The radius must be more than 3, as the inner rim takes radius
    // - 3.
    RoundedRect(cr, x, y, w, h, radius);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.21, 0.40);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.09, 0.11, 0.22);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, kPanelEdge);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    RoundedRect(cr, x + 4, y + 4, w - 8, h - 8, radius - 3);
    SetColor(cr, Hex(0x7fa8ff), 0.55);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void Cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    // Offsets in units of 30 s pixels from (x, y), then a relative size. The first puff is the
    // centre, so (x, y) is not a corner.
    const double puffs[6][3] = {{0, 0, 1.0},      {0.9, -0.35, 0.8}, {1.7, 0.05, 0.75},
                                {-0.9, 0.1, 0.7}, {0.45, 0.3, 0.9},  {1.25, 0.35, 0.7}};
    for (const auto& p : puffs)
        Ellipse(cr, x + p[0] * 30 * s, y + p[1] * 30 * s, p[2] * 34 * s, p[2] * 28 * s);
    // The six puffs are filled as one path, so overlaps do not add up when alpha is below 1. The
    // second, smaller set is shifted up and to the left, which leaves this blue as shade at the
    // lower right.
    SetColor(cr, Hex(0xcfe6ff), alpha);
    cairo_fill(cr);
    for (const auto& p : puffs)
        Ellipse(cr, x + p[0] * 30 * s - 4 * s, y + p[1] * 30 * s - 5 * s, p[2] * 30 * s,
                p[2] * 24 * s);
    SetColor(cr, kWhite, alpha);
    cairo_fill(cr);
}

void FloatingIsland(cairo_t* cr, double x, double y, double w, Rgb top, Rgb rock) {
    cairo_new_path(cr);
    // (x, y) is the left end of the rock's flat top. The rock tapers to a point 0.55 w below the
    // middle: for w 120 that is 60 to the right and 66 down.
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_curve_to(cr, x + w * 0.85, y + w * 0.25, x + w * 0.6, y + w * 0.45, x + w * 0.5,
                   y + w * 0.55);
    cairo_curve_to(cr, x + w * 0.4, y + w * 0.45, x + w * 0.15, y + w * 0.25, x, y);
    cairo_close_path(cr);
    FillShadeStroke(cr, rock, Darker(rock, 0.25), 3);
    // The turf covers the rock's flat edge and juts out 4 pixels on both sides. Allow for that
    // beside the menus: the island at x 664 begins at 660, the one at 206 ends at 270.
    RoundedRect(cr, x - 4, y - 8, w + 8, 14, 7);
    FillShadeStroke(cr, top, Darker(top, 0.2), 3);
}

// The title, laid out around the menus drawn over it: the versus panel covers (300, 150) to
// (640, 410) and the one-player panel (300, 199) to (640, 399), so the logo and its subtitle stay
// above y 150 and the islands left of x 300 and right of x 640. The top menu's items sit on
// plates of their own: the "Story" plate lies wholly under either panel, so an open menu covers
// it cleanly and leaves "Versus" and "Exit" whole below. The bottom strip (y 570 to 600) is one
// calm colour with nothing on it, kept free for a line of text drawn over the picture.
constexpr double kTitleStripTop = 570;

// Laid out in fixed 800 by 600 coordinates without scaling, and painted from back to front.
void Title(Canvas& c) {
    cairo_t* cr = c.cr();
    VerticalGradient(cr, 0, 0, 800, 600, Hex(0x2b63c9), Hex(0xa8ecff));
    Glow(cr, 715, 72, 220, Hex(0xfff6c0), 0.8);
    Ellipse(cr, 715, 72, 40, 40);
    Fill(cr, Hex(0xfffbe6));
    cairo_new_path(cr);
    // far sky: clouds, then the floating islands either side of the menus
    Cloud(cr, 70, 165, 0.6, 0.6);
    Cloud(cr, 735, 190, 0.55, 0.6);
    FloatingIsland(cr, 40, 228, 120, Hex(0x7ad46a), Hex(0x9a7a62));
    FloatingIsland(cr, 206, 318, 60, Hex(0x7ad46a), Hex(0x9a7a62));
    FloatingIsland(cr, 664, 262, 110, Hex(0x7ad46a), Hex(0x9a7a62));
    Cloud(cr, 110, 430, 1.3, 0.9);
    Cloud(cr, 690, 462, 1.3, 0.9);
    // hills, and the calm strip along the bottom
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 556);
    // The hills meet at (400, 564), 6 pixels above the strip, so no sky shows between them. The
    // strip then covers the lowest 30 rows.
    cairo_curve_to(cr, 130, 518, 250, 560, 400, 564);
    cairo_curve_to(cr, 550, 568, 660, 518, 800, 545);
    cairo_line_to(cr, 800, 600);
    cairo_line_to(cr, 0, 600);
    cairo_close_path(cr);
    FillShadeStroke(cr, Hex(0x5cc85a), Hex(0x3e9e48), 3);
    cairo_rectangle(cr, 0, kTitleStripTop, 800, 600 - kTitleStripTop);
    Fill(cr, Hex(0x2f6e3a));
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, kTitleStripTop, 800, 2);
    Fill(cr, Hex(0x24582e));
    cairo_new_path(cr);
    // the five fighters, on the hills
    const struct {
        char letter;
        double x, y;
        // Figures face left by default, so the two on the left side are mirrored to face the
        // middle.
        bool mirror;
    } cast[] = {{'G', 40, 448, true},
                {'B', 140, 460, true},
                {'K', 560, 460, false},
                {'R', 640, 440, false},
                {'M', 704, 454, false}};
    for (const auto& f : cast) {
        cairo_save(cr);
        cairo_translate(cr, f.x, f.y);
        cairo_scale(cr, 2.6, 2.6);
        if (f.mirror) {
            // Inside the scaled space the pair of calls maps x to 34 - x, 34 being the figure's
            // width, so a mirrored figure stays in the same box. For the first one that box runs
            // from x 40 to 128.4.
            cairo_translate(cr, 34, 0);
            cairo_scale(cr, -1, 1);
        }
        DrawFigure(cr, LookOf(f.letter), LookOf(f.letter).mood, true);
        cairo_restore(cr);
    }
    // logo and subtitle, above the menus
    cairo_save(cr);
    // The shadow is the same logo in one dark colour, shifted by (5, 7) and drawn first. Position
    // and size must match the coloured logo below; the outline is slightly wider, 8 against 7.
    cairo_translate(cr, 5, 7);
    BannerText(cr, "Skyduel", 400, 92, 96, Hex(0x0c1838), Hex(0x0c1838), Hex(0x0c1838), 8);
    cairo_restore(cr);
    BannerText(cr, "Skyduel", 400, 92, 96, Hex(0xfff27a), kGoldDeep, Hex(0x1a1030), 7);
    OutlinedText(cr, "A BATTLE ABOVE THE CLOUDS", 400, 143, 20, kWhite, Hex(0x1a3a7a), 3.5,
                 Align::Center);
    // top menu: three items at the arrow heights 360, 430 and 500 (arrow at x 300, 32 high)
    const char* items[3] = {"Story", "Versus", "Exit"};
    for (int i = 0; i < 3; ++i) {
        // Half the arrow's 32 pixels takes its top to its middle: 376, 446 and 516. The first
        // plate spans y 357 to 395, above the ends of both panels at 410 and 399, and the second
        // starts at 427, below them.
        const double mid = 360 + 70 * i + 16;
        Panel(cr, 312, mid - 19, 214, 38, 12);
        OutlinedText(cr, items[i], 356, mid + 11, 30, kWhite, kInk, 3);
    }
    Text(cr, "Z: decide    X: back    arrows: move", 400, 553, 14, Hex(0x1a3a7a), Align::Center);
}

void Arrow(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    // The shape is symmetrical about y 16, half the arrow's height. The + 16 in the menus and name
    // lists relies on this to line rows up with the arrow.
    cairo_move_to(cr, 3, 9);
    cairo_line_to(cr, 20, 9);
    cairo_line_to(cr, 20, 2.5);
    cairo_line_to(cr, 37.5, 16);
    cairo_line_to(cr, 20, 29.5);
    cairo_line_to(cr, 20, 23);
    cairo_line_to(cr, 3, 23);
    cairo_close_path(cr);
    FillShadeStroke(cr, kGold, kGoldDeep, 2.5, 0.2);
    cairo_move_to(cr, 6, 12.5);
    cairo_line_to(cr, 22, 12.5);
    SetColor(cr, Hex(0xfffbe0));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// A menu panel: items centred on the arrow heights (arrow top at `firstArrow` + step * i).
void MenuPanel(Canvas& c, const char* title, const std::vector<std::string>& items,
               const std::vector<std::string>& notes, double firstArrowRel, double step) {
    cairo_t* cr = c.cr();
    Panel(cr, 2, 2, c.width() - 4, c.height() - 4, 18);
    (void)title;
    // notes is read with the same index as items, so it must have at least as many entries; an
    // empty string means no note.
    for (size_t i = 0; i < items.size(); ++i) {
        // The first arrow height is counted from the panel's top: for the versus panel 174 - 150 =
        // 24, which gives row middles of 40, 103, 166 and 229.
        const double mid = firstArrowRel + step * double(i) + 16;
        // The plates start at x 64 to leave room for the arrow and end 16 before the right edge.
        // At 44 high they need a step greater than 44 to stay apart.
        RoundedRect(cr, 64, mid - 22, c.width() - 80, 44, 10);
        SetColor(cr, Hex(0x2c3a6e), 0.9);
        cairo_fill(cr);
        OutlinedText(cr, items[i], 74, mid + 9, 25, kWhite, kInk, 2.5);
        if (!notes[i].empty()) Text(cr, notes[i], c.width() - 24, mid + 8, 16, kGold, Align::Right);
    }
}

// The three CPU rows have the same text and differ only in their notes, so the order of the two
// lists carries the level.
void VersusMenu(Canvas& c) {
    // panel at (300, 150); arrow heights 174, 237, 300, 363
    MenuPanel(c, "Versus", {"2P  vs Human", "vs CPU", "vs CPU", "vs CPU"},
              {"", "Lv 1", "Lv 2", "Lv 3"}, 24, 63);
}

// The first arrow is at 226 - 199 = 27 from the panel's top, and the step is 286 - 226 = 60.
void StoryMenu(Canvas& c) {
    // panel at (300, 199); arrow heights 226, 286, 346
    MenuPanel(c, "Story", {"Story  Easy", "Story  Normal", "Story  Hard"}, {"Lv 1", "Lv 2", "Lv 3"},
              27, 60);
}

void Banner(Canvas& c, const std::string& title, const std::string& hint, bool bottom) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    VerticalGradient(cr, 0, 0, w, h, Hex(0x2a3a8c), Hex(0x151b3d));
    // diagonal sheen
    for (int i = 0; i < 12; ++i) {
        cairo_new_path(cr);
        // The strips are 20 wide and 34 apart, so they do not overlap and the faint white stays
        // even. They lean 40 pixels to the left over the banner's height.
        cairo_move_to(cr, 420 + i * 34, 0);
        cairo_line_to(cr, 440 + i * 34, 0);
        cairo_line_to(cr, 400 + i * 34, h);
        cairo_line_to(cr, 380 + i * 34, h);
        cairo_close_path(cr);
        SetColor(cr, kWhite, 0.04);
        cairo_fill(cr);
    }
    // With bottom set, the gold line runs along the upper edge; otherwise it runs along the lower
    // one.
    cairo_rectangle(cr, 0, bottom ? 0 : h - 4, w, 4);
    Fill(cr, kGold);
    cairo_new_path(cr);
    // The title starts 24 from the left and the hint ends 20 from the right. Nothing keeps them
    // apart, so a long title or hint needs checking against the width.
    BannerText(cr, title, 24, h / 2 + 15, 40, Hex(0xfff27a), kGoldDeep, kInk, 4, Align::Left);
    Text(cr, hint, w - 20, h / 2 + 7, 17, Hex(0xc8d6ff), Align::Right, false);
}

struct Row {
    std::string name;
    Rgb color;
};

// Name list drawn at (0, 70): rows at the arrow heights 75 + 40k (arrow at x 30).
void NameList(Canvas& c, const std::vector<Row>& rows) {
    cairo_t* cr = c.cr();
    for (size_t k = 0; k < rows.size(); ++k) {
        // The arrow height 75 less the list's own top of 70 leaves 5, and 16 more reaches the
        // arrow's middle. Row 1 is centred on 61 and spans y 44 to 78, with 6 pixels between rows.
        const double mid = 5 + 40.0 * double(k) + 16;
        RoundedRect(cr, 74, mid - 17, c.width() - 80, 34, 9);
        FillStroke(cr, Mix(kPanel, rows[k].color, 0.28), 2.5, kPanelEdge);
        Ellipse(cr, 92, mid, 8, 8);
        FillStroke(cr, rows[k].color, 2);
        OutlinedText(cr, rows[k].name, 108, mid + 8, 22, kWhite, kInk, 2.2);
    }
}

// The order decides which arrow position stands for which name. The shorter story list picks rows
// from here by index, so moving a row changes that list too.
const std::vector<Row> kVersusRows{{"Toshiro", Hex(0x34c759)},  {"Sakue", Hex(0x3d7df2)},
                                   {"Kurosuke", Hex(0x55556a)}, {"Rero", Hex(0xe8413b)},
                                   {"Medama", Hex(0xe040c8)},   {"Random", Hex(0xb0b0b8)}};

// The names come from the game's own table, which its How to play page shows too.
struct CardData {
    char letter;
    int speed, charge, hp;
    const CharacterMoveNames& names;
};

const CardData kCards[5] = {
    {'G', 3, 3, 200, kCharacterMoveNames[0]}, {'B', 4, 5, 170, kCharacterMoveNames[1]},
    {'K', 3, 3, 170, kCharacterMoveNames[2]}, {'R', 2, 3, 230, kCharacterMoveNames[3]},
    {'M', 3, 2, 200, kCharacterMoveNames[4]},
};

void StatBar(cairo_t* cr, const char* label, double x, double y, double value, double max,
             Rgb color) {
    Text(cr, label, x, y + 13, 15, Hex(0xdfe6ff));
    const double bx = x + 70, bw = 150;
    RoundedRect(cr, bx, y, bw, 16, 8);
    FillStroke(cr, Hex(0x0e1226), 2, kPanelEdge);
    // The filled part lies 2 pixels inside the trough, so a full bar is 146 long; 3 out of 4 gives
    // 109.5. value and max are doubles, so nothing is rounded, and a value above max would run
    // past the end.
    RoundedRect(cr, bx + 2, y + 2, (bw - 4) * value / max, 12, 6);
    Fill(cr, color);
    cairo_new_path(cr);
}

// Description card drawn at (375, 155).
void Card(Canvas& c, const CardData& d) {
    cairo_t* cr = c.cr();
    const Look& look = LookOf(d.letter);
    const double w = c.width(), h = c.height();
    RoundedRect(cr, 3, 3, w - 6, h - 6, 18);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    const Rgb top = Mix(look.main, kPanel, 0.45), bottom = Mix(look.shade, kPanelEdge, 0.75);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // the character, large, in the corner
    cairo_save(cr);
    RoundedRect(cr, 3, 3, w - 6, h - 6, 18);
    cairo_clip(cr);
    Glow(cr, 318, 92, 90, Lighter(look.main, 0.5), 0.5);
    cairo_translate(cr, 262, 14);
    cairo_scale(cr, 3.3, 3.3);
    DrawFigure(cr, look, look.mood == Mood::Masked ? Mood::Masked : look.mood, true);
    cairo_restore(cr);
    OutlinedText(cr, d.names.name, 22, 52, 36, kWhite, kInk, 3.5);
    Text(cr, d.names.tagline, 24, 78, 17, Lighter(look.main, 0.6));
    StatBar(cr, "Speed", 22, 102, d.speed, 4, Hex(0x5ee0ff));
    StatBar(cr, "Charge", 22, 126, d.charge, 5, Hex(0x7dff8a));
    StatBar(cr, "HP", 22, 150, d.hp, 230, Hex(0xffe14a));
    // specials
    RoundedRect(cr, 16, 180, w - 32, 112, 12);
    SetColor(cr, Hex(0x0b0e1e), 0.55);
    cairo_fill(cr);
    Text(cr, "SPECIALS  (C)", 28, 202, 15, kGold);
    for (int i = 0; i < 4; ++i) {
        const double x = 28 + (i % 2) * 180, y = 230 + (i / 2) * 32;
        Ellipse(cr, x + 10, y - 6, 10, 10);
        FillStroke(cr, look.main, 2);
        Text(cr, std::to_string(i + 1), x + 10, y - 1, 13, kWhite, Align::Center);
        Text(cr, d.names.specials[i], x + 26, y, 17, kWhite, Align::Left, false);
    }
    Text(cr, d.names.boost, 24, 322, 16, Hex(0xc8f0ff), Align::Left, false);
    Text(cr, "(X held)", w - 24, 322, 14, Hex(0x9fb0d8), Align::Right, false);
}

void Continue(Canvas& c) {
    cairo_t* cr = c.cr();
    Panel(cr, 2, 2, c.width() - 4, c.height() - 4, 16);
    BannerText(cr, "Continue?", c.width() / 2, 40, 30, Hex(0xfff27a), kGoldDeep, kInk, 3);
    // arrows at x 245 and 470 (y 302), that is 45 and 270 in the panel
    OutlinedText(cr, "Yes", 92, 77, 23, kWhite, kInk, 2.5);
    // Both words start 47 pixels after their arrow's left edge, 45 + 47 = 92 and 270 + 47 = 317.
    // The arrow's tip is at 37.5, so a small gap remains.
    OutlinedText(cr, "No", 317, 77, 23, kWhite, kInk, 2.5);
}

void GameOver(Canvas& c) {
    cairo_t* cr = c.cr();
    VerticalGradient(cr, 0, 0, 800, 600, Hex(0x2a0610), Hex(0x05020a));
    Glow(cr, 400, 280, 380, Hex(0xc01830), 0.55);
    // falling feathers of light
    Dice dice(7);
    for (int i = 0; i < 60; ++i) {
        const double x = dice.Range(0, 800), y = dice.Range(0, 600), s = dice.Range(1, 3);
        Ellipse(cr, x, y, s, s * 3);
        SetColor(cr, Hex(0xff8a9a), dice.Range(0.15, 0.5));
        cairo_fill(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, 5, 7);
    BannerText(cr, "GAME OVER", 400, 310, 104, kInk, kInk, kInk, 6);
    cairo_restore(cr);
    BannerText(cr, "GAME OVER", 400, 310, 104, Hex(0xffffff), Hex(0xff5a6a), Hex(0x3a0010), 6);
    cairo_rectangle(cr, 150, 345, 500, 3);
    Fill(cr, Hex(0xff5a6a));
    cairo_new_path(cr);
    OutlinedText(cr, "The sky falls quiet...", 400, 392, 26, Hex(0xffd6dc), Hex(0x2a0610), 2.5,
                 Align::Center);
    // The screen returns by itself: words that tell so, not a prompt that waits for a key.
    Text(cr, "Returning to the title...", 400, 560, 18, Hex(0xb08890), Align::Center, false);
}

// The dialogue box at (25, 10): the portrait frame on the left, the text area from x 250.
void DialogueBox(Canvas& c) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    RoundedRect(cr, 2, 2, w - 4, h - 4, 18);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.99, 0.96);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.93, 0.92, 0.88);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    RoundedRect(cr, 8, 8, w - 16, h - 16, 13);
    SetColor(cr, Hex(0x9fb4d8));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // portrait frame (the portrait covers 0..203 x 1..200)
    RoundedRect(cr, 2, 2, 204, h - 4, 18);
    // The frame's right edge at 206 lies beyond the portrait's 203, so with a 4 pixel pen the line
    // from 204 to 208 stays visible beside it.
    FillStroke(cr, Hex(0xc9d6ee), 4);
    // faint ruled lines under the seven text lines (text at y 25..175 on screen, 15..165 here)
    for (int k = 1; k <= 7; ++k) {
        // The rule lies 25 below the top of its text line, at the foot of the row: 40 for the
        // first line, whose top is 15, and 190 for the seventh.
        const double y = 25.0 * k - 10 + 25;
        // The extra half pixel centres the 1 pixel pen on a pixel row, so the rule is sharp
        // instead of spread over two rows.
        cairo_move_to(cr, 222, y + 0.5);
        cairo_line_to(cr, w - 22, y + 0.5);
    }
    SetColor(cr, Hex(0xd8d2c2));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // "next" marker
    cairo_new_path(cr);
    // A triangle pointing down, placed from the right and bottom edges so that it stays in its
    // corner if the box changes size.
    cairo_move_to(cr, w - 34, h - 24);
    cairo_line_to(cr, w - 20, h - 24);
    cairo_line_to(cr, w - 27, h - 14);
    cairo_close_path(cr);
    FillStroke(cr, kGold, 2);
}

}  // namespace

void AddScreenPictures(std::vector<PictureRecipe>& out) {
    // Pictures that paint their whole canvas, such as the title, the banners and the game-over
    // picture, are given Edge::Opaque; those that leave parts unpainted, if only the corners, are
    // given Edge::Hard.
    out.push_back({"title.png", Edge::Opaque, Title});
    out.push_back({"yazirushi.png", Edge::Hard, Arrow});
    out.push_back({"modeselect.png", Edge::Hard, VersusMenu});
    out.push_back({"hitorimodeselect.png", Edge::Hard, StoryMenu});
    out.push_back({"Character Select!.png", Edge::Opaque, [](Canvas& c) {
                       Banner(c, "Character Select!", "Up/Down: choose   Z: decide   X: back",
                              false);
                   }});
    out.push_back({"Field Select!.png", Edge::Opaque, [](Canvas& c) {
                       Banner(c, "Field Select!", "Left/Right: change the field", true);
                   }});
    out.push_back({"ChName.png", Edge::Hard, [](Canvas& c) { NameList(c, kVersusRows); }});
    out.push_back(
        {"StChName.png", Edge::Hard, [](Canvas& c) {
             // Rows 3 and 4 are left out, so "Random" moves up to the fourth place, centred on y
             // 141. Code that reads the arrow position must use this shorter order for the story
             // list.
             NameList(c, {kVersusRows[0], kVersusRows[1], kVersusRows[2], kVersusRows[5]});
         }});
    const char* cardFiles[5] = {"ExToshiro.png", "ExSakue.png", "ExKurosuke.png", "ExRero.png",
                                "ExMedama.png"};
    for (int i = 0; i < 5; ++i) {
        // The pointer is captured by value and refers to the file-level array, so it stays valid
        // after this function returns.
        const CardData* d = &kCards[i];
        out.push_back({cardFiles[i], Edge::Hard, [d](Canvas& c) { Card(c, *d); }});
    }
    out.push_back({"continue.png", Edge::Hard, Continue});
    out.push_back({"gameover.png", Edge::Opaque, GameOver});
    out.push_back({"comment.png", Edge::Hard, DialogueBox});
}
