#include "net/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <random>

#include "battle/selection.h"
#include "battle/session.h"
#include "fighters/state.h"
#include "net/desync_report.h"
#include "net/fingerprint.h"
#include "platform/overlay.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "shell/globals.h"
#include "shell/pacing.h"
#include "story/scenes.h"

namespace net {
namespace {

constexpr int64_t kNoticeAfterMs = 1000;   // waiting this long shows the notice
constexpr int64_t kSilenceLimitMs = 5000;  // waiting this long ends the session
constexpr int64_t kHandshakeLimitMs = 5000;
constexpr int64_t kDumpWaitMs = 2000;   // the other machine's state for the report
constexpr int64_t kEndNoticeMs = 4000;  // how long the end of a session is told
constexpr int kStateHashEvery = 60;
constexpr int kSyncEvery = 30;  // frames between two waits of the time sync

// --- what is drawn over the frames: the figures (F3), the waiting notice, the end notice -----

struct Overlay {
    bool figuresShown = false;
    int smallFont = -1;
    bool f3Held = false;
    bool live = false;
    OnlineFigures figures;
    std::string endNotice;
    int64_t endNoticeUntil = 0;
    int font = -1;
};

Overlay& TheOverlay() {
    static Overlay overlay;
    return overlay;
}

int NoticeFont() {
    Overlay& o = TheOverlay();
    if (o.font < 0) o.font = CreateFontToHandle(nullptr, 22, -1, -1, -1, -1, false);
    return o.font;
}

// A dark box across the screen with the lines in it, over whatever is drawn.
// `opaque`: a notice drawn again and again over the same picture (the waiting notice over the
// frozen battle) must not let its see-through box darken a little more each time.
void DrawNotice(const std::vector<std::string>& lines, int top, bool opaque = false) {
    const int height = 16 + 30 * int(lines.size());
    if (!opaque) SetBlendMode(kBlendAlpha, 200);
    DrawRect(0, top, 800, top + height, MakeColor(10, 10, 30), true);
    SetBlendMode(kBlendNone, 0);
    const uint32_t white = MakeColor(255, 255, 255);
    for (size_t i = 0; i < lines.size(); ++i) {
        DrawTextWithFont(24, top + 10 + 30 * int(i), lines[i].c_str(), white, NoticeFont(), 0,
                         false);
    }
}

// One line under the timer: round trip, input delay, the last rollback's depth (the deepest,
// and all frames run again) and the packets lost.
void DrawFigures(const OnlineFigures& f) {
    Overlay& o = TheOverlay();
    if (o.smallFont < 0) o.smallFont = CreateFontToHandle(nullptr, 14, -1, -1, -1, -1, false);
    char line[160];
    std::snprintf(line, sizeof line,
                  "RTT %d ms  delay %d  rollback %d (deepest %d, %lld frames)  lost %d%%",
                  f.roundTripMs, f.inputDelay, f.core.lastRollback, f.core.deepestRollback,
                  (long long)f.core.framesRunAgain, f.lostPercent);
    DrawRect(180, 54, 620, 72, MakeColor(0, 0, 0), true);
    DrawTextWithFont(186, 55, line, MakeColor(128, 255, 255), o.smallFont, 0, false);
}

void DrawOverlayNow() {
    Overlay& o = TheOverlay();
    if (o.live) {
        const bool held = IsKeyDown(kKeyF3) != 0;
        if (held && !o.f3Held) o.figuresShown = !o.figuresShown;
        o.f3Held = held;
        if (o.figuresShown) DrawFigures(o.figures);
    }
    if (!o.endNotice.empty()) {
        if (SteadyMilliseconds() < o.endNoticeUntil) {
            DrawNotice({o.endNotice}, 250);
        } else {
            o.endNotice.clear();
        }
    }
    if (!o.live && o.endNotice.empty()) overlay::SetOverlay(nullptr);
}

void TellOverTitle(const std::string& message) {
    if (message.empty()) return;
    Overlay& o = TheOverlay();
    o.endNotice = message;
    o.endNoticeUntil = SteadyMilliseconds() + kEndNoticeMs;
    overlay::SetOverlay(DrawOverlayNow);
}

// --- the game both machines run -----------------------------------------------------------

void StartGame(const OnlineStart& start) {
    SeedRandomDraws(start.seed);
    noTimeLimitSetting = start.noTimeLimit;
    roundTimer = start.noTimeLimit ? kNoTimeLimit : 0;
    // Two players, each on a machine of their own: the selection listens to both sides.
    joypadCount = 2;
    difficulty = 0;
    gameState = kStateVersus;
}

void PlayGame(const OnlineStart& start) {
    if (!start.battle) {
        RunBattleSession();
        return;
    }
    const ChosenBattle& b = *start.battle;
    difficulty = b.difficulty;
    FillFighterRecord(0, b.character[0]);
    if (b.character[1] == 6) {
        SetUpBossBattle();
    } else {
        FillFighterRecord(1, b.character[1]);
        fieldType = fieldTag = b.field;
    }
    for (int side = 0; side < 2; ++side) {
        if (b.hp[side] > 0) fighters[side].hp = b.hp[side];
    }
    // The staff roll's entries are drawn in the font size the selection leaves.
    SetDefaultFontSize(30);
    RunChosenVersusBattle();
}

// After the game: on to the title, unless the window was closed.
void BackToTitle() {
    gameState = ProcessMessage() == -1 ? kStateQuit : kStateBackToTitle;
}

std::string RefusalText(RefuseReason reason) {
    switch (reason) {
        case RefuseReason::Version:
            return "The other player's Skyduel speaks another version of the online game.";
        case RefuseReason::Build:
            return "The other player runs another build of Skyduel.";
        case RefuseReason::Assets:
            return "The other player's game files (DATA) differ from yours.";
        case RefuseReason::Battle:
            return "The other player asked for another battle.";
        case RefuseReason::Busy:
            return "That game already has two players.";
    }
    return "The other player refused the game.";
}

// --- the live session -----------------------------------------------------------------------

class Session;
Session* running = nullptr;

class Session {
  public:
    Session(const OnlineOptions& options, OnlineObserver* observer)
        : options_(options), observer_(observer) {}

