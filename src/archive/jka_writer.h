// Writing a .jka archive: what jkapack does with the game's DATA folder, and what the tests use
// to build their archives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/jka_format.h"

namespace jka {

// One file or folder to pack. Times are Windows file times (100 ns steps since 1601).
struct PackNode {
    std::string name;
    bool isDirectory = false;
    std::vector<uint8_t> data;
    std::vector<PackNode> children;
    uint64_t created = 0;
    uint64_t accessed = 0;
    uint64_t written = 0;
};

struct PackOptions {
    Key key = DefaultKey();
    // Members are packed only where that makes them smaller.
    bool compress = true;
    // 0..3; versions below 2 have no room for packed members and store everything.
    uint16_t version = kWrittenVersion;
};

// The archive bytes, masked; the root's children become the archive's root entries. Nothing
// (and `error` set) when names clash without regard to case, a name cannot be looked up by a
// game path, or the archive would pass 4 GiB.
std::optional<std::vector<uint8_t>> BuildArchive(const PackNode& root, const PackOptions& options,
                                                 std::string* error);

// Reads a folder from disk, entries sorted by name; symbolic links to files are followed,
// links to folders are left out (they could loop).
std::optional<PackNode> ReadFolder(const std::string& path, std::string* error);

}  // namespace jka
