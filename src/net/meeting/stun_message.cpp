/*
 * Reads and writes STUN messages, the format TURN also uses. Read checks a datagram's framing and
 * copies it into a Message whose attributes are offsets into that copy; Find, Text and the Read
 * functions for single values then work from those. Writer builds the same layout by appending to
 * one buffer and rewriting the header's length as it grows. Integrity and fingerprint each cover
 * the bytes before them, so AddIntegrity comes after the ordinary attributes and AddFingerprint
 * last. IntegrityHolds is a separate step: Read alone does not check the HMAC.
 */
#include "net/meeting/stun_message.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "hashes/md5.h"
#include "hashes/sha1.h"

namespace net::stun {
namespace {

constexpr uint32_t kFingerprintXor = 0x5354554e;
constexpr size_t kIntegritySize = 20;

// The attributes the game knows; one below 0x8000 that is not here must be understood by its
// reader, so an answer carrying it is not taken as it stands.
constexpr uint16_t kKnown[] = {
    kMappedAddress, kUsername,          kMessageIntegrity,       kErrorCode, kUnknownAttributes,
    kChannelNumber, kLifetime,          kXorPeerAddress,         kData,      kRealm,
    kNonce,         kXorRelayedAddress, kRequestedAddressFamily, kEvenPort,  kRequestedTransport,
    kDontFragment,  kXorMappedAddress,  kReservationToken,
};

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t U32(const uint8_t* p) {
    // Each byte is widened before its shift, because p[0] promoted to a signed int and shifted by
    // 24 could reach the sign bit.
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, uint16_t(v >> 16));
    PutU16(out, uint16_t(v));
}

uint16_t MessageType(Method method, Class kind) {
    const uint16_t m = uint16_t(method);
    const uint16_t c = uint16_t(kind);
    // The two class bits sit at bits 4 and 8, with the method's bits spread around them. Method 3
    // with class 2 gives 0x0003 | 0x0100 = 0x0103.
    return uint16_t((m & 0x000F) | (m & 0x0070) << 1 | (m & 0x0F80) << 2 | (c & 1) << 4 |
                    (c & 2) << 7);
}

bool Known(uint16_t type) {
    return std::find(std::begin(kKnown), std::end(kKnown), type) != std::end(kKnown);
}

// The 16 bytes an XOR'd address's bytes are XOR'd with: the cookie, then the transaction.
std::array<uint8_t, 16> XorPad(const TransactionId& id) {
    std::array<uint8_t, 16> pad{};
    for (int i = 0; i < 4; ++i) pad[i] = uint8_t(kMagicCookie >> (24 - 8 * i));
    std::copy(id.begin(), id.end(), pad.begin() + 4);
    return pad;
}

std::string_view AsText(const std::vector<uint8_t>& bytes, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), size);
}

}  // namespace

// Gives the first attribute of that type, so later duplicates go unseen. The pointer leads into
// this message's own list and lives no longer than that.
const Attribute* Message::Find(uint16_t type) const {
    for (const Attribute& a : attributes) {
        if (a.type == type) return &a;
    }
    return nullptr;
}

std::string_view Message::Text(const Attribute& a) const {
    // A view into the message's bytes, not a copy: it must not outlive the message.
    return std::string_view(reinterpret_cast<const char*>(bytes.data() + a.at), a.length);
}

bool LooksLikeStun(const uint8_t* data, size_t size) {
    // The size is tested first, so the cookie at bytes 4 to 7 is there to read.
    return size >= kHeaderSize && (data[0] & 0xC0) == 0 && U32(data + 4) == kMagicCookie;
}