    OnlineEnd Run() {
        if (!Open() || !WaitForOpponent() || !Handshake()) return Finish();
        Play();
        return Finish();
    }

  private:
    // --- before the game --------------------------------------------------------------------

    bool Open() {
        std::string error;
        link_ = options_.host ? Link::Listen(options_.address, options_.port, error)
                              : Link::Connect(options_.address, options_.port, error);
        if (!link_) return End(OnlineEnd::CannotOpen, error);
        link_->SetLossy(options_.lossy);
        return true;
    }

    std::string Where() const {
        return options_.address.empty() ? "port " + std::to_string(options_.port)
                                        : options_.address + ":" + std::to_string(options_.port);
    }

    std::vector<std::string> WaitingLines() const {
        if (options_.host) {
            return {
                "Online versus: waiting for an opponent on " + Where() + ".",
                "Your friend starts:  skyduel --join YOUR-ADDRESS:" + std::to_string(options_.port),
                "Escape gives up."};
        }
        return {"Online versus: looking for the game at " + Where() + "...", "Escape gives up."};
    }

    // Frames of their own until the other machine is there (and through the handshake).
    bool WaitScreenFrame(const std::vector<std::string>& lines) {
        if (ProcessMessage() == -1) return End(OnlineEnd::WindowClosed, "");
        pacer_.BeginFrame();
        DrawRect(0, 0, 801, 601, MakeColor(25, 25, 25), true);
        DrawNotice(lines, 230);
        PresentFrame();
        if (IsKeyDown(kKeyEscape)) return End(OnlineEnd::GaveUp, "");
        return true;
    }

    bool WaitForOpponent() {
        const int64_t start = SteadyMilliseconds();
        while (!link_->Connected()) {
            if (!WaitScreenFrame(WaitingLines())) return false;
            for (Link::Event& event : link_->Service(10)) {
                if (event.kind == Link::Event::Kind::Disconnected && !options_.host) {
                    return End(OnlineEnd::NobodyAnswered, "Nobody answered at " + Where() + ".");
                }
                // A joiner speaks as soon as it is connected: its opening may come with the
                // connection itself.
                if (event.kind == Link::Event::Kind::Received) pending_.push_back(std::move(event));
            }
            if (!options_.host && SteadyMilliseconds() - start > options_.joinTimeoutMs) {
                return End(OnlineEnd::NobodyAnswered, "Nobody answered at " + Where() + ".");
            }
        }
        return true;
    }

