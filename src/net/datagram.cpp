/*
 * Builds and reads the link's datagrams as raw bytes: plain ones that carry public keys, and
 * sealed ones that carry an encrypted payload. Each begins with two magic bytes and a kind, and
 * KindOfDatagram is the gate the readers pass through before they look further. Keys from a plain
 * exchange go through JoinerKeys or HostKeys into SessionKeys, which Seal, SealFirst and Unseal
 * then use. Nothing here remembers a sequence number except ReplayWindow, so the caller supplies a
 * new one for each seal and consults the window for each arrival.
 */
#include "net/datagram.h"

#include <sodium.h>

#include <cstring>

namespace net {
namespace {

constexpr uint8_t kMagic0 = 'S';
constexpr uint8_t kMagic1 = 'K';
constexpr size_t kHeader = 3;  // magic and kind
constexpr size_t kKeyBytes = 32;

// Where the sequence number of a sealed datagram starts: after the joiner's key in a first one.
size_t SequenceAt(const uint8_t* data, size_t size) {
    // Returning 0 can stand for "not sealed" because a real offset is at least 3: it is 3 for
    // Sealed and 35 for FirstSealed.
    const std::optional<DatagramKind> kind = KindOfDatagram(data, size);
    if (kind == DatagramKind::Sealed) return kHeader;
    if (kind == DatagramKind::FirstSealed) return kHeader + kKeyBytes;
    return 0;
}
constexpr size_t kTag = crypto_aead_chacha20poly1305_ietf_ABYTES;

bool Sodium() {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static keeps the first answer for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::vector<uint8_t> Header(DatagramKind kind) {
    return {kMagic0, kMagic1, uint8_t(kind)};
}

// The sequence fills the first eight bytes, lowest first, and the other four stay zero: 258 gives
// 2, 1, 0 and so on. A number used twice under one key would repeat the nonce, which breaks the
// cipher's secrecy and its tag.
std::array<uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> Nonce(uint64_t sequence) {
    std::array<uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> nonce{};
    for (int i = 0; i < 8; ++i) nonce[size_t(i)] = uint8_t(sequence >> (8 * i));
    return nonce;
}

}  // namespace

std::optional<DatagramKind> KindOfDatagram(const uint8_t* data, size_t size) {
    // The size is tested first, so the three bytes read here and below exist. The kind must lie
    // from Connect to FirstSealed; a kind added after FirstSealed needs this bound moved.
    if (size < kHeader || data[0] != kMagic0 || data[1] != kMagic1) return std::nullopt;
    if (data[2] < uint8_t(DatagramKind::Connect) || data[2] > uint8_t(DatagramKind::FirstSealed)) {
        return std::nullopt;
    }
    return DatagramKind(data[2]);
}

KeyPair KeyPair::Fresh() {
    KeyPair pair;
    if (Sodium()) crypto_kx_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

// The joiner takes libsodium's client role and the host its server role, so one side's receive key
// equals the other's send key. If both took the same role, neither could open what the other
// seals.
bool JoinerKeys(const KeyPair& joiner, const PublicKey& host, SessionKeys& keys) {
    return Sodium() && crypto_kx_client_session_keys(keys.receive.data(), keys.send.data(),
                                                     joiner.publicKey.data(),
                                                     joiner.secretKey.data(), host.data()) == 0;
}

bool HostKeys(const KeyPair& host, const PublicKey& joiner, SessionKeys& keys) {
    return Sodium() && crypto_kx_server_session_keys(keys.receive.data(), keys.send.data(),
                                                     host.publicKey.data(), host.secretKey.data(),
                                                     joiner.data()) == 0;
}

std::vector<uint8_t> ConnectDatagram(const PublicKey& joiner) {
    std::vector<uint8_t> bytes = Header(DatagramKind::Connect);
    // Room made first: GCC 12 at -O3 takes the growing copy for one out of bounds.
    bytes.reserve(bytes.size() + joiner.size());
    bytes.insert(bytes.end(), joiner.begin(), joiner.end());
    return bytes;
}

std::vector<uint8_t> AcceptDatagram(const PublicKey& joiner, const PublicKey& host) {
    std::vector<uint8_t> bytes = Header(DatagramKind::Accept);
    bytes.reserve(bytes.size() + joiner.size() + host.size());
    bytes.insert(bytes.end(), joiner.begin(), joiner.end());
    bytes.insert(bytes.end(), host.begin(), host.end());
    return bytes;
}

std::vector<uint8_t> BusyDatagram() {
    return Header(DatagramKind::Busy);
}

std::optional<PublicKey> ReadConnect(const uint8_t* data, size_t size) {
    // The size must match exactly, 35 bytes, so a longer or shorter datagram is refused rather
    // than read in part.
    if (size != kHeader + 32 || KindOfDatagram(data, size) != DatagramKind::Connect) {
        return std::nullopt;
    }
    PublicKey key;
    std::memcpy(key.data(), data + kHeader, 32);
    return key;
}

std::optional<PublicKey> ReadAccept(const uint8_t* data, size_t size, const PublicKey& joiner) {
    if (size != kHeader + 64 || KindOfDatagram(data, size) != DatagramKind::Accept) {
        return std::nullopt;
    }
    // The answer must repeat this joiner's own key, so an acceptance meant for another joiner, or
    // for an earlier key pair, is not taken.
    if (std::memcmp(data + kHeader, joiner.data(), 32) != 0) return std::nullopt;
    PublicKey key;
    std::memcpy(key.data(), data + kHeader + 32, 32);
    return key;
}

namespace {

// `bytes` arrives holding all that precedes the sequence number. The result is that prefix, eight
// sequence bytes, then the ciphertext with its tag, so it is longer than the payload by the prefix
// plus 24 bytes.
std::vector<uint8_t> SealAfter(std::vector<uint8_t> bytes, const SessionKeys& keys,
                               uint64_t sequence, const std::vector<uint8_t>& payload) {
    for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(sequence >> (8 * i)));
    // Everything before this offset is passed as associated data: 11 bytes for Sealed, 43 for
    // FirstSealed. That covers the kind and the joiner's key too, so changing either makes the tag
    // fail.
    const size_t header = bytes.size();
    bytes.resize(header + payload.size() + kTag);
    unsigned long long length = 0;
    const auto nonce = Nonce(sequence);
    // The header is authenticated with the payload: its sequence number cannot be changed.
    crypto_aead_chacha20poly1305_ietf_encrypt(bytes.data() + header, &length, payload.data(),
                                              payload.size(), bytes.data(), header, nullptr,
                                              nonce.data(), keys.send.data());
    bytes.resize(header + size_t(length));
    return bytes;
}

}  // namespace

std::vector<uint8_t> Seal(const SessionKeys& keys, uint64_t sequence,
                          const std::vector<uint8_t>& payload) {
    return SealAfter(Header(DatagramKind::Sealed), keys, sequence, payload);
}

std::vector<uint8_t> SealFirst(const SessionKeys& keys, const PublicKey& joiner, uint64_t sequence,
                               const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> header = Header(DatagramKind::FirstSealed);
    header.insert(header.end(), joiner.begin(), joiner.end());
    return SealAfter(std::move(header), keys, sequence, payload);
}

std::optional<PublicKey> FirstSealedKey(const uint8_t* data, size_t size) {
    // The shortest one accepted is 59 bytes: 3 of header, 32 of key, 8 of sequence and a 16-byte
    // tag round an empty payload. The key is only claimed until Unseal succeeds with the session
    // keys made from it.
    if (KindOfDatagram(data, size) != DatagramKind::FirstSealed ||
        size < kHeader + kKeyBytes + 8 + kTag) {
        return std::nullopt;
    }
    PublicKey key;
    std::memcpy(key.data(), data + kHeader, kKeyBytes);
    return key;
}

std::optional<uint64_t> SequenceOf(const uint8_t* data, size_t size) {
    const size_t at = SequenceAt(data, size);
    // Requiring room for the tag here is what keeps the payload size in Unseal from wrapping below
    // zero.
    if (at == 0 || size < at + 8 + kTag) return std::nullopt;
    uint64_t sequence = 0;
    for (int i = 0; i < 8; ++i) sequence |= uint64_t(data[at + size_t(i)]) << (8 * i);
    return sequence;
}

std::optional<std::vector<uint8_t>> Unseal(const SessionKeys& keys, const uint8_t* data,
                                           size_t size) {
    // The sequence read here is still unproven; it becomes trustworthy only when decryption
    // succeeds, since it feeds both the nonce and the associated data. Replays are not noticed
    // here: the same datagram opens again each time.
    const std::optional<uint64_t> sequence = SequenceOf(data, size);
    if (!sequence || !Sodium()) return std::nullopt;
    const size_t header = SequenceAt(data, size) + 8;
    std::vector<uint8_t> payload(size - header - kTag);
    unsigned long long length = 0;
    const auto nonce = Nonce(*sequence);
    if (crypto_aead_chacha20poly1305_ietf_decrypt(payload.data(), &length, nullptr, data + header,
                                                  size - header, data, header, nonce.data(),
                                                  keys.receive.data()) != 0) {
        return std::nullopt;
    }
    payload.resize(size_t(length));
    return payload;
}

bool ReplayWindow::Fresh(uint64_t sequence) const {
    if (sequence == 0) return false;  // numbers start at 1
    if (sequence > highest_) return true;
    const uint64_t back = highest_ - sequence;
    // With highest_ at 100, number 37 is 63 back and may still be fresh, while 36 is 64 back and
    // refused. The width test comes first because shifting a 64-bit value by 64 or more is
    // undefined.
    return back < kWidth && !(seen_ & (uint64_t(1) << back));
}

// Call this only with a number Fresh has accepted, or the shift in the last branch may reach 64.
// Mark after Unseal succeeds: a forged high number would otherwise move the window past genuine
// datagrams.
void ReplayWindow::Mark(uint64_t sequence) {
    if (sequence > highest_) {
        const uint64_t shift = sequence - highest_;
        // Moving from 100 to 103 shifts by 3, so the bit for 100 goes from 0 to 3. A jump of 64 or
        // more leaves nothing of the old window.
        seen_ = shift >= kWidth ? 0 : seen_ << shift;
        highest_ = sequence;
        seen_ |= 1;
    } else {
        seen_ |= uint64_t(1) << (highest_ - sequence);
    }
}

}  // namespace net
