// Room codes: six characters a player reads out or types, from an alphabet without look-alikes
// (no 0/O, 1/I/L), so a code said over voice chat or copied from a screen arrives as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lobby/lobby_message.h"

namespace lobby {

constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

bool IsCodeCharacter(char c);
// A code from random bytes (rejection sampling, so every character is equally likely).
RoomCode MakeCode(const std::function<uint8_t()>& randomByte);
// What a player typed, as a code: lower case raised, spaces and dashes skipped; empty when it
// is not six characters of the alphabet.
std::optional<RoomCode> ReadCode(std::string_view typed);
std::string CodeText(const RoomCode& code);

}  // namespace lobby