std::optional<Message> Read(const uint8_t* data, size_t size) {
    if (!LooksLikeStun(data, size)) return std::nullopt;
    const size_t length = U16(data + 2);
    // The header's length leaves out the header itself; a datagram cut short or with bytes
    // trailing after the message is refused.
    if (length % 4 != 0 || kHeaderSize + length != size) return std::nullopt;
    Message m;
    const uint16_t type = U16(data);
    // Undoes MessageType: 0x0103 gives method 3 here and class 2 below.
    m.method = Method((type & 0x000F) | (type & 0x00E0) >> 1 | (type & 0x3E00) >> 2);
    m.kind = Class((type >> 4 & 1) | (type >> 7 & 2));
    std::copy(data + 8, data + kHeaderSize, m.id.begin());
    m.bytes.assign(data, data + size);
    size_t at = kHeaderSize;
    while (at < size) {
        if (size - at < 4) return std::nullopt;
        const uint16_t attrType = U16(data + at);
        const uint16_t attrLength = U16(data + at + 2);
        // Values are padded to a multiple of four, and the padding is not in attrLength: a length
        // of 5 takes up 8 bytes.
        const size_t padded = (size_t(attrLength) + 3) & ~size_t(3);
        // Compared with what remains after the attribute's own header; the check for 4 bytes above
        // keeps this subtraction from wrapping.
        if (padded > size - at - 4) return std::nullopt;
        if (attrType == kFingerprint) {
            // FINGERPRINT is four bytes and the last thing in the message.
            if (attrLength != 4 || at + 8 != size) return std::nullopt;
            // The CRC covers everything before this attribute, including a header length that
            // already counts it.
            const uint32_t crc = Crc32(data, at) ^ kFingerprintXor;
            if (crc != U32(data + at + 4)) return std::nullopt;
        } else if (!m.integrityAt) {
            // Once MESSAGE-INTEGRITY is found, later attributes are stepped over without being
            // stored, since its HMAC does not cover them.
            if (m.attributes.size() == kMaxAttributes) return std::nullopt;
            if (attrType == kMessageIntegrity) {
                // IntegrityHolds reads 20 bytes at this place without checking again, so the size
                // has to be settled here.
                if (attrLength != kIntegritySize) return std::nullopt;
                m.integrityAt = at;
            }
            // The message is still returned; the flag leaves the decision to the caller.
            if (attrType < 0x8000 && !Known(attrType)) m.unknownRequired = true;
            m.attributes.push_back({attrType, at + 4, attrLength});
        }
        at += 4 + padded;
    }
    return m;
}

bool IntegrityHolds(const Message& message, std::string_view key) {
    if (!message.integrityAt) return false;
    const size_t at = *message.integrityAt;
    // The length the signer saw: the message up to the end of MESSAGE-INTEGRITY, so that a
    // FINGERPRINT after it does not count.
    std::vector<uint8_t> signed_(message.bytes.begin(), message.bytes.begin() + long(at));
    // With MESSAGE-INTEGRITY at offset 40 this is 40 - 20 + 24 = 44, even if the header said 52
    // because an 8-byte FINGERPRINT follows.
    const size_t length = at - kHeaderSize + 4 + kIntegritySize;
    signed_[2] = uint8_t(length >> 8);
    signed_[3] = uint8_t(length);
    const auto mac = hashes::HmacSha1(key, AsText(signed_, signed_.size()));
    uint8_t differ = 0;
    // Differences are gathered over all 20 bytes with no early exit, so the time taken does not
    // show where the first mismatch lies.
    for (size_t i = 0; i < kIntegritySize; ++i) differ |= mac[i] ^ message.bytes[at + 4 + i];
    return differ == 0;
}

std::string LongTermKey(std::string_view username, std::string_view realm,
                        std::string_view password) {
    std::string joined;
    joined.append(username).append(":").append(realm).append(":").append(password);
    const auto digest = hashes::Md5(joined);
    std::fill(joined.begin(), joined.end(), '\0');
    // The key is the 16 raw digest bytes, not hex text, so it may contain zero bytes and must be
    // passed on with its length.
    return std::string(digest.begin(), digest.end());
}

std::optional<Address> ReadXorAddress(const Message& message, const Attribute& a) {
    const uint8_t* v = message.Value(a);
    if (a.length < 4) return std::nullopt;
    const auto pad = XorPad(message.id);
    // The port is XOR'd with the cookie's upper half, 0x2112: 0x3CF0 on the wire is 0x1DE2, port
    // 7650.
    const uint16_t port = U16(v + 2) ^ uint16_t(kMagicCookie >> 16);
    Address out;
    // Family and length must agree: 4 + 4 bytes for IPv4, 4 + 16 for IPv6. Other combinations end
    // in nullopt.
    if (v[1] == 0x01 && a.length == 8) {
        sockaddr_in four{};
        four.sin_family = AF_INET;
        four.sin_port = htons(port);
        uint8_t ip[4];
        for (int i = 0; i < 4; ++i) ip[i] = v[4 + i] ^ pad[i];
        std::memcpy(&four.sin_addr, ip, 4);
        std::memcpy(&out.storage, &four, sizeof four);
        out.length = sizeof four;
        return out;
    }
    if (v[1] == 0x02 && a.length == 20) {
        sockaddr_in6 six{};
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(port);
        for (int i = 0; i < 16; ++i) six.sin6_addr.s6_addr[i] = v[4 + i] ^ pad[i];
        std::memcpy(&out.storage, &six, sizeof six);
        out.length = sizeof six;
        return out;
    }
    return std::nullopt;
}

std::optional<uint32_t> ReadU32(const Message& message, const Attribute& a) {
    if (a.length != 4) return std::nullopt;
    return U32(message.Value(a));
}

std::optional<int> ReadErrorCode(const Message& message, const Attribute& a) {
    if (a.length < 4) return std::nullopt;
    const uint8_t* v = message.Value(a);
    // The hundreds digit is in the low three bits of the third byte and the rest in the fourth: 4
    // and 38 make 438.
    const int hundreds = v[2] & 0x07;
    const int rest = v[3];
    if (hundreds < 3 || hundreds > 6 || rest > 99) return std::nullopt;
    return hundreds * 100 + rest;
}

