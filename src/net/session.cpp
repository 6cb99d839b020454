#include "net/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/broadcast.h"
#include "net/desync_check.h"
#include "net/desync_report.h"
#include "net/game.h"
#include "net/opening.h"
#include "net/packet_io.h"
#include "net/time_sync.h"
#include "net/watcher.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "shell/input.h"
#include "shell/pacing.h"

namespace net {
namespace {

constexpr int64_t kNoticeAfterMs = 1000;   // waiting this long shows the notice
constexpr int64_t kSilenceLimitMs = 5000;  // waiting this long ends the session
constexpr int64_t kDumpWaitMs = 2000;      // the other machine's state for the report

class Session;
// The frame hook is a plain function without an argument, so it finds its session here. Set only
// around PlayGame.
Session* running = nullptr;

class Session {
  public:
    Session(const OnlineOptions& options, OnlineObserver* observer)
        : options_(options), observer_(observer), sync_(kFrameMilliseconds) {}

    OnlineEnd Run() {
        Opening opening = OpenOnlineGame(options_, pacer_);
        link_ = std::move(opening.link);
        io_ = std::move(opening.io);
        start_ = opening.start;
        if (opening.agreed) {
            Play();
        } else {
            End(opening.end, opening.message);
        }
        return Finish();
    }

  private:
    // --- the game ---------------------------------------------------------------------------

    void Play() {
        CoreConfig config;
        config.localSide = start_.localSide;
        for (int side = 0; side < 2; ++side) {
            config.inputDelay[side] = start_.inputDelay[side];
            config.computerLevel[side] = start_.computerLevel[side];
        }
        core_.emplace(config);
        core_->SetSettledHook(
            [this](uint32_t frame, const InputBits(&bits)[2]) { Settled(frame, bits); });
        lastHeard_ = SteadyMilliseconds();
        if (observer_) observer_->Started(start_);
        InstallSharedControls(&core_->Controls());
        running = this;
        SetFrameStartHook(FrameStarts);
        if (options_.realTime) SetFrameWaitHook(FrameWaits);
        ShowLiveOverlay();
        OverlayFigures().path = options_.met ? options_.met->path : "direct";
        PlayOnlineGame(start_);
        SetFrameWaitHook(nullptr);
        SetFrameStartHook(nullptr);
        running = nullptr;
        if (!ended_) {
            core_->Finish();
            const bool closed = ProcessMessage() == -1;
            io_->Send(Bye{closed ? ByeReason::WindowClosed : ByeReason::Left}, true);
            // The game is over here whatever the other machine says from now on.
            End(closed ? OnlineEnd::WindowClosed : OnlineEnd::Finished, "");
            if (!closed) Linger();
        }
        InstallSharedControls(nullptr);
        rerun::End();
        HideLiveOverlay();
        ReturnToTitle(ProcessMessage() == -1);
    }

    static void FrameStarts() {
        if (running) running->FrameStart();
    }
    // While a frame waits out its 16 ms: what arrives is read at once, so its time of arrival
    // is when it arrived (the round trip is not inflated by a frame's wait) and an input
    // reaches the game a frame sooner.
    static void FrameWaits(int ms) {
        if (running && !running->ended_) {
            running->Pump(ms);
        } else {
            WaitMilliseconds(ms);
        }
    }

    void FrameStart() {
        if (ended_) {
            LeaveNow();
            return;
        }
        const bool battle = BattleFrameNext();
        advantage_ =
            sync_.Sample(core_->Frame() + 1, SteadyMilliseconds(), roundTrip_.Milliseconds());
        // On a virtual clock (the simulator without `net realtime`) frames keep no pace to
        // bring together: each side runs as fast as the other's inputs allow.
        if (battle && options_.realTime) KeepClocksTogether();
        WaitForTheFrame(battle);
        if (desync_.OutOfStepAt()) FinishOutOfStep();
        if (ended_) {
            LeaveNow();
            return;
        }
        // This machine's input for the frame `delay` frames on.
        const uint32_t frame = core_->Frame();
        if (observer_) observer_->FrameRunning(frame);
        const InputBits bits = BitsOf(OwnInput(), IsKeyDown(kKeyEscape) != 0);
        core_->AddInput(start_.localSide, frame + start_.inputDelay[start_.localSide], bits);
        SendInputs(true);
        TellWatching();
        UpdateFigures();
    }

