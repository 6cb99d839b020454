// MD5, for the one place the relay's protocol asks for it: the key of a long-term credential is
// MD5(user name ":" realm ":" password). Nothing else in the game may lean on it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace hashes {

std::array<uint8_t, 16> Md5(std::string_view data);

}  // namespace hashes