    // The next packet of the handshake, or nullopt when the session ended meanwhile.
    std::optional<Packet> HandshakePacket() {
        const int64_t start = SteadyMilliseconds();
        while (SteadyMilliseconds() - start < kHandshakeLimitMs) {
            if (!WaitScreenFrame({"Connected to " + link_->PeerName() + ": getting ready..."})) {
                return std::nullopt;
            }
            std::vector<Link::Event> events = NextEvents(10);
            for (size_t i = 0; i < events.size(); ++i) {
                const Link::Event& event = events[i];
                if (event.kind == Link::Event::Kind::Disconnected) {
                    End(OnlineEnd::OtherLeft, "The other player left before the game began.");
                    return std::nullopt;
                }
                if (event.kind != Link::Event::Kind::Received) continue;
                std::string error;
                std::optional<Packet> packet =
                    Decode(event.bytes.data(), event.bytes.size(), &error);
                if (!packet && event.bytes.size() >= 3 && event.bytes[2] != kProtocolVersion) {
                    // Another version: tell it so, in words it can read whatever its version.
                    net::Refuse refuse;
                    refuse.reason = RefuseReason::Version;
                    SendPacket(refuse, true);
                    End(OnlineEnd::Refused, RefusalText(RefuseReason::Version));
                    return std::nullopt;
                }
                if (!packet) continue;
                if (const net::Refuse* refuse = std::get_if<net::Refuse>(&*packet)) {
                    End(OnlineEnd::Refused, RefusalText(refuse->reason));
                    return std::nullopt;
                }
                // The host's first inputs may overtake its welcome; it sends them again.
                if (std::holds_alternative<Hello>(*packet) ||
                    std::holds_alternative<Welcome>(*packet)) {
                    // What came after it is the game's, once it begins.
                    pending_.insert(pending_.begin(),
                                    std::make_move_iterator(events.begin() + i + 1),
                                    std::make_move_iterator(events.end()));
                    return packet;
                }
            }
        }
        End(OnlineEnd::Broken, "The other machine did not answer the handshake.");
        return std::nullopt;
    }

    void SendPacket(const Packet& packet, bool reliable) {
        std::vector<uint8_t> bytes = Encode(packet);
        // Tests of the handshake speak another version of the protocol.
        if (options_.protocolVersion != kProtocolVersion) bytes[2] = options_.protocolVersion;
        link_->Send(bytes, reliable);
    }

    bool RefuseWith(RefuseReason reason) {
        net::Refuse refuse;
        refuse.reason = reason;
        SendPacket(refuse, true);
        return End(OnlineEnd::Refused, RefusalText(reason));
    }

    bool Handshake() {
        Hello hello;
        hello.build = BuildFingerprint();
        hello.assets = AssetsFingerprint();
        hello.inputDelay = uint8_t(options_.inputDelay);
        hello.computerLevel = uint8_t(options_.computerLevel);
        hello.battle = options_.battle;
        if (!options_.host) {
            SendPacket(hello, true);
            std::optional<Packet> answer = HandshakePacket();
            if (!answer) return false;
            const Welcome* welcome = std::get_if<Welcome>(&*answer);
            if (!welcome) return End(OnlineEnd::Broken, "The host answered out of turn.");
            start_.localSide = 1;
            start_.seed = welcome->seed;
            start_.noTimeLimit = welcome->noTimeLimit;
            start_.inputDelay[0] = welcome->inputDelay;
            start_.inputDelay[1] = hello.inputDelay;
            start_.computerLevel[0] = welcome->computerLevel;
            start_.computerLevel[1] = hello.computerLevel;
            start_.battle = options_.battle;
            return true;
        }
        std::optional<Packet> opening = HandshakePacket();
        if (!opening) return false;
        const Hello* theirs = std::get_if<Hello>(&*opening);
        if (!theirs) return End(OnlineEnd::Broken, "The joiner opened out of turn.");
        if (theirs->build != hello.build) return RefuseWith(RefuseReason::Build);
        if (theirs->assets != hello.assets) return RefuseWith(RefuseReason::Assets);
        if (theirs->battle != hello.battle) return RefuseWith(RefuseReason::Battle);
        Welcome welcome;
        welcome.seed = options_.seed ? options_.seed : FreshSeed();
        welcome.noTimeLimit = noTimeLimitSetting;
        welcome.inputDelay = hello.inputDelay;
        welcome.computerLevel = hello.computerLevel;
        SendPacket(welcome, true);
        start_.localSide = 0;
        start_.seed = welcome.seed;
        start_.noTimeLimit = welcome.noTimeLimit;
        start_.inputDelay[0] = hello.inputDelay;
        start_.inputDelay[1] = theirs->inputDelay;
        start_.computerLevel[0] = hello.computerLevel;
        start_.computerLevel[1] = theirs->computerLevel;
        start_.battle = options_.battle;
        return true;
    }