    // The host's spectators are known only here (the broadcast counts them): the joiner is
    // told whenever their number changes, so both players' screens say how many watch.
    void TellWatching() {
        if (!options_.host) return;
        const int watching = std::clamp(OverlayFigures().watching, 0, kMaxSpectators);
        if (watching == toldWatching_) return;
        toldWatching_ = watching;
        io_->Send(Watching{uint8_t(watching)}, true);
    }

    PlayerInput OwnInput() const {
        if (options_.computerLevel > 0) {
            const std::optional<PlayerInput> decided =
                LocalComputerInput(start_.localSide, options_.computerLevel);
            if (decided) return *decided;
        }
        return ReadOwnControls();
    }

    // Until the frame can run: what has arrived is read, and after a second of waiting the
    // screen says so; a peer that still sends but never the input this frame needs is as gone
    // as one that fell silent.
    void WaitForTheFrame(bool battle) {
        const int64_t waitStart = SteadyMilliseconds();
        int64_t lastNotice = 0;
        for (bool first = true; !ended_; first = false) {
            Pump(0);
            if (ended_ || desync_.OutOfStepAt()) break;
            if (core_->Prepare(battle)) break;
            if (first) ++framesWaited_;
            const int64_t now = SteadyMilliseconds();
            SendInputs(false);
            if (now - waitStart >= kNoticeAfterMs && now - lastNotice >= 250) {
                lastNotice = now;
                DrawWaitingNotice(now - waitStart);
                PresentFrame();
                if (IsKeyDown(kKeyEscape)) End(OnlineEnd::GaveUp, "");
                if (ProcessMessage() == -1) End(OnlineEnd::WindowClosed, "");
            }
            if (now - lastHeard_ > kSilenceLimitMs || now - waitStart > kSilenceLimitMs) {
                End(OnlineEnd::TimedOut, EndMessage(OnlineEnd::TimedOut, ""));
            }
            // The other machine has finished and this one still waits for it: it went another
            // way, and will not come back.
            if (peerFinished_ && now - waitStart > kNoticeAfterMs) {
                End(OnlineEnd::OtherLeft, EndMessage(OnlineEnd::OtherLeft, ""));
            }
            Pump(2);
        }
    }

    // After the last frame: the other machine may still need this one's last inputs to get
    // there; they go out again until it says it is done too, for a moment at most.
    void Linger() {
        const int64_t until = SteadyMilliseconds() + 1500;
        while (!peerFinished_ && link_->Connected() && SteadyMilliseconds() < until) {
            // Inputs keep their 16 ms pace here. An End that Pump calls during this time changes
            // nothing, as the session has already ended.
            SendInputs(false);
            Pump(5);
        }
    }

    // The side ahead holds its clock back one frame: the network is read meanwhile, and the
    // frames after this one start a frame later.
    void KeepClocksTogether() {
        if (sync_.FramesToWait() == 0) return;
        const int64_t until = SteadyMilliseconds() + kFrameMilliseconds;
        while (SteadyMilliseconds() < until && !ended_) Pump(2);
        ShiftFrameStart(kFrameMilliseconds);
    }

    // The game is told to leave: both records empty, Escape pressed.
    void LeaveNow() {
        // leaving_ is a member because the game keeps a pointer to it after this returns. It takes
        // the place of the core's controls, so the core no longer decides what the game sees.
        leaving_ = SharedControls{};
        leaving_.leave = 1;
        InstallSharedControls(&leaving_);
        rerun::SetSilent(false);
        rerun::End();
    }

    // --- the network ------------------------------------------------------------------------

    void Pump(int waitMs) {
        for (const Link::Event& event : io_->Next(waitMs)) {
            switch (event.kind) {
                case Link::Event::Kind::Disconnected:
                    End(OnlineEnd::OtherLeft, EndMessage(OnlineEnd::OtherLeft, ""));
                    break;
                case Link::Event::Kind::Connected:
                    break;
                case Link::Event::Kind::Received:
                    Receive(event.bytes);
                    break;
            }
        }
    }

