// The pictures the painted look holds: a few handles kept apart from the game's image slots (no
// screen's slot numbers change, and nothing of the game's state holds them), loaded with the
// game's load convention and freed together.
#pragma once

#include <string>

namespace scenery {

// The handle of DATA\<name>, loading it if it is not held yet (-1 when the file is missing or
// refused; a missing file is tried once, not every frame).
int PaintedPicture(const std::string& name);
// Frees every held picture (when a battle ends or a story scene changes).
void ReleasePaintedPictures();
// How many pictures are held (tests).
int HeldPaintedPictures();

}  // namespace scenery
