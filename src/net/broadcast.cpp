#include "net/broadcast.h"

#include <algorithm>
#include <cstdio>

#include "battle/joined_battle.h"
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
// A state this many frames old is not given to a new arrival: one is taken afresh (an older
// one would only give it more frames to run through).
constexpr uint32_t kStateFreshFrames = 60;
// A spectator waiting for a state is told the game is there this often (its own silence limit).
constexpr int64_t kWaitingNoticeMs = 1000;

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
    if (options_.roomCode.empty()) return;
    if (!showing_.Start(*socket_, options_.lobby, options_.roomCode, options_.punchTtl, error)) {
        std::fprintf(stderr, "skyduel: %s; spectators can still come by address\n", error.c_str());
    }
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
    // The game after this frame is loaded: a late arrival waiting for a state can have it.
    if (frame != settled_.size() || !BattleJoinable()) return;
    battleSettled_ = true;
    const bool fresh = newestState_ && frame < newestState_->frame + kStateFreshFrames;
    if (fresh || !WaitingForState()) return;
    auto copy = std::make_shared<StateCopy>();
    copy->frame = frame;
    copy->bytes = EncodeWatchState(BattleNow());
    if (copy->bytes.size() <= kMaxWatchStateBytes) newestState_ = std::move(copy);
}

bool Broadcaster::WaitingForState() const {
    return std::any_of(spectators_.begin(), spectators_.end(),
                       [](const Spectator& s) { return s.stage == Stage::WaitingForState; });
}

void Broadcaster::Ended(OnlineEnd end, const std::string& message) {
    over_ = true;
    Linger();
    showing_.Stop();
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
        if (showing_.Take(from, *bytes)) continue;
        Take(from, *bytes, requests);
    }
    showing_.Service(now);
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
            Send(*known, WatchStart{start_, known->stateFirst});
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
        // Frames acknowledged from the state's on: it holds the state (its last word of the
        // parts was lost).
        if (known->stage == Stage::SendingState && ack->through >= known->state->frame &&
            ack->through <= settled_.size()) {
            TakeStateHeld(*known, WatchStateHeld{known->state->frame, ~uint64_t(0)}, now);
        }
        // Only what was sent can be acknowledged; anything beyond is ignored.
        if (known->stage == Stage::Frames && ack->through > known->acked &&
            ack->through <= settled_.size()) {
            known->acked = ack->through;
            known->lastProgress = now;
        }
    } else if (const WatchStateHeld* held = std::get_if<WatchStateHeld>(&*message)) {
        TakeStateHeld(*known, *held, now);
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
    // Before the first battle the whole game so far is a few hundred frames of the selection;
    // from then on a late arrival starts from the game as it stands. One that records wants
    // every frame, so that its recording replays from the first like a player's.
    s.stateFirst = battleSettled_ && !request.fromStart;
    s.stage = s.stateFirst ? Stage::WaitingForState : Stage::Frames;
    spectators_.push_back(s);
    Send(spectators_.back(), WatchStart{start_, s.stateFirst});
}

void Broadcaster::TakeStateHeld(Spectator& s, const WatchStateHeld& held, int64_t now) {
    if (s.stage != Stage::SendingState || held.frame != s.state->frame) return;
    const uint32_t parts = WatchStatePartCount(uint32_t(s.state->bytes.size()));
    const uint64_t all = parts == 64 ? ~uint64_t(0) : (uint64_t(1) << parts) - 1;
    const uint64_t holds = s.partsHeld | (held.parts & all);
    if (holds != s.partsHeld) s.lastProgress = now;
    s.partsHeld = holds;
    if (s.partsHeld != all) return;
    // It holds the state: the frames after it follow.
    s.stage = Stage::Frames;
    s.acked = s.sentThrough = s.state->frame;
    s.state.reset();
    s.lastProgress = now;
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

// The parts the spectator lacks, a few at a time, again now and then until it holds them all.
void Broadcaster::SendState(Spectator& s, int64_t now) {
    if (now - s.lastSent < kResendMs) return;
    s.lastSent = now;
    const uint32_t total = uint32_t(s.state->bytes.size());
    int sent = 0;
    for (uint32_t part = 0; part < WatchStatePartCount(total) && sent < kMaxFrameDatagrams;
         ++part) {
        if (s.partsHeld & (uint64_t(1) << part)) continue;
        WatchStatePart m;
        m.frame = s.state->frame;
        m.total = total;
        m.index = uint8_t(part);
        const uint32_t at = part * kWatchStatePartBytes;
        const auto from = s.state->bytes.begin() + at;
        m.bytes.assign(from, from + std::min(kWatchStatePartBytes, total - at));
        Send(s, m);
        ++sent;
    }
}

void Broadcaster::SendFrames(Spectator& s, int64_t now) {
    if (s.stage == Stage::WaitingForState) {
        // A state taken a moment ago does; otherwise the next frame that can be is taken.
        const bool fresh =
            newestState_ && settled_.size() < newestState_->frame + kStateFreshFrames;
        if (fresh && !over_) {
            s.stage = Stage::SendingState;
            s.state = newestState_;
            s.partsHeld = 0;
            s.lastSent = 0;
            s.lastProgress = now;
        } else {
            s.lastProgress = now;  // it waits for the game, not the game for it
            if (over_) {
                Send(s, WatchOver{uint32_t(settled_.size())});
            } else if (now - s.lastSent >= kWaitingNoticeMs) {
                s.lastSent = now;
                Send(s, WatchStart{start_, true});
            }
            return;
        }
    }
    if (s.stage == Stage::SendingState) {
        if (over_) {
            Send(s, WatchOver{uint32_t(settled_.size())});
        } else {
            SendState(s, now);
        }
        return;
    }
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
