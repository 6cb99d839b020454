// The battle's overlay and shots: gauge frame and bar, timer, count-down, result banners,
// markers, every shot picture, the cage bars and the boss's glowing shots and trails.
#include <cmath>
#include <string>

#include "recipes.h"

using namespace art;

namespace {

const Rgb kGold = Hex(0xffd23f);
const Rgb kGoldDeep = Hex(0xff8a1f);

// Gauge frame at (0, 570), 164x30: the boost bar is drawn over rows 4..13 and the power bar
// over rows 17..26, from x 4; the level bar over rows 23..26.
void PowerFrame(Canvas& c) {
    cairo_t* cr = c.cr();
    RoundedRect(cr, 0, 0, 164, 30, 5);
    Fill(cr, Hex(0x1d2440));
    cairo_new_path(cr);
    RoundedRect(cr, 3, 3, 158, 12, 3);
    Fill(cr, Hex(0x0a0d1c));
    cairo_new_path(cr);
    RoundedRect(cr, 3, 16, 158, 11, 3);
    Fill(cr, Hex(0x0a0d1c));
    cairo_new_path(cr);
    // ticks every 32 power (80 = one special at 160 power is every 40 px)
    for (int x = 44; x < 160; x += 40) {
        cairo_rectangle(cr, x, 16, 1, 11);
        Fill(cr, Hex(0x3a4680));
        cairo_new_path(cr);
    }
    // Inset by half the line width, so the outer edge of the 1.5 line falls exactly on the frame's
    // border: 0.75 + 162.5 + 0.75 = 164.
    RoundedRect(cr, 0.75, 0.75, 162.5, 28.5, 5);
    SetColor(cr, Hex(0x7fa8ff));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Hit-point bar body (stretched) and its end cap: a dark trough with a light rim.
void HpBody(Canvas& c) {
    cairo_t* cr = c.cr();
    VerticalGradient(cr, 0, 0, 4, 30, Hex(0x7fa8ff), Hex(0x1d2440));
    cairo_rectangle(cr, 0, 3, 4, 24);
    Fill(cr, Hex(0x3a0d14));
    cairo_new_path(cr);
}
void HpCap(Canvas& c) {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, 4, 30);
    Fill(cr, Hex(0x7fa8ff));
    cairo_new_path(cr);
    cairo_rectangle(cr, 1, 2, 2, 26);
    Fill(cr, Hex(0xdfe8ff));
    cairo_new_path(cr);
}

void LeadMarker(Canvas& c) {  // flash.png, beside the gauge of the side ahead
    cairo_t* cr = c.cr();
    Star(cr, 8.5, 5, 7.5, 3.2, 4);
    FillStroke(cr, Hex(0xfff27a), 1.2);
}

// The pattern is made here because VerticalGradient fills plain rectangles and this plate has
// round corners. With the plate inset by 1, its 2-pixel gold line spans 0 to 68 and 0 to 46.
void TimerBack(Canvas& c) {
    cairo_t* cr = c.cr();
    RoundedRect(cr, 1, 1, 66, 44, 9);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 46);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.21, 0.40);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.07, 0.15);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Text(cr, "TIME", 34, 9, 7, Hex(0xc8d6ff), Align::Center);
}

void Digit(Canvas& c, int d) {
    cairo_t* cr = c.cr();
    BannerText(cr, std::to_string(d), 10, 25, 28, kWhite, Hex(0xffe27a), kInk, 2);
}

// Count-down pictures, 120x120 at (340, 240).
void CountDown(Canvas& c, const std::string& text, Rgb top, Rgb bottom, double size) {
    cairo_t* cr = c.cr();
    Ellipse(cr, 60, 60, 56, 56);
    Fill(cr, Hex(0x1d2440), 0.85);
    SetColor(cr, top);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_text_extents_t e;
    // Must match the face, weight and size BannerText will use, or the measured height would not
    // be that of the drawn letters.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text.c_str(), &e);
    // y_bearing is negative, from the baseline up to the top of the letters. With -60 and a height
    // of 60 the baseline lands at 60 + 60 - 30 = 90, so the text fills 30 to 90, centred on 60.
    BannerText(cr, text, 60, 60 - e.y_bearing - e.height / 2, size, top, bottom, kInk, 4);
}

