// The pieces the painted look's pictures are made of, in the title's style (gradient skies, puffy
// two-tone clouds, floating islands, ink outlines on what stands near): skies, clouds, hills,
// stars, towns, towers, pillars, ice and fire, and grounds with a standing line.
//
// Readability comes first: where fighters and shots fly, a light picture stays pale (far things
// are mixed towards the sky, as distance does) and a dark one stays dark, so the fighters' ink
// outlines and bright shots read as well as on the flat colours.
#pragma once

#include "picture_kit.h"

namespace art::paint {

void Sky(cairo_t* cr, Rgb top, Rgb bottom, double y0 = 0, double y1 = 600);
// A cloud of puffs centred near (x, y), `s` its scale (1: about 110 pixels wide).
void PuffCloud(cairo_t* cr, double x, double y, double s, Rgb body, Rgb shade, double alpha = 1);
// How a cloud sea is drawn: a band below its top and, along the top, a row of puffs, each a
// shade under a lit cap. Sizes by a puff's radius are the `...By` ones.
struct CloudSeaLook {
    Rgb band, shade, lit;
    unsigned seed;          // the dice that space and size the puffs
    double bandDrop;        // how far below the top the band starts
    double x0, x1;          // the row runs from x0 to before x1
    double gapMin, gapMax;  // from one puff to the next
    double radiusMin, radiusMax;
    double shadeDropBy, shadeWidthBy;           // the shade's height is the radius
    double capDropBy, capWidthBy, capHeightBy;  // the cap sits 3 pixels left of the shade
};
void CloudSea(cairo_t* cr, double top, const CloudSeaLook& look);
// A floating island seen from afar: a turf top over a hanging rock.
void FarIsland(cairo_t* cr, double x, double y, double w, Rgb top, Rgb rock, Rgb ink);
// A band of rolling hills whose crest waves about `y`, filled down to `bottom`.
void Hills(cairo_t* cr, double y, double amplitude, double wavelength, double phase, Rgb fill,
           Rgb crest, double bottom = 600);
// Stars of up to `size` pixels in the box; `twinkle` of them get four-pointed glints.
void Stars(cairo_t* cr, unsigned seed, int count, double x0, double y0, double x1, double y1,
           Rgb color, double size, double twinkle = 0.15);
void SunDisc(cairo_t* cr, double x, double y, double r, Rgb disc, Rgb glow, double glowAlpha);
// Rows of houses with pointed roofs standing on `base`.
void Town(cairo_t* cr, unsigned seed, double base, double height, Rgb wall, Rgb roof, Rgb window,
          Rgb ink);
void Pillar(cairo_t* cr, double x, double base, double top, double w, Rgb stone, Rgb shade,
            Rgb ink);
// A lattice tower of steel, `w` wide at its foot.
void SteelTower(cairo_t* cr, double x, double base, double top, double w, Rgb steel, double line);
// Icicles hanging from `y` across the box, up to `length` long.
void Icicles(cairo_t* cr, unsigned seed, double x0, double x1, double y, double length, Rgb ice,
             Rgb rim);
void Flame(cairo_t* cr, double x, double base, double h, Rgb outer, Rgb inner);
void Chimney(cairo_t* cr, double x, double base, double top, double w, Rgb brick, Rgb ink);
void Smoke(cairo_t* cr, double x, double y, double s, Rgb color, double alpha);
void Snow(cairo_t* cr, unsigned seed, int count, double y0, double y1, Rgb color, double alpha);
void Tree(cairo_t* cr, double x, double base, double s, Rgb leaves, Rgb trunk, Rgb ink);
// A ground whose top is at `surface`: a lit lip, a body with texture, from x0 to x1.
enum class Soil { Grass, Snow, Rock, Tiles, Ember, Ash, Crystal };
void Ground(cairo_t* cr, unsigned seed, double surface, double x0, double x1, Soil soil);

}  // namespace art::paint
