// SHA-1 and HMAC-SHA1, for the relay's credentials: the lobby makes them (coturn's REST-API
// passwords) and the game's TURN client signs its requests with them. Neither is used to keep
// anything secret on its own; the game's own link seals its datagrams with libsodium.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace hashes {

std::array<uint8_t, 20> Sha1(std::string_view data);
std::array<uint8_t, 20> HmacSha1(std::string_view key, std::string_view message);

}  // namespace hashes
