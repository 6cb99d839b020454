// What two players send each other while they look for a way through their routers: a probe
// from the joiner on one path, the host's answer on the same path. Both carry a tag made with
// the key the lobby gave both sides for this pairing, so a stranger who saw neither answer can
// neither make a player take a path nor learn the round trip from a forged answer.
//
//   "SKP1" | kind (1 probe, 2 answer) | step (1 lan, 2 mapped, 3 punched, 4 relayed)
//   | sequence (u32, big-endian) | 16-byte BLAKE2b of the bytes before, keyed by the pairing key
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace net {

using PairingKey = std::array<uint8_t, 16>;

enum class ProbeKind : uint8_t { Probe = 1, Answer = 2 };
// The paths a joiner tries, in the order it tries them.
enum class ProbeStep : uint8_t { Lan = 1, Mapped = 2, Punched = 3, Relayed = 4 };

struct Probe {
    ProbeKind kind = ProbeKind::Probe;
    ProbeStep step = ProbeStep::Lan;
    uint32_t sequence = 0;
    bool operator==(const Probe&) const = default;
};

constexpr size_t kProbeBytes = 4 + 1 + 1 + 4 + 16;

std::vector<uint8_t> EncodeProbe(const Probe& probe, const PairingKey& key);
// The probe when the bytes are one whole probe whose tag is right under `key`, else nullopt.
std::optional<Probe> ReadProbe(const uint8_t* data, size_t size, const PairingKey& key);
// Whether the datagram opens as a probe does, whatever its tag: what a meeting left in flight.
bool LooksLikeProbe(const uint8_t* data, size_t size);

// The path's word as the overlay and the simulator's figures say it: "lan", "mapped"...
const char* ProbeStepName(ProbeStep step);

}  // namespace net
