/*
 * Turns lobby messages into bytes and back, and addresses into text and back. Encode picks the
 * Encoder overload for the variant's type, which fills a Writer with magic, version, kind and then
 * the fields, numbers high byte first. Decode checks length and header, then DecodeBody reads the
 * fields through a Reader, whose failure flag is looked at once at the end. Each Encoder overload
 * and its DecodeBody case share one field order, so the two must change together.
 */
#include "lobby/lobby_message.h"

#include <arpa/inet.h>

#include <cstring>

#include "lobby/room_codes.h"

namespace lobby {
namespace {

// "SKLB", the version, the kind.
constexpr uint8_t kMagic[4] = {'S', 'K', 'L', 'B'};
constexpr size_t kHeaderBytes = 6;

// These values are the sixth byte on the wire, so renumbering one breaks talk with a peer that
// still uses the old number. Requests from a game are 1 to 6; messages from the lobby start at 16.
enum Kind : uint8_t {
    kHostRoom = 1,
    kJoinRoom = 2,
    kQuickMatch = 3,
    kLeave = 4,
    kWatchRoom = 5,
    kShowRoom = 6,
    kRoomMade = 16,
    kWaiting = 17,
    kMatched = 18,
    kRefused = 19,
    kWatchable = 20,
    kWatcherComing = 21,
    kShown = 22,
};
// DecodeBody refuses a reason above this, so a Reason added after NotWatchable is dropped on
// arrival until this names it.
constexpr uint8_t kLastReason = static_cast<uint8_t>(Reason::NotWatchable);

class Writer {
  public:
    explicit Writer(uint8_t kind) {
        bytes_.assign(kMagic, kMagic + 4);
        bytes_.push_back(kLobbyVersion);
        bytes_.push_back(kind);
    }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v >> 8));
        U8(static_cast<uint8_t>(v));
    }
    // The high half goes first, and U16 does the same with its bytes: 0x01020304 is written as 01
    // 02 03 04.
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void Code(const RoomCode& code) { bytes_.insert(bytes_.end(), code.begin(), code.end()); }
    void Text(const std::string& text) {
        U8(static_cast<uint8_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    // The family byte tells the reader how much follows: an unknown address takes 1 byte, IPv4
    // takes 1 + 4 + 2 = 7 and IPv6 takes 1 + 16 + 2 = 19.
    void Addr(const Address& a) {
        U8(a.family);
        if (a.family == 0) return;
        const size_t n = a.family == 4 ? 4 : 16;
        bytes_.insert(bytes_.end(), a.bytes.begin(), a.bytes.begin() + n);
        U16(a.port);
    }
    void Key(const std::array<uint8_t, kPairingKeyBytes>& key) {
        bytes_.insert(bytes_.end(), key.begin(), key.end());
    }
    // The flag is written even without a relay, so the reader can tell "none" from a message that
    // was cut short.
    void MaybeTurn(const std::optional<Turn>& turn) {
        U8(turn ? 1 : 0);
        if (!turn) return;
        Addr(turn->server);
        Text(turn->username);
        Text(turn->password);
    }
    // Zeros up to `size` (never past what is written).
    void PadTo(size_t size) {
        if (bytes_.size() < size) bytes_.resize(size, 0);
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

// Every read checks what is left; the first failure sticks, and the message is thrown away.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && at_ == size_; }
    // A failed read gives 0 and does not advance. Callers may go on reading without a test after
    // each field, because ok_ keeps the failure.
    uint8_t U8() {
        if (!Need(1)) return 0;
        return data_[at_++];
    }
    uint16_t U16() {
        // The high byte is read in a statement of its own: the operands of | may be evaluated in
        // either order, so two reads in one expression could swap the bytes. U32 and the build
        // number in DecodeBody do the same.
        const uint16_t high = U8();
        return static_cast<uint16_t>(high << 8 | U8());
    }
    uint32_t U32() {
        const uint32_t high = U16();
        return high << 16 | U16();
    }
    RoomCode Code() {
        RoomCode code{};
        if (!Need(code.size())) return code;
        for (char& c : code) {
            c = static_cast<char>(data_[at_++]);
            if (!IsCodeCharacter(c)) ok_ = false;
        }
        return code;
    }
    // Printable ASCII only: a TURN credential is a number, a colon, letters and base64.
    std::string Text() {
        // The length byte can claim up to 255, so it is held against kMaxTurnField and the bytes
        // left before anything is copied. A length of 0 gives an empty text and passes.
        const size_t n = U8();
        if (n > kMaxTurnField || !Need(n)) {
            ok_ = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        for (char c : text) {
            // A byte above 0x7f is negative where char is signed and fails the first test; where
            // char is unsigned it fails the second.
            if (c < 0x21 || c > 0x7e) ok_ = false;
        }
        return text;
    }
    // Optional addresses pass true and may have family 0, with nothing after it. Required ones
    // pass false and must bring family 4 or 6. A known address also needs a port other than 0.
    Address Addr(bool mayBeUnknown) {
        Address a;
        a.family = U8();
        if (a.family == 0 && mayBeUnknown) return a;
        if (a.family != 4 && a.family != 6) {
            ok_ = false;
            return a;
        }
        const size_t n = a.family == 4 ? 4 : 16;
        if (!Need(n)) return a;
        std::memcpy(a.bytes.data(), data_ + at_, n);
        at_ += n;
        a.port = U16();
        if (a.port == 0) ok_ = false;
        return a;
    }
    std::array<uint8_t, kPairingKeyBytes> Key() {
        std::array<uint8_t, kPairingKeyBytes> key{};
        if (!Need(key.size())) return key;
        std::memcpy(key.data(), data_ + at_, key.size());
        at_ += key.size();
        return key;
    }
    std::optional<Turn> MaybeTurn() {
        const uint8_t has = U8();
        // Flags other than 0 and 1 fail, so there is just one way to write "has a relay".
        if (has > 1) ok_ = false;
        if (has != 1) return std::nullopt;
        Turn turn;
        turn.server = Addr(false);
        turn.username = Text();
        turn.password = Text();
        return turn;
    }
    // The rest, up to exactly `size` bytes, must be zeros: one way to write each message.
    void PaddedTo(size_t size) {
        // The datagram must have exactly this size, not merely enough bytes for the fields. A
        // request sent without its padding is therefore refused, which keeps the answer no larger
        // than the request.
        if (!ok_ || at_ > size || size_ != size) {
            ok_ = false;
            return;
        }
        for (; at_ < size; ++at_) {
            if (data_[at_] != 0) ok_ = false;
        }
    }

  private:
    bool Need(size_t n) {
        // Comparing with what is left, not adding n to at_, rules out overflow. With at_ at 310 of
        // 320 bytes, Need(16) sees 10 left and fails.
        if (!ok_ || size_ - at_ < n) ok_ = false;
        return ok_;
    }
    const uint8_t* data_;
    size_t size_;
    // Reading starts behind the header, so the data must hold at least kHeaderBytes or size_ - at_
    // would wrap around. Decode checks that before it makes a Reader.
    size_t at_ = kHeaderBytes;
    bool ok_ = true;
};

// Needs one overload for each alternative of Message; std::visit does not compile while one is
// missing.
struct Encoder {
    std::vector<uint8_t> operator()(const HostRoom& m) const {
        Writer w(kHostRoom);
        w.U32(m.nonce);
        w.Addr(m.privateAddress);
        w.Addr(m.mappedAddress);
        w.Addr(m.relayAddress);
        // The padding comes after the last field. With three unknown addresses the message is 6 +
        // 4 + 3 = 13 bytes and goes out as 272.
        w.PadTo(kPaddedRequestBytes);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const JoinRoom& m) const {
        Writer w(kJoinRoom);
        w.U32(m.nonce);
        w.Code(m.code);
        w.Addr(m.privateAddress);
        w.PadTo(kPaddedRequestBytes);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const QuickMatch& m) const {
        Writer w(kQuickMatch);
        w.U32(m.nonce);
        w.U32(static_cast<uint32_t>(m.build >> 32));
        w.U32(static_cast<uint32_t>(m.build));
        w.Addr(m.privateAddress);
        w.Addr(m.mappedAddress);
        w.Addr(m.relayAddress);
        w.PadTo(kPaddedRequestBytes);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const Leave& m) const {
        Writer w(kLeave);
        w.U32(m.nonce);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const WatchRoom& m) const {
        Writer w(kWatchRoom);
        w.U32(m.nonce);
        w.Code(m.code);
        w.PadTo(kPaddedWatchBytes);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const ShowRoom& m) const {
        Writer w(kShowRoom);
        w.U32(m.nonce);
        w.Code(m.code);
        w.Addr(m.privateAddress);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const RoomMade& m) const {
        Writer w(kRoomMade);
        w.U32(m.nonce);
        w.Code(m.code);
        w.U16(m.secondsLeft);
        w.MaybeTurn(m.turn);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const Waiting& m) const {
        Writer w(kWaiting);
        w.U32(m.nonce);
        w.MaybeTurn(m.turn);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const Matched& m) const {
        Writer w(kMatched);
        w.U32(m.nonce);
        w.U8(static_cast<uint8_t>(m.role));
        w.Addr(m.peerPublic);
        w.Addr(m.peerPrivate);
        w.Addr(m.peerMapped);
        w.Addr(m.peerRelay);
        w.Addr(m.yourPublic);
        w.Key(m.pairingKey);
        w.MaybeTurn(m.turn);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const Refused& m) const {
        Writer w(kRefused);
        w.U32(m.nonce);
        w.U8(static_cast<uint8_t>(m.reason));
        return w.Take();
    }
    std::vector<uint8_t> operator()(const Watchable& m) const {
        Writer w(kWatchable);
        w.U32(m.nonce);
        w.Addr(m.hostPublic);
        w.Addr(m.hostPrivate);
        w.Addr(m.yourPublic);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const WatcherComing& m) const {
        Writer w(kWatcherComing);
        w.U32(m.nonce);
        w.Addr(m.spectatorPublic);
        return w.Take();
    }
    std::vector<uint8_t> operator()(const Shown& m) const {
        Writer w(kShown);
        w.U32(m.nonce);
        w.U16(m.secondsLeft);
        return w.Take();
    }
};

// May return a message even though the reader has failed, so the result counts only together with
// r.AtEnd(). An empty result stands for an unknown kind or an enum value out of range, which the
// Reader cannot judge.
std::optional<Message> DecodeBody(uint8_t kind, Reader& r) {
    switch (kind) {
        case kHostRoom: {
            HostRoom m;
            m.nonce = r.U32();
            m.privateAddress = r.Addr(true);
            m.mappedAddress = r.Addr(true);
            m.relayAddress = r.Addr(true);
            r.PaddedTo(kPaddedRequestBytes);
            return m;
        }
        case kJoinRoom: {
            JoinRoom m;
            m.nonce = r.U32();
            m.code = r.Code();
            m.privateAddress = r.Addr(true);
            r.PaddedTo(kPaddedRequestBytes);
            return m;
        }
        case kQuickMatch: {
            QuickMatch m;
            m.nonce = r.U32();
            const uint64_t high = r.U32();
            m.build = high << 32 | r.U32();
            m.privateAddress = r.Addr(true);
            m.mappedAddress = r.Addr(true);
            m.relayAddress = r.Addr(true);
            r.PaddedTo(kPaddedRequestBytes);
            return m;
        }
        case kLeave: {
            Leave m;
            m.nonce = r.U32();
            return m;
        }
        case kWatchRoom: {
            WatchRoom m;
            m.nonce = r.U32();
            m.code = r.Code();
            r.PaddedTo(kPaddedWatchBytes);
            return m;
        }
        case kShowRoom: {
            ShowRoom m;
            m.nonce = r.U32();
            m.code = r.Code();
            m.privateAddress = r.Addr(true);
            return m;
        }
        case kRoomMade: {
            RoomMade m;
            m.nonce = r.U32();
            m.code = r.Code();
            m.secondsLeft = r.U16();
            m.turn = r.MaybeTurn();
            return m;
        }
        case kWaiting: {
            Waiting m;
            m.nonce = r.U32();
            m.turn = r.MaybeTurn();
            return m;
        }
        case kMatched: {
            Matched m;
            m.nonce = r.U32();
            const uint8_t role = r.U8();
            // Tested before the cast, so that m.role can hold only Host or Joiner.
            if (role > 1) return std::nullopt;
            m.role = static_cast<Role>(role);
            m.peerPublic = r.Addr(false);
            m.peerPrivate = r.Addr(true);
            m.peerMapped = r.Addr(true);
            m.peerRelay = r.Addr(true);
            m.yourPublic = r.Addr(false);
            m.pairingKey = r.Key();
            m.turn = r.MaybeTurn();
            return m;
        }
        case kRefused: {
            Refused m;
            m.nonce = r.U32();
            const uint8_t reason = r.U8();
            // A reason missing from a short message reads as 0 and is refused here as well.
            if (reason < 1 || reason > kLastReason) return std::nullopt;
            m.reason = static_cast<Reason>(reason);
            return m;
        }
        case kWatchable: {
            Watchable m;
            m.nonce = r.U32();
            m.hostPublic = r.Addr(false);
            m.hostPrivate = r.Addr(true);
            m.yourPublic = r.Addr(false);
            return m;
        }
        case kWatcherComing: {
            WatcherComing m;
            m.nonce = r.U32();
            m.spectatorPublic = r.Addr(false);
            return m;
        }
        case kShown: {
            Shown m;
            m.nonce = r.U32();
            m.secondsLeft = r.U16();
            return m;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::vector<uint8_t> Encode(const Message& message) {
    return std::visit(Encoder{}, message);
}

std::optional<Message> Decode(const uint8_t* data, size_t size) {
    // The size test comes first because the next line reads the first five bytes and DecodeBody is
    // given the sixth.
    if (size < kHeaderBytes || size > kMaxMessageBytes) return std::nullopt;
    if (std::memcmp(data, kMagic, 4) != 0 || data[4] != kLobbyVersion) return std::nullopt;
    Reader r(data, size);
    std::optional<Message> message = DecodeBody(data[5], r);
    // Bytes left over are a failure too: a Leave is 6 + 4 = 10 bytes, so one of 11 stops with at_
    // at 10 and is refused.
    if (!message || !r.AtEnd()) return std::nullopt;
    return message;
}

std::string AddressText(const Address& address) {
    if (address.family == 0) return "unknown";
    char text[INET6_ADDRSTRLEN] = {};
    const int af = address.family == 4 ? AF_INET : AF_INET6;
    inet_ntop(af, address.bytes.data(), text, sizeof text);
    const std::string port = std::to_string(address.port);
    // The brackets keep the colons of an IPv6 address apart from the one before the port, and
    // ParseAddress tells the families apart by them.
    std::string shown =
        address.family == 4 ? std::string(text) : std::string("[").append(text).append("]");
    return shown.append(":").append(port);
}

std::optional<Address> ParseAddress(const std::string& text) {
    Address a;
    std::string host;
    std::string port;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        // close + 1 is compared with the size before text[close + 1] is read. "[::1]" is refused
        // here, while "[::1]:" passes and is refused below for its empty port.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return std::nullopt;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        a.family = 6;
        if (inet_pton(AF_INET6, host.c_str(), a.bytes.data()) != 1) return std::nullopt;
    } else {
        // An IPv6 address without brackets also lands here; what stands before its last colon is
        // no IPv4 address, so inet_pton refuses it.
        const size_t colon = text.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        a.family = 4;
        if (inet_pton(AF_INET, host.c_str(), a.bytes.data()) != 1) return std::nullopt;
    }
    // At most five digits keep value below 100000, so it cannot overflow before the range test:
    // 65535 passes and 65536 does not.
    if (port.empty() || port.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    a.port = static_cast<uint16_t>(value);
    return a;
}

}  // namespace lobby
