/*
 * Draws a story step's place over the whole screen, or its vignette in the dialogue box. Both go
 * through Enter, which frees the held pictures when the place changes, so a place's picture and
 * vignette can stay held together.
 */
#include "scenery/painted_story.h"

#include <string>

#include "platform/platform.h"
#include "scenery/painted_names.h"
#include "scenery/painted_pictures.h"

namespace {

// The place shown last: a new place frees the pictures of the one before.
const char* shownPlace = nullptr;
bool placeDrawn = false;

const scenery::StoryPlace* Enter(int character, int step) {
    const scenery::StoryPlace* place = scenery::StoryPlaceAt(character, step);
    if (!place) return nullptr;
    // Pointers are compared, not letters; a step without a place has already returned, leaving the
    // held pictures alone.
    if (shownPlace != place->picture) {
        scenery::ReleasePaintedPictures();
        shownPlace = place->picture;
    }
    return place;
}

}  // namespace

bool DrawPaintedStoryPlace(int character, int step) {
    // Cleared first, so both early returns leave it false.
    placeDrawn = false;
    const scenery::StoryPlace* place = Enter(character, step);
    if (!place) return false;
    const int handle = scenery::PaintedPicture(place->picture);
    if (handle == -1) return false;
    DrawImageAt(0, 0, handle, false);
    placeDrawn = true;
    return true;
}

bool PaintedStoryPlaceShown() {
    return placeDrawn;
}

void DrawPaintedVignette(int character, int step) {
    const scenery::StoryPlace* place = Enter(character, step);
    if (!place) return;
    const int handle = scenery::PaintedPicture(place->vignette);
    if (handle != -1) DrawImageAt(25, 11, handle, true);
}