Writer::Writer(Method method, Class kind, const TransactionId& id) {
    PutU16(bytes_, MessageType(method, kind));
    PutU16(bytes_, 0);
    PutU32(bytes_, kMagicCookie);
    bytes_.insert(bytes_.end(), id.begin(), id.end());
}

void Writer::SetLength(size_t bodyLength) {
    bytes_[2] = uint8_t(bodyLength >> 8);
    bytes_[3] = uint8_t(bodyLength);
}

Writer& Writer::Add(uint16_t type, const uint8_t* data, size_t size) {
    PutU16(bytes_, type);
    // The unpadded size is written, and zeros then fill up to a multiple of four. Five bytes of
    // data add 4 + 5 + 3 = 12 to the body. The size has to fit in 16 bits.
    PutU16(bytes_, uint16_t(size));
    bytes_.insert(bytes_.end(), data, data + size);
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    SetLength(bytes_.size() - kHeaderSize);
    return *this;
}

Writer& Writer::Add(uint16_t type, std::string_view text) {
    return Add(type, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

Writer& Writer::AddU32(uint16_t type, uint32_t value) {
    const uint8_t v[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                          uint8_t(value)};
    return Add(type, v, 4);
}

Writer& Writer::AddXorAddress(uint16_t type, const Address& address) {
    TransactionId id;
    // The constructor put the transaction into the header; it is read back because an IPv6 pad
    // needs it.
    std::copy(bytes_.begin() + 8, bytes_.begin() + kHeaderSize, id.begin());
    const auto pad = XorPad(id);
    std::vector<uint8_t> v;
    const sockaddr_storage& s = address.storage;
    uint16_t port = 0;
    const uint8_t* ip = nullptr;
    size_t ipSize = 0;
    if (s.ss_family == AF_INET) {
        const auto& four = reinterpret_cast<const sockaddr_in&>(s);
        port = ntohs(four.sin_port);
        ip = reinterpret_cast<const uint8_t*>(&four.sin_addr);
        ipSize = 4;
    } else if (s.ss_family == AF_INET6) {
        const auto& six = reinterpret_cast<const sockaddr_in6&>(s);
        port = ntohs(six.sin6_port);
        ip = six.sin6_addr.s6_addr;
        ipSize = 16;
        // An IPv4 address held in IPv6 form is written as plain IPv4, by skipping its 12-byte
        // prefix.
        if (IN6_IS_ADDR_V4MAPPED(&six.sin6_addr)) {
            ip += 12;
            ipSize = 4;
        }
    }
    // An address of another family adds no attribute, and the chain goes on.
    if (!ip) return *this;
    v.push_back(0);
    v.push_back(ipSize == 4 ? 0x01 : 0x02);
    PutU16(v, port ^ uint16_t(kMagicCookie >> 16));
    for (size_t i = 0; i < ipSize; ++i) v.push_back(ip[i] ^ pad[i]);
    return Add(type, v.data(), v.size());
}

Writer& Writer::AddErrorCode(int code, std::string_view reason) {
    std::vector<uint8_t> v = {0, 0, uint8_t(code / 100), uint8_t(code % 100)};
    v.insert(v.end(), reason.begin(), reason.end());
    return Add(kErrorCode, v.data(), v.size());
}

Writer& Writer::AddIntegrity(std::string_view key) {
    // The length must count the 24 bytes of this attribute before the hash is made, because
    // IntegrityHolds rebuilds the header that way. Hashing first would give a MAC that never
    // matches.
    SetLength(bytes_.size() - kHeaderSize + 4 + kIntegritySize);
    const auto mac = hashes::HmacSha1(key, AsText(bytes_, bytes_.size()));
    PutU16(bytes_, kMessageIntegrity);
    PutU16(bytes_, kIntegritySize);
    bytes_.insert(bytes_.end(), mac.begin(), mac.end());
    return *this;
}

Writer& Writer::AddFingerprint() {
    // As with the integrity, the 8 bytes to come are counted before the CRC is taken. Anything
    // added afterwards makes Read refuse the message, as FINGERPRINT must end it.
    SetLength(bytes_.size() - kHeaderSize + 8);
    const uint32_t crc = Crc32(bytes_.data(), bytes_.size()) ^ kFingerprintXor;
    PutU16(bytes_, kFingerprint);
    PutU16(bytes_, 4);
    PutU32(bytes_, crc);
    return *this;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    // The table is worked out at compile time, one entry for each byte value, so the loop below
    // takes a byte per step instead of a bit.
    static constexpr auto kTable = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    // Starting from all ones and inverting at the end makes an empty input give 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace net::stun
