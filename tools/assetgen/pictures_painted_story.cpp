// The painted look of the story: each place the scenes show, with the sky and the time of day of
// its scene and a ground whose top is the actors' standing line, and a vignette of each place
// for the narrations. The dialogue box covers the top of every picture (y 10 to 210), so what
// tells the place lies below it.
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "painted_kit.h"
#include "recipes.h"
#include "scenery/painted_names.h"

using namespace art;
using namespace art::paint;

namespace {

void Clouds(cairo_t* cr, std::initializer_list<std::array<double, 3>> at, Rgb body, Rgb shade,
            double alpha = 0.95) {
    for (const auto& c : at) PuffCloud(cr, c[0], c[1], c[2], body, shade, alpha);
}

// The grey cloud sea Heaven floats on, its top at `top`.
void GreyCloudSea(cairo_t* cr, double top) {
    CloudSea(cr, top,
             {Hex(0xb4bbc6), Hex(0x9ca4b1), Hex(0xd3d8df), 17, 8, -10, 830, 28, 46, 14, 26, 0.55,
              1.3, 0.45, 1.15, 0.85});
}

void HeavenSky(cairo_t* cr) {
    Sky(cr, Hex(0x3a78d8), Hex(0xaeeeff));
    SunDisc(cr, 690, 250, 34, Hex(0xfffbe6), Hex(0xfff6c0), 0.7);
}

void Island(cairo_t* cr, double x, double y, double w) {
    FarIsland(cr, x, y, w, Hex(0x7ad46a), Hex(0x9a7a62), kInk);
}

// --- Heaven ------------------------------------------------------------------------------------

void Heaven(cairo_t* cr) {  // above the clouds, the year they turned grey
    HeavenSky(cr);
    Island(cr, 80, 300, 110);
    Island(cr, 560, 360, 80);
    Island(cr, 330, 420, 60);
    Clouds(cr, {{200, 470, 1.0}, {650, 480, 0.9}}, Hex(0xe8ecf0), Hex(0xc8d0da));
    GreyCloudSea(cr, scenery::StoryGroundLine("SceneHeaven.png"));
}

void Meadow(cairo_t* cr) {  // Heaven's meadow by day
    HeavenSky(cr);
    Clouds(cr, {{120, 260, 0.9}, {560, 300, 0.7}}, kWhite, Hex(0xcfe6ff));
    Island(cr, 640, 330, 90);
    Hills(cr, 470, 30, 500, 0.3, Hex(0x8ad878), Hex(0x5cb85a));
    for (double x : {90.0, 250.0, 610.0, 740.0})
        Tree(cr, x, 500, 1.0, Hex(0x4cb850), Hex(0x8a5a3a), kInk);
    Hills(cr, 520, 16, 340, 1.7, Hex(0x6fcf5f), Hex(0x3e9e48));
    Ground(cr, 2, scenery::StoryGroundLine("SceneMeadow.png"), 0, 800, Soil::Grass);
}

void Sunset(cairo_t* cr) {  // the same meadow as the sun goes down
    Sky(cr, Hex(0xf8a60a), Hex(0xffd890));
    SunDisc(cr, 620, 470, 50, Hex(0xfff0c0), Hex(0xffb040), 0.7);
    Clouds(cr, {{150, 280, 0.9}, {470, 330, 0.6}}, Hex(0xffd6a0), Hex(0xe88a50));
    Hills(cr, 480, 26, 520, 0.8, Hex(0xc87a48), Hex(0x9a5034));
    for (double x : {110.0, 300.0, 720.0})
        Tree(cr, x, 508, 1.0, Hex(0x8a7a30), Hex(0x6a3a22), kInk);
    Hills(cr, 525, 14, 330, 2.0, Hex(0xa87a38), Hex(0x7a5028));
    Ground(cr, 3, scenery::StoryGroundLine("SceneSunset.png"), 0, 800, Soil::Grass);
    cairo_new_path(cr);  // the evening light over the grass
    cairo_rectangle(cr, 0, 560, 800, 40);
    SetColor(cr, Hex(0xff8a30), 0.25);
    cairo_fill(cr);
}

void Frost(cairo_t* cr) {  // the frozen field under a grey sky
    Sky(cr, Hex(0x323232), Hex(0x7a8494));
    Clouds(cr, {{150, 250, 1.0}, {520, 230, 1.2}, {760, 300, 0.8}}, Hex(0x8a929e), Hex(0x6a727e));
    Hills(cr, 470, 30, 560, 1.1, Hex(0xc8d8e8), Hex(0xa0b4cc));
    for (double x : {120.0, 330.0, 680.0})
        Tree(cr, x, 500, 0.9, Hex(0xdce8f4), Hex(0x6a5a54), kInk);
    Snow(cr, 5, 140, 220, 560, kWhite, 0.8);
    Ground(cr, 4, scenery::StoryGroundLine("SceneFrost.png"), 0, 800, Soil::Snow);
    Icicles(cr, 6, 0, 800, 563, 10, Hex(0xe8f6ff), Hex(0x9ac4e0));
}

void Embers(cairo_t* cr) {  // past the ice: the ground glows red, the air smells of smoke
    Sky(cr, Hex(0x80ffff), Hex(0xd8f4f0));
    Clouds(cr, {{160, 260, 0.8}, {600, 300, 0.7}}, Hex(0xf0f4f4), Hex(0xc8d0d0));
    for (double x : {180.0, 420.0, 650.0}) Smoke(cr, x, 560, 1.4, Hex(0x8a8088), 0.45);
    Hills(cr, 540, 24, 460, 0.4, Hex(0x8a3a2a), Hex(0x6a2a20));
    for (double x : {90.0, 300.0, 520.0, 720.0}) Glow(cr, x, 560, 60, Hex(0xff6a2a), 0.5);
    Ground(cr, 7, scenery::StoryGroundLine("SceneEmbers.png"), 0, 800, Soil::Ember);
}

void Terrace(cairo_t* cr) {  // Sakue's terrace, the clouds below gone grey
    HeavenSky(cr);
    Clouds(cr, {{130, 250, 0.8}, {620, 240, 0.7}}, kWhite, Hex(0xcfe6ff));
    GreyCloudSea(cr, 500);
    const double line = scenery::StoryGroundLine("SceneTerrace.png");
    // a balustrade along the terrace's edge
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, line - 58, 800, 10);
    FillStroke(cr, Hex(0xf0e4d0), 2.5, kInk);
    for (double x = 12; x < 800; x += 34) {
        cairo_new_path(cr);
        RoundedRect(cr, x, line - 48, 12, 48, 5);
        FillShadeStroke(cr, Hex(0xf0e4d0), Hex(0xd0bea4), 2);
    }
    // a pile of the old sky books by the wall
    const unsigned spines[] = {0x3d7df2, 0xe8413b, 0x34c759, 0xffd23f};
    for (int i = 0; i < 4; ++i) {
        cairo_new_path(cr);
        RoundedRect(cr, 560 + i * 3, line - 12 - i * 12, 60 - i * 6, 11, 2);
        FillStroke(cr, Hex(spines[i]), 2);
    }
    Ground(cr, 8, line, 0, 800, Soil::Tiles);
}

