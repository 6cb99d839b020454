// The layout of a .jka archive, shared by the reader (the game) and the writer (jkapack).
//
// All integers are little-endian and the whole file, header included, is XOR-masked with a
// 12-byte key: the byte at file offset p is XORed with key[p % 12].
//
//   header (24 bytes at 0): magic "DX", version, table block size, data start, table block
//                           offset, file table and directory table offsets inside the block
//   table block:            name table (at 0), file table, directory table
//   file data:              member data, stored or packed with the escape-code coder
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace jka {

constexpr uint16_t kMagic = 0x5844;  // "DX"
constexpr uint16_t kNewestVersion = 3;
// Version this game's packer writes: 44-byte file entries that can hold packed members.
constexpr uint16_t kWrittenVersion = 2;
constexpr size_t kHeaderSize = 24;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kPackedHeaderSize = 9;
constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint32_t kFileAttribute = 0x20;  // what a packed file carries: "archive"
constexpr uint32_t kNoParent = 0xFFFFFFFF;
constexpr uint32_t kStoredUncompressed = 0xFFFFFFFF;
// Longest run one back-reference can copy: 13 bits of length plus the minimum of 4.
constexpr size_t kMaxCopyLength = 8191 + 4;
// Farthest a back-reference can reach: a three-byte distance field plus 1.
constexpr size_t kMaxCopyDistance = size_t{1} << 24;

inline constexpr size_t FileEntrySize(uint16_t version) {
    return version < 2 ? 40 : 44;
}

// --- little-endian fields ------------------------------------------------------------------

inline uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Get64(const uint8_t* p) {
    return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put64(uint8_t* p, uint64_t v) {
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// --- key -----------------------------------------------------------------------------------

constexpr size_t kKeySize = 12;
using Key = std::array<uint8_t, kKeySize>;

// The key of archives made without a key text: the built-in pattern through the scramble.
Key DefaultKey();
// A key text repeated to fill 12 bytes (only its first 12 count) through the same scramble.
// An empty text gives the default key.
Key KeyFromText(std::string_view text);
// The fallback key tried when the header does not open with the first one; not scrambled.
Key SecondKey();
// XORs bytes that sit at file offset `fileOffset` with the key (masking and unmasking alike).
void Mask(uint8_t* bytes, size_t count, uint64_t fileOffset, const Key& key);

// --- names ---------------------------------------------------------------------------------

// Shift-JIS lead bytes: the byte after one belongs to the same character, so it is neither
// upper-cased nor taken for a separator.
inline bool IsLeadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// How a name is compared: its length in 4-byte units (room for at least one zero byte), the
// 16-bit sum of its upper-case bytes, and the upper-case bytes zero-filled to units * 4.
struct NameForm {
    uint32_t units = 0;  // above 0xFFFF: too long for any archive, matches nothing
    uint16_t check = 0;
    std::vector<uint8_t> upper;
};
NameForm MakeNameForm(std::string_view name);

// --- packed members ------------------------------------------------------------------------

// Unpacks a packed member (its 9-byte header included) into exactly `outSize` bytes. False on
// any inconsistency: sizes that disagree, a code cut short, a back-reference reaching before
// the start or past the end of the output.
bool Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize);
// The same checks without writing anything: whether Unpack would succeed.
bool CheckPacked(const uint8_t* packed, size_t packedSize, size_t outSize);
// Packs data into the same form, 9-byte header included.
std::vector<uint8_t> Pack(const uint8_t* data, size_t size);

}  // namespace jka
