#include "net/broadcast.h"

#include <algorithm>
#include <cstdio>

#include "net/fingerprint.h"
#include "net/link.h"
#include "net/overlay.h"

namespace net {
namespace {

// What one look at the socket takes at most: a flood costs a frame a bounded time, and what
// is left waits in the socket (or is lost there) for the next frame.
constexpr int kMaxDatagramsPerService = 64;
// Openings answered per look at most: each costs a key exchange.
constexpr int kMaxRequestsPerService = 4;
// Datagrams of frames one spectator is sent per look at most (256 frames each).
constexpr int kMaxFrameDatagrams = 4;
// What the spectator lacks goes again this often while it has not acknowledged it.
constexpr int64_t kResendMs = 40;
constexpr int64_t kSilentLimitMs = 5000;  // a spectator heard from for this long is gone
constexpr int64_t kBehindLimitMs = 3000;  // one whose acknowledgements stand still is behind
constexpr int64_t kLingerMs = 1000;       // after the game, the last frames go out this long

BroadcastFigures lastFigures;

}  // namespace

BroadcastFigures LastBroadcastFigures() {
    return lastFigures;
}

Broadcaster::Broadcaster(const BroadcastOptions& options, OnlineObserver* inner)
    : options_(options), inner_(inner) {
    lastFigures = {};
}

Broadcaster::~Broadcaster() {
    OverlayFigures().watching = 0;
}

void Broadcaster::Started(const OnlineStart& start) {
    if (inner_) inner_->Started(start);
    start_ = start;
    started_ = true;
    socket_ = std::make_unique<UdpSocket>();
    std::string error;
    if (!socket_->Listen("", options_.port, error)) {
        std::fprintf(stderr, "skyduel: %s; the game goes on without them\n", error.c_str());
        socket_.reset();
        return;
    }
    keyPair_ = WatchKeyPair::Fresh();
}

void Broadcaster::FrameRunning(uint32_t frame) {
    if (inner_) inner_->FrameRunning(frame);
    Service();
}

void Broadcaster::FrameSettled(uint32_t frame, const InputBits (&bits)[2]) {
    if (inner_) inner_->FrameSettled(frame, bits);
    if (frame == settled_.size() + 1 && frame <= kMaxWatchedFrames) {
        settled_.push_back({bits[0], bits[1]});
    }
}

void Broadcaster::Ended(OnlineEnd end, const std::string& message) {
    over_ = true;
    Linger();
    if (socket_) lastFigures.bytesSent = figures_.bytesSent;
    spectators_.clear();
    OverlayFigures().watching = 0;
    if (inner_) inner_->Ended(end, message);
}

// The game is over: the spectators get what they lack and the word that it is over, until
// each has said goodbye or for a second at most.
void Broadcaster::Linger() {
    if (!socket_) return;
    const int64_t until = SteadyMilliseconds() + kLingerMs;
    while (!spectators_.empty() && SteadyMilliseconds() < until) {
        Service();
        socket_->WaitReadable(5);
    }
}

void Broadcaster::Service() {
    if (!socket_) return;
    const int64_t now = SteadyMilliseconds();
    int requests = 0;
    for (int i = 0; i < kMaxDatagramsPerService; ++i) {
        Address from;
        std::optional<std::vector<uint8_t>> bytes = socket_->Receive(from);
        if (!bytes) break;
        Take(from, *bytes, requests);
    }
    DropTheLost(now);
    for (Spectator& s : spectators_) SendFrames(s, now);
    OverlayFigures().watching = int(spectators_.size());
    figures_.watching = int(spectators_.size());
    figures_.mostWatching = std::max(figures_.mostWatching, figures_.watching);
    lastFigures = figures_;
}

void Broadcaster::Take(const Address& from, const std::vector<uint8_t>& bytes, int& requests) {
    const auto known = std::find_if(spectators_.begin(), spectators_.end(),
                                    [&from](const Spectator& s) { return s.address == from; });
    const std::optional<WatchRequest> request = DecodeWatchRequest(bytes.data(), bytes.size());
    if (request) {
        // The same spectator asking again (our answer was lost) is answered again; a new key
        // from a known address is somebody starting over, once the old one is let go.
        if (known != spectators_.end() && known->key == request->spectatorKey) {
            Send(*known, WatchStart{start_});
            return;
        }
        if (known != spectators_.end() || ++requests > kMaxRequestsPerService) {
            ++figures_.dropped;
            return;
        }
        Welcome(from, *request);
        return;
    }
    if (known == spectators_.end()) {
        ++figures_.dropped;
        return;
    }
    std::optional<WatchMessage> message =
        OpenWatch(known->keys, bytes.data(), bytes.size(), &known->highestHeard);
    if (!message) {
        ++figures_.dropped;
        return;
    }
    const int64_t now = SteadyMilliseconds();
    known->lastHeard = now;
    if (const WatchAck* ack = std::get_if<WatchAck>(&*message)) {
        // Only what was sent can be acknowledged; anything beyond is ignored.
        if (ack->through > known->acked && ack->through <= settled_.size()) {
            known->acked = ack->through;
            known->lastProgress = now;
        }
    } else if (std::holds_alternative<WatchBye>(*message)) {
        spectators_.erase(known);
    }
    // Anything else a spectator sends means nothing to the host.
}

void Broadcaster::Welcome(const Address& from, const WatchRequest& request) {
    Spectator s;
    s.address = from;
    s.key = request.spectatorKey;
    if (!HostKeysForSpectator(keyPair_, s.key, s.keys)) {
        ++figures_.dropped;
        return;
    }
    std::optional<WatchRefusal> refusal;
    if (!options_.takeSpectators) {
        refusal = WatchRefusal::NoWatching;
    } else if (request.build != BuildFingerprint()) {
        refusal = WatchRefusal::Build;
    } else if (request.assets != AssetsFingerprint()) {
        refusal = WatchRefusal::Assets;
    } else if (int(spectators_.size()) >= kMaxSpectators) {
        refusal = WatchRefusal::Full;
    }
    if (refusal) {
        SendBytes(from, SealWatchAnswer(s.keys, s.key, keyPair_.publicKey, s.nextSequence++,
                                        WatchRefuse{*refusal}));
        return;
    }
    s.lastHeard = s.lastProgress = SteadyMilliseconds();
    spectators_.push_back(s);
    Send(spectators_.back(), WatchStart{start_});
}

void Broadcaster::Send(Spectator& s, const WatchMessage& message) {
    // Until the spectator has answered under the keys, every datagram names them.
    const std::vector<uint8_t> bytes =
        s.highestHeard == 0
            ? SealWatchAnswer(s.keys, s.key, keyPair_.publicKey, s.nextSequence++, message)
            : SealWatch(s.keys, s.nextSequence++, message);
    SendBytes(s.address, bytes);
}

void Broadcaster::SendBytes(const Address& to, const std::vector<uint8_t>& bytes) {
    socket_->SendTo(to, bytes);
    figures_.bytesSent += int64_t(bytes.size());
}

void Broadcaster::SendFrames(Spectator& s, int64_t now) {
    const uint32_t total = uint32_t(settled_.size());
    if (s.acked >= total) {
        s.lastProgress = now;
        if (over_) Send(s, WatchOver{total});
        return;
    }
    // New frames go at once; what was sent and not yet acknowledged goes again now and then.
    const int64_t resendMs = over_ ? kResendMs / 4 : kResendMs;
    if (total <= s.sentThrough && now - s.lastSent < resendMs) return;
    s.lastSent = now;
    uint32_t from = s.acked + 1;
    for (int d = 0; d < kMaxFrameDatagrams && from <= total; ++d) {
        WatchFrames frames;
        frames.first = from;
        frames.watching = uint8_t(spectators_.size());
        const uint32_t count = std::min(kMaxWatchFramesPerDatagram, total - from + 1);
        frames.bits.assign(settled_.begin() + (from - 1), settled_.begin() + (from - 1 + count));
        Send(s, frames);
        from += count;
    }
    s.sentThrough = std::max(s.sentThrough, from - 1);
    if (over_) Send(s, WatchOver{total});
}

void Broadcaster::DropTheLost(int64_t now) {
    const auto lost = [now, this](const Spectator& s) {
        return now - s.lastHeard > kSilentLimitMs ||
               (s.acked < settled_.size() && now - s.lastProgress > kBehindLimitMs);
    };
    const auto before = spectators_.size();
    spectators_.erase(std::remove_if(spectators_.begin(), spectators_.end(), lost),
                      spectators_.end());
    figures_.spectatorsDropped += int64_t(before - spectators_.size());
}

}  // namespace net
