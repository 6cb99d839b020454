// Reading a scenario or a recording from a file. A recording is outside input like any other
// file: only a regular file is read (a FIFO or a device would stall the program), and only up
// to a size no real game comes near.
#pragma once

#include <cstddef>
#include <string>

namespace replay {

// 16 MiB: a twenty-minute story records in under 200 KB, so this is days of play.
constexpr size_t kMaxScenarioBytes = size_t(16) << 20;

// Reads the whole file into `text`; false with the reason in `error` when it is not a regular
// file, cannot be read or is larger than kMaxScenarioBytes.
bool ReadScenarioFile(const std::string& path, std::string& text, std::string& error);

}  // namespace replay
