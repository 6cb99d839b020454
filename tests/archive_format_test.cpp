// The archive's building blocks: the name form used for lookups, the key and its scramble, and
// the escape-code coder of packed members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/jka_format.h"

namespace {

using namespace std::literals;
using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

TEST(ArchiveNames, UpperFormUnitsAndCheckSum) {
    struct Case {
        std::string name;
        uint32_t units;
        uint16_t check;
        Bytes upper;
    };
    const Case cases[] = {
        // 9 bytes: (9 + 4) / 4 = 3 units; T+I+T+L+E+.+P+N+G = 661.
        {"title.png", 3, 661, B("TITLE.PNG\0\0\0"sv)},
        // 3 bytes fit one unit with its zero byte; A+B+C = 198.
        {"abc", 1, 198, B("ABC\0"sv)},
        // 4 bytes need a second unit for the zero byte.
        {"abcd", 2, 266, B("ABCD\0\0\0\0"sv)},
        {"Ab1_", 2, 275, B("AB1_\0\0\0\0"sv)},
        // A double-byte character is copied as it is: its trail byte 'a' stays lower case.
        {"\x82"
         "az",
         1, 0x82 + 0x61 + 0x5A, Bytes{0x82, 0x61, 'Z', 0}},
        // A lead byte with nothing after it is a byte of its own.
        {"x\x82", 1, 88 + 0x82, Bytes{'X', 0x82, 0, 0}},
        {"", 1, 0, Bytes{0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        jka::NameForm form = jka::MakeNameForm(c.name);
        EXPECT_EQ(form.units, c.units) << c.name;
        EXPECT_EQ(form.check, c.check) << c.name;
        EXPECT_EQ(form.upper, c.upper) << c.name;
    }
}

TEST(ArchiveKey, ScrambleOfOneLetterText) {
    // "A" (0x41) repeated to twelve bytes, each through its position's chain of operations.
    const jka::Key expected = {0xE4, 0xD7, 0xF5, 0xEB, 0x50, 0xEB,
                               0x4E, 0x27, 0xEB, 0xB1, 0x93, 0x43};
    EXPECT_EQ(jka::KeyFromText("A"), expected);
}

TEST(ArchiveKey, TextIsRepeatedAndCutToTwelveBytes) {
    EXPECT_EQ(jka::KeyFromText("AB"), jka::KeyFromText("ABABABABABAB"));
    EXPECT_EQ(jka::KeyFromText("ABCDEFGHIJKLxyz"), jka::KeyFromText("ABCDEFGHIJKL"));
    EXPECT_NE(jka::KeyFromText("ABCDEFGHIJKL"), jka::KeyFromText("ABCDEFGHIJKM"));
    EXPECT_EQ(jka::KeyFromText(""), jka::DefaultKey());
    EXPECT_NE(jka::DefaultKey(), jka::SecondKey());
}

TEST(ArchiveKey, MaskFollowsTheFileOffset) {
    const jka::Key key = jka::KeyFromText("A");
    Bytes bytes(3, 0);
    // Offset 13 is key position 1; the run wraps from position 11 to 0 two bytes later.
    jka::Mask(bytes.data(), bytes.size(), 13, key);
    EXPECT_EQ(bytes, (Bytes{0xD7, 0xF5, 0xEB}));
    bytes.assign(3, 0);
    jka::Mask(bytes.data(), bytes.size(), 23, key);
    EXPECT_EQ(bytes, (Bytes{0x43, 0xE4, 0xD7}));
}

// A packed stream: 9-byte header (unpacked size, packed size, escape code) and the codes.
Bytes PackedStream(uint32_t unpackedSize, uint8_t escape, const Bytes& codes) {
    Bytes out(9 + codes.size());
    jka::Put32(out.data(), unpackedSize);
    jka::Put32(out.data() + 4, static_cast<uint32_t>(out.size()));
    out[8] = escape;
    std::copy(codes.begin(), codes.end(), out.begin() + 9);
    return out;
}

TEST(ArchiveUnpack, CodeStreams) {
    Bytes longRun(101, 'z');
    Bytes far(300);
    // Values 0..199: no byte reads as the escape 0xF0.
    for (size_t i = 0; i < far.size(); ++i) far[i] = static_cast<uint8_t>(i % 200);
    Bytes farCodes = far;
    // Length 4, two-byte distance field (low bits 1): distance 299 + 1 = 300.
    farCodes.insert(farCodes.end(), {0xF0, 0x01, 0x2B, 0x01});
    Bytes farExpected = far;
    farExpected.insert(farExpected.end(), far.begin(), far.begin() + 4);

    struct Case {
        const char* what;
        uint8_t escape;
        Bytes codes;
        Bytes expected;
    };
    const Case cases[] = {
        {"plain bytes", 0xF0, B("hello"), B("hello")},
        {"escape twice is the escape byte", 0xF0, Bytes{'A', 0xF0, 0xF0, 'B'},
         Bytes{'A', 0xF0, 'B'}},
        // d = 0x10: length (0x10 >> 3) + 4 = 6, one-byte distance 1 + 1 = 2.
        {"length beyond the distance repeats", 0xF0, Bytes{'a', 'b', 0xF0, 0x10, 0x01},
         B("abababab")},
        // With escape 5 the same code is stored as 0x11 and read back as 0x10.
        {"code above the escape is one less", 0x05, Bytes{'a', 'b', 0x05, 0x11, 0x01},
         B("abababab")},
        {"code below the escape is taken as it is", 0x20, Bytes{'a', 'b', 0x20, 0x10, 0x01},
         B("abababab")},
        // d = 0x04: bit 2 brings a length byte 3: ((0) | 3 << 5) + 4 = 100; distance 1.
        {"long length byte", 0xF0, Bytes{'z', 0xF0, 0x04, 0x03, 0x00}, longRun},
        {"two-byte distance", 0xF0, farCodes, farExpected},
        // d = 0x02: three-byte distance field holding 0: distance 1, length 4.
        {"three-byte distance", 0xF0, Bytes{'a', 'b', 'c', 'd', 0xF0, 0x02, 0, 0, 0},
         B("abcddddd")},
    };
    for (const Case& c : cases) {
        Bytes packed = PackedStream(static_cast<uint32_t>(c.expected.size()), c.escape, c.codes);
        Bytes out(c.expected.size(), 0xCC);
        EXPECT_TRUE(jka::CheckPacked(packed.data(), packed.size(), out.size())) << c.what;
        EXPECT_TRUE(jka::Unpack(packed.data(), packed.size(), out.data(), out.size())) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(ArchiveUnpack, DamagedStreamsFail) {
    struct Case {
        const char* what;
        uint32_t unpackedSize;
        Bytes codes;
    };
    const Case cases[] = {
        {"distance before the start", 8, Bytes{'a', 'b', 0xF0, 0x10, 0x05}},
        {"copy past the end", 5, Bytes{'a', 'b', 0xF0, 0x10, 0x01}},
        {"literal past the end", 1, B("ab")},
        {"escape at the end", 3, Bytes{'a', 'b', 0xF0}},
        {"distance missing", 8, Bytes{'a', 'b', 0xF0, 0x10}},
        {"length byte missing", 8, Bytes{'a', 0xF0, 0x04}},
        {"three-byte distance cut short", 8, Bytes{'a', 0xF0, 0x02, 0, 0}},
        {"no distance size 3", 8, Bytes{'a', 'b', 0xF0, 0x13, 0x01}},
        {"output left short", 4, B("abc")},
    };
    for (const Case& c : cases) {
        Bytes packed = PackedStream(c.unpackedSize, 0xF0, c.codes);
        Bytes out(c.unpackedSize);
        EXPECT_FALSE(jka::CheckPacked(packed.data(), packed.size(), out.size())) << c.what;
        EXPECT_FALSE(jka::Unpack(packed.data(), packed.size(), out.data(), out.size())) << c.what;
    }
    // Header sizes that disagree with the member's sizes.
    Bytes packed = PackedStream(3, 0xF0, B("abc"));
    Bytes out(4);
    EXPECT_FALSE(jka::Unpack(packed.data(), packed.size(), out.data(), 4));
    EXPECT_FALSE(jka::Unpack(packed.data(), packed.size() - 1, out.data(), 3));
    EXPECT_FALSE(jka::Unpack(packed.data(), 8, out.data(), 0));
}

TEST(ArchivePack, RoundTripsAndShrinksWhatRepeats) {
    std::mt19937 random(7);
    Bytes noise(70000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    // Far repeats (beyond 65536 bytes back) need the three-byte distance.
    Bytes farRepeat = noise;
    farRepeat.insert(farRepeat.end(), noise.begin(), noise.begin() + 5000);
    Bytes everyByte;
    for (int round = 0; round < 40; ++round) {
        for (int v = 0; v < 256; ++v) everyByte.push_back(static_cast<uint8_t>(v));
    }
    Bytes text;
    for (int i = 0; i < 500; ++i) {
        std::string line = "line " + std::to_string(i % 37) + " of the credits\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    const Bytes inputs[] = {Bytes{},   Bytes{0x42}, Bytes(20000, 0), noise, farRepeat,
                            everyByte, text};
    for (const Bytes& input : inputs) {
        Bytes packed = jka::Pack(input.data(), input.size());
        Bytes out(input.size());
        ASSERT_TRUE(jka::Unpack(packed.data(), packed.size(), out.data(), out.size()))
            << input.size();
        EXPECT_EQ(out, input);
    }
    EXPECT_LT(jka::Pack(inputs[2].data(), inputs[2].size()).size(), 200u);
    // The repeat 70000 bytes back costs one code, not 5000 bytes.
    EXPECT_LT(jka::Pack(farRepeat.data(), farRepeat.size()).size(),
              jka::Pack(noise.data(), noise.size()).size() + 16);
    EXPECT_LT(jka::Pack(text.data(), text.size()).size(), text.size() / 4);
}

}  // namespace