    void Receive(const std::vector<uint8_t>& bytes) {
        std::optional<Packet> packet = Decode(bytes.data(), bytes.size());
        if (packet && !InWindow(*packet, core_->Settled())) packet.reset();
        if (!packet) {
            // Sealed by the other machine, yet not a packet this game reads: dropped and
            // counted like a forged one. Only a goodbye or silence ends the game.
            ++unreadable_;
            return;
        }
        lastHeard_ = SteadyMilliseconds();
        std::visit([this](const auto& p) { Handle(p); }, *packet);
    }

    void Handle(const Inputs& p) {
        const int remote = 1 - start_.localSide;
        for (size_t i = 0; i < p.bits.size(); ++i) {
            core_->AddInput(remote, p.first + uint32_t(i), p.bits[i]);
        }
        peerLacks_ = std::max(peerLacks_, p.ackFrame);
        const int64_t now = SteadyMilliseconds();
        sync_.RemoteFrame(p.senderFrame, now, p.advantage / 100.0);
        roundTrip_.Heard(p, now);
    }
    void Handle(const StateHashNote& p) {
        desync_.Theirs(p);
        SendDump();
    }
    void Handle(const StateDump& p) { desync_.TheirDump(p); }
    void Handle(const Bye& p) {
        // A player who left as the game had it (Escape, a cancelled selection, the chosen
        // battle over) left at a frame this machine reaches too: it plays on to it.
        if (p.reason == ByeReason::Left) {
            peerFinished_ = true;
            return;
        }
        const OnlineEnd end = p.reason == ByeReason::OutOfStep ? OnlineEnd::OutOfStep
                              : p.reason == ByeReason::Broken  ? OnlineEnd::Broken
                                                               : OnlineEnd::OtherLeft;
        if (end == OnlineEnd::OutOfStep && desync_.OutOfStepAt()) return;  // under way
        End(end, EndMessage(end, p.reason == ByeReason::WindowClosed ? "closed" : ""));
    }
    // Only a host has spectators: a joiner's word about them means nothing.
    void Handle(const Watching& p) {
        if (!options_.host) OverlayFigures().watching = p.count;
    }
    void Handle(const Hello&) {}
    void Handle(const Welcome&) {}
    void Handle(const Refuse&) {}

    void SendInputs(bool frameRan) {
        const int64_t now = SteadyMilliseconds();
        if (!frameRan && now - lastSent_ < kFrameMilliseconds) return;
        lastSent_ = now;
        const int local = start_.localSide;
        const uint32_t known = core_->KnownThrough(local);
        Inputs p;
        p.senderFrame = std::max<uint32_t>(core_->Frame(), 1);
        p.ackFrame = core_->KnownThrough(1 - local) + 1;
        const uint32_t oldest =
            known >= uint32_t(kMaxInputsPerPacket) ? known - kMaxInputsPerPacket + 1 : 1;
        p.first = std::clamp(peerLacks_, oldest, known);
        for (uint32_t frame = p.first; frame <= known; ++frame) {
            p.bits.push_back(core_->Input(local, frame));
        }
        roundTrip_.Stamp(p, now);
        p.advantage = int16_t(std::clamp(std::lround(advantage_ * 100), -30000L, 30000L));
        io_->Send(p, false);
    }

    // --- settled frames and the state hashes ------------------------------------------------

    void Settled(uint32_t frame, const InputBits (&bits)[2]) {
        if (observer_) observer_->FrameSettled(frame, bits);
        if (!DesyncCheck::Due(frame)) return;
        SavedGameState state;
        SaveGameState(state);
        io_->Send(desync_.Ours(frame, GameStateHash(kStateHashLatest), std::move(state)), true);
        SendDump();
    }

    // This side's state of the frame found out of step, once, for the other side's report.
    void SendDump() {
        if (std::optional<StateDump> dump = desync_.Compared()) {
            outOfStepSince_ = SteadyMilliseconds();
            io_->Send(*dump, true);
        }
    }

