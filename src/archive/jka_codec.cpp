// The escape-code coder of packed members. The stream is a run of bytes where one byte value E
// (chosen per member as the rarest) opens a code: E E is the byte E itself, E d is a
// back-reference whose length and distance follow from d and the bytes after it.
#include <algorithm>
#include <array>

#include "archive/jka_format.h"

namespace jka {
namespace {

// How many bytes the distance field takes: 1, 2 or 3.
size_t DistanceFieldBytes(size_t distance) {
    size_t stored = distance - 1;
    return stored < 0x100 ? 1 : stored < 0x10000 ? 2 : 3;
}

size_t CopyCodeBytes(size_t length, size_t distance) {
    return 2 + (length - 4 >= 32 ? 1 : 0) + DistanceFieldBytes(distance);
}

void PutCopyCode(std::vector<uint8_t>& out, uint8_t escape, size_t length, size_t distance) {
    size_t lengthField = length - 4;
    size_t fieldBytes = DistanceFieldBytes(distance);
    uint32_t d = static_cast<uint32_t>((lengthField & 31) << 3) | (lengthField >= 32 ? 4u : 0u) |
                 static_cast<uint32_t>(fieldBytes - 1);
    // The code byte may not read as a second escape: values from E upward move up by one.
    if (d >= escape) ++d;
    out.push_back(escape);
    out.push_back(static_cast<uint8_t>(d));
    if (lengthField >= 32) out.push_back(static_cast<uint8_t>(lengthField >> 5));
    size_t stored = distance - 1;
    for (size_t i = 0; i < fieldBytes; ++i) out.push_back(static_cast<uint8_t>(stored >> (8 * i)));
}

constexpr int kHashBits = 18;
uint32_t HashOf4(const uint8_t* p) {
    return (Get32(p) * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

namespace {

// Runs the code stream. Without an output buffer it only checks the stream and counts what it
// would write, so that a damaged size is caught before any memory is set aside for it.
bool RunCodes(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize) {
    const uint8_t escape = packed[8];
    size_t in = kPackedHeaderSize;
    size_t done = 0;
    while (in < packedSize) {
        uint8_t c = packed[in++];
        if (c != escape) {
            if (done == outSize) return false;
            if (out) out[done] = c;
            ++done;
            continue;
        }
        if (in == packedSize) return false;
        uint8_t d = packed[in++];
        if (d == escape) {
            if (done == outSize) return false;
            if (out) out[done] = escape;
            ++done;
            continue;
        }
        if (d > escape) --d;
        size_t length = d >> 3;
        if (d & 4) {
            if (in == packedSize) return false;
            length |= static_cast<size_t>(packed[in++]) << 5;
        }
        length += 4;
        size_t fieldBytes = (d & 3u) + 1;
        if (fieldBytes > 3 || packedSize - in < fieldBytes) return false;
        size_t distance = 0;
        for (size_t i = 0; i < fieldBytes; ++i) {
            distance |= static_cast<size_t>(packed[in++]) << (8 * i);
        }
        distance += 1;
        if (distance > done || length > outSize - done) return false;
        // Byte by byte on purpose: a distance shorter than the length repeats the pattern.
        if (out) {
            for (size_t i = 0; i < length; ++i) out[done + i] = out[done + i - distance];
        }
        done += length;
    }
    return done == outSize;
}

}  // namespace

bool CheckPacked(const uint8_t* packed, size_t packedSize, size_t outSize) {
    if (packedSize < kPackedHeaderSize) return false;
    if (Get32(packed) != outSize || Get32(packed + 4) != packedSize) return false;
    return RunCodes(packed, packedSize, nullptr, outSize);
}

bool Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize) {
    if (packedSize < kPackedHeaderSize) return false;
    if (Get32(packed) != outSize || Get32(packed + 4) != packedSize) return false;
    return RunCodes(packed, packedSize, out, outSize);
}

std::vector<uint8_t> Pack(const uint8_t* data, size_t size) {
    std::array<size_t, 256> counts{};
    for (size_t i = 0; i < size; ++i) ++counts[data[i]];
    const uint8_t escape =
        static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());

    std::vector<uint8_t> out(kPackedHeaderSize);
    out.reserve(kPackedHeaderSize + size + size / 8);
    // Earlier positions with the same 4-byte hash, newest first. The chain is cut short:
    // pictures and music are compressed already and rarely match.
    constexpr size_t kChainDepth = 32;
    std::vector<int64_t> head(size_t{1} << kHashBits, -1);
    std::vector<int64_t> previous(size, -1);
    auto remember = [&](size_t at) {
        if (at + 4 > size) return;
        uint32_t h = HashOf4(data + at);
        previous[at] = head[h];
        head[h] = static_cast<int64_t>(at);
    };

    size_t at = 0;
    while (at < size) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (at + 4 <= size) {
            size_t limit = std::min(kMaxCopyLength, size - at);
            int64_t candidate = head[HashOf4(data + at)];
            for (size_t depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
                size_t distance = at - static_cast<size_t>(candidate);
                if (distance > kMaxCopyDistance) break;
                size_t length = 0;
                while (length < limit && data[candidate + length] == data[at + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == limit) break;
                }
                candidate = previous[static_cast<size_t>(candidate)];
            }
        }
        if (bestLength >= 4 && CopyCodeBytes(bestLength, bestDistance) < bestLength) {
            PutCopyCode(out, escape, bestLength, bestDistance);
            for (size_t i = 0; i < bestLength; ++i) remember(at + i);
            at += bestLength;
            continue;
        }
        out.push_back(data[at]);
        if (data[at] == escape) out.push_back(escape);
        remember(at);
        ++at;
    }
    Put32(out.data(), static_cast<uint32_t>(size));
    Put32(out.data() + 4, static_cast<uint32_t>(out.size()));
    out[8] = escape;
    return out;
}

}  // namespace jka
