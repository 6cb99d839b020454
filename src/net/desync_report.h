// The report written when the two machines of an online game went out of step: both states of
// the frame whose hashes differed, the values that differ first, for whoever looks into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/game_state.h"

namespace net {

// The folder reports go to: $XDG_CACHE_HOME/skyduel, or ~/.cache/skyduel.
std::string ReportFolder();

// Writes the report and returns its path ("" when it could not be written). `theirs` is absent
// when the other machine's state never arrived. `side` names this machine's side in the name.
std::string WriteDesyncReport(int side, uint32_t frame, uint32_t ourHash, uint32_t theirHash,
                              const SavedGameState& ours,
                              const std::optional<SavedGameState>& theirs);

}  // namespace net
