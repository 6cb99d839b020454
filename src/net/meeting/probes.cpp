/*
 * Turns a Probe into a fixed-size datagram and back. EncodeProbe writes the fields and appends a
 * keyed tag over them. ReadProbe checks size, opening bytes and tag before it interprets a field,
 * so both sides must hold the same pairing key.
 */
#include "net/meeting/probes.h"

#include <sodium.h>

#include <cstring>

namespace net {
namespace {

constexpr uint8_t kMagic[4] = {'S', 'K', 'P', '1'};
constexpr size_t kTagBytes = 16;
// 26 - 16 = 10 bytes are hashed: the opening four, kind, step and sequence.
constexpr size_t kTagged = kProbeBytes - kTagBytes;

std::array<uint8_t, kTagBytes> Tag(const uint8_t* data, const PairingKey& key) {
    // libsodium wants initialising before use; the static does it once, even when several threads
    // arrive together.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    std::array<uint8_t, kTagBytes> tag{};
    crypto_generichash(tag.data(), tag.size(), data, kTagged, key.data(), key.size());
    return tag;
}

}  // namespace

std::vector<uint8_t> EncodeProbe(const Probe& probe, const PairingKey& key) {
    std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
    bytes.push_back(uint8_t(probe.kind));
    bytes.push_back(uint8_t(probe.step));
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(probe.sequence >> shift));
    const auto tag = Tag(bytes.data(), key);
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    return bytes;
}

bool LooksLikeProbe(const uint8_t* data, size_t size) {
    return size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

std::optional<Probe> ReadProbe(const uint8_t* data, size_t size, const PairingKey& key) {
    // Only the exact size goes on, which keeps the fixed offsets read below inside data.
    if (size != kProbeBytes || !LooksLikeProbe(data, size)) return std::nullopt;
    const auto tag = Tag(data, key);
    // Compared in constant time, so timing does not reveal how many tag bytes matched.
    if (sodium_memcmp(tag.data(), data + kTagged, kTagBytes) != 0) return std::nullopt;
    const uint8_t kind = data[4];
    const uint8_t step = data[5];
    if (kind < 1 || kind > 2 || step < 1 || step > 4) return std::nullopt;
    Probe probe;
    probe.kind = ProbeKind(kind);
    probe.step = ProbeStep(step);
    for (int i = 0; i < 4; ++i) probe.sequence = (probe.sequence << 8) | data[6 + i];
    return probe;
}

const char* ProbeStepName(ProbeStep step) {
    switch (step) {
        case ProbeStep::Lan:
            return "lan";
        case ProbeStep::Mapped:
            return "mapped";
        case ProbeStep::Punched:
            return "punched";
        case ProbeStep::Relayed:
            return "relayed";
    }
    return "direct";
}

}  // namespace net
