#include <cstddef>

#include "archive/jka_format.h"

// The two built-in patterns are build settings (SKYDUEL_ARCHIVE_KEY and
// SKYDUEL_ARCHIVE_SECOND_KEY in src/archive/archive_key.cmake, 24 hex digits each), compiled into
// both the game and jkapack so that the two always agree; the sources hold no key. The
// patterns are never printed.
#if !defined(SKYDUEL_ARCHIVE_KEY) || !defined(SKYDUEL_ARCHIVE_SECOND_KEY)
#error "SKYDUEL_ARCHIVE_KEY and SKYDUEL_ARCHIVE_SECOND_KEY must be set by the build"
#endif

namespace jka {
namespace {

constexpr uint8_t HexDigit(char c) {
    return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

constexpr Key PatternFromHex(const char (&hex)[2 * kKeySize + 1]) {
    Key key{};
    for (size_t i = 0; i < kKeySize; ++i) {
        key[i] = static_cast<uint8_t>(HexDigit(hex[2 * i]) << 4 | HexDigit(hex[2 * i + 1]));
    }
    return key;
}

constexpr Key kDefaultPattern = PatternFromHex(SKYDUEL_ARCHIVE_KEY);
constexpr Key kSecondPattern = PatternFromHex(SKYDUEL_ARCHIVE_SECOND_KEY);

// The scramble: each key position runs its own short chain of byte operations, so that a key
// text of one repeated letter still gives twelve unrelated bytes.
enum class Op : uint8_t { kNone, kComplement, kSwapNibbles, kRotateLeft, kRotateRight, kXor };
struct Step {
    Op op;
    uint8_t value;
};
constexpr Step kScramble[kKeySize][3] = {
    {{Op::kComplement, 0}, {Op::kXor, 0x5A}, {Op::kNone, 0}},
    {{Op::kSwapNibbles, 0}, {Op::kXor, 0xC3}, {Op::kNone, 0}},
    {{Op::kRotateLeft, 3}, {Op::kComplement, 0}, {Op::kNone, 0}},
    {{Op::kXor, 0x96}, {Op::kRotateRight, 1}, {Op::kNone, 0}},
    {{Op::kSwapNibbles, 0}, {Op::kRotateLeft, 2}, {Op::kNone, 0}},
    {{Op::kComplement, 0}, {Op::kRotateRight, 3}, {Op::kXor, 0x3C}},
    {{Op::kXor, 0xA5}, {Op::kSwapNibbles, 0}, {Op::kNone, 0}},
    {{Op::kRotateLeft, 5}, {Op::kXor, 0x0F}, {Op::kNone, 0}},
    {{Op::kComplement, 0}, {Op::kSwapNibbles, 0}, {Op::kNone, 0}},
    {{Op::kRotateRight, 2}, {Op::kXor, 0xE1}, {Op::kNone, 0}},
    {{Op::kXor, 0x77}, {Op::kRotateLeft, 1}, {Op::kComplement, 0}},
    {{Op::kSwapNibbles, 0}, {Op::kXor, 0x19}, {Op::kRotateLeft, 6}},
};

uint8_t Apply(Step step, uint8_t b) {
    switch (step.op) {
        case Op::kNone:
            return b;
        case Op::kComplement:
            return static_cast<uint8_t>(~b);
        case Op::kSwapNibbles:
            return static_cast<uint8_t>(b << 4 | b >> 4);
        case Op::kRotateLeft:
            return static_cast<uint8_t>(b << step.value | b >> (8 - step.value));
        case Op::kRotateRight:
            return static_cast<uint8_t>(b >> step.value | b << (8 - step.value));
        case Op::kXor:
            return static_cast<uint8_t>(b ^ step.value);
    }
    return b;
}

Key Scramble(const Key& pattern) {
    Key key{};
    for (size_t i = 0; i < kKeySize; ++i) {
        uint8_t b = pattern[i];
        for (Step step : kScramble[i]) b = Apply(step, b);
        key[i] = b;
    }
    return key;
}

}  // namespace

Key DefaultKey() {
    return Scramble(kDefaultPattern);
}

Key KeyFromText(std::string_view text) {
    if (text.empty()) return DefaultKey();
    Key pattern{};
    for (size_t i = 0; i < kKeySize; ++i) pattern[i] = static_cast<uint8_t>(text[i % text.size()]);
    return Scramble(pattern);
}

Key SecondKey() {
    return kSecondPattern;
}

void Mask(uint8_t* bytes, size_t count, uint64_t fileOffset, const Key& key) {
    size_t k = static_cast<size_t>(fileOffset % kKeySize);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] ^= key[k];
        if (++k == kKeySize) k = 0;
    }
}

}  // namespace jka
