// What a spectator and the host of an online game say to each other, as datagrams on the
// host's spectator port. The spectator opens with its X25519 public key and the fingerprints
// of its game; the host answers with its own key, and from then on every datagram either way
// is sealed (ChaCha20-Poly1305 under a key per direction from libsodium's key exchange) with a
// sequence number that only goes up. Everything is checked before it is used: a datagram that
// is cut, too long, fails its tag or repeats an old number is dropped and counted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "battle/joined_battle.h"
#include "net/handshake.h"
#include "net/protocol.h"

namespace net {

// 2: a spectator arriving mid-battle is sent the game as it stands.
constexpr uint8_t kWatchProtocolVersion = 2;
// Settled frames one datagram carries at most: both sides' bits, 4 bytes a frame.
constexpr uint32_t kMaxWatchFramesPerDatagram = 256;
// A session longer than this many frames (a day and a half of play) is not watched further.
constexpr uint32_t kMaxWatchedFrames = 8'000'000;

// The game as it stands goes in parts of this many bytes (the last one shorter), at most
// kMaxWatchStateParts of them.
constexpr uint32_t kWatchStatePartBytes = 1024;
constexpr uint32_t kMaxWatchStateParts = 64;
constexpr uint32_t kMaxWatchStateBytes = kWatchStatePartBytes * kMaxWatchStateParts;

using WatchKey = std::array<uint8_t, 32>;

struct WatchKeys {
    std::array<uint8_t, 32> receive{};
    std::array<uint8_t, 32> send{};
};

struct WatchKeyPair {
    WatchKey publicKey{};
    std::array<uint8_t, 32> secretKey{};
    static WatchKeyPair Fresh();
};

// False when the other side's key is unusable.
bool SpectatorKeys(const WatchKeyPair& spectator, const WatchKey& host, WatchKeys& keys);
bool HostKeysForSpectator(const WatchKeyPair& host, const WatchKey& spectator, WatchKeys& keys);

// --- the spectator's opening, in the clear ------------------------------------------------------
struct WatchRequest {
    WatchKey spectatorKey{};
    uint64_t build = 0;
    uint64_t assets = 0;
    // Every frame from the first, wherever the game is (a spectator that records it);
    // otherwise one arriving mid-battle starts from the game as it stands.
    bool fromStart = false;
};
std::vector<uint8_t> EncodeWatchRequest(const WatchRequest& request);
std::optional<WatchRequest> DecodeWatchRequest(const uint8_t* data, size_t size);

// --- what goes sealed ---------------------------------------------------------------------------
enum class WatchRefusal : uint8_t {
    Full = 1,        // the game has as many spectators as it takes
    NoWatching = 2,  // the host takes no spectators
    Build = 3,       // another build of the game
    Assets = 4,      // other game files
};

// The host's answer: what both players started from, and whether the game as it stands
// comes first (in WatchStateParts, the frames after it then) or every frame from the first.
struct WatchStart {
    OnlineStart start;
    bool stateFirst = false;
};
struct WatchRefuse {
    WatchRefusal reason = WatchRefusal::Full;
};
// Settled frames first .. first + bits.size() - 1, both sides' bits each, and how many watch.
struct WatchFrames {
    uint32_t first = 1;
    uint8_t watching = 0;
    std::vector<std::array<InputBits, 2>> bits;
};
// The game is over: its last settled frame.
struct WatchOver {
    uint32_t lastFrame = 0;
};
// The spectator: every frame through `through` has arrived.
struct WatchAck {
    uint32_t through = 0;
};
// The spectator leaves.
struct WatchBye {};
// Part `index` of the game as it stands after settled frame `frame`, `total` bytes in all:
// bytes index * kWatchStatePartBytes on, as many as the part holds (all but the last hold
// kWatchStatePartBytes).
struct WatchStatePart {
    uint32_t frame = 0;
    uint32_t total = 0;
    uint8_t index = 0;
    std::vector<uint8_t> bytes;
};
// The spectator: the parts of that state it holds, bit i for part i.
struct WatchStateHeld {
    uint32_t frame = 0;
    uint64_t parts = 0;
};

using WatchMessage = std::variant<WatchStart, WatchRefuse, WatchFrames, WatchOver, WatchAck,
                                  WatchBye, WatchStatePart, WatchStateHeld>;

// How many parts a state of `total` bytes goes in.
uint32_t WatchStatePartCount(uint32_t total);

// The game as it stands, as the bytes its parts carry: the battle's fighters and field, the
// game state's length and bytes, and each picture and sound slot's file. Reading it back
// checks every length; the values themselves are checked as the spectator joins the battle.
std::vector<uint8_t> EncodeWatchState(const BattleAsItStands& state);
std::optional<BattleAsItStands> DecodeWatchState(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> EncodeWatchMessage(const WatchMessage& message);
std::optional<WatchMessage> DecodeWatchMessage(const uint8_t* data, size_t size);

// The host's first answer names both keys in the clear, so the spectator can derive its keys
// before it opens the sealed part.
std::vector<uint8_t> SealWatchAnswer(const WatchKeys& keys, const WatchKey& spectator,
                                     const WatchKey& host, uint64_t sequence,
                                     const WatchMessage& message);
struct WatchAnswerKeys {
    WatchKey spectator{};
    WatchKey host{};
};
std::optional<WatchAnswerKeys> ReadWatchAnswerKeys(const uint8_t* data, size_t size);

std::vector<uint8_t> SealWatch(const WatchKeys& keys, uint64_t sequence,
                               const WatchMessage& message);
// The message when the datagram (answer or sealed) opens under `keys.receive` with a sequence
// number above `*highest`, which then moves up to it; nullopt for anything else.
std::optional<WatchMessage> OpenWatch(const WatchKeys& keys, const uint8_t* data, size_t size,
                                      uint64_t* highest);

// True for a datagram that opens as a spectator's request does.
bool IsWatchRequest(const uint8_t* data, size_t size);

}  // namespace net
