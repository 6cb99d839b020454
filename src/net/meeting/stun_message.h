// STUN messages (RFC 5389/8489) as the relay (TURN, RFC 8656) speaks them: a checked reader
// that takes nothing from a datagram before its lengths are seen to fit, a writer, the XOR'd
// addresses, MESSAGE-INTEGRITY (HMAC-SHA1) and FINGERPRINT (CRC-32). No sockets, no clocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/udp_socket.h"

namespace net::stun {

constexpr uint32_t kMagicCookie = 0x2112A442;
constexpr size_t kHeaderSize = 20;
// A server's answer is a few attributes; a datagram with more is not one.
constexpr size_t kMaxAttributes = 32;

enum class Method : uint16_t {
    Binding = 0x001,
    Allocate = 0x003,
    Refresh = 0x004,
    Send = 0x006,
    Data = 0x007,
    CreatePermission = 0x008,
    ChannelBind = 0x009,
};
enum class Class : uint8_t { Request = 0, Indication = 1, Success = 2, Error = 3 };

// The attribute types the game writes or reads.
enum Attr : uint16_t {
    kMappedAddress = 0x0001,
    kUsername = 0x0006,
    kMessageIntegrity = 0x0008,
    kErrorCode = 0x0009,
    kUnknownAttributes = 0x000A,
    kChannelNumber = 0x000C,
    kLifetime = 0x000D,
    kXorPeerAddress = 0x0012,
    kData = 0x0013,
    kRealm = 0x0014,
    kNonce = 0x0015,
    kXorRelayedAddress = 0x0016,
    kRequestedAddressFamily = 0x0017,
    kEvenPort = 0x0018,
    kRequestedTransport = 0x0019,
    kDontFragment = 0x001A,
    kXorMappedAddress = 0x0020,
    kReservationToken = 0x0022,
    kSoftware = 0x8022,
    kAlternateServer = 0x8023,
    kFingerprint = 0x8028,
};

using TransactionId = std::array<uint8_t, 12>;

struct Attribute {
    uint16_t type = 0;
    size_t at = 0;  // where its value starts in the message's bytes
    uint16_t length = 0;
};

// A message read from a datagram. Every attribute listed lies wholly inside `bytes`; those after
// MESSAGE-INTEGRITY (but FINGERPRINT) are left out, as the protocol says to ignore them.
struct Message {
    Method method = Method::Binding;
    Class kind = Class::Request;
    TransactionId id{};
    std::vector<uint8_t> bytes;
    std::vector<Attribute> attributes;
    std::optional<size_t> integrityAt;  // where the MESSAGE-INTEGRITY attribute starts
    // An attribute the receiver must understand (type below 0x8000) that the game does not know.
    bool unknownRequired = false;

    const Attribute* Find(uint16_t type) const;
    std::string_view Text(const Attribute& a) const;
    const uint8_t* Value(const Attribute& a) const { return bytes.data() + a.at; }
};

// True when the datagram begins as a STUN message does (two zero bits, the magic cookie): what
// the relay's server sends, told apart from anything else arriving from its address.
bool LooksLikeStun(const uint8_t* data, size_t size);

// The message, or nothing when any length, padding, the cookie, a MESSAGE-INTEGRITY's or
// FINGERPRINT's size or place, or the FINGERPRINT's checksum is wrong.
std::optional<Message> Read(const uint8_t* data, size_t size);

// Whether the message's MESSAGE-INTEGRITY is there and was made with `key`.
bool IntegrityHolds(const Message& message, std::string_view key);

// The key of a long-term credential: MD5(user name ":" realm ":" password). The credentials the
// lobby hands out are plain ASCII, which SASLprep leaves as they are.
std::string LongTermKey(std::string_view username, std::string_view realm,
                        std::string_view password);

// An XOR'd address attribute's value (XOR-MAPPED/-RELAYED/-PEER-ADDRESS), IPv4 or IPv6.
std::optional<Address> ReadXorAddress(const Message& message, const Attribute& a);
std::optional<uint32_t> ReadU32(const Message& message, const Attribute& a);
// ERROR-CODE's number (300..699), nothing when malformed.
std::optional<int> ReadErrorCode(const Message& message, const Attribute& a);

// A message written attribute by attribute; MESSAGE-INTEGRITY and FINGERPRINT go last.
class Writer {
  public:
    Writer(Method method, Class kind, const TransactionId& id);
    Writer& Add(uint16_t type, const uint8_t* data, size_t size);
    Writer& Add(uint16_t type, std::string_view text);
    Writer& AddU32(uint16_t type, uint32_t value);
    // An IPv4 address inside IPv6 (as a dual-stack socket reports it) is written as IPv4.
    Writer& AddXorAddress(uint16_t type, const Address& address);
    Writer& AddErrorCode(int code, std::string_view reason);
    Writer& AddIntegrity(std::string_view key);
    Writer& AddFingerprint();
    std::vector<uint8_t> Bytes() const { return bytes_; }

  private:
    void SetLength(size_t bodyLength);
    std::vector<uint8_t> bytes_;
};

// CRC-32 (ISO-HDLC, the one zlib and PNG use), FINGERPRINT's checksum before its XOR.
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace net::stun
