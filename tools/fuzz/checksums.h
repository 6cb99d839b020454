// The checksums of the formats whose readers check them, put right after libFuzzer's mutation:
// a mutated Ogg page or PNG chunk whose checksum no longer matches is thrown away by the reader
// before the decoder sees a byte of it, so without this a fuzz run only ever tests the checksum
// test. A target includes this header and defines SKYDUEL_FUZZ_FIX_CHECKSUMS(data, size) as the
// fix it needs; the custom mutator below mutates as libFuzzer would and then calls it. The fix
// leaves bytes that are no page or chunk as they are, so the readers' refusals stay tested too
// (a libFuzzer mutation that damages a length or a signature).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzzsums {

// Ogg's page checksum: CRC-32 with the polynomial 0x04C11DB7, not reflected, starting from 0,
// over the whole page with its checksum field read as zero.
inline uint32_t OggCrc(const uint8_t* page, size_t size) {
    static uint32_t table[256] = {};
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// Every whole Ogg page in `data` ("OggS", a 27-byte header, its segment table and the body the
// table adds up to) gets the checksum of what it now holds.
inline void FixOggPages(uint8_t* data, size_t size) {
    size_t at = 0;
    while (at + 27 <= size) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = data[at + 26];
        if (at + 27 + segments > size) return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += data[at + 27 + i];
        const size_t length = 27 + segments + body;
        if (at + length > size) return;
        const uint32_t crc = OggCrc(data + at, length);
        for (int i = 0; i < 4; ++i) data[at + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
        at += length;
    }
}

// PNG's chunk checksum: the zlib CRC-32 (reflected, 0xEDB88320) over the chunk's type and data.
inline uint32_t PngCrc(const uint8_t* bytes, size_t size) {
    static uint32_t table[256] = {};
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i;
            for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

// After the 8-byte signature, every whole chunk gets the checksum of its type and data.
inline void FixPngChunks(uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return;
    size_t at = 8;
    while (at + 12 <= size) {
        const size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 |
                              size_t(data[at + 2]) << 8 | size_t(data[at + 3]);
        if (length > size - at - 12) return;
        const uint32_t crc = PngCrc(data + at + 4, 4 + length);
        for (int i = 0; i < 4; ++i)
            data[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// Whichever of the two the bytes are.
inline void FixChecksums(uint8_t* data, size_t size) {
    FixOggPages(data, size);
    FixPngChunks(data, size);
}

}  // namespace fuzzsums

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

#ifdef SKYDUEL_FUZZ_FIX_CHECKSUMS
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int /*seed*/) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    SKYDUEL_FUZZ_FIX_CHECKSUMS(data, size);
    return size;
}
#endif
