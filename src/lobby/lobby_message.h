// What a game and the lobby say to each other, as bytes. The game sends these from its own game
// socket, so the lobby sees the address the other player must reach (the router's public one),
// and the game adds the address it has on its own network. Everything that arrives is outside
// input: Decode checks the length, the version, the kind and every field before anything is
// used, and a message that fails is dropped without an answer.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lobby {

constexpr uint8_t kLobbyVersion = 1;
// Nothing either side sends is longer; a longer datagram is dropped unread.
constexpr size_t kMaxMessageBytes = 256;
constexpr size_t kCodeLength = 6;
// The longest TURN user name and password handed out (coturn's REST-API form fits easily).
constexpr size_t kMaxTurnField = 64;

// An IPv4 or IPv6 address with its UDP port; family 0 is "not known" (a game that could not
// tell its own address).
struct Address {
    uint8_t family = 0;               // 0, 4 or 6
    std::array<uint8_t, 16> bytes{};  // IPv4 uses the first four
    uint16_t port = 0;
    auto operator<=>(const Address&) const = default;
    bool Known() const { return family != 0; }
    // The same machine as far as the lobby can tell: the address without its port.
    Address WithoutPort() const {
        Address a = *this;
        a.port = 0;
        return a;
    }
};
std::string AddressText(const Address& address);  // "203.0.113.5:7650", "[2001:db8::1]:7650"
// "ADDR:PORT" with a numeric IPv4 address or a bracketed IPv6 one.
std::optional<Address> ParseAddress(const std::string& text);

using RoomCode = std::array<char, kCodeLength>;

// --- from a game to the lobby ---------------------------------------------------------------
// Each request carries a nonce the game chose at random; the answer repeats it, so a game takes
// only answers to what it asked. A game repeats its request until answered (UDP loses some).
struct HostRoom {  // open a room (again: the same room, kept open)
    uint32_t nonce = 0;
    Address privateAddress;
};
struct JoinRoom {  // join the room with this code
    uint32_t nonce = 0;
    RoomCode code{};
    Address privateAddress;
};
struct QuickMatch {  // pair me with the next player waiting (again: still waiting)
    uint32_t nonce = 0;
    uint64_t build = 0;  // the game's build: only copies that can play each other are paired
    Address privateAddress;
};
struct Leave {  // close my room or ticket
    uint32_t nonce = 0;
};

// --- from the lobby to a game ---------------------------------------------------------------
struct RoomMade {
    uint32_t nonce = 0;
    RoomCode code{};
    uint16_t secondsLeft = 0;  // the code lasts this long without a word from the host
};
struct Waiting {  // a quick-match ticket is held
    uint32_t nonce = 0;
};
struct Turn {  // a relay both sides may use, with credentials that expire
    Address server;
    std::string username;
    std::string password;
    bool operator==(const Turn&) const = default;
};
enum class Role : uint8_t { Host = 0, Joiner = 1 };
struct Matched {  // the other player: where to send to reach it
    uint32_t nonce = 0;
    Role role = Role::Host;
    Address peerPublic;
    Address peerPrivate;
    Address
        yourPublic;  // as the lobby saw this side: two sides with one public address share a LAN
    std::optional<Turn> turn;
};
enum class Reason : uint8_t {
    UnknownCode = 1,   // no such room, or it expired
    RoomFull = 2,      // someone else joined first
    TooManyJoins = 3,  // this address tried too many codes in the last minute
    TooManyRooms = 4,  // this address holds as many rooms as it may
    LobbyFull = 5,     // the lobby holds as many rooms or players as it may
};
struct Refused {
    uint32_t nonce = 0;
    Reason reason = Reason::UnknownCode;
};

using Message =
    std::variant<HostRoom, JoinRoom, QuickMatch, Leave, RoomMade, Waiting, Matched, Refused>;

std::vector<uint8_t> Encode(const Message& message);
// Empty when the bytes are not one whole, valid message of this version.
std::optional<Message> Decode(const uint8_t* data, size_t size);

}  // namespace lobby
