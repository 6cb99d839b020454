#include "net/watcher.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "net/fingerprint.h"
#include "net/game.h"
#include "net/overlay.h"
#include "net/rollback.h"
#include "net/udp_socket.h"
#include "net/watch_protocol.h"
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
    std::string Where() const { return options_.address + ":" + std::to_string(options_.port); }

    bool Open() {
        std::string error;
        if (!socket_.OpenFor(options_.address, WatchPortOf(options_.port), host_, error)) {
            return End(OnlineEnd::CannotOpen, error);
        }
        return true;
    }

    // --- before the first frame -----------------------------------------------------------

    bool WaitForStart() {
        const int64_t begin = SteadyMilliseconds();
        int64_t lastAsked = begin - kAskEveryMs;
        while (!ended_ && !start_) {
            if (ProcessMessage() == -1) return End(OnlineEnd::WindowClosed, "");
            pacer_.BeginFrame();
            DrawWaitingScreen(
                {"Watching: looking for the game at " + Where() + "...", "Escape gives up."});
            PresentFrame();
            if (IsKeyDown(kKeyEscape)) return End(OnlineEnd::GaveUp, "");
            const int64_t now = SteadyMilliseconds();
            if (now - lastAsked >= kAskEveryMs) {
                lastAsked = now;
                WatchRequest request;
                request.spectatorKey = keyPair_.publicKey;
                request.build = BuildFingerprint();
                request.assets = AssetsFingerprint();
                SendRaw(EncodeWatchRequest(request));
            }
            Pump(10);
            if (!start_ && SteadyMilliseconds() - begin > options_.answerTimeoutMs) {
                return End(OnlineEnd::NobodyAnswered,
                           "Nobody answered at " + Where() + ": no game is running there.");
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
        if (observer_) observer_->Started(*start_);
        InstallSharedControls(&core_->Controls());
        watching = this;
        SetFrameStartHook(FrameStarts);
        if (options_.realTime) SetFrameWaitHook(FrameWaits);
        ShowLiveOverlay();
        PlayOnlineGame(*start_);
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
        const uint32_t have = uint32_t(received_.size());
        for (int side = 0; side < 2; ++side) {
            for (uint32_t frame = core_->KnownThrough(side) + 1;
                 frame <= std::min(have, next + kMaxRollback); ++frame) {
                core_->AddInput(side, frame, received_[frame - 1][side]);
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
        const uint32_t have = uint32_t(received_.size());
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

    void Pump(int waitMs) {
        socket_.WaitReadable(waitMs);
        const size_t before = received_.size();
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
        if (start_ && (received_.size() > before || now - lastAck_ >= kAckEveryMs)) {
            lastAck_ = now;
            SendSealed(WatchAck{uint32_t(received_.size())});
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
        if (!start_) start_ = m.start;
    }
    void Handle(const WatchRefuse& m) {
        if (!start_) End(OnlineEnd::Refused, RefusalText(m.reason));
    }
    void Handle(const WatchFrames& m) {
        if (!start_) return;
        for (size_t i = 0; i < m.bits.size(); ++i) {
            // Frames come in order from the first this side lacks; later ones come again.
            if (m.first + i == received_.size() + 1) received_.push_back(m.bits[i]);
        }
        OverlayFigures().watching = m.watching;
        OverlayFigures().mostWatching = std::max<int>(OverlayFigures().mostWatching, m.watching);
    }
    void Handle(const WatchOver& m) {
        if (!start_ || over_ || m.lastFrame < received_.size()) return;
        over_ = true;
        lastFrame_ = m.lastFrame;
    }
    void Handle(const WatchAck&) {}
    void Handle(const WatchBye&) {}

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
    std::vector<std::array<InputBits, 2>> received_;  // frame 1 at index 0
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