// Result banners: 242 (or 292) x 61.
void Result(Canvas& c, const std::string& text, Rgb band, Rgb top, Rgb bottom) {
    cairo_t* cr = c.cr();
    // Taken from the canvas so one drawing fits both banner widths. The upper edge sits 12 pixels
    // further right than the lower, and the 2-pixel margin leaves room for the outer half of the
    // 3-pixel line.
    const double w = c.width();
    cairo_new_path(cr);
    cairo_move_to(cr, 14, 4);
    cairo_line_to(cr, w - 2, 4);
    cairo_line_to(cr, w - 14, 57);
    cairo_line_to(cr, 2, 57);
    cairo_close_path(cr);
    FillShadeStroke(cr, band, Darker(band, 0.3), 3, 0.3);
    BannerText(cr, text, w / 2, 46, 38, top, bottom, kInk, 3.5);
}

// Boost overlays over a fighter (34x40).
void SlowOverlay(Canvas& c) {  // down.png: slowed by a green boost
    cairo_t* cr = c.cr();
    for (double x : {5.0, 29.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x - 4, 24);
        cairo_line_to(cr, x + 4, 24);
        cairo_line_to(cr, x + 4, 30);
        cairo_line_to(cr, x + 7, 30);
        cairo_line_to(cr, x, 38);
        cairo_line_to(cr, x - 7, 30);
        cairo_line_to(cr, x - 4, 30);
        cairo_close_path(cr);
        FillStroke(cr, Hex(0x6ab8ff), 1.2, Hex(0x10305a));
    }
    // a swirl of slow air
    cairo_new_path(cr);
    cairo_arc(cr, 17, 10, 6, 0.3, 5.2);
    SetColor(cr, Hex(0x6ab8ff));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}
void FastOverlay(Canvas& c) {  // up.png: sped up by a black boost
    cairo_t* cr = c.cr();
    for (double x : {5.0, 29.0}) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, 2);
        cairo_line_to(cr, x + 7, 10);
        cairo_line_to(cr, x + 4, 10);
        cairo_line_to(cr, x + 4, 16);
        cairo_line_to(cr, x - 4, 16);
        cairo_line_to(cr, x - 4, 10);
        cairo_line_to(cr, x - 7, 10);
        cairo_close_path(cr);
        FillStroke(cr, Hex(0xffe14a), 1.2, Hex(0x5a3a00));
    }
    // Six separate lines gathered in one path and stroked together; the moves between them keep
    // them from being joined.
    for (double y : {22.0, 28.0, 34.0}) {
        cairo_move_to(cr, 1, y);
        cairo_line_to(cr, 6, y);
        cairo_move_to(cr, 28, y);
        cairo_line_to(cr, 33, y);
    }
    SetColor(cr, Hex(0xffe14a));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void PlayerTag(Canvas& c, const std::string& text, Rgb color) {  // 1p/2p, 28x14 above the head
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    RoundedRect(cr, 1, 0.5, 26, 10.5, 4);
    // The pointer joins the box's path, so a single FillStroke paints both. It is left unclosed:
    // the fill closes it by itself, while the stroke draws no line across its top.
    cairo_move_to(cr, 11, 10);
    cairo_line_to(cr, 14, 13.5);
    cairo_line_to(cr, 17, 10);
    FillStroke(cr, color, 1.2);
    Text(cr, text, 14, 9.2, 9, kWhite, Align::Center);
}

