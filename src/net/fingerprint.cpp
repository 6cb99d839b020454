/*
 * Gives the numbers two machines compare: a build id fixed at compile time, and a 64-bit FNV-1a
 * hash run over the sorted names and the contents of the files in DATA.
 */
#include "net/fingerprint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "archive/files.h"
#include "build_id.h"

namespace net {
namespace {

// The running hash goes into each step, so the order of the bytes matters; the product wraps
// modulo 2^64.
void Mix(uint64_t& hash, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3ull;
}

}  // namespace

uint64_t BuildFingerprint() {
    return SKYDUEL_BUILD_ID;
}

uint64_t AssetsFingerprint() {
    uint64_t hash = 0xCBF29CE484222325ull;
    const auto listing = gamefiles::ListGameFolder("DATA");
    // Without a listing the start value comes back, the same as for an empty folder.
    if (!listing) return hash;
    std::vector<std::string> names;
    for (const gamefiles::FolderEntry& entry : *listing) {
        if (!entry.isDirectory && entry.name != "." && entry.name != "..") {
            names.push_back(entry.name);
        }
    }
    // Letter case is no part of a name in DATA.
    for (std::string& name : names) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
    }
    // Folder order can differ between machines, and the hash depends on order.
    std::sort(names.begin(), names.end());
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) {
        // The extra byte is the name's closing zero, which keeps name and contents apart: "a"
        // holding "bc" differs from "ab" holding "c".
        Mix(hash, reinterpret_cast<const uint8_t*>(name.data()), name.size() + 1);
        if (gamefiles::ReadGameFile("DATA\\" + name, bytes)) Mix(hash, bytes.data(), bytes.size());
    }
    return hash;
}

}  // namespace net
