// Reading a scenario or a recording from a file. A recording is outside input like any other
// file: only a regular file is read (a FIFO or a device would stall the program), and only up
// to a size no real game comes near.
#pragma once

#include <cstddef>
#include <string>

#include "archive/load_budgets.h"

namespace replay {

// The scenarios' budget, the one skyduel-sim reads them with too.
constexpr size_t kMaxScenarioBytes = gamefiles::kScenarioFile.maxBytes;

// Reads the whole file into `text`; false with the reason in `error` when it is not a regular
// file, cannot be read or is larger than kMaxScenarioBytes.
bool ReadScenarioFile(const std::string& path, std::string& text, std::string& error);

}  // namespace replay