void Cliff(cairo_t* cr) {  // the edge of Heaven, smoke from the chimneys of Hell rising past it
    HeavenSky(cr);
    Clouds(cr, {{160, 270, 0.9}, {470, 320, 0.6}}, kWhite, Hex(0xcfe6ff));
    GreyCloudSea(cr, 470);
    for (double x : {120.0, 700.0}) Smoke(cr, x, 560, 1.5, Hex(0x8a8088), 0.55);
    Island(cr, 560, 380, 70);
    Ground(cr, 9, scenery::StoryGroundLine("SceneCliff.png"), 0, 800, Soil::Rock);
}

void Split(cairo_t* cr) {  // the ground split, the warmth falling through the gap
    HeavenSky(cr);
    Clouds(cr, {{140, 250, 0.8}, {660, 280, 0.9}}, kWhite, Hex(0xcfe6ff));
    GreyCloudSea(cr, 540);
    const double line = scenery::StoryGroundLine("SceneSplit.png");
    // the gap from x 301 to 500: the sky below shows, with the warmth draining down it
    for (int i = 0; i < 6; ++i) {
        cairo_new_path(cr);
        Ellipse(cr, 330 + i * 28, line + 4 + (i % 2) * 6, 4, 7);
        SetColor(cr, Hex(0xff9a40), 0.8);
        cairo_fill(cr);
    }
    Glow(cr, 400, 600, 90, Hex(0xffb060), 0.5);
    Ground(cr, 10, line, 0, 301, Soil::Rock);
    Ground(cr, 11, line, 500, 800, Soil::Rock);
    for (double x : {301.0, 500.0}) {  // the broken edges
        cairo_new_path(cr);
        cairo_move_to(cr, x, line);
        cairo_line_to(cr, x, 601);
        SetColor(cr, kInk, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

void SnowField(cairo_t* cr) {  // all white here, snow and ice; the seal is close
    Sky(cr, Hex(0xffffff), Hex(0xe8f0fa));
    for (double x : {120.0, 640.0})
        Pillar(cr, x, 560, 330, 30, Hex(0xeef2fa), Hex(0xd0d8e8), Hex(0x8a94aa));
    Hills(cr, 520, 20, 500, 0.6, Hex(0xf4f8ff), Hex(0xd8e2f0));
    Snow(cr, 12, 160, 210, 580, Hex(0xb8c8e0), 0.9);
    Ground(cr, 13, scenery::StoryGroundLine("SceneSnow.png"), 0, 800, Soil::Snow);
}

// --- Hell --------------------------------------------------------------------------------------

void HellSky(cairo_t* cr) {
    Sky(cr, Hex(0x323232), Hex(0x5a4438));
    Snow(cr, 21, 120, 200, 560, Hex(0x9a9090), 0.6);  // ash falling
}

void Hell(cairo_t* cr) {  // far below, under the ash, Hell's fires burn low
    HellSky(cr);
    Hills(cr, 470, 40, 420, 0.2, Hex(0x3a2a28), Hex(0x4a3430));
    for (double x : {90.0, 330.0, 560.0, 740.0}) {
        Glow(cr, x, 500, 70, Hex(0xff6a20), 0.45);
        Flame(cr, x, 508, 38, Hex(0xe84a20), Hex(0xffc040));
    }
    Chimney(cr, 660, 520, 300, 56, Hex(0x6a4a44), kInk);
    Smoke(cr, 660, 290, 1.3, Hex(0x6a6064), 0.6);
    Ground(cr, 22, scenery::StoryGroundLine("SceneHell.png"), 0, 800, Soil::Ash);
}

void HellMeadow(cairo_t* cr) {  // the meadow under Hell's orange sky, grass by the chimney
    Sky(cr, Hex(0xf8a60a), Hex(0xe06a20));
    Snow(cr, 23, 60, 220, 540, Hex(0x8a5a40), 0.5);
    Hills(cr, 480, 30, 460, 1.5, Hex(0x8a4a2a), Hex(0x6a3420));
    Chimney(cr, 620, 530, 250, 64, Hex(0x7a4a3c), kInk);
    Smoke(cr, 620, 240, 1.5, Hex(0x5a4a4a), 0.6);
    for (double x : {80.0, 330.0}) Tree(cr, x, 540, 0.9, Hex(0x6a9a40), Hex(0x5a3a22), kInk);
    Ground(cr, 24, scenery::StoryGroundLine("SceneHellMeadow.png"), 0, 800, Soil::Grass);
}

void Seal(cairo_t* cr) {  // the seal field: stars in the ground, light leaking through
    Sky(cr, Hex(0x1e1e1e), Hex(0x2a1a2a));
    Stars(cr, 25, 90, 0, 200, 800, 520, Hex(0xff7a7a), 1.8, 0.3);
    const double line = scenery::StoryGroundLine("SceneSeal.png");
    Ground(cr, 26, line, 0, 800, Soil::Crystal);
    // the seal's circle in the ground, its light leaking up
    Glow(cr, 400, line + 30, 160, Hex(0xfff0a0), 0.35);
    cairo_save(cr);
    cairo_translate(cr, 400, line + 32);
    cairo_scale(cr, 1, 0.22);
    for (double r : {110.0, 80.0}) {
        cairo_new_path(cr);
        Ellipse(cr, 0, 0, r, r);
        SetColor(cr, Hex(0xfff0a0), 0.8);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    Stars(cr, 27, 40, 0, line + 12, 800, 598, Hex(0xfff6c0), 2.0, 0.5);
}

void HellIce(cairo_t* cr) {  // ice over the seal: cold, in Hell
    Sky(cr, Hex(0x323232), Hex(0x4a5a6a));
    Snow(cr, 28, 80, 200, 540, Hex(0xc8d8e8), 0.6);
    Hills(cr, 490, 30, 520, 0.9, Hex(0x6a8aa8), Hex(0x8aaac8));
    Chimney(cr, 160, 530, 330, 50, Hex(0x5a5a64), kInk);
    Icicles(cr, 29, 136, 184, 324, 24, Hex(0xd8f0ff), Hex(0x8ab8d8));
    Ground(cr, 30, scenery::StoryGroundLine("SceneHellIce.png"), 0, 800, Soil::Snow);
}

// --- the end -----------------------------------------------------------------------------------

void Rift(cairo_t* cr) {  // the broken seal under the open sky, something humming below
    Sky(cr, Hex(0x80ffff), Hex(0xc8f0ff));
    Clouds(cr, {{150, 260, 0.9}, {620, 300, 0.8}}, Hex(0xdce2e8), Hex(0xaab4c0));
    const double line = scenery::StoryGroundLine("SceneRift.png");
    Hills(cr, 540, 18, 480, 0.5, Hex(0x9a7a62), Hex(0x7a5a48));
    Ground(cr, 31, line, 0, 800, Soil::Rock);
    cairo_new_path(cr);  // the crack of the seal
    cairo_move_to(cr, 330, line);
    cairo_line_to(cr, 380, line + 5);
    cairo_line_to(cr, 420, line + 2);
    cairo_line_to(cr, 470, line + 8);
    SetColor(cr, Hex(0x3a1a5a));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

void Dark(cairo_t* cr) {  // the Black Star's dark
    Sky(cr, Hex(0x1e1e1e), Hex(0x1a1228));
    Stars(cr, 32, 70, 0, 200, 800, 560, Hex(0xc8a0ff), 1.5, 0.2);
    Glow(cr, 400, 330, 260, Hex(0x3a1a5a), 0.4);
    Ground(cr, 33, scenery::StoryGroundLine("SceneDark.png"), 0, 800, Soil::Ash);
}

struct Place {
    const char* picture;
    void (*paint)(cairo_t*);
};
constexpr Place kPlaces[] = {
    {"SceneHeaven.png", Heaven},
    {"SceneMeadow.png", Meadow},
    {"SceneSunset.png", Sunset},
    {"SceneFrost.png", Frost},
    {"SceneEmbers.png", Embers},
    {"SceneTerrace.png", Terrace},
    {"SceneCliff.png", Cliff},
    {"SceneSplit.png", Split},
    {"SceneSnow.png", SnowField},
    {"SceneHell.png", Hell},
    {"SceneHellMeadow.png", HellMeadow},
    {"SceneSeal.png", Seal},
    {"SceneHellIce.png", HellIce},
    {"SceneRift.png", Rift},
    {"SceneDark.png", Dark},
};

// The vignette: the place in miniature, its lower part (under the box) framed as the portraits
// are, drawn where a speaker's portrait would be.
void Vignette(Canvas& c, void (*paint)(cairo_t*)) {
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    SetColor(cr, Hex(0x1d2440));
    cairo_paint(cr);
    cairo_save(cr);
    RoundedRect(cr, 6, 6, w - 12, h - 12, 12);
    cairo_clip(cr);
    const double scale = (h - 12) / 400.0;  // the picture from y 200 down: what the box hides
    cairo_translate(cr, 6 + (w - 12 - 800 * scale) / 2, 6 - 200 * scale);
    cairo_scale(cr, scale, scale);
    paint(cr);
    cairo_restore(cr);
    RoundedRect(cr, 6, 6, w - 12, h - 12, 12);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    RoundedRect(cr, 2, 2, w - 4, h - 4, 15);
    SetColor(cr, Hex(0xffd23f));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

}  // namespace

void AddPaintedStoryPictures(std::vector<PictureRecipe>& out) {
    for (const Place& place : kPlaces) {
        out.push_back(
            {place.picture, Edge::Opaque, [paint = place.paint](Canvas& c) { paint(c.cr()); }});
        std::string vignette = place.picture;
        vignette.replace(0, std::strlen("Scene"), "Vignette");
        out.push_back(
            {vignette, Edge::Opaque, [paint = place.paint](Canvas& c) { Vignette(c, paint); }});
    }
}