void LevelUp(Canvas& c) {  // 74x36 above the fighter
    cairo_t* cr = c.cr();
    // At 0.9 the star's alpha is about 230 of 255, so Edge::Glow lifts it by 0.55 * 190 / 215,
    // nearly halfway to white, while the solid insides of the letters keep their colours.
    Star(cr, 37, 18, 18, 9, 8);
    Fill(cr, Hex(0xfff6b0), 0.9);
    cairo_new_path(cr);
    BannerText(cr, "LEVEL", 37, 17, 15, kWhite, Hex(0xffe27a), kInk, 2.5);
    BannerText(cr, "UP!", 37, 33, 15, Hex(0xfff27a), kGoldDeep, kInk, 2.5);
}

// ---- shots: a hard core in a glow with a clean edge -----------------------------------------

void Crystal(Canvas& c) {  // 33x24, pointing right
    cairo_t* cr = c.cr();
    // Painted first so the solid crystal covers its middle. With a peak of 0.8 the glow is kept
    // out to about 10.5 of its 13 pixels, which is where Edge::Glow cuts.
    Glow(cr, 17, 12, 13, Hex(0x8affc0), 0.8);
    cairo_new_path(cr);
    cairo_move_to(cr, 31, 12);
    cairo_line_to(cr, 19, 4);
    cairo_line_to(cr, 4, 8);
    cairo_line_to(cr, 8, 12);
    cairo_line_to(cr, 4, 16);
    cairo_line_to(cr, 19, 20);
    cairo_close_path(cr);
    FillShadeStroke(cr, Hex(0x9dffd0), Hex(0x2fc47a), 1.2, 0.2);
    // FillShadeStroke leaves an empty path, so these inner edges are stroked alone. White at 0.85
    // over solid pixels leaves them solid, so they escape the glow's lift.
    cairo_move_to(cr, 8, 12);
    cairo_line_to(cr, 31, 12);
    cairo_move_to(cr, 19, 4);
    cairo_line_to(cr, 22, 12);
    cairo_line_to(cr, 19, 20);
    SetColor(cr, kWhite, 0.85);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Orb(Canvas& c, Rgb glow, Rgb core, Rgb rim, double radius) {
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    Glow(cr, cx, cy, c.width() / 2.0, glow, 0.85);
    // The start circle sits up and left of the centre, giving a highlight there: for radius 17 it
    // is 5.95 off on both axes. It must stay inside the outer circle for the shading to cover the
    // whole ball.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - radius * 0.35, cy - radius * 0.35,
                                                     radius * 0.1, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.35, core.r, core.g, core.b);
    cairo_pattern_add_color_stop_rgb(p, 1, rim.r, rim.g, rim.b);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Darker(rim, 0.5));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// A comet: a bright head at the leading corner with a tail behind it. `angle` is the travel