    static uint64_t FreshSeed() {
        const uint64_t seed = (uint64_t(std::random_device{}()) << 32) ^
                              uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        return seed ? seed : 1;
    }

    // --- the game ---------------------------------------------------------------------------

    void Play() {
        CoreConfig config;
        config.localSide = start_.localSide;
        for (int side = 0; side < 2; ++side) {
            config.inputDelay[side] = start_.inputDelay[side];
            config.computerLevel[side] = start_.computerLevel[side];
        }
        core_.emplace(config);
        core_->SetConfirmHook(
            [this](uint32_t frame, const InputBits(&bits)[2]) { Settled(frame, bits); });
        lastHeard_ = SteadyMilliseconds();
        StartGame(start_);
        if (observer_) observer_->Started(start_);
        InstallSharedControls(&core_->Controls());
        running = this;
        SetFrameStartHook(FrameStarts);
        Overlay& o = TheOverlay();
        o.live = true;
        o.figures = OnlineFigures{};
        overlay::SetOverlay(DrawOverlayNow);
        PlayGame(start_);
        SetFrameStartHook(nullptr);
        running = nullptr;
        if (!ended_) {
            core_->Finish();
            const bool closed = ProcessMessage() == -1;
            Bye bye;
            bye.reason = closed ? ByeReason::WindowClosed : ByeReason::Left;
            SendPacket(bye, true);
            // The game is over here whatever the other machine says from now on.
            End(closed ? OnlineEnd::WindowClosed : OnlineEnd::Finished, "");
            if (!closed) Linger();
        }
        InstallSharedControls(nullptr);
        rerun::End();
        o.live = false;
        BackToTitle();
    }

    static void FrameStarts() {
        if (running) running->FrameStart();
    }

