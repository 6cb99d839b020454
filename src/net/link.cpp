#include "net/link.h"

#include <algorithm>
#include <chrono>

#include "net/protocol.h"

namespace net {
namespace {

// What a sealed payload carries after its kind and the acknowledgement (the next reliable
// fragment its sender wants).
enum PayloadKind : uint8_t { kPing = 0, kUnreliable = 1, kFragment = 2, kGoodbye = 3 };
constexpr size_t kPayloadHeader = 5;
constexpr size_t kFragmentHeader = 5;
constexpr size_t kFragmentBytes = 1100;  // well inside any path's datagram size
constexpr size_t kInFlight = 96;         // reliable fragments sent and not yet acknowledged
constexpr uint32_t kEarlyKept = 1024;    // fragments kept that arrived before their turn
constexpr size_t kMaxMessage = 128 * 1024;
// Key exchanges a flood of first datagrams can cost one look at the network. The host keeps
// nothing of an opening it answered, so openings that never go on hold no place a real
// joiner needs.
constexpr int kExchangesPerService = 8;
constexpr int64_t kConnectEveryMs = 250;
constexpr int64_t kKeepAliveMs = 250;
constexpr size_t kMaxDatagramsPerService = 256;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Link::~Link() = default;

std::unique_ptr<Link> Link::Listen(const std::string& bindAddress, uint16_t port,
                                   std::string& error) {
    UdpSocket socket;
    if (!socket.Listen(bindAddress, port, error)) return nullptr;
    return ListenOn(std::make_unique<SocketDatagrams>(std::move(socket)));
}

std::unique_ptr<Link> Link::Connect(const std::string& host, uint16_t port, std::string& error) {
    UdpSocket socket;
    Address peer;
    if (!socket.OpenFor(host, port, peer, error)) return nullptr;
    return ConnectVia(std::make_unique<SocketDatagrams>(std::move(socket)), peer);
}

std::unique_ptr<Link> Link::ListenOn(std::unique_ptr<Datagrams> datagrams) {
    std::unique_ptr<Link> link(new Link);
    link->socket_ = std::move(datagrams);
    link->listening_ = true;
    link->keyPair_ = KeyPair::Fresh();
    return link;
}

std::unique_ptr<Link> Link::ConnectVia(std::unique_ptr<Datagrams> datagrams, const Address& peer) {
    std::unique_ptr<Link> link(new Link);
    link->socket_ = std::move(datagrams);
    link->peer_ = peer;
    link->keyPair_ = KeyPair::Fresh();
    return link;
}

void Link::SetLossy(const LossySettings& settings) {
    lossy_ = settings;
    random_.SetState(settings.seed ? settings.seed : 1);
}

// A uniform draw in [0, 100) from the shim's own generator: its top 53 bits.
double Link::Chance() {
    const uint64_t z = random_.Next();
    return double(z >> 11) / double(1ull << 53) * 100.0;
}

// --- sending ---------------------------------------------------------------------------------

void Link::Transmit(const std::vector<uint8_t>& datagram, bool reliable) {
    lastSentAt_ = SteadyMilliseconds();
    if (!lossy_.on) {
        socket_->SendTo(peer_, datagram);
        return;
    }
    ++shimSent_;
    const int64_t now = lastSentAt_;
    const double jitter = lossy_.jitterMs * (Chance() / 50.0 - 1.0);
    int64_t due = now + std::max<int64_t>(0, int64_t(lossy_.delayMs + jitter));
    int copies = 1;
    if (!reliable) {
        if (Chance() < lossy_.lossPercent) {
            ++shimDropped_;
            return;
        }
        if (Chance() < lossy_.duplicatePercent) copies = 2;
        // Held back long enough for the next datagram to overtake it.
        if (Chance() < lossy_.reorderPercent) due += 2 * lossy_.jitterMs + 20;
    } else {
        due = std::max(due, lastReliableDue_);
        lastReliableDue_ = due;
    }
    for (int i = 0; i < copies; ++i) held_.push_back({due + i, datagram});
}

void Link::ReleaseDue(int64_t now) {
    // Not in due order when reordered or jittered: send each that is due.
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->due <= now) {
            socket_->SendTo(peer_, it->bytes);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

void Link::SendPayload(uint8_t kind, const std::vector<uint8_t>& body, bool reliable) {
    if (!connected_ || gone_) return;
    std::vector<uint8_t> payload = {kind};
    PutU32(payload, expected_);
    payload.insert(payload.end(), body.begin(), body.end());
    // The joiner names its key until the host has shown it knows it.
    const bool first = !listening_ && !heardSealed_;
    Transmit(first ? SealFirst(keys_, keyPair_.publicKey, nextSequence_++, payload)
                   : Seal(keys_, nextSequence_++, payload),
             reliable);
    ackDue_ = false;
}

void Link::SendFragment(Fragment& fragment, int64_t now) {
    std::vector<uint8_t> body;
    PutU32(body, fragment.index);
    body.push_back(fragment.last ? 1 : 0);
    body.insert(body.end(), fragment.bytes.begin(), fragment.bytes.end());
    fragment.sentAt = now;
    ++fragment.sends;
    SendPayload(kFragment, body, true);
}

void Link::Send(const std::vector<uint8_t>& bytes, bool reliable) {
    if (!connected_ || gone_) return;
    if (!reliable) {
        SendPayload(kUnreliable, bytes, false);
        return;
    }
    for (size_t at = 0; at < bytes.size() || at == 0; at += kFragmentBytes) {
        Fragment f;
        f.index = nextFragment_++;
        const size_t end = std::min(bytes.size(), at + kFragmentBytes);
        f.bytes.assign(bytes.begin() + at, bytes.begin() + end);
        f.last = end == bytes.size();
        unacked_.push_back(std::move(f));
        if (end == bytes.size()) break;
    }
    const int64_t now = SteadyMilliseconds();
    for (size_t i = 0; i < unacked_.size() && i < kInFlight; ++i) {
        if (unacked_[i].sentAt == 0) SendFragment(unacked_[i], now);
    }
}

// What is due on every look: the shim's datagrams, fragments not acknowledged in time, the
// joiner's opening again, openings too old, and a keep-alive (which also acknowledges).
void Link::Timers(int64_t now) {
    ReleaseDue(now);
    if (!listening_ && !connected_ && now - lastConnectAt_ >= kConnectEveryMs) {
        lastConnectAt_ = now;
        socket_->SendTo(peer_, ConnectDatagram(keyPair_.publicKey));
    }
    if (!connected_ || gone_) return;
    const int64_t resendAfter = std::max<int64_t>(100, 2 * smoothedTripMs_ + lossy_.jitterMs);
    for (size_t i = 0; i < unacked_.size() && i < kInFlight; ++i) {
        Fragment& f = unacked_[i];
        if (f.sentAt == 0 || now - f.sentAt >= resendAfter * std::min(f.sends, 4)) {
            SendFragment(f, now);
        }
    }
    if (ackDue_ || now - lastSentAt_ >= kKeepAliveMs) SendPayload(kPing, {}, false);
}

// --- receiving -------------------------------------------------------------------------------

void Link::Acknowledged(uint32_t next, int64_t now) {
    while (!unacked_.empty() && unacked_.front().sentAt != 0 &&
           int32_t(next - unacked_.front().index) > 0) {
        const Fragment& f = unacked_.front();
        if (f.sends == 1) {
            const int64_t trip = now - f.sentAt;
            smoothedTripMs_ = smoothedTripMs_ ? (smoothedTripMs_ * 7 + trip) / 8 : trip;
        }
        unacked_.pop_front();
    }
}

void Link::TakeFragment(uint32_t index, bool last, const uint8_t* data, size_t size,
                        std::vector<Event>& events) {
    ackDue_ = true;
    const int32_t ahead = int32_t(index - expected_);
    if (ahead < 0) return;  // had it already: the acknowledgement was lost
    if (ahead > 0) {
        if (uint32_t(ahead) < kEarlyKept)
            early_[index] = Fragment{index, last, {data, data + size}};
        return;
    }
    Fragment f{index, last, {data, data + size}};
    while (true) {
        assembling_.insert(assembling_.end(), f.bytes.begin(), f.bytes.end());
        ++expected_;
        if (f.last) {
            events.push_back({Event::Kind::Received, std::move(assembling_)});
            assembling_.clear();
        } else if (assembling_.size() > kMaxMessage) {
            assembling_.clear();  // no message of ours is this long
            ++dropped_;
        }
        auto next = early_.find(expected_);
        if (next == early_.end()) break;
        f = std::move(next->second);
        early_.erase(next);
    }
}

void Link::Take(const std::vector<uint8_t>& payload, std::vector<Event>& events) {
    if (payload.size() < kPayloadHeader) {
        ++dropped_;
        return;
    }
    Acknowledged(GetU32(payload.data() + 1), SteadyMilliseconds());
    const uint8_t* body = payload.data() + kPayloadHeader;
    const size_t size = payload.size() - kPayloadHeader;
    switch (payload[0]) {
        case kPing:
            break;
        case kUnreliable:
            events.push_back({Event::Kind::Received, {body, body + size}});
            break;
        case kFragment:
            if (size < kFragmentHeader || body[4] > 1) {
                ++dropped_;
                break;
            }
            TakeFragment(GetU32(body), body[4] == 1, body + kFragmentHeader, size - kFragmentHeader,
                         events);
            break;
        case kGoodbye:
            gone_ = true;
            events.push_back({Event::Kind::Disconnected, {}});
            break;
        default:
            ++dropped_;
    }
}

// A datagram from an address that is not the other player's, not sealed: an opening, which
// the host answers (or says it is busy), or nothing of ours.
void Link::FromStranger(const Address& from, const std::vector<uint8_t>& bytes) {
    const std::optional<PublicKey> key = ReadConnect(bytes.data(), bytes.size());
    if (!listening_ || !key) {
        ++dropped_;
        return;
    }
    // Answered every time it is asked: the first answer may have been lost.
    socket_->SendTo(from, connected_ ? BusyDatagram() : AcceptDatagram(*key, keyPair_.publicKey));
}

// The keys a sealed datagram from `from` opens under: the other player's, or (a host still
// waiting) those of the joiner its first datagram names. nullptr: none.
const SessionKeys* Link::KeysFor(const Address& from, const std::vector<uint8_t>& bytes,
                                 int& exchanges, bool& first) {
    const std::optional<PublicKey> named = FirstSealedKey(bytes.data(), bytes.size());
    first = false;
    if (connected_) {
        if (!(from == peer_)) return nullptr;
        if (named && listening_ && *named != peerKey_) return nullptr;
        return &keys_;
    }
    if (!listening_ || !named || exchanges++ >= kExchangesPerService) return nullptr;
    static SessionKeys candidate;
    if (!HostKeys(keyPair_, *named, candidate)) return nullptr;
    first = true;
    return &candidate;
}

void Link::Read(std::vector<Event>& events) {
    Address from;
    int exchanges = 0;
    for (size_t n = 0; n < kMaxDatagramsPerService; ++n) {
        std::optional<std::vector<uint8_t>> bytes = socket_->Receive(from);
        if (!bytes) return;
        const std::optional<DatagramKind> kind = KindOfDatagram(bytes->data(), bytes->size());
        if (!listening_ && !connected_ && from == peer_ && kind == DatagramKind::Accept) {
            const auto hostKey = ReadAccept(bytes->data(), bytes->size(), keyPair_.publicKey);
            if (hostKey && JoinerKeys(keyPair_, *hostKey, keys_)) {
                connected_ = true;
                events.push_back({Event::Kind::Connected, {}});
            } else {
                ++dropped_;
            }
            continue;
        }
        if (!listening_ && !connected_ && from == peer_ && kind == DatagramKind::Busy) {
            // Told that the game has two players: the session hears it as the host's refusal.
            connected_ = gone_ = true;
            events.push_back({Event::Kind::Connected, {}});
            events.push_back({Event::Kind::Received, Encode(Refuse{RefuseReason::Busy})});
            continue;
        }
        if (kind != DatagramKind::Sealed && kind != DatagramKind::FirstSealed) {
            if (!(connected_ && from == peer_)) {
                FromStranger(from, *bytes);
            } else {
                ++dropped_;
            }
            continue;
        }
        bool first = false;
        const SessionKeys* keys = KeysFor(from, *bytes, exchanges, first);
        const std::optional<uint64_t> sequence = SequenceOf(bytes->data(), bytes->size());
        if (!keys || !sequence || !replay_.Fresh(*sequence)) {
            ++dropped_;
            continue;
        }
        std::optional<std::vector<uint8_t>> payload = Unseal(*keys, bytes->data(), bytes->size());
        if (!payload) {
            ++dropped_;
            continue;
        }
        if (first) {
            // The joiner holds the keys of the key it named: it is the other player.
            peer_ = from;
            keys_ = *keys;
            peerKey_ = *FirstSealedKey(bytes->data(), bytes->size());
            connected_ = true;
            events.push_back({Event::Kind::Connected, {}});
        }
        heardSealed_ = true;
        replay_.Mark(*sequence);
        ++received_;
        Take(*payload, events);
    }
}

std::vector<Link::Event> Link::Service(int waitMs) {
    std::vector<Event> events;
    const int64_t until = SteadyMilliseconds() + std::max(waitMs, 0);
    while (true) {
        const int64_t now = SteadyMilliseconds();
        Timers(now);
        Read(events);
        if (!events.empty()) break;
        int64_t wait = until - SteadyMilliseconds();
        if (wait <= 0) break;
        // Wake for what falls due meanwhile: the shim's datagrams, a keep-alive, an opening.
        for (const Held& held : held_) wait = std::min(wait, std::max<int64_t>(held.due - now, 0));
        wait = std::min<int64_t>(wait, kKeepAliveMs);
        socket_->WaitReadable(int(wait));
    }
    if (ackDue_ && connected_ && !gone_) SendPayload(kPing, {}, false);
    return events;
}

void Link::Close() {
    if (connected_ && !gone_) {
        // What the shim still holds goes now, and the goodbye (three times: one may be lost).
        for (const Held& held : held_) socket_->SendTo(peer_, held.bytes);
        held_.clear();
        const bool shim = lossy_.on;
        lossy_.on = false;
        // Reliable messages still unacknowledged get a moment to arrive.
        const int64_t until = SteadyMilliseconds() + 300;
        while (!unacked_.empty() && SteadyMilliseconds() < until) {
            std::vector<Event> ignored = Service(10);
        }
        for (int i = 0; i < 3; ++i) SendPayload(kGoodbye, {}, false);
        lossy_.on = shim;
    }
    gone_ = true;
}

std::string Link::PeerName() const {
    return connected_ ? AddressText(peer_) : "";
}

int Link::LostPercent() const {
    int percent = 0;
    const uint64_t highest = replay_.Highest();
    if (highest > 0 && uint64_t(received_) < highest) {
        percent = int((highest - uint64_t(received_)) * 100 / highest);
    }
    if (shimSent_ > 0) percent += int(shimDropped_ * 100 / shimSent_);
    return std::min(percent, 100);
}

}  // namespace net
