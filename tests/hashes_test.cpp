// The digests the relay's credentials are made with, against their published vectors: MD5 from
// RFC 1321's test suite, SHA-1 from FIPS 180's examples, HMAC-SHA1 from RFC 2202.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hashes/md5.h"
#include "hashes/sha1.h"

namespace {

// The array length is deduced, so one helper serves the 16-byte MD5 digests and the 20-byte SHA-1
// and HMAC ones. The text is lower case because the expected strings are, and the comparison is
// case-sensitive.
template <size_t N>
std::string Hex(const std::array<uint8_t, N>& digest) {
    std::string text;
    // Two hex digits and the terminating zero that snprintf writes.
    char two[3];
    for (uint8_t b : digest) {
        // The zero padding keeps two digits per byte: 0x0c, the first byte of the MD5 of "a", must
        // give "0c", not "c".
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

// Builds a string from byte values, so a key of unprintable bytes can be written as plain numbers.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += char(v);
    return out;
}

TEST(Hashes, Md5OfRfc1321sTestSuite) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        // 80 bytes: the length lands in a second block of padding.
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(Hex(hashes::Md5(text)), digest) << text;
}

TEST(Hashes, Sha1OfFips180sExamples) {
    EXPECT_EQ(Hex(hashes::Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // These 56 bytes fill one 64-byte block only in part, but the 0x80 marker and the 8-byte
    // length bring them to 65, so the padding runs into a second block.
    EXPECT_EQ(Hex(hashes::Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // With no input, the single block hashed is all padding.
    EXPECT_EQ(Hex(hashes::Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Hashes, HmacSha1OfRfc2202) {
    // At 25 bytes this key is shorter than the 64-byte block, so HMAC fills it up with zeros
    // instead of hashing it.
    const std::string key4 = Bytes({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
    struct Case {
        std::string key, data;
        const char* mac;
    };
    // Each expected value is the full 40 digits, even for the truncation vector.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation",
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        // Keys longer than a block are hashed first.
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(hashes::HmacSha1(c.key, c.data)), c.mac) << c.data;
}

}  // namespace
