// The cast's looks, shared by the standing pictures, the portraits, the description cards and
// the title: one colour scheme and silhouette per character, drawn at any size.
#pragma once

#include <string>

#include "picture_kit.h"

enum class HairStyle { Spiky, Ponytail, Hood, Horns, Buns, Elder, None };
enum class Build { Human, Eyeball, Bird };
enum class Mood { Grin, Smile, Masked, Fangs, Cheer, Calm, Talk, Hurt, Guard };

struct Look {
    std::string name;
    char letter;
    art::Rgb main, shade;      // outfit
    art::Rgb hair, hairShade;  // hair, hood, horns
    art::Rgb accent;           // headband, scarf, ribbon, belt
    art::Rgb iris;
    HairStyle hairStyle;
    Build build;
    Mood mood;
    double bulk;  // body width factor: 1 ordinary, larger for a heavy build
};

const Look& LookOf(char letter);  // G B K R M Y E, and 'b' for the bird

// The head of a character centred on (cx, cy) with radius r. `facing` -1 looks left, +1 right,
// 0 straight ahead; `detail` draws the portrait's eyes, brows and shading.
void DrawHead(cairo_t* cr, const Look& look, double cx, double cy, double r, double facing,
              bool detail, Mood mood);
// The whole standing figure in a 34x40 box, facing left; `detail` for drawing it large.
void DrawFigure(cairo_t* cr, const Look& look, Mood mood, bool detail = false);
// A bust portrait filling w x h (a framed panel with the character's colours behind).
void DrawPortrait(cairo_t* cr, const Look& look, double w, double h, Mood mood);
