#include "net/opening.h"

#include <chrono>
#include <random>

#include "net/fingerprint.h"
#include "net/game.h"
#include "net/maths_check.h"
#include "net/overlay.h"
#include "net/udp_socket.h"
#include "platform/platform.h"

namespace net {
namespace {

constexpr int64_t kHandshakeLimitMs = 5000;

uint64_t FreshSeed() {
    const uint64_t seed = (uint64_t(std::random_device{}()) << 32) ^
                          uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    return seed ? seed : 1;
}

class Opener {
  public:
    Opener(const OnlineOptions& options, FramePacer& pacer) : options_(options), pacer_(pacer) {
        if (options_.host && options_.address.empty()) addresses_ = LocalAddresses();
    }

    Opening Run() {
        o_.agreed = Open() && WaitForOpponent() && Handshake();
        return std::move(o_);
    }

  private:
    bool Open() {
        std::string error;
        if (options_.met && options_.met->datagrams) {
            MetPlayer& met = *options_.met;
            link_ = options_.host ? Link::ListenOn(std::move(met.datagrams))
                                  : Link::ConnectVia(std::move(met.datagrams), met.peer);
        } else {
            link_ = options_.host ? Link::Listen(options_.address, options_.port, error)
                                  : Link::Connect(options_.address, options_.port, error);
        }
        if (!link_) return End(OnlineEnd::CannotOpen, error);
        link_->SetLossy(options_.lossy);
        o_.io = std::make_unique<PacketIo>(*link_, options_.protocolVersion);
        return true;
    }

    std::string Where() const {
        if (options_.address.empty()) return "port " + std::to_string(options_.port);
        const bool v6 = options_.address.find(':') != std::string::npos;
        return (v6 ? "[" + options_.address + "]" : options_.address) + ":" +
               std::to_string(options_.port);
    }

    // A join that found nobody: what it usually is, in one line.
    std::string NobodyAnswered() const {
        return "Nobody answered at " + Where() +
               ". Usually the host's router does not forward UDP port " +
               std::to_string(options_.port) + " to the host, or a firewall blocks it.";
    }

    // The host's screen says where a friend finds it: this machine's addresses (the first
    // few: LAN, IPv6 global) and the port, and the line the friend types.
    std::vector<std::string> WaitingLines() const {
        const std::string port = std::to_string(options_.port);
        // A game met through the lobby or on the LAN has found its opponent already: the
        // address to hand a friend would only mislead for the moment the link takes to open.
        if (options_.met)
            return {"Online versus: the other player is found, connecting...", "Escape gives up."};
        if (!options_.host) {
            return {"Online versus: looking for the game at " + Where() + "...",
                    "Escape gives up."};
        }
        std::vector<std::string> lines = {"Online versus: waiting for an opponent on " + Where() +
                                          "."};
        std::string shown;
        for (size_t i = 0; i < addresses_.size() && i < 3; ++i) {
            shown += (i ? "   " : "") + addresses_[i];
        }
        std::string first = addresses_.empty() ? "YOUR-ADDRESS" : addresses_[0];
        if (first.find(':') != std::string::npos) first = "[" + first + "]";
        if (!shown.empty())
            lines.push_back("This machine: " + shown + "   (UDP port " + port + ")");
        lines.push_back("Your friend starts:  skyduel --join " + first + ":" + port);
        lines.push_back("Escape gives up.");
        return lines;
    }