    void FrameStart() {
        if (ended_) {
            LeaveNow();
            return;
        }
        const bool battle = currentScreen == kScreenBattle;
        if (battle) KeepClocksTogether();
        const int64_t waitStart = SteadyMilliseconds();
        int64_t lastNotice = 0;
        while (!ended_) {
            Pump(0);
            if (ended_ || outOfStepAt_) break;
            if (core_->Prepare(battle)) break;
            const int64_t now = SteadyMilliseconds();
            SendInputs(false);
            if (now - waitStart >= kNoticeAfterMs && now - lastNotice >= 250) {
                lastNotice = now;
                ShowWaiting(now - waitStart);
                if (IsKeyDown(kKeyEscape)) End(OnlineEnd::GaveUp, "");
                if (ProcessMessage() == -1) End(OnlineEnd::WindowClosed, "");
            }
            // A peer that still sends but never the input this frame needs is as gone as one
            // that fell silent.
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
        if (outOfStepAt_) FinishOutOfStep();
        if (ended_) {
            LeaveNow();
            return;
        }
        // This machine's input for the frame `delay` frames on.
        const uint32_t frame = core_->Frame();
        // Tests of the desync report: a value of no use to the battle (the last field object)
        // differs from here on, as a game that went its own way would.
        if (frame == options_.upsetFrame) ++fieldObjects[kFieldObjectCount - 1].clock;
        const InputBits bits = BitsOf(ReadOwnControls(), IsKeyDown(kKeyEscape) != 0);
        core_->AddInput(start_.localSide, frame + start_.inputDelay[start_.localSide], bits);
        SendInputs(true);
        UpdateFigures();
    }

    // After the last frame: the other machine may still need this one's last inputs to get
    // there; they go out again until it says it is done too, for a moment at most.
    void Linger() {
        const int64_t until = SteadyMilliseconds() + 1500;
        while (!peerFinished_ && link_->Connected() && SteadyMilliseconds() < until) {
            SendInputs(false);
            Pump(5);
        }
    }

    // The side that runs ahead waits a frame now and then, so neither drifts away.
    void KeepClocksTogether() {
        const uint32_t frame = core_->Frame() + 1;
        if (remoteFrame_ == 0 || frame < lastSyncWait_ + kSyncEvery) return;
        const double theirNow = remoteFrame_ + roundTripMs_ / 2.0 / 16.0 +
                                double(SteadyMilliseconds() - remoteFrameAt_) / 16.0;
        if (frame < theirNow + 2) return;
        lastSyncWait_ = frame;
        ++syncWaits_;
        const int64_t until = SteadyMilliseconds() + 16;
        while (SteadyMilliseconds() < until && !ended_) Pump(2);
    }

    void ShowWaiting(int64_t waitedMs) {
        // Over the last frame shown: the picture stays, the notice goes over it.
        DrawNotice({"Waiting for the other player... " + std::to_string(waitedMs / 1000) + " s",
                    "Escape leaves the game."},
                   250, true);
        PresentFrame();
    }

    // The game is told to leave: both records empty, Escape pressed.
    void LeaveNow() {
        leaving_ = SharedControls{};
        leaving_.leave = 1;
        InstallSharedControls(&leaving_);
        rerun::SetSilent(false);
        rerun::End();
    }

    // --- the network ------------------------------------------------------------------------

    // What arrived before it could be read (during the wait and the handshake) comes first.
    std::vector<Link::Event> NextEvents(int waitMs) {
        if (pending_.empty()) return link_->Service(waitMs);
        std::vector<Link::Event> events(std::make_move_iterator(pending_.begin()),
                                        std::make_move_iterator(pending_.end()));
        pending_.clear();
        return events;
    }

    void Pump(int waitMs) {
        for (const Link::Event& event : NextEvents(waitMs)) {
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
        std::string error;
        std::optional<Packet> packet = Decode(bytes.data(), bytes.size(), &error);
        if (packet && !InWindow(*packet, core_->Confirmed())) {
            packet.reset();
            error = "frames out of the window";
        }
        if (!packet) {
            Bye bye;
            bye.reason = ByeReason::Broken;
            SendPacket(bye, true);
            End(OnlineEnd::Broken, EndMessage(OnlineEnd::Broken, error));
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
        if (p.senderFrame > remoteFrame_) {
            remoteFrame_ = p.senderFrame;
            remoteFrameAt_ = SteadyMilliseconds();
        }
        const uint16_t now = uint16_t(SteadyMilliseconds());
        if (p.echo != 0 || p.echoHeld != 0) {
            const int trip = uint16_t(now - p.echo - p.echoHeld);
            if (trip < 10000)
                roundTripMs_ = roundTripMs_ == 0 ? trip : (roundTripMs_ * 7 + trip) / 8;
        }
        theirSentAt_ = p.sentAt;
        theirSentReceived_ = SteadyMilliseconds();
    }
    void Handle(const StateHashNote& p) {
        theirHashes_[p.frame] = p.hash;
        Compare(p.frame);
    }
    void Handle(const StateDump& p) {
        if (outOfStepAt_ == p.frame) theirDump_ = SavedGameState{p.bytes};
    }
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
        if (end == OnlineEnd::OutOfStep && outOfStepAt_) return;  // the report is under way
        End(end, EndMessage(end, p.reason == ByeReason::WindowClosed ? "closed" : ""));
    }
    void Handle(const Hello&) {}
    void Handle(const Welcome&) {}
    void Handle(const net::Refuse&) {}

    void SendInputs(bool frameRan) {
        const int64_t now = SteadyMilliseconds();
        if (!frameRan && now - lastSent_ < 16) return;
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
        p.sentAt = uint16_t(now);
        p.echo = theirSentAt_;
        p.echoHeld = theirSentReceived_ ? uint16_t(now - theirSentReceived_) : 0;
        SendPacket(p, false);
    }

    // --- settled frames and the state hashes ------------------------------------------------

    void Settled(uint32_t frame, const InputBits (&bits)[2]) {
        if (observer_) observer_->FrameSettled(frame, bits);
        if (frame % kStateHashEvery != 0) return;
        OurCheck& check = ourChecks_[frame];
        check.hash = GameStateHash(kStateHashLatest);
        SaveGameState(check.state);
        while (ourChecks_.size() > 4) ourChecks_.erase(ourChecks_.begin());
        StateHashNote note;
        note.frame = frame;
        note.hash = check.hash;
        SendPacket(note, true);
        Compare(frame);
    }

    void Compare(uint32_t frame) {
        auto ours = ourChecks_.find(frame);
        auto theirs = theirHashes_.find(frame);
        if (ours == ourChecks_.end() || theirs == theirHashes_.end()) return;
        const uint32_t theirHash = theirs->second;
        theirHashes_.erase(theirHashes_.begin(), std::next(theirs));
        if (ours->second.hash == theirHash || outOfStepAt_) return;
        outOfStepAt_ = frame;
        outOfStepSince_ = SteadyMilliseconds();
        theirOutOfStepHash_ = theirHash;
        StateDump dump;
        dump.frame = frame;
        dump.bytes = ours->second.state.bytes;
        SendPacket(dump, true);
    }

    // Both machines write a report with both states (the other's, once it has arrived).
    void FinishOutOfStep() {
        while (!theirDump_ && SteadyMilliseconds() - outOfStepSince_ < kDumpWaitMs &&
               link_->Connected()) {
            for (const Link::Event& event : link_->Service(5)) {
                if (event.kind != Link::Event::Kind::Received) continue;
                std::optional<Packet> packet = Decode(event.bytes.data(), event.bytes.size());
                if (packet) {
                    if (const StateDump* dump = std::get_if<StateDump>(&*packet)) Handle(*dump);
                }
            }
        }
        const OurCheck& ours = ourChecks_[outOfStepAt_];
        std::optional<SavedGameState> theirs = theirDump_;
        if (theirs && theirs->bytes.size() != ours.state.bytes.size()) theirs.reset();
        const std::string path = WriteDesyncReport(start_.localSide, outOfStepAt_, ours.hash,
                                                   theirOutOfStepHash_, ours.state, theirs);
        Bye bye;
        bye.reason = ByeReason::OutOfStep;
        SendPacket(bye, true);
        End(OnlineEnd::OutOfStep, EndMessage(OnlineEnd::OutOfStep, path));
    }

    void UpdateFigures() {
        OnlineFigures& f = TheOverlay().figures;
        f.roundTripMs = roundTripMs_;
        f.inputDelay = start_.inputDelay[start_.localSide];
        f.lostPercent = link_->LostPercent();
        f.timeSyncWaits = syncWaits_;
        f.core = core_->Figures();
    }

    // --- the end ----------------------------------------------------------------------------

    bool End(OnlineEnd end, const std::string& message) {
        if (ended_) return false;
        ended_ = true;
        end_ = end;
        message_ = message;
        return false;
    }

    OnlineEnd Finish() {
        if (link_) link_->Close();
        if (!ended_) End(OnlineEnd::Finished, "");
        if (end_ == OnlineEnd::WindowClosed) {
            gameState = kStateQuit;
        } else if (gameState != kStateQuit) {
            gameState = kStateBackToTitle;
        }
        if (observer_) observer_->Ended(end_, message_);
        if (!message_.empty()) {
            std::fprintf(stderr, "skyduel: %s\n", message_.c_str());
            TellOverTitle(message_);
        }
        return end_;
    }

    struct OurCheck {
        uint32_t hash = 0;
        SavedGameState state;
    };

    OnlineOptions options_;
    OnlineObserver* observer_;
    std::unique_ptr<Link> link_;
    std::deque<Link::Event> pending_;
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
    uint32_t remoteFrame_ = 0;
    int64_t remoteFrameAt_ = 0;
    uint32_t lastSyncWait_ = 0;
    int syncWaits_ = 0;
    int roundTripMs_ = 0;
    uint16_t theirSentAt_ = 0;
    int64_t theirSentReceived_ = 0;
    std::map<uint32_t, OurCheck> ourChecks_;
    std::map<uint32_t, uint32_t> theirHashes_;
    uint32_t outOfStepAt_ = 0;
    int64_t outOfStepSince_ = 0;
    uint32_t theirOutOfStepHash_ = 0;
    std::optional<SavedGameState> theirDump_;
};

// --- a recorded session played again --------------------------------------------------------

class Replay {
  public:
    Replay(const RecordedSession& session, OnlineObserver* observer)
        : session_(session), observer_(observer) {}

    void Run() {
        CoreConfig config;
        config.localSide = session_.start.localSide;
        for (int side = 0; side < 2; ++side) {
            config.inputDelay[side] = session_.start.inputDelay[side];
            config.computerLevel[side] = session_.start.computerLevel[side];
        }
        core_.emplace(config);
        core_->SetConfirmHook([this](uint32_t frame, const InputBits(&bits)[2]) {
            if (observer_) observer_->FrameSettled(frame, bits);
        });
        StartGame(session_.start);
        if (observer_) observer_->Started(session_.start);
        InstallSharedControls(&core_->Controls());
        replaying = this;
        SetFrameStartHook(FrameStarts);
        PlayGame(session_.start);
        SetFrameStartHook(nullptr);
        replaying = nullptr;
        if (!left_) core_->Finish();
        InstallSharedControls(nullptr);
        rerun::End();
        if (observer_) observer_->Ended(OnlineEnd::Finished, "");
        BackToTitle();
    }

  private:
    static void FrameStarts() {
        if (replaying) replaying->FrameStart();
    }

    void FrameStart() {
        if (left_) return;
        // Every input is known: a frame waits for nothing.
        const uint32_t upTo =
            std::min<uint32_t>(core_->Frame() + kMaxRollback + 1, session_.frames);
        for (int side = 0; side < 2; ++side) {
            const auto& bits = session_.inputs[side];
            for (uint32_t frame = core_->KnownThrough(side) + 1; frame <= upTo; ++frame) {
                core_->AddInput(side, frame, frame <= bits.size() ? bits[frame - 1] : 0);
            }
        }
        const bool battle = currentScreen == kScreenBattle;
        if (core_->Frame() >= session_.frames || !core_->Prepare(battle)) {
            // The recording ends here: the game leaves as the session did.
            core_->Finish();
            left_ = true;
            leaving_.leave = 1;
            InstallSharedControls(&leaving_);
            rerun::End();
        }
    }

    static inline Replay* replaying = nullptr;
    const RecordedSession& session_;
    OnlineObserver* observer_;
    std::optional<RollbackCore> core_;
    SharedControls leaving_{};
    bool left_ = false;
};

}  // namespace

OnlineEnd RunOnlineGame(const OnlineOptions& options, OnlineObserver* observer) {
    Session session(options, observer);
    return session.Run();
}

void ReplayOnlineGame(const RecordedSession& session, OnlineObserver* observer) {
    Replay replay(session, observer);
    replay.Run();
}

OnlineFigures LastOnlineFigures() {
    return TheOverlay().figures;
}

std::string EndMessage(OnlineEnd end, const std::string& detail) {
    switch (end) {
        case OnlineEnd::Finished:
        case OnlineEnd::WindowClosed:
        case OnlineEnd::GaveUp:
            return "";
        case OnlineEnd::CannotOpen:
        case OnlineEnd::NobodyAnswered:
        case OnlineEnd::Refused:
            return detail;
        case OnlineEnd::OtherLeft:
            return detail == "closed" ? "The other player closed the game."
                                      : "The other player left the game.";
        case OnlineEnd::TimedOut:
            return "The other player stopped answering.";
        case OnlineEnd::OutOfStep:
            return detail.empty() ? "The two games went out of step."
                                  : "The two games went out of step. Report: " + detail;
        case OnlineEnd::Broken:
            return "The other machine sent what this game cannot read" +
                   (detail.empty() ? std::string(".") : " (" + detail + ").");
    }
    return "";
}

}  // namespace net
