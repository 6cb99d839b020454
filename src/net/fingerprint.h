// What two machines compare before they play together: the build of the game and its files.
// A different build may compute a battle differently, and different files are a different game
// (the staff roll's words, for one, are data).
#pragma once

#include <cstdint>

namespace net {

// The hash of the game's sources and compiler this program was built from.
uint64_t BuildFingerprint();
// The hash of every file in DATA (the folder, or the archive standing in for it), by name and
// contents.
uint64_t AssetsFingerprint();

}  // namespace net
