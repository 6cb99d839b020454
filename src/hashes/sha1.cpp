/*
 * Computes 20-byte SHA-1 digests and builds HMAC-SHA1 on top of them. Sha1 pads a copy of the
 * message to whole 64-byte blocks and runs them in order through Sha1Block, which folds each one
 * into the five-word state. HmacSha1 calls Sha1 twice, with the inner digest as the tail of the
 * outer message.
 */
#include "hashes/sha1.h"

#include <cstring>
#include <string>
#include <vector>

namespace hashes {
namespace {

// n must stay between 1 and 31, because n = 0 would shift by 32, which is undefined. The calls
// here use 1, 5 and 30.
uint32_t Rotate(uint32_t v, int n) {
    return v << n | v >> (32 - n);
}

void Sha1Block(std::array<uint32_t, 5>& h, const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
               uint32_t{block[4 * i + 2]} << 8 | block[4 * i + 3];
    }
    for (int i = 16; i < 80; ++i) w[i] = Rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        const uint32_t t = Rotate(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotate(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

}  // namespace

std::array<uint8_t, 20> Sha1(std::string_view data) {
    std::array<uint32_t, 5> h = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    std::vector<uint8_t> padded(data.begin(), data.end());
    const uint64_t bits = uint64_t{data.size()} * 8;
    // The 0x80 byte, the zeros and the 8-byte length end exactly on a block: 3 bytes of input fill
    // 56 + 8 = 64, while 56 bytes already need 120 + 8 = 128.
    padded.push_back(0x80);
    while (padded.size() % 64 != 56) padded.push_back(0);
    for (int i = 7; i >= 0; --i) padded.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    for (size_t at = 0; at < padded.size(); at += 64) Sha1Block(h, padded.data() + at);
    std::array<uint8_t, 20> digest{};
    // Words are written high byte first: i = 5 takes h[1] shifted right by 16, its second byte.
    for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

std::array<uint8_t, 20> HmacSha1(std::string_view key, std::string_view message) {
    constexpr size_t kBlock = 64;
    std::string k(key);
    if (k.size() > kBlock) {
        const auto digest = Sha1(k);
        k.assign(digest.begin(), digest.end());
    }
    // HMAC wants a key of exactly one block, so a short key, or the 20-byte digest of a long one,
    // is filled up with zeros.
    k.resize(kBlock, '\0');
    std::string inner(kBlock, '\0');
    std::string outer(kBlock, '\0');
    for (size_t i = 0; i < kBlock; ++i) {
        inner[i] = static_cast<char>(k[i] ^ 0x36);
        outer[i] = static_cast<char>(k[i] ^ 0x5c);
    }
    inner.append(message);
    const auto innerDigest = Sha1(inner);
    outer.append(innerDigest.begin(), innerDigest.end());
    const auto digest = Sha1(outer);
    // The copies of the key are not left in freed memory.
    std::memset(k.data(), 0, k.size());
    std::memset(inner.data(), 0, kBlock);
    std::memset(outer.data(), 0, kBlock);
    return digest;
}

}  // namespace hashes
