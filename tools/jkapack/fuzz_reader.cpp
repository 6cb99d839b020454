// libFuzzer target over the archive reader. The input is an archive before masking: it is
// masked with the built-in key and then opened, so the fuzzer works on the header and tables
// themselves rather than on their masked bytes. Every read path runs over whatever opens. Each
// mutation has its names' sums put right, so a mutated name is still found and its member read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../fuzz/archive_names.h"
#include "archive/jka_reader.h"

#define SKYDUEL_FUZZ_FIX_CHECKSUMS fuzzsums::FixArchiveNames
#include "../fuzz/checksums.h"

namespace {

void Explore(const jka::Archive& archive, const std::vector<std::string>& path, int depth) {
    auto listing = archive.List(path);
    if (!listing) return;
    for (size_t i = 2; i < listing->size() && i < 64; ++i) {
        const jka::ListedEntry& member = (*listing)[i];
        std::vector<std::string> inner = path;
        inner.push_back(member.name);
        if (member.entry.IsDirectory()) {
            if (depth < 4) Explore(archive, inner, depth + 1);
            inner.push_back("..");
            archive.FindDirectory(inner);
            continue;
        }
        std::optional<jka::Entry> entry = archive.FindFile(inner);
        if (!entry) continue;
        std::vector<uint8_t> whole;
        archive.ReadWhole(*entry, whole);
        uint8_t some[32];
        archive.ReadStored(*entry, entry->size / 3, some, sizeof some);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    const jka::Key key = jka::DefaultKey();
    jka::Mask(bytes.data(), bytes.size(), 0, key);
    auto archive = jka::Archive::Open(jka::MemorySource(std::move(bytes)), key);
    if (!archive) return 0;
    Explore(*archive, {}, 0);
    archive->FindFile({"..", "x"});
    archive->FindFile({"TITLE.PNG"});
    return 0;
}