    // Both machines write a report with both states (the other's, once it has arrived).
    void FinishOutOfStep() {
        while (!desync_.TheirState() && SteadyMilliseconds() - outOfStepSince_ < kDumpWaitMs &&
               link_->Connected()) {
            for (const Link::Event& event : link_->Service(5)) {
                if (event.kind != Link::Event::Kind::Received) continue;
                std::optional<Packet> packet = Decode(event.bytes.data(), event.bytes.size());
                if (packet) {
                    if (const StateDump* dump = std::get_if<StateDump>(&*packet)) Handle(*dump);
                }
            }
        }
        const std::string path =
            WriteDesyncReport(start_.localSide, desync_.OutOfStepAt(), desync_.OurHash(),
                              desync_.TheirHash(), desync_.OurState(), desync_.TheirState());
        io_->Send(Bye{ByeReason::OutOfStep}, true);
        End(OnlineEnd::OutOfStep, EndMessage(OnlineEnd::OutOfStep, path));
    }

    void UpdateFigures() {
        OnlineFigures& f = OverlayFigures();
        f.roundTripMs = roundTrip_.Milliseconds();
        f.inputDelay = start_.inputDelay[start_.localSide];
        f.lostPercent = link_->LostPercent();
        f.timeSyncWaits = sync_.Waits();
        f.core = core_->Figures();
        f.framesWaited = framesWaited_;
        f.dropped = link_->Dropped() + unreadable_;
        f.mostWatching = std::max(f.mostWatching, f.watching);
        if (f.roundTripMs > 0) {
            f.roundTripSum += f.roundTripMs;
            ++f.roundTripFrames;
        }
    }

    // --- the end ----------------------------------------------------------------------------

    bool End(OnlineEnd end, const std::string& message) {
        // The first reason stands, and what follows from it, such as the peer hanging up, does not
        // replace it. The result is false in both cases, for callers that return it as their own
        // failure.
        if (ended_) return false;
        ended_ = true;
        end_ = end;
        message_ = message;
        return false;
    }

    OnlineEnd Finish() {
        if (link_) link_->Close();
        if (!ended_) End(OnlineEnd::Finished, "");
        CloseOnlineGame(end_, message_, observer_);
        return end_;
    }

    OnlineOptions options_;
    OnlineObserver* observer_;
    std::unique_ptr<Link> link_;
    std::unique_ptr<PacketIo> io_;
    FramePacer pacer_;
    OnlineStart start_;
    std::optional<RollbackCore> core_;
    SharedControls leaving_{};
    bool ended_ = false;
    bool peerFinished_ = false;
    OnlineEnd end_ = OnlineEnd::Finished;
    std::string message_;
    int64_t lastHeard_ = 0;
    int64_t lastSent_ = 0;
    uint32_t peerLacks_ = 1;
    RoundTrip roundTrip_;
    TimeSync sync_;
    DesyncCheck desync_;
    int64_t outOfStepSince_ = 0;
    int64_t framesWaited_ = 0;
    int64_t unreadable_ = 0;
    int toldWatching_ = 0;  // the host: the count the joiner last heard
    double advantage_ = 0;  // this side's last estimate of its lead, sent to the other
};

}  // namespace

OnlineEnd RunOnlineGame(const OnlineOptions& options, OnlineObserver* observer) {
    if (!options.host || options.spectators == OnlineOptions::Spectators::None) {
        Session session(options, observer);
        return session.Run();
    }
    // The spectators hear the settled frames beside the observer; the session never knows.
    BroadcastOptions broadcast;
    broadcast.port = WatchPortOf(options.port);
    broadcast.takeSpectators = options.spectators == OnlineOptions::Spectators::Serve;
    broadcast.lobby = options.lobby;
    broadcast.roomCode = options.roomCode;
    broadcast.punchTtl = options.punchTtl;
    Broadcaster broadcaster(broadcast, observer);
    Session session(options, &broadcaster);
    return session.Run();
}

OnlineFigures LastOnlineFigures() {
    return OverlayFigures();
}

}  // namespace net
