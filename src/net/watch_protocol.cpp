/*
 * Turns the messages between a game's host and its spectators into datagrams and back, and refuses
 * bytes that break a rule of the format. On the way out a message becomes a tag byte and
 * little-endian fields, then is encrypted behind a readable head; on the way in OpenWatch checks
 * head, sequence number and seal before the plain bytes reach the field readers. The opening
 * request alone travels unsealed. Both sides must hold session keys derived from each other's
 * public keys before sealing or opening. Nothing is kept here between datagrams: callers hold the
 * keys, choose the sequence numbers and store the highest one accepted.
 */
#include "net/watch_protocol.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace net {
namespace {

constexpr uint8_t kMagic0 = 'S';
constexpr uint8_t kMagic1 = 'W';
// Two magic bytes, the protocol version and the kind. HasHeader checks all four before anything
// else is read.
constexpr size_t kHeader = 4;
constexpr size_t kKey = 32;
constexpr size_t kSequence = 8;
constexpr size_t kTag = crypto_aead_chacha20poly1305_ietf_ABYTES;
// 4 + 32 + 8 + 8 + 1 = 53 bytes: header, spectator key, build, assets and the fromStart byte.
constexpr size_t kRequestSize = kHeader + kKey + 8 + 8 + 1;
// Header, spectator key, host key and sequence: 4 + 64 + 8 = 76 bytes. The sequence comes last
// here as in kSealedHead (4 + 8 = 12), and OpenWatch relies on that to find it in either kind.
constexpr size_t kAnswerHead = kHeader + 2 * kKey + kSequence;
constexpr size_t kSealedHead = kHeader + kSequence;
// Anything longer than this is nothing of ours (a full frames message is about 1 KiB).
constexpr size_t kMaxMessage = 1200;

// These numbers and those of Tag go over the wire, so both peers must agree on them; changing one
// calls for a new kWatchProtocolVersion.
enum class Datagram : uint8_t { Request = 1, Answer = 2, Sealed = 3 };
enum class Tag : uint8_t {
    Start = 0,
    Refuse = 1,
    Frames = 2,
    Over = 3,
    Ack = 4,
    Bye = 5,
    StatePart = 6,
    StateHeld = 7,
};

bool StartSodium() {
    // sodium_init gives 0 the first time, 1 when already done and -1 on failure, so both
    // non-negative results count. The static makes it run once, and a failure stays the answer for
    // the rest of the process.
    static const bool started = sodium_init() >= 0;
    return started;
}

// Writes the low `bytes` bytes of the value, lowest first, and drops higher ones: 1000 in 2 bytes
// goes out as 0xE8, 0x03. Cursor::Get is its inverse.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Reads little-endian fields, and remembers whether any read went past the end.
class Cursor {
  public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // A read past the end gives 0 and does not move on, but short_ stays set. Readers can
    // therefore take several fields in a row and ask Whole once, provided they hand nothing out
    // before that.
    uint64_t Get(int bytes) {
        if (at_ + size_t(bytes) > size_) {
            short_ = true;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= uint64_t(data_[at_ + i]) << (8 * i);
        at_ += size_t(bytes);
        return value;
    }
    // Every byte read, none missing, none left over.
    bool Whole() const { return !short_ && at_ == size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool short_ = false;
};

// Room for the whole datagram from the start (GCC 12 at -O3 also mistakes an insertion into a
// vector of four bytes for a write past them).
std::vector<uint8_t> Header(Datagram kind) {
    std::vector<uint8_t> out;
    out.reserve(kAnswerHead + kMaxMessage + kTag);
    out.push_back(kMagic0);
    out.push_back(kMagic1);
    out.push_back(kWatchProtocolVersion);
    out.push_back(uint8_t(kind));
    return out;
}

void PutKey(std::vector<uint8_t>& out, const WatchKey& key) {
    for (uint8_t byte : key) out.push_back(byte);
}

// The size test must come first, as it keeps the four byte reads inside the data. A peer with a
// different version byte is treated like any foreign datagram.
bool HasHeader(const uint8_t* data, size_t size, Datagram kind) {
    return size >= kHeader && data[0] == kMagic0 && data[1] == kMagic1 &&
           data[2] == kWatchProtocolVersion && data[3] == uint8_t(kind);
}

// The field order must match ReadStart exactly. The battle's eight bytes are present only when the
// flag before them is 1, so a start takes 16 bytes without a battle and 24 with one, tag included.
void Encode(std::vector<uint8_t>& out, const WatchStart& m) {
    out.push_back(uint8_t(Tag::Start));
    const OnlineStart& s = m.start;
    Put(out, s.seed, 8);
    out.push_back(s.noTimeLimit);
    for (int side = 0; side < 2; ++side) out.push_back(s.inputDelay[side]);
    for (int side = 0; side < 2; ++side) out.push_back(s.computerLevel[side]);
    out.push_back(s.battle ? 1 : 0);
    if (s.battle) {
        const ChosenBattle& b = *s.battle;
        for (uint8_t byte : {b.field, b.difficulty, b.character[0], b.character[1]}) {
            out.push_back(byte);
        }
        Put(out, uint16_t(b.hp[0]), 2);
        Put(out, uint16_t(b.hp[1]), 2);
    }
    out.push_back(m.stateFirst ? 1 : 0);
}
void Encode(std::vector<uint8_t>& out, const WatchRefuse& m) {
    out.push_back(uint8_t(Tag::Refuse));
    out.push_back(uint8_t(m.reason));
}
void Encode(std::vector<uint8_t>& out, const WatchFrames& m) {
    out.push_back(uint8_t(Tag::Frames));
    Put(out, m.first, 4);
    out.push_back(m.watching);
    Put(out, m.bits.size(), 2);
    for (const auto& pair : m.bits) {
        Put(out, pair[0], 2);
        Put(out, pair[1], 2);
    }
}
void Encode(std::vector<uint8_t>& out, const WatchOver& m) {
    out.push_back(uint8_t(Tag::Over));
    Put(out, m.lastFrame, 4);
}
void Encode(std::vector<uint8_t>& out, const WatchAck& m) {
    out.push_back(uint8_t(Tag::Ack));
    Put(out, m.through, 4);
}
void Encode(std::vector<uint8_t>& out, const WatchBye&) {
    out.push_back(uint8_t(Tag::Bye));
}
// No length is written for the bytes: they run to the end of the message, and ReadStatePart works
// out from total and index how many there must be.
void Encode(std::vector<uint8_t>& out, const WatchStatePart& m) {
    out.push_back(uint8_t(Tag::StatePart));
    Put(out, m.frame, 4);
    Put(out, m.total, 4);
    out.push_back(m.index);
    out.insert(out.end(), m.bytes.begin(), m.bytes.end());
}
void Encode(std::vector<uint8_t>& out, const WatchStateHeld& m) {
    out.push_back(uint8_t(Tag::StateHeld));
    Put(out, m.frame, 4);
    Put(out, m.parts, 8);
}

std::optional<WatchMessage> ReadStart(Cursor& c) {
    WatchStart m;
    OnlineStart& s = m.start;
    s.seed = c.Get(8);
    s.noTimeLimit = uint8_t(c.Get(1));
    for (int side = 0; side < 2; ++side) s.inputDelay[side] = uint8_t(c.Get(1));
    for (int side = 0; side < 2; ++side) s.computerLevel[side] = uint8_t(c.Get(1));
    const uint64_t hasBattle = c.Get(1);
    // Flags must be exactly 0 or 1, so each start has one encoding. A truncated message may pass
    // these range checks with zeros and is then caught by Whole at the end.
    if (hasBattle > 1 || s.noTimeLimit > 1) return std::nullopt;
    for (int side = 0; side < 2; ++side) {
        if (s.inputDelay[side] > 10 || s.computerLevel[side] > 3) return std::nullopt;
    }
    if (hasBattle) {
        ChosenBattle b;
        b.field = uint8_t(c.Get(1));
        b.difficulty = uint8_t(c.Get(1));
        b.character[0] = uint8_t(c.Get(1));
        b.character[1] = uint8_t(c.Get(1));
        // The two bytes are taken back as a signed number, so 0xFFFF becomes -1 and the check
        // below refuses it.
        b.hp[0] = int16_t(c.Get(2));
        b.hp[1] = int16_t(c.Get(2));
        if (b.field > 10 || b.difficulty > 3 || b.character[0] < 1 || b.character[0] > 5 ||
            b.character[1] < 1 || b.character[1] > 6 || b.hp[0] < 0 || b.hp[1] < 0) {
            return std::nullopt;
        }
        s.battle = b;
    }
    const uint64_t stateFirst = c.Get(1);
    if (stateFirst > 1 || !c.Whole()) return std::nullopt;
    m.stateFirst = stateFirst == 1;
    return m;
}

// A part holds exactly the bytes its place in the state says: the whole of kWatchStatePartBytes
// but for the last part, which holds the rest.
std::optional<WatchMessage> ReadStatePart(const uint8_t* data, size_t size) {
    // The cursor covers just the 9 fixed bytes: frame 4, total 4, index 1. The min keeps it inside
    // a shorter message, which the size test below then refuses.
    Cursor c(data, std::min<size_t>(size, 9));
    WatchStatePart m;
    m.frame = uint32_t(c.Get(4));
    m.total = uint32_t(c.Get(4));
    m.index = uint8_t(c.Get(1));
    // The order matters: total is bounded before WatchStatePartCount sees it, so its rounding
    // cannot wrap, and index is below the count, so the subtraction below cannot go under zero.
    if (size < 9 || m.frame == 0 || m.frame > kMaxWatchedFrames || m.total == 0 ||
        m.total > kMaxWatchStateBytes || m.index >= WatchStatePartCount(m.total)) {
        return std::nullopt;
    }
    // For a total of 2500 there are 3 parts; index 2 starts at 2048 and must hold min(1024, 452) =
    // 452 bytes, making the message 461 bytes after its tag.
    const uint32_t at = uint32_t(m.index) * kWatchStatePartBytes;
    const size_t length = std::min(kWatchStatePartBytes, m.total - at);
    if (size - 9 != length) return std::nullopt;
    m.bytes.assign(data + 9, data + size);
    return m;
}

std::optional<WatchMessage> ReadFrames(Cursor& c) {
    WatchFrames m;
    m.first = uint32_t(c.Get(4));
    m.watching = uint8_t(c.Get(1));
    const uint64_t count = c.Get(2);
    // count is 64 bits wide, so first + count - 1 cannot wrap even for the largest first. Bounding
    // count here also limits the resize below to kMaxWatchFramesPerDatagram pairs, whatever the
    // datagram claims.
    if (count == 0 || count > kMaxWatchFramesPerDatagram || m.first == 0 ||
        m.first + count - 1 > kMaxWatchedFrames) {
        return std::nullopt;
    }
    m.bits.resize(count);
    for (auto& pair : m.bits) {
        pair[0] = InputBits(c.Get(2));
        pair[1] = InputBits(c.Get(2));
        // One test covers both sides: a bit outside kAllInputBits in either value refuses the
        // whole message.
        if ((pair[0] | pair[1]) & ~kAllInputBits) return std::nullopt;
    }
    if (!c.Whole()) return std::nullopt;
    return m;
}

// The first byte is the tag and the rest its fields. A byte that matches no Tag falls through the
// switch to the nullopt at the end.
std::optional<WatchMessage> Read(const uint8_t* data, size_t size) {
    if (size == 0) return std::nullopt;
    Cursor c(data + 1, size - 1);
    switch (Tag(data[0])) {
        case Tag::Start:
            return ReadStart(c);
        case Tag::Refuse: {
            const uint64_t reason = c.Get(1);
            // The range is checked before the cast, so a WatchRefusal read here is one of its
            // named values.
            if (!c.Whole() || reason < 1 || reason > 4) return std::nullopt;
            return WatchRefuse{WatchRefusal(reason)};
        }
        case Tag::Frames:
            return ReadFrames(c);
        case Tag::Over: {
            const uint64_t last = c.Get(4);
            // Zero passes here and in Ack, unlike the first frame of a Frames message, which
            // starts at 1.
            if (!c.Whole() || last > kMaxWatchedFrames) return std::nullopt;
            return WatchOver{uint32_t(last)};
        }
        case Tag::Ack: {
            const uint64_t through = c.Get(4);
            if (!c.Whole() || through > kMaxWatchedFrames) return std::nullopt;
            return WatchAck{uint32_t(through)};
        }
        case Tag::Bye:
            if (!c.Whole()) return std::nullopt;
            return WatchBye{};
        case Tag::StatePart:
            return ReadStatePart(data + 1, size - 1);
        case Tag::StateHeld: {
            WatchStateHeld m;
            m.frame = uint32_t(c.Get(4));
            m.parts = c.Get(8);
            if (!c.Whole() || m.frame == 0 || m.frame > kMaxWatchedFrames) return std::nullopt;
            return m;
        }
    }
    return std::nullopt;
}

// The sequence fills the first 8 of the 12 nonce bytes, low byte first, and the rest stay zero.
// ChaCha20-Poly1305 breaks down if a nonce repeats under one key, so a sender must never reuse a
// sequence number with the same keys.
void Nonce(uint64_t sequence, uint8_t (&nonce)[crypto_aead_chacha20poly1305_ietf_NPUBBYTES]) {
    std::memset(nonce, 0, sizeof nonce);
    for (int i = 0; i < 8; ++i) nonce[i] = uint8_t(sequence >> (8 * i));
}

// `out` holds the datagram's head (the additional data); the sealed message goes after it.
void SealOnto(std::vector<uint8_t>& out, const WatchKeys& keys, uint64_t sequence,
              const WatchMessage& message) {
    // An Ack is 5 plain bytes, so behind a 12-byte sealed head it makes 12 + 5 + 16 = 33 bytes.
    const std::vector<uint8_t> plain = EncodeWatchMessage(message);
    uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
    Nonce(sequence, nonce);
    const size_t head = out.size();
    // Growing the vector may move it, so this comes before any pointer into it is taken. The head
    // stays readable but is covered by the tag: changing a byte of it makes opening fail.
    out.resize(head + plain.size() + kTag);
    unsigned long long written = 0;
    crypto_aead_chacha20poly1305_ietf_encrypt(out.data() + head, &written, plain.data(),
                                              plain.size(), out.data(), head, nullptr, nonce,
                                              keys.send.data());
    out.resize(head + size_t(written));
}

}  // namespace

// Rounds up: 1024 bytes take 1 part, 1025 take 2, and 0 takes none. The total must be bounded
// beforehand, since the addition wraps near the top of 32 bits.
uint32_t WatchStatePartCount(uint32_t total) {
    return (total + kWatchStatePartBytes - 1) / kWatchStatePartBytes;
}

// The layout is 10 fixed bytes, the shared bytes, then 4 bytes per image slot and per sound slot.
// Slot counts are not written, so both peers must agree on them.
std::vector<uint8_t> EncodeWatchState(const BattleAsItStands& state) {
    std::vector<uint8_t> out;
    for (int16_t value : {state.character[0], state.character[1], state.field}) {
        Put(out, uint16_t(value), 2);
    }
    Put(out, state.shared.bytes.size(), 4);
    out.insert(out.end(), state.shared.bytes.begin(), state.shared.bytes.end());
    for (uint32_t file : state.imageFiles) Put(out, file, 4);
    for (uint32_t file : state.soundFiles) Put(out, file, 4);
    return out;
}

std::optional<BattleAsItStands> DecodeWatchState(const std::vector<uint8_t>& bytes) {
    constexpr size_t kFiles = 4 * (kImageSlotCount + kSoundSlotCount);
    constexpr size_t kHead = 3 * 2 + 4;
    // The lower bound also keeps the subtraction in the length check below from wrapping.
    if (bytes.size() < kHead + kFiles || bytes.size() > kMaxWatchStateBytes) return std::nullopt;
    Cursor head(bytes.data(), kHead);
    BattleAsItStands state;
    state.character[0] = int16_t(head.Get(2));
    state.character[1] = int16_t(head.Get(2));
    state.field = int16_t(head.Get(2));
    const uint64_t length = head.Get(4);
    if (length != bytes.size() - kHead - kFiles) return std::nullopt;
    state.shared.bytes.assign(bytes.begin() + kHead, bytes.begin() + kHead + length);
    Cursor files(bytes.data() + kHead + length, kFiles);
    for (uint32_t& file : state.imageFiles) file = uint32_t(files.Get(4));
    for (uint32_t& file : state.soundFiles) file = uint32_t(files.Get(4));
    if (!files.Whole()) return std::nullopt;
    return state;
}

WatchKeyPair WatchKeyPair::Fresh() {
    WatchKeyPair pair;
    StartSodium();
    crypto_kx_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

// The spectator takes the client role and the host the server role in the key exchange. That makes
// each side's send key the other's receive key; with both in one role nothing would open.
bool SpectatorKeys(const WatchKeyPair& spectator, const WatchKey& host, WatchKeys& keys) {
    return StartSodium() && crypto_kx_client_session_keys(
                                keys.receive.data(), keys.send.data(), spectator.publicKey.data(),
                                spectator.secretKey.data(), host.data()) == 0;
}

bool HostKeysForSpectator(const WatchKeyPair& host, const WatchKey& spectator, WatchKeys& keys) {
    return StartSodium() && crypto_kx_server_session_keys(
                                keys.receive.data(), keys.send.data(), host.publicKey.data(),
                                host.secretKey.data(), spectator.data()) == 0;
}

std::vector<uint8_t> EncodeWatchRequest(const WatchRequest& request) {
    std::vector<uint8_t> out = Header(Datagram::Request);
    PutKey(out, request.spectatorKey);
    Put(out, request.build, 8);
    Put(out, request.assets, 8);
    out.push_back(request.fromStart ? 1 : 0);
    return out;
}

// Looks at size and header only; the fromStart byte is judged in DecodeWatchRequest.
bool IsWatchRequest(const uint8_t* data, size_t size) {
    return size == kRequestSize && HasHeader(data, size, Datagram::Request);
}

std::optional<WatchRequest> DecodeWatchRequest(const uint8_t* data, size_t size) {
    if (!IsWatchRequest(data, size)) return std::nullopt;
    WatchRequest request;
    std::memcpy(request.spectatorKey.data(), data + kHeader, kKey);
    // 17 is the two 8-byte fingerprints and the flag. The exact size is already established, so
    // these reads cannot run short.
    Cursor c(data + kHeader + kKey, 17);
    request.build = c.Get(8);
    request.assets = c.Get(8);
    const uint64_t fromStart = c.Get(1);
    if (fromStart > 1) return std::nullopt;
    request.fromStart = fromStart == 1;
    return request;
}

std::vector<uint8_t> EncodeWatchMessage(const WatchMessage& message) {
    std::vector<uint8_t> out;
    // The overload is picked by the message's type, so a new alternative in WatchMessage does not
    // build without its Encode. Read needs its case added by hand.
    std::visit([&out](const auto& m) { Encode(out, m); }, message);
    return out;
}

std::optional<WatchMessage> DecodeWatchMessage(const uint8_t* data, size_t size) {
    // The largest legal messages fit below this: 256 frames take 1032 bytes and a full state part
    // 1034.
    if (size > kMaxMessage) return std::nullopt;
    return Read(data, size);
}

std::vector<uint8_t> SealWatchAnswer(const WatchKeys& keys, const WatchKey& spectator,
                                     const WatchKey& host, uint64_t sequence,
                                     const WatchMessage& message) {
    std::vector<uint8_t> out = Header(Datagram::Answer);
    PutKey(out, spectator);
    PutKey(out, host);
    Put(out, sequence, 8);
    SealOnto(out, keys, sequence, message);
    return out;
}

// Nothing is authenticated yet at this point. The keys are part of the head the tag covers, so
// they are confirmed only once OpenWatch succeeds with the keys derived from them.
std::optional<WatchAnswerKeys> ReadWatchAnswerKeys(const uint8_t* data, size_t size) {
    if (size < kAnswerHead + kTag || !HasHeader(data, size, Datagram::Answer)) return std::nullopt;
    WatchAnswerKeys keys;
    std::memcpy(keys.spectator.data(), data + kHeader, kKey);
    std::memcpy(keys.host.data(), data + kHeader + kKey, kKey);
    return keys;
}

std::vector<uint8_t> SealWatch(const WatchKeys& keys, uint64_t sequence,
                               const WatchMessage& message) {
    std::vector<uint8_t> out = Header(Datagram::Sealed);
    Put(out, sequence, 8);
    SealOnto(out, keys, sequence, message);
    return out;
}

std::optional<WatchMessage> OpenWatch(const WatchKeys& keys, const uint8_t* data, size_t size,
                                      uint64_t* highest) {
    size_t head = 0;
    if (HasHeader(data, size, Datagram::Sealed)) head = kSealedHead;
    if (HasHeader(data, size, Datagram::Answer)) head = kAnswerHead;
    // Leaves at least a whole tag after the head, so the subtractions cannot wrap, and caps the
    // buffer allocated below.
    if (head == 0 || size < head + kTag || size - head - kTag > kMaxMessage) return std::nullopt;
    Cursor c(data + head - kSequence, kSequence);
    const uint64_t sequence = c.Get(8);
    // Tested before the costlier decryption. Gaps are fine, but with 5 accepted, a late 3 or 4 is
    // dropped. Number 0 can never pass, so senders must start at 1 or above.
    if (sequence <= *highest) return std::nullopt;
    uint8_t nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES];
    Nonce(sequence, nonce);
    std::vector<uint8_t> plain(size - head - kTag);
    unsigned long long length = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), &length, nullptr, data + head,
                                                  size - head, data, head, nonce,
                                                  keys.receive.data()) != 0) {
        return std::nullopt;
    }
    std::optional<WatchMessage> message = DecodeWatchMessage(plain.data(), size_t(length));
    // Moved only after the tag and the message both check out; otherwise a forged datagram with a
    // huge number would shut out the genuine ones that follow.
    if (message) *highest = sequence;
    return message;
}

}  // namespace net
