#include "net/watcher.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "lobby/room_codes.h"
#include "net/fingerprint.h"
#include "net/game.h"
#include "net/overlay.h"
#include "net/rollback.h"
#include "net/udp_socket.h"
#include "net/watch_protocol.h"
#include "net/watch_showing.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "platform/splitmix64.h"
#include "shell/input.h"
#include "shell/pacing.h"

namespace net {
namespace {

constexpr int64_t kAskEveryMs = 250;       // the opening goes again until answered
constexpr int64_t kAckEveryMs = 100;       // the spectator says where it is at least this often
constexpr int64_t kNoticeAfterMs = 1000;   // waiting this long shows the notice
constexpr int64_t kSilenceLimitMs = 6000;  // the host heard from for this long is gone
// The game as it stands is a few datagrams: a host still sending its parts this long after the
// first is not going to finish.
constexpr int64_t kStateLimitMs = 10000;
// Frames in hand beyond which the spectator runs on without waiting for the clock: it arrived
// late, or the host sent a burst.
constexpr uint32_t kCatchUpAbove = 3 * kWatchBuffer;
constexpr int kMaxDatagramsPerPump = 256;

std::string RefusalText(WatchRefusal reason) {
    switch (reason) {
        case WatchRefusal::Full:
            return "That game has as many spectators as it takes.";
        case WatchRefusal::NoWatching:
            return "The host of that game takes no spectators.";
        case WatchRefusal::Build:
            return "That game runs another build of Skyduel: watching needs the same one.";
        case WatchRefusal::Assets:
            return "That game runs with other game files: watching needs the same ones.";
    }
    return "The host refused.";
}

class Watcher;
Watcher* watching = nullptr;

class Watcher {
  public:
    Watcher(const WatchOptions& options, OnlineObserver* observer)
        : options_(options), observer_(observer), keyPair_(WatchKeyPair::Fresh()) {
        random_.SetState(options.lossy.seed ? options.lossy.seed : 1);
    }

    OnlineEnd Run() {
        if (Open() && WaitForStart()) Play();
        return Finish();
    }

  private:
    std::string Where() const {
        if (!options_.roomCode.empty()) return "room " + options_.roomCode;
        return options_.address + ":" + std::to_string(options_.port);
    }

    bool Open() {
        if (!options_.roomCode.empty()) return FindByCode();
        std::string error;
        if (!socket_.OpenFor(options_.address, WatchPortOf(options_.port), host_, error)) {
            return End(OnlineEnd::CannotOpen, error);
        }
        return true;
    }

    // Watching by room code: the lobby says where the room's game is watched. The spectator
    // asks the host from this same socket, so that the host's router, which the host opens
    // toward the address the lobby saw, lets it in.
    bool FindByCode() {
        const std::optional<lobby::RoomCode> code = lobby::ReadCode(options_.roomCode);
        if (!code) {
            return End(OnlineEnd::CannotOpen,
                       options_.roomCode + " is not a room code: six letters and digits.");
        }
        options_.roomCode.assign(code->begin(), code->end());
        std::string host;
        uint16_t port = 0;
        Address lobbyAddress;
        std::string error;
        if (!SplitHostPort(options_.lobby, host, port) || port == 0) {
            return End(OnlineEnd::CannotOpen, "The lobby " + options_.lobby + " is not HOST:PORT.");
        }
        if (!socket_.OpenFor(host, port, lobbyAddress, error)) {
            return End(OnlineEnd::CannotOpen, error);
        }
        BorrowedDatagrams datagrams(socket_);
        LobbyClient client(datagrams, lobbyAddress, options_.lobby);
        lobby::WatchRoom ask;
        ask.code = *code;
        client.Ask(ask, false, SteadyMilliseconds());
        while (!ended_) {
            if (ProcessMessage() == -1) return End(OnlineEnd::WindowClosed, "");
            pacer_.BeginFrame();
            DrawWaitingScreen({"Watching: asking the lobby for room " + options_.roomCode + "...",
                               "Escape gives up."});
            PresentFrame();
            if (IsKeyDown(kKeyEscape)) return End(OnlineEnd::GaveUp, "");
            socket_.WaitReadable(10);
            Address from;
            while (std::optional<std::vector<uint8_t>> bytes = socket_.Receive(from)) {
                const std::optional<lobby::Message> answer = client.Answer(from, *bytes);
                if (!answer) continue;
                if (const auto* refused = std::get_if<lobby::Refused>(&*answer)) {
                    return End(OnlineEnd::Refused,
                               WatchRefusalWords(refused->reason, options_.roomCode));
                }
                if (const auto* watchable = std::get_if<lobby::Watchable>(&*answer)) {
                    const std::optional<Address> to = WatchAddressOf(*watchable, socket_.Family());
                    if (!to) {
                        return End(OnlineEnd::CannotOpen,
                                   "Room " + options_.roomCode +
                                       " is watched at an address this machine cannot reach.");
                    }
                    host_ = *to;
                    return true;
                }
            }
            client.Service(SteadyMilliseconds());
            if (client.GaveUp()) return End(OnlineEnd::NobodyAnswered, client.NotAnswering());
        }
        return false;
    }

