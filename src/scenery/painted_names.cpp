#include "scenery/painted_names.h"

#include <cstring>

namespace scenery {

namespace {

constexpr const char* kMaterialNames[kMaterialCount] = {"Cloud",  "Turf",   "Ice",     "Crystal",
                                                        "Ember",  "Girder", "Roof",    "Brick",
                                                        "Marble", "Stage",  "Obsidian"};

// By field: the open sky, the grassland, the ice cavern, the star road, the red star, the needle
// bars' steelworks, the sunset town, the endless loop's old bricks, the sanctuary, the staff
// roll's stage and the broken seal of the last battle.
constexpr Material kFieldMaterials[11] = {Material::Cloud,   Material::Turf,    Material::Ice,
                                          Material::Crystal, Material::Ember,   Material::Girder,
                                          Material::Roof,    Material::Brick,   Material::Marble,
                                          Material::Stage,   Material::Obsidian};

// The places by the story's own words, with the skies and grounds the scenes draw: the
// prologue above the grey cloud sea, the meadow, its sunset, the frozen field, the red ground
// past the ice; Sakue's terrace, the edge where Kurosuke climbs up, the split ground, the white
// snowfield; Hell under its ash, its orange meadow, the seal with stars in the ground, the ice
// over the seal; and, for every story, the sky over the broken seal and the dark that follows.
constexpr StoryPlace kToshiro[] = {
    {0, 7, "SceneHeaven.png", "VignetteHeaven.png"},
    {8, 39, "SceneMeadow.png", "VignetteMeadow.png"},
    {40, 59, "SceneSunset.png", "VignetteSunset.png"},
    {60, 79, "SceneFrost.png", "VignetteFrost.png"},
    {80, 99, "SceneEmbers.png", "VignetteEmbers.png"},
    {100, 115, "SceneRift.png", "VignetteRift.png"},
    {116, 32767, "SceneDark.png", "VignetteDark.png"},
    {0, 0, nullptr, nullptr},
};
constexpr StoryPlace kSakue[] = {
    {0, 7, "SceneHeaven.png", "VignetteHeaven.png"},
    {8, 37, "SceneTerrace.png", "VignetteTerrace.png"},
    {40, 56, "SceneCliff.png", "VignetteCliff.png"},
    {60, 77, "SceneSplit.png", "VignetteSplit.png"},
    {80, 95, "SceneSnow.png", "VignetteSnow.png"},
    {100, 115, "SceneRift.png", "VignetteRift.png"},
    {116, 32767, "SceneDark.png", "VignetteDark.png"},
    {0, 0, nullptr, nullptr},
};
constexpr StoryPlace kKurosuke[] = {
    {0, 15, "SceneHell.png", "VignetteHell.png"},
    {16, 16, "SceneHeaven.png", "VignetteHeaven.png"},
    {17, 36, "SceneMeadow.png", "VignetteMeadow.png"},
    {40, 56, "SceneHellMeadow.png", "VignetteHellMeadow.png"},
    {60, 77, "SceneSeal.png", "VignetteSeal.png"},
    {80, 95, "SceneHellIce.png", "VignetteHellIce.png"},
    {100, 115, "SceneRift.png", "VignetteRift.png"},
    {116, 32767, "SceneDark.png", "VignetteDark.png"},
    {0, 0, nullptr, nullptr},
};

struct GroundLine {
    const char* picture;
    int y;
};
// The actors' feet: y 520 + 40 on the meadows and in Hell, 550 + 40 on the strips of Sakue's
// story, Toshiro's red ground and the boss's scene, 497 + 40 at the seal, 517 + 40 on Hell's ice.
constexpr GroundLine kGroundLines[] = {
    {"SceneHeaven.png", 560},     {"SceneMeadow.png", 560},  {"SceneSunset.png", 560},
    {"SceneFrost.png", 560},      {"SceneEmbers.png", 590},  {"SceneRift.png", 590},
    {"SceneDark.png", 590},       {"SceneTerrace.png", 590}, {"SceneCliff.png", 590},
    {"SceneSplit.png", 590},      {"SceneSnow.png", 590},    {"SceneHell.png", 560},
    {"SceneHellMeadow.png", 560}, {"SceneSeal.png", 537},    {"SceneHellIce.png", 557},
};

}  // namespace

const char* MaterialName(Material material) {
    return kMaterialNames[static_cast<int>(material)];
}

std::string BackdropName(int field) {
    return "PaintedField" + std::to_string(field + 1) + ".png";
}

Material FieldMaterial(int field) {
    return field >= 0 && field < 11 ? kFieldMaterials[field] : Material::Cloud;
}

std::string LedgeName(Material material, int width, int height) {
    std::string name = std::string("Ledge") + MaterialName(material) + std::to_string(width);
    if (height != 10) name.append("x").append(std::to_string(height));
    return name + ".png";
}

const StoryPlace* StoryPlacesOf(int character) {
    switch (character) {
        case 1:
            return kToshiro;
        case 2:
            return kSakue;
        case 3:
            return kKurosuke;
        default:
            return nullptr;
    }
}

const StoryPlace* StoryPlaceAt(int character, int step) {
    const StoryPlace* place = StoryPlacesOf(character);
    if (!place) return nullptr;
    for (; place->picture; ++place) {
        if (step >= place->first && step <= place->last) return place;
    }
    return nullptr;
}

int StoryGroundLine(const char* picture) {
    for (const GroundLine& line : kGroundLines) {
        if (std::strcmp(line.picture, picture) == 0) return line.y;
    }
    return 590;
}

}  // namespace scenery
