// The archive's names put right after libFuzzer's mutation. The reader finds a member only when
// the name asked for has the 16-bit sum and the upper-case copy its name entry stores, so a
// mutated name would never be found again and the member behind it never read: without this a
// fuzz run over names only tests the lookup's refusal. Works on an archive before masking, as
// the archive target takes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "archive/jka_format.h"

namespace fuzzsums {

// The name entry at `entry` (units, sum, upper-case copy, name), `room` bytes of table left
// from it, gets the sum and copy of the name it holds. An entry running past the table, or
// whose name no longer fits its units, is left as it is: the reader's refusal of it stays
// tested.
inline void FixArchiveName(uint8_t* entry, uint64_t room) {
    if (room < 4) return;
    const uint32_t units = jka::Get16(entry);
    const uint64_t field = uint64_t{units} * 4;
    if (4 + 2 * field > room) return;
    const uint8_t* name = entry + 4 + field;
    const void* zero = std::memchr(name, 0, field);
    const size_t length = zero ? size_t(static_cast<const uint8_t*>(zero) - name) : field;
    const jka::NameForm form =
        jka::MakeNameForm(std::string_view(reinterpret_cast<const char*>(name), length));
    if (form.units != units) return;
    jka::Put16(entry + 2, form.check);
    std::memcpy(entry + 4, form.upper.data(), form.upper.size());
}

// Every whole file entry of the table block (from the file table to the directory table, or
// to the block's end) has its name put right, within the bytes the input really holds.
inline void FixArchiveNames(uint8_t* data, size_t size) {
    if (size < jka::kHeaderSize || jka::Get16(data) != jka::kMagic) return;
    const size_t entrySize = jka::FileEntrySize(jka::Get16(data + 2));
    const uint64_t tableOffset = jka::Get32(data + 12);
    if (tableOffset >= size) return;
    const uint64_t block = std::min<uint64_t>(jka::Get32(data + 4), size - tableOffset);
    uint8_t* table = data + tableOffset;
    const uint64_t files = jka::Get32(data + 16);
    const uint64_t directories = jka::Get32(data + 20);
    const uint64_t end = std::min(directories > files ? directories : block, block);
    for (uint64_t at = files; at + entrySize <= end; at += entrySize) {
        const uint64_t nameOffset = jka::Get32(table + at);
        if (nameOffset < block) FixArchiveName(table + nameOffset, block - nameOffset);
    }
}

}  // namespace fuzzsums