    // --- before the first frame -----------------------------------------------------------

    bool WaitForStart() {
        const int64_t begin = SteadyMilliseconds();
        int64_t lastAsked = begin - kAskEveryMs;
        while (!ended_ && !(start_ && (!stateFirst_ || stateWhole_))) {
            if (ProcessMessage() == -1) return End(OnlineEnd::WindowClosed, "");
            pacer_.BeginFrame();
            DrawWaitingScreen(
                {start_ ? "Watching: taking up the game at " + Where() + " as it stands..."
                        : "Watching: looking for the game at " + Where() + "...",
                 "Escape gives up."});
            PresentFrame();
            if (IsKeyDown(kKeyEscape)) return End(OnlineEnd::GaveUp, "");
            const int64_t now = SteadyMilliseconds();
            if (!start_ && now - lastAsked >= kAskEveryMs) {
                lastAsked = now;
                WatchRequest request;
                request.spectatorKey = keyPair_.publicKey;
                request.build = BuildFingerprint();
                request.assets = AssetsFingerprint();
                request.fromStart = options_.fromStart;
                SendRaw(EncodeWatchRequest(request));
            }
            Pump(10);
            if (!start_ && SteadyMilliseconds() - begin > options_.answerTimeoutMs) {
                return End(OnlineEnd::NobodyAnswered,
                           "Nobody answered at " + Where() + ": no game is running there.");
            }
            if (stateFrame_ != 0 && SteadyMilliseconds() - stateBegun_ > kStateLimitMs) {
                return End(OnlineEnd::Broken,
                           "The game's host did not finish sending the game as it stands.");
            }
            if (start_ && SteadyMilliseconds() - lastHeard_ > kSilenceLimitMs) {
                return End(OnlineEnd::TimedOut, "The game's host stopped answering.");
            }
        }
        return !ended_;
    }

    // --- the game ---------------------------------------------------------------------------

    void Play() {
        CoreConfig config;
        for (int side = 0; side < 2; ++side) {
            config.inputDelay[side] = start_->inputDelay[side];
            config.computerLevel[side] = start_->computerLevel[side];
        }
        core_.emplace(config);
        core_->SetSettledHook([this](uint32_t frame, const InputBits(&bits)[2]) {
            if (observer_) observer_->FrameSettled(frame, bits);
        });
        if (stateFirst_) core_->StartAfter(base_);
        if (observer_) observer_->Started(*start_);
        InstallSharedControls(&core_->Controls());
        watching = this;
        SetFrameStartHook(FrameStarts);
        if (options_.realTime) SetFrameWaitHook(FrameWaits);
        ShowLiveOverlay();
        if (stateFirst_) {
            JoinTheBattle();
        } else {
            PlayOnlineGame(*start_);
        }
        SetFrameWaitHook(nullptr);
        SetFrameStartHook(nullptr);
        watching = nullptr;
        if (!left_) core_->Finish();
        InstallSharedControls(nullptr);
        rerun::End();
        HideLiveOverlay();
        SendSealed(WatchBye{});
        if (ProcessMessage() == -1) End(OnlineEnd::WindowClosed, "");
        End(OnlineEnd::Finished, "The game you watched is over.");
        ReturnToTitle(end_ == OnlineEnd::WindowClosed);
    }

    // The game as it stands is read and checked as any datagram is; one that fails ends the
    // watching with words, and nothing of it runs.
    void JoinTheBattle() {
        const std::optional<BattleAsItStands> state = DecodeWatchState(stateBytes_);
        std::string error = "its length";
        if (!state || !JoinOnlineGame(*start_, *state, error)) {
            End(OnlineEnd::Broken,
                "The game's host sent a game state this game cannot use (" + error + ").");
        }
    }

    static void FrameStarts() {
        if (watching) watching->FrameStart();
    }
    static void FrameWaits(int ms) {
        if (watching) {
            watching->Pump(ms);
        } else {
            WaitMilliseconds(ms);
        }
    }

