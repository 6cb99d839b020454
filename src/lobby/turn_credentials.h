// Short-lived TURN credentials in the form coturn checks with `use-auth-secret`: the user name
// is "EXPIRY:TAG" (EXPIRY in Unix seconds) and the password is base64(HMAC-SHA1(secret, user
// name)). The relay and the lobby share only the secret, so the relay serves the players the
// lobby introduced, and only until the expiry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lobby {

std::string Base64(const uint8_t* data, size_t size);

struct TurnCredential {
    std::string username;
    std::string password;
};
TurnCredential MakeTurnCredential(std::string_view secret, int64_t expiresAtUnixSeconds,
                                  std::string_view tag);

}  // namespace lobby
