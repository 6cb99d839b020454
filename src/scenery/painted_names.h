// The pictures of the painted look by name, shared by the game (which loads them) and the asset
// generator (which paints them): each field's backdrop and ledge material, and the places of
// the story with the step ranges that show them. Plain data, no drawing.
#pragma once

#include <cstdint>
#include <string>

namespace scenery {

// What a field's platforms are made of in the painted look.
enum class Material : uint8_t {
    Cloud,     // the open sky: cushions of cloud
    Turf,      // grass on earth
    Ice,       // blocks of clear ice
    Crystal,   // violet star crystal
    Ember,     // dark red rock with glowing seams
    Girder,    // riveted steel
    Roof,      // roof tiles of the town
    Brick,     // old grey bricks
    Marble,    // white marble
    Stage,     // lantern-lit wood
    Obsidian,  // black glass with violet cracks
};
constexpr int kMaterialCount = 11;

// "Cloud", "Turf"...: the middle of a ledge picture's name.
const char* MaterialName(Material material);

// Field 0..10: the backdrop "PaintedField1.png" .. "PaintedField11.png" and what its platforms
// are made of.
std::string BackdropName(int field);
Material FieldMaterial(int field);

// The ledge picture of a platform `width` by `height`: "LedgeCloud100.png" for the usual
// height of 10, "LedgeCloud100x12.png" for any other.
std::string LedgeName(Material material, int width, int height);

// A place of the story: shown for the steps first..last of one character's story.
struct StoryPlace {
    int16_t first, last;
    const char* picture;   // 800x600, the sky and the ground
    const char* vignette;  // 203x199, shown where a narration has no speaker
};

// The place shown at `step` of character 1..3's story, or nullptr (the hold steps' dark, a
// character without a story).
const StoryPlace* StoryPlaceAt(int character, int step);
// Every place of one character's story in step order, ending with an entry whose picture is
// nullptr.
const StoryPlace* StoryPlacesOf(int character);

// Where the ground of each story place lies: the standing line of the actors in the pictures
// (the generator paints the ground's top there).
int StoryGroundLine(const char* picture);

}  // namespace scenery