    void FrameStart() {
        if (left_) return;
        const uint32_t next = core_->Frame() + 1;
        WaitForFrames(next);
        if (ended_ || (over_ && next > lastFrame_)) {
            Leave();
            return;
        }
        const uint32_t have = Have();
        for (int side = 0; side < 2; ++side) {
            for (uint32_t frame = core_->KnownThrough(side) + 1;
                 frame <= std::min(have, next + kMaxRollback); ++frame) {
                core_->AddInput(side, frame, received_[frame - base_ - 1][side]);
            }
        }
        if (!core_->Prepare(BattleFrameNext())) {
            Leave();
            return;
        }
        // Far behind the game: this frame is shown, and the next starts without waiting.
        if (options_.realTime && have > next + kCatchUpAbove) ShiftFrameStart(-kFrameMilliseconds);
    }

    // A frame plays once it is in hand: after the buffer ran dry, only once ten more are.
    bool Ready(uint32_t next) {
        const uint32_t have = Have();
        if (over_ && (next > lastFrame_ || have >= lastFrame_)) return true;
        if (have < next) refilling_ = true;
        if (refilling_ && have >= next + kWatchBuffer) refilling_ = false;
        return !refilling_ && have >= next;
    }

    void WaitForFrames(uint32_t next) {
        const int64_t waitStart = SteadyMilliseconds();
        int64_t lastNotice = 0;
        while (!ended_) {
            Pump(0);
            if (ended_ || Ready(next)) break;
            const int64_t now = SteadyMilliseconds();
            if (now - waitStart >= kNoticeAfterMs && now - lastNotice >= 250) {
                lastNotice = now;
                DrawWaitingNotice(now - waitStart);
                PresentFrame();
                if (IsKeyDown(kKeyEscape)) End(OnlineEnd::GaveUp, "");
                if (ProcessMessage() == -1) End(OnlineEnd::WindowClosed, "");
            }
            if (now - lastHeard_ > kSilenceLimitMs) {
                End(OnlineEnd::TimedOut, "The game's host stopped answering.");
            }
            Pump(2);
        }
    }

    // The game is told to leave: both records empty, Escape pressed.
    void Leave() {
        core_->Finish();
        left_ = true;
        leaving_ = SharedControls{};
        leaving_.leave = 1;
        InstallSharedControls(&leaving_);
        rerun::SetSilent(false);
        rerun::End();
    }

    // --- the network ------------------------------------------------------------------------

    bool Lost() {
        if (!options_.lossy.on || options_.lossy.lossPercent <= 0) return false;
        const double chance = double(random_.Next() >> 11) / double(1ull << 53) * 100.0;
        return chance < options_.lossy.lossPercent;
    }

    void SendRaw(const std::vector<uint8_t>& bytes) {
        if (!Lost()) socket_.SendTo(host_, bytes);
    }
    void SendSealed(const WatchMessage& message) {
        if (keys_) SendRaw(SealWatch(*keys_, nextSequence_++, message));
    }

    // The last frame in hand.
    uint32_t Have() const { return base_ + uint32_t(received_.size()); }

    void Pump(int waitMs) {
        socket_.WaitReadable(waitMs);
        const size_t before = received_.size();
        const uint64_t partsBefore = partsHeld_;
        for (int i = 0; i < kMaxDatagramsPerPump; ++i) {
            Address from;
            std::optional<std::vector<uint8_t>> bytes = socket_.Receive(from);
            if (!bytes) break;
            if (Lost()) continue;
            // Only the host's address is listened to.
            if (!(from == host_)) {
                ++dropped_;
                continue;
            }
            std::optional<WatchMessage> message = Open(*bytes);
            if (!message) {
                ++dropped_;
                continue;
            }
            lastHeard_ = SteadyMilliseconds();
            std::visit([this](const auto& m) { Handle(m); }, *message);
        }
        const int64_t now = SteadyMilliseconds();
        const bool news = received_.size() > before || partsHeld_ != partsBefore;
        if (start_ && (news || now - lastAck_ >= kAckEveryMs)) {
            lastAck_ = now;
            if (stateFrame_ != 0 && !stateWhole_) {
                SendSealed(WatchStateHeld{stateFrame_, partsHeld_});
            } else {
                SendSealed(WatchAck{Have()});
            }
        }
        OverlayFigures().dropped = dropped_;
    }

    // The first answer that names our key and opens under the keys it gives fixes them.
    std::optional<WatchMessage> Open(const std::vector<uint8_t>& bytes) {
        if (keys_) return OpenWatch(*keys_, bytes.data(), bytes.size(), &highestHeard_);
        const std::optional<WatchAnswerKeys> named =
            ReadWatchAnswerKeys(bytes.data(), bytes.size());
        if (!named || named->spectator != keyPair_.publicKey) return std::nullopt;
        WatchKeys keys;
        if (!SpectatorKeys(keyPair_, named->host, keys)) return std::nullopt;
        std::optional<WatchMessage> message =
            OpenWatch(keys, bytes.data(), bytes.size(), &highestHeard_);
        if (message) keys_ = keys;
        return message;
    }

