/*
 * Derives a time-limited login from a shared secret by keying a hash over the user name and
 * encoding the raw digest as text.
 */
#include "lobby/turn_credentials.h"

#include "hashes/sha1.h"

namespace lobby {

std::string Base64(const uint8_t* data, size_t size) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t at = 0; at < size; at += 3) {
        const uint32_t n = uint32_t{data[at]} << 16 |
                           (at + 1 < size ? uint32_t{data[at + 1]} << 8 : 0) |
                           (at + 2 < size ? data[at + 2] : 0);
        out += kDigits[n >> 18 & 63];
        out += kDigits[n >> 12 & 63];
        // Missing input bytes become padding: the 20-byte SHA-1 digest leaves two over, giving 28
        // characters ending in one '='.
        out += at + 1 < size ? kDigits[n >> 6 & 63] : '=';
        out += at + 2 < size ? kDigits[n & 63] : '=';
    }
    return out;
}

TurnCredential MakeTurnCredential(std::string_view secret, int64_t expiresAtUnixSeconds,
                                  std::string_view tag) {
    TurnCredential c;
    c.username = std::to_string(expiresAtUnixSeconds) + ":" + std::string(tag);
    // The user name must be complete here, since changing its expiry or tag afterwards would no
    // longer match the password.
    const auto mac = hashes::HmacSha1(secret, c.username);
    c.password = Base64(mac.data(), mac.size());
    return c;
}

}  // namespace lobby
