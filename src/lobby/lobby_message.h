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

constexpr uint8_t kLobbyVersion = 2;
constexpr size_t kCodeLength = 6;
// The longest TURN user name and password handed out (coturn's REST-API form fits easily).
constexpr size_t kMaxTurnField = 64;
constexpr size_t kPairingKeyBytes = 16;
// The longest an address is on the wire (family, IPv6, port) and the longest a relay's
// description is (a flag, its address, two credentials).
constexpr size_t kMaxAddressBytes = 1 + 16 + 2;
constexpr size_t kMaxTurnBytes = 1 + kMaxAddressBytes + 2 * (1 + kMaxTurnField);
// The largest answer the lobby sends: a pairing with five IPv6 addresses and a relay.
constexpr size_t kMaxMatchedBytes =
    6 + 4 + 1 + 5 * kMaxAddressBytes + kPairingKeyBytes + kMaxTurnBytes;
// A request that may be answered by a pairing (HostRoom, JoinRoom, QuickMatch) is padded with
// zeros to this size, and WatchRoom to the size of its largest answer: the lobby's answer to
// a datagram is never larger than the datagram, so a forged source gains nothing by asking.
constexpr size_t kPaddedRequestBytes = kMaxMatchedBytes;
constexpr size_t kPaddedWatchBytes = 6 + 4 + 3 * kMaxAddressBytes;
// Nothing either side sends is longer; a longer datagram is dropped unread.
constexpr size_t kMaxMessageBytes = 320;
static_assert(kPaddedRequestBytes <= kMaxMessageBytes);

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
// The addresses a host or a quick-match player may be reached at besides the public one the
// lobby sees: the one on its own network, a port its router opened for it (UPnP or NAT-PMP)
// and its relay allocation; family 0 where it has none (yet).
struct HostRoom {  // open a room (again, same nonce: the same room, kept open, candidates anew)
    uint32_t nonce = 0;
    Address privateAddress;
    Address mappedAddress;
    Address relayAddress;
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
    Address mappedAddress;
    Address relayAddress;
};
struct Leave {  // close my room, ticket or watch socket's showing
    uint32_t nonce = 0;
};
struct WatchRoom {  // a spectator: where may I watch the game of room `code`?
    uint32_t nonce = 0;
    RoomCode code{};
};
// From the host's watch socket (not its game socket), while its room lives or its game runs:
// spectators asking for `code` are sent here. Repeated every few seconds, or it lapses.
struct ShowRoom {
    uint32_t nonce = 0;
    RoomCode code{};
    Address privateAddress;  // the watch socket's address on the host's own network
};

// --- from the lobby to a game ---------------------------------------------------------------
struct Turn {  // a relay both sides may use, with credentials that expire
    Address server;
    std::string username;
    std::string password;
    bool operator==(const Turn&) const = default;
};
// RoomMade and Waiting carry the relay's credentials (when the lobby has a relay) so a player
// can allocate a relay address before anyone arrives and offer it with its next request.
struct RoomMade {
    uint32_t nonce = 0;
    RoomCode code{};
    uint16_t secondsLeft = 0;  // the code lasts this long without a word from the host
    std::optional<Turn> turn;
};
struct Waiting {  // a quick-match ticket is held
    uint32_t nonce = 0;
    std::optional<Turn> turn;
};
enum class Role : uint8_t { Host = 0, Joiner = 1 };
struct Matched {  // the other player: where to send to reach it
    uint32_t nonce = 0;
    Role role = Role::Host;
    Address peerPublic;
    Address peerPrivate;
    Address peerMapped;  // family 0: the peer offered none
    Address peerRelay;
    // As the lobby saw this side: two sides with one public address share a LAN.
    Address yourPublic;
    // Drawn by the lobby for this pairing, the same on both sides: what the two prove to each
    // other with while they look for a way through.
    std::array<uint8_t, kPairingKeyBytes> pairingKey{};
    std::optional<Turn> turn;
};
struct Watchable {  // the answer to WatchRoom: the host's watch socket, as the lobby knows it
    uint32_t nonce = 0;
    Address hostPublic;
    Address hostPrivate;
    Address yourPublic;
};
// To the host's watch socket when a spectator asked for its room, so it can open its router
// toward the spectator; `nonce` repeats the ShowRoom's, so the watch socket takes only these.
struct WatcherComing {
    uint32_t nonce = 0;
    Address spectatorPublic;
};
struct Shown {  // the answer to ShowRoom: spectators are sent to this socket for a while
    uint32_t nonce = 0;
    uint16_t secondsLeft = 0;
};
enum class Reason : uint8_t {
    UnknownCode = 1,   // no such room, or it expired
    RoomFull = 2,      // someone else joined first
    TooManyJoins = 3,  // this address tried too many codes in the last minute
    TooManyRooms = 4,  // this address holds as many rooms as it may
    LobbyFull = 5,     // the lobby holds as many rooms or players as it may
    NotWatchable = 6,  // no room by that code takes spectators (or there is no such room)
};
struct Refused {
    uint32_t nonce = 0;
    Reason reason = Reason::UnknownCode;
};

using Message = std::variant<HostRoom, JoinRoom, QuickMatch, Leave, WatchRoom, ShowRoom, RoomMade,
                             Waiting, Matched, Refused, Watchable, WatcherComing, Shown>;

std::vector<uint8_t> Encode(const Message& message);
// Empty when the bytes are not one whole, valid message of this version.
std::optional<Message> Decode(const uint8_t* data, size_t size);

}  // namespace lobby
