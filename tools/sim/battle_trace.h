// One JSON line per battle frame: the whole battle state after the frame was presented.
#pragma once

#include <string>

namespace sim {

// Appends the JSON object of the current battle state (no newline) for presented frame `frame`.
void AppendBattleTrace(int frame, std::string& out);

}  // namespace sim