// direction (0 = right, -pi/2 = up).
void Comet(Canvas& c, double angle, Rgb glow, Rgb core, Rgb rim) {
    cairo_t* cr = c.cr();
    const double cx = 24, cy = 24;
    const double hx = cx + 9 * std::cos(angle), hy = cy + 9 * std::sin(angle);
    const double tx = cx - 20 * std::cos(angle), ty = cy - 20 * std::sin(angle);
    Glow(cr, hx, hy, 13, glow, 0.9);
    // tail: a streak that narrows behind the head
    const double nx = -std::sin(angle), ny = std::cos(angle);
    cairo_new_path(cr);
    // (nx, ny) is square to the travel direction. The tail starts 6 to each side of the head's
    // centre, less than the head's radius of 8, so the head hides the join.
    cairo_move_to(cr, hx + nx * 6, hy + ny * 6);
    cairo_curve_to(cr, hx + nx * 3 - (hx - tx) * 0.4, hy + ny * 3 - (hy - ty) * 0.4, tx + nx,
                   ty + ny, tx, ty);
    cairo_curve_to(cr, tx - nx, ty - ny, hx - nx * 3 - (hx - tx) * 0.4,
                   hy - ny * 3 - (hy - ty) * 0.4, hx - nx * 6, hy - ny * 6);
    cairo_close_path(cr);
    // Alpha fades from 1 to 0 over the 29 pixels from head to tip. Edge::Glow cuts it at 40/255,
    // so the finished tail ends about 24 pixels behind the head's centre.
    cairo_pattern_t* p = cairo_pattern_create_linear(hx, hy, tx, ty);
    cairo_pattern_add_color_stop_rgba(p, 0, core.r, core.g, core.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, glow.r, glow.g, glow.b, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_arc(cr, hx, hy, 8, 0, 2 * M_PI);
    p = cairo_pattern_create_radial(hx - 2.5, hy - 2.5, 1, hx, hy, 8);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.45, core.r, core.g, core.b);
    cairo_pattern_add_color_stop_rgb(p, 1, rim.r, rim.g, rim.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetColor(cr, Darker(rim, 0.5));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void CageBar(Canvas& c) {  // wall.png, 20x600
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 3, 0, 14, 600);
    cairo_pattern_t* p = cairo_pattern_create_linear(3, 0, 17, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.05, 0.08);
    cairo_pattern_add_color_stop_rgb(p, 0.35, 1.0, 0.45, 0.45);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.06, 0.1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Ten bands, at y 20 to 560. They are wider than the bar and stick out 2.5 pixels on both
    // sides.
    for (int y = 20; y < 600; y += 60) {
        RoundedRect(cr, 0.5, y, 19, 10, 3);
        FillStroke(cr, Hex(0x6a6a78), 1.2);
    }
    // The first fill used the path up, so the bar is traced again; stroking it after the bands
    // carries its dark sides over them.
    cairo_rectangle(cr, 3, 0, 14, 600);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void Spark(Canvas& c, Rgb glow, Rgb core) {  // boss shots and the burst's trails
    cairo_t* cr = c.cr();
    // The width serves for both axes, so the picture has to be square for the spark to sit in its
    // middle.
    const double cx = c.width() / 2.0, r = c.width() / 2.0;
    Glow(cr, cx, cx, r, glow, 0.95);
    Star(cr, cx, cx, r * 0.7, r * 0.25, 4, M_PI / 4);
    Fill(cr, Lighter(glow, 0.3), 0.9);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cx, r * 0.32, 0, 2 * M_PI);
    // The core is opaque, so Edge::Glow keeps its colour, while the star at 0.9 is lifted towards
    // white. Its radius of 0.32 also covers the star's inner corners at 0.25.
    Fill(cr, core);
    cairo_new_path(cr);
}

}  // namespace

