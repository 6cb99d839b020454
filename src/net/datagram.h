// The datagrams of the link between two machines, as bytes, and the keys that guard them. A
// joiner opens with its X25519 public key; the host answers with its own; each side derives
// one key per direction from the two (libsodium's key exchange), and every later datagram is
// sealed with ChaCha20-Poly1305 under the sender's key and a sequence number of its own that
// never repeats. A datagram that fails its tag, repeats or precedes the replay window, or is
// cut short is refused before anything reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace net {

using PublicKey = std::array<uint8_t, 32>;

enum class DatagramKind : uint8_t {
    Connect = 1,  // joiner -> host: its public key
    Accept = 2,   // host -> joiner: the joiner's key again and the host's
    Busy = 3,     // host -> another joiner: the game already has two players
    Sealed = 4,   // either way, once both have the keys: sequence number, then sealed payload
    // The joiner's, until the host has answered one: its public key, then as Sealed. The host
    // keeps nothing of an opening it has answered; the first of these that opens under the key
    // it names makes that joiner the other player.
    FirstSealed = 5,
};

// The kind of a datagram that opens as ours do, else nullopt.
std::optional<DatagramKind> KindOfDatagram(const uint8_t* data, size_t size);

struct KeyPair {
    PublicKey publicKey{};
    std::array<uint8_t, 32> secretKey{};
    static KeyPair Fresh();
};

struct SessionKeys {
    std::array<uint8_t, 32> receive{};
    std::array<uint8_t, 32> send{};
};

// False when the other side's key is unusable (a low-order point).
bool JoinerKeys(const KeyPair& joiner, const PublicKey& host, SessionKeys& keys);
bool HostKeys(const KeyPair& host, const PublicKey& joiner, SessionKeys& keys);

std::vector<uint8_t> ConnectDatagram(const PublicKey& joiner);
std::vector<uint8_t> AcceptDatagram(const PublicKey& joiner, const PublicKey& host);
std::vector<uint8_t> BusyDatagram();
std::optional<PublicKey> ReadConnect(const uint8_t* data, size_t size);
// The host's key when the datagram accepts `joiner`.
std::optional<PublicKey> ReadAccept(const uint8_t* data, size_t size, const PublicKey& joiner);

std::vector<uint8_t> Seal(const SessionKeys& keys, uint64_t sequence,
                          const std::vector<uint8_t>& payload);
std::vector<uint8_t> SealFirst(const SessionKeys& keys, const PublicKey& joiner, uint64_t sequence,
                               const std::vector<uint8_t>& payload);
// The joiner's key a FirstSealed datagram names.
std::optional<PublicKey> FirstSealedKey(const uint8_t* data, size_t size);
// The sequence number of a sealed datagram (either kind), before it is opened (nullopt: not
// one).
std::optional<uint64_t> SequenceOf(const uint8_t* data, size_t size);
// The payload when the tag is right under `keys.receive`, else nullopt.
std::optional<std::vector<uint8_t>> Unseal(const SessionKeys& keys, const uint8_t* data,
                                           size_t size);

// Sequence numbers already seen: a number at or below the window's bottom, or one seen
// within it, is a replay.
class ReplayWindow {
  public:
    bool Fresh(uint64_t sequence) const;
    void Mark(uint64_t sequence);
    uint64_t Highest() const { return highest_; }

  private:
    static constexpr uint64_t kWidth = 64;
    uint64_t highest_ = 0;
    uint64_t seen_ = 0;  // bit i: highest_ - i was seen
};

}  // namespace net
