// The recipes of every generated file, by file name: how each picture is drawn and each sound
// synthesized. The manifest (assets/manifest.txt) says which files exist and their sizes; the
// generator looks the recipe up here by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "picture_kit.h"

struct PictureRecipe {
    std::string name;
    art::Edge edge;
    std::function<void(art::Canvas&)> draw;
};

constexpr int kSampleRate = 44100;

struct SoundRecipe {
    std::string name;
    std::function<std::vector<float>()> make;  // mono samples at kSampleRate, -1..1
};

void AddFighterPictures(std::vector<PictureRecipe>& out);
void AddPortraitPictures(std::vector<PictureRecipe>& out);
void AddScreenPictures(std::vector<PictureRecipe>& out);
void AddBattlePictures(std::vector<PictureRecipe>& out);
void AddFieldPictures(std::vector<PictureRecipe>& out);
// The painted look: the fields' backdrops and ledges, the story's places and their vignettes.
void AddPaintedFieldPictures(std::vector<PictureRecipe>& out);
// The red star's sky of field 4 (StarR.png), drawn over whatever lies under it.
void PaintRedStarSky(cairo_t* cr);
void AddPaintedStoryPictures(std::vector<PictureRecipe>& out);
void AddSoundRecipes(std::vector<SoundRecipe>& out);