// Adds to whatever `out` already holds; nothing is drawn yet. The edge has to fit the drawing:
// Edge::Hard would cut soft alpha at one half, so the pictures built on Glow use Edge::Glow.
void AddBattlePictures(std::vector<PictureRecipe>& out) {
    out.push_back({"power.png", Edge::Hard, PowerFrame});
    out.push_back({"hpg.png", Edge::Opaque, HpBody});
    out.push_back({"hpg2.png", Edge::Opaque, HpCap});
    out.push_back({"flash.png", Edge::Hard, LeadMarker});
    out.push_back({"timeura.png", Edge::Hard, TimerBack});
    // d is captured by value because the lambda runs after the loop has moved on.
    for (int d = 0; d <= 9; ++d)
        out.push_back(
            {"Num" + std::to_string(d) + ".png", Edge::Hard, [d](Canvas& c) { Digit(c, d); }});
    out.push_back({"ka1.png", Edge::Hard,
                   [](Canvas& c) { CountDown(c, "3", Hex(0x7fe0ff), Hex(0x2f8cff), 84); }});
    out.push_back({"ka2.png", Edge::Hard,
                   [](Canvas& c) { CountDown(c, "2", Hex(0x9dff8a), Hex(0x2fc45a), 84); }});
    out.push_back({"ka3.png", Edge::Hard,
                   [](Canvas& c) { CountDown(c, "1", Hex(0xfff27a), kGoldDeep, 84); }});
    out.push_back({"ka4.png", Edge::Hard,
                   [](Canvas& c) { CountDown(c, "GO!", Hex(0xffffff), Hex(0xff5a5a), 42); }});
    out.push_back({"zero.png", Edge::Hard,
                   [](Canvas& c) { CountDown(c, "0", Hex(0xffffff), Hex(0xb0b0c0), 84); }});
    out.push_back({"1pwin.png", Edge::Hard,
                   [](Canvas& c) { Result(c, "1P WIN!", Hex(0x2f6fe0), kWhite, Hex(0xbfe0ff)); }});
    out.push_back({"2pwin.png", Edge::Hard,
                   [](Canvas& c) { Result(c, "2P WIN!", Hex(0xd83a3a), kWhite, Hex(0xffd0c8)); }});
    out.push_back({"draw.png", Edge::Hard,
                   [](Canvas& c) { Result(c, "DRAW", Hex(0x6a6a80), kWhite, Hex(0xe0e0f0)); }});
    out.push_back({"down.png", Edge::Hard, SlowOverlay});
    out.push_back({"up.png", Edge::Hard, FastOverlay});
    out.push_back({"1p.png", Edge::Hard, [](Canvas& c) { PlayerTag(c, "1P", Hex(0x2f6fe0)); }});
    out.push_back({"2p.png", Edge::Hard, [](Canvas& c) { PlayerTag(c, "2P", Hex(0xd83a3a)); }});
    out.push_back({"level.png", Edge::Glow, LevelUp});
    out.push_back({"SHcrystal.png", Edge::Glow, Crystal});
    // The sign of the angle is the whole difference between this and the next picture: y grows
    // downwards, so -pi/4 heads up and right, and pi/4 down and right.
    out.push_back({"GrayB.png", Edge::Glow, [](Canvas& c) {
                       Comet(c, -M_PI / 4, Hex(0xd8dce8), Hex(0xf0f2f8), Hex(0x7a8092));
                   }});
    out.push_back({"GrayB_UsD.png", Edge::Glow, [](Canvas& c) {
                       Comet(c, M_PI / 4, Hex(0xd8dce8), Hex(0xf0f2f8), Hex(0x7a8092));
                   }});
    out.push_back({"PBall.png", Edge::Glow,
                   [](Canvas& c) { Orb(c, Hex(0x7affa0), Hex(0x5ee87a), Hex(0x1f8a45), 17); }});
    out.push_back({"RedBS.png", Edge::Glow,
                   [](Canvas& c) { Comet(c, 0, Hex(0xff7a6a), Hex(0xff5a4a), Hex(0xa01818)); }});
    out.push_back({"RedB.png", Edge::Glow,
                   [](Canvas& c) { Orb(c, Hex(0xff7a6a), Hex(0xff4a3a), Hex(0x8a1010), 17); }});
    out.push_back({"WhiteB.png", Edge::Glow, [](Canvas& c) {
                       Comet(c, -M_PI / 2, Hex(0xffe0f0), Hex(0xffffff), Hex(0xd05a8a));
                   }});
    out.push_back({"WhiteBR.png", Edge::Glow,
                   [](Canvas& c) { Comet(c, 0, Hex(0xffe0f0), Hex(0xffffff), Hex(0xd05a8a)); }});
    out.push_back({"WhiteBNR.png", Edge::Glow, [](Canvas& c) {
                       Comet(c, -M_PI / 4, Hex(0xffe0f0), Hex(0xffffff), Hex(0xd05a8a));
                   }});
    out.push_back({"Kiiro.png", Edge::Glow,
                   [](Canvas& c) { Orb(c, Hex(0xfff07a), Hex(0xffe14a), Hex(0xc08a10), 12); }});
    out.push_back({"wall.png", Edge::Hard, CageBar});
    out.push_back({"flb.png", Edge::Glow, [](Canvas& c) { Spark(c, Hex(0xb07aff), kWhite); }});
    out.push_back(
        {"dab.png", Edge::Glow, [](Canvas& c) { Spark(c, Hex(0x8a5aff), Hex(0xe8dcff)); }});
    out.push_back(
        {"blb.png", Edge::Glow, [](Canvas& c) { Spark(c, Hex(0x5a3ad0), Hex(0xb0a0ff)); }});
}