    void Handle(const WatchStart& m) {
        if (start_) return;
        start_ = m.start;
        stateFirst_ = m.stateFirst;
    }
    void Handle(const WatchRefuse& m) {
        if (!start_) End(OnlineEnd::Refused, RefusalText(m.reason));
    }
    void Handle(const WatchFrames& m) {
        if (!start_ || (stateFirst_ && !stateWhole_)) return;
        for (size_t i = 0; i < m.bits.size(); ++i) {
            // Frames come in order from the first this side lacks; later ones come again.
            if (m.first + i == Have() + 1) received_.push_back(m.bits[i]);
        }
        OverlayFigures().watching = m.watching;
        OverlayFigures().mostWatching = std::max<int>(OverlayFigures().mostWatching, m.watching);
    }
    void Handle(const WatchOver& m) {
        if (!start_ || over_ || m.lastFrame < Have()) return;
        // Over before the game as it stands was whole: there is nothing left to show.
        if (stateFirst_ && !stateWhole_) {
            End(OnlineEnd::Finished, "The game you watched is over.");
            return;
        }
        over_ = true;
        lastFrame_ = m.lastFrame;
    }
    // The parts of one state, the first named, each in its place; once all are in hand the
    // frames after it follow.
    void Handle(const WatchStatePart& m) {
        if (!start_ || !stateFirst_ || stateWhole_) return;
        if (stateFrame_ == 0) {
            stateFrame_ = m.frame;
            stateBegun_ = SteadyMilliseconds();
            stateBytes_.assign(m.total, 0);
        }
        if (m.frame != stateFrame_ || m.total != stateBytes_.size()) return;
        std::copy(m.bytes.begin(), m.bytes.end(),
                  stateBytes_.begin() + size_t(m.index) * kWatchStatePartBytes);
        partsHeld_ |= uint64_t(1) << m.index;
        const uint32_t parts = WatchStatePartCount(m.total);
        const uint64_t all = parts == 64 ? ~uint64_t(0) : (uint64_t(1) << parts) - 1;
        if (partsHeld_ != all) return;
        stateWhole_ = true;
        base_ = stateFrame_;
        // The host learns it from the acknowledgement of the frames through it.
        SendSealed(WatchStateHeld{stateFrame_, partsHeld_});
    }
    void Handle(const WatchAck&) {}
    void Handle(const WatchBye&) {}
    void Handle(const WatchStateHeld&) {}

    // --- the end ----------------------------------------------------------------------------

    bool End(OnlineEnd end, const std::string& message) {
        if (ended_) return false;
        ended_ = true;
        end_ = end;
        message_ = message;
        return false;
    }

    OnlineEnd Finish() {
        if (!ended_) End(OnlineEnd::Finished, "");
        CloseOnlineGame(end_, message_, observer_);
        return end_;
    }

    WatchOptions options_;
    OnlineObserver* observer_;
    FramePacer pacer_;
    UdpSocket socket_;
    Address host_;
    WatchKeyPair keyPair_;
    std::optional<WatchKeys> keys_;
    uint64_t nextSequence_ = 1;
    uint64_t highestHeard_ = 0;
    int64_t lastHeard_ = SteadyMilliseconds();
    int64_t lastAck_ = 0;
    int64_t dropped_ = 0;
    platform::SplitMix64 random_{1};
    std::optional<OnlineStart> start_;
    // The game as it stands, when the host sends it first: the frame it is after, its bytes
    // as the parts arrive, and which parts are in.
    bool stateFirst_ = false;
    bool stateWhole_ = false;
    uint32_t stateFrame_ = 0;
    std::vector<uint8_t> stateBytes_;
    uint64_t partsHeld_ = 0;
    int64_t stateBegun_ = 0;  // when its first part arrived
    uint32_t base_ = 0;  // the frames through this one are behind the spectator
    std::vector<std::array<InputBits, 2>> received_;  // frame base_ + 1 at index 0
    bool over_ = false;
    uint32_t lastFrame_ = 0;
    bool refilling_ = true;
    std::optional<RollbackCore> core_;
    SharedControls leaving_{};
    bool left_ = false;
    bool ended_ = false;
    OnlineEnd end_ = OnlineEnd::Finished;
    std::string message_;
};

}  // namespace

uint16_t WatchPortOf(uint16_t port) {
    return uint16_t(port == 65535 ? 65534 : port + 1);
}

OnlineEnd WatchOnlineGame(const WatchOptions& options, OnlineObserver* observer) {
    Watcher watcher(options, observer);
    return watcher.Run();
}

}  // namespace net