    // Frames of their own until the other machine is there (and through the handshake).
    bool WaitScreenFrame(const std::vector<std::string>& lines) {
        if (ProcessMessage() == -1) return End(OnlineEnd::WindowClosed, "");
        pacer_.BeginFrame();
        DrawWaitingScreen(lines);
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
                    return End(OnlineEnd::NobodyAnswered, NobodyAnswered());
                }
                // A joiner speaks as soon as it is connected: its opening may come with the
                // connection itself.
                if (event.kind == Link::Event::Kind::Received)
                    o_.io->KeepForLater(std::move(event));
            }
            if (!options_.host && SteadyMilliseconds() - start > options_.joinTimeoutMs) {
                return End(OnlineEnd::NobodyAnswered, NobodyAnswered());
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
            std::vector<Link::Event> events = o_.io->Next(10);
            for (size_t i = 0; i < events.size(); ++i) {
                const Link::Event& event = events[i];
                if (event.kind == Link::Event::Kind::Disconnected) {
                    End(OnlineEnd::OtherLeft, "The other player left before the game began.");
                    return std::nullopt;
                }
                if (event.kind != Link::Event::Kind::Received) continue;
                std::optional<Packet> packet = Decode(event.bytes.data(), event.bytes.size());
                if (!packet) {
                    // Another version: tell it so, in words it can read whatever its version.
                    if (const auto reason = VersionRefusal(event.bytes)) RefuseWith(*reason);
                    if (ended_) return std::nullopt;
                    continue;
                }
                if (const Refuse* refuse = std::get_if<Refuse>(&*packet)) {
                    End(OnlineEnd::Refused, RefusalText(refuse->reason));
                    return std::nullopt;
                }
                // The host's first inputs may overtake its welcome; it sends them again.
                if (std::holds_alternative<Hello>(*packet) ||
                    std::holds_alternative<Welcome>(*packet)) {
                    // What came after it is the game's, once it begins.
                    for (size_t j = i + 1; j < events.size(); ++j) {
                        o_.io->KeepForLater(std::move(events[j]));
                    }
                    return packet;
                }
            }
        }
        End(OnlineEnd::Broken, "The other machine did not answer the handshake.");
        return std::nullopt;
    }

    bool RefuseWith(RefuseReason reason) {
        o_.io->Send(Refuse{reason}, true);
        return End(OnlineEnd::Refused, RefusalText(reason));
    }

    bool Handshake() {
        HandshakeTerms ours;
        ours.build = BuildFingerprint();
        ours.assets = AssetsFingerprint();
        ours.maths = MathsFingerprint();
        ours.inputDelay = uint8_t(options_.inputDelay);
        // The computer that plays this side runs here only: for the other machine its input is
        // a player's (the protocol's shared computer levels stay 0; recordings keep them).
        ours.battle = options_.battle;
        if (!options_.host) {
            o_.io->Send(HelloOf(ours), true);
            std::optional<Packet> answer = HandshakePacket();
            if (!answer) return false;
            const Welcome* welcome = std::get_if<Welcome>(&*answer);
            if (!welcome) return End(OnlineEnd::Broken, "The host answered out of turn.");
            o_.start = JoinerStart(ours, *welcome);
            return true;
        }
        std::optional<Packet> opening = HandshakePacket();
        if (!opening) return false;
        const Hello* theirs = std::get_if<Hello>(&*opening);
        if (!theirs) return End(OnlineEnd::Broken, "The joiner opened out of turn.");
        ours.noTimeLimit = HostNoTimeLimit() ? 1 : 0;
        ours.seed = options_.seed ? options_.seed : FreshSeed();
        const HostAnswer answer = AnswerHello(ours, *theirs);
        if (const Refuse* refuse = std::get_if<Refuse>(&answer)) return RefuseWith(refuse->reason);
        const Welcome& welcome = std::get<Welcome>(answer);
        o_.io->Send(welcome, true);
        o_.start = HostStart(ours, *theirs, welcome);
        return true;
    }

    bool End(OnlineEnd end, const std::string& message) {
        if (ended_) return false;
        ended_ = true;
        o_.end = end;
        o_.message = message;
        return false;
    }

    const OnlineOptions& options_;
    FramePacer& pacer_;
    std::vector<std::string> addresses_;
    Opening o_;
    std::unique_ptr<Link>& link_ = o_.link;
    bool ended_ = false;
};

}  // namespace

Opening OpenOnlineGame(const OnlineOptions& options, FramePacer& pacer) {
    return Opener(options, pacer).Run();
}

}  // namespace net
