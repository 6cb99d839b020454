#include "lobby/room_codes.h"

#include <cctype>

namespace lobby {

bool IsCodeCharacter(char c) {
    return c != '\0' && kCodeAlphabet.find(c) != std::string_view::npos;
}

RoomCode MakeCode(const std::function<uint8_t()>& randomByte) {
    // The largest multiple of the alphabet's size below 256: bytes above it would favour the
    // first characters.
    constexpr unsigned kFair = 256 / kCodeAlphabet.size() * kCodeAlphabet.size();
    RoomCode code{};
    for (char& c : code) {
        unsigned byte = randomByte();
        // A source that keeps giving unfair bytes is broken; a few hundred tries never fail
        // with a real one (each fails with chance 8/256).
        for (int tries = 0; byte >= kFair && tries < 256; ++tries) byte = randomByte();
        c = kCodeAlphabet[byte % kCodeAlphabet.size()];
    }
    return code;
}

std::optional<RoomCode> ReadCode(std::string_view typed) {
    RoomCode code{};
    size_t n = 0;
    for (char c : typed) {
        if (c == ' ' || c == '-') continue;
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (n == code.size() || !IsCodeCharacter(upper)) return std::nullopt;
        code[n++] = upper;
    }
    if (n != code.size()) return std::nullopt;
    return code;
}

std::string CodeText(const RoomCode& code) {
    return std::string(code.begin(), code.end());
}

}  // namespace lobby
