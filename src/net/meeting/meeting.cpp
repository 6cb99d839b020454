#include "net/meeting/meeting.h"

#include <sys/socket.h>

#include <algorithm>
#include <cmath>

#include "lobby/room_codes.h"
#include "net/datagram.h"
#include "net/fingerprint.h"
#include "net/link.h"
#include "net/meeting/met_datagrams.h"

#ifndef SKYDUEL_DEFAULT_LOBBY
#define SKYDUEL_DEFAULT_LOBBY ""
#endif

namespace net {
namespace {

// Each path is tried this long; a hole punch starts with the low hops for the first part.
constexpr int64_t kStepMs = 2000;
constexpr int64_t kLowStartMs = 300;
constexpr int64_t kProbeEveryMs = 100;
// Gathering a port mapping and a relay before the code is shown.
constexpr int64_t kGatherMs = 2000;
// A host paired with a joiner that never got through: the joiner's whole plan and then some.
constexpr int64_t kPairedGiveUpMs = 4 * kStepMs + 4000;
constexpr size_t kReadsPerService = 64;

std::string RefusalWords(lobby::Reason reason, const std::string& code) {
    switch (reason) {
        case lobby::Reason::UnknownCode:
            return "No game has the code " + code +
                   ": check it with the host (a code lasts 10 minutes unused).";
        case lobby::Reason::RoomFull:
            return "That game already has two players.";
        case lobby::Reason::TooManyJoins:
            return "Too many codes were tried from this address: wait a minute, then try again.";
        case lobby::Reason::TooManyRooms:
            return "This address holds as many games as the lobby allows: close one first.";
        case lobby::Reason::LobbyFull:
            return "The lobby is full: try again in a while.";
        case lobby::Reason::NotWatchable:
            return "No game with the code " + code + " takes spectators.";
    }
    return "The lobby said no.";
}

MeetingFailure RefusalKind(lobby::Reason reason) {
    switch (reason) {
        case lobby::Reason::UnknownCode:
        case lobby::Reason::NotWatchable:
            return MeetingFailure::UnknownCode;
        case lobby::Reason::RoomFull:
            return MeetingFailure::RoomFull;
        case lobby::Reason::TooManyJoins:
        case lobby::Reason::TooManyRooms:
            return MeetingFailure::TooManyTries;
        case lobby::Reason::LobbyFull:
            return MeetingFailure::LobbyFull;
    }
    return MeetingFailure::LobbyFull;
}

}  // namespace

const char* MeetingStepText(MeetingStep step) {
    switch (step) {
        case MeetingStep::AskingLobby:
            return "Asking the lobby...";
        case MeetingStep::Gathering:
            return "Opening the router and the relay...";
        case MeetingStep::WaitingForPlayer:
            return "Waiting for the other player...";
        case MeetingStep::Lan:
            return "Trying the local network...";
        case MeetingStep::Mapped:
            return "Trying the port opened on the router...";
        case MeetingStep::Punching:
            return "Reaching through the routers...";
        case MeetingStep::Relaying:
            return "Going through the relay...";
        case MeetingStep::Met:
            return "Connected.";
        case MeetingStep::Failed:
            return "Could not connect.";
    }
    return "";
}

std::string BuildDefaultLobby() {
    return SKYDUEL_DEFAULT_LOBBY;
}

uint64_t QuickMatchBuild() {
    // Two copies the handshake would let play: the same protocol, game logic and files.
    return BuildFingerprint() ^ (AssetsFingerprint() * 0x9e3779b97f4a7c15ull) ^
           uint64_t(kProtocolVersion);
}

int InputDelayForRoundTrip(int roundTripMs) {
    // Half the round trip is how long an input takes to arrive; a frame is 1000/60 ms. The
    // rollback covers what the delay leaves.
    const int frames = int(std::lround(double(std::max(roundTripMs, 0)) / 2.0 / (1000.0 / 60.0)));
    return std::clamp(frames, 1, kMaxInputDelay);
}

MeetingSettings& PlayersMeetingSettings() {
    static MeetingSettings settings;
    return settings;
}

// --- opening -----------------------------------------------------------------------------------

Meeting::Meeting(Kind kind, const MeetingSettings& settings) : kind_(kind), settings_(settings) {}

Meeting::~Meeting() {
    if (step_ != MeetingStep::Met && !cancelled_) Cancel();
}

std::unique_ptr<Meeting> Meeting::HostRoom(const MeetingSettings& settings) {
    std::unique_ptr<Meeting> m(new Meeting(Kind::Host, settings));
    m->host_ = true;
    m->Begin();
    return m;
}

std::unique_ptr<Meeting> Meeting::JoinRoom(const MeetingSettings& settings,
                                           const std::string& code) {
    std::unique_ptr<Meeting> m(new Meeting(Kind::Join, settings));
    // As typed: either case, spaces and dashes left out (checked when it begins).
    const std::optional<lobby::RoomCode> read = lobby::ReadCode(code);
    m->code_ = read ? lobby::CodeText(*read) : code;
    m->Begin();
    return m;
}

std::unique_ptr<Meeting> Meeting::QuickMatch(const MeetingSettings& settings) {
    std::unique_ptr<Meeting> m(new Meeting(Kind::Quick, settings));
    // Worked out when first needed: it reads every game file.
    if (m->settings_.build == 0) m->settings_.build = QuickMatchBuild();
    m->Begin();
    return m;
}

bool Meeting::Open(std::string& error) {
    UdpSocket socket;
    // The host waits on its game port (the one a router may forward); a joiner takes any. A
    // quick-match player may become the host: its game port when free, else any.
    const uint16_t port = kind_ == Kind::Join ? 0 : settings_.port;
    if (!socket.Listen("", port, error)) {
        if (kind_ != Kind::Quick || !socket.Listen("", 0, error)) return false;
    }
    if (kind_ == Kind::Join) {
        // A joiner probes; it needs no relay of its own.
        auto datagrams = std::make_unique<SocketDatagrams>(std::move(socket));
        socket_ = &datagrams->Socket();
        datagrams_ = std::move(datagrams);
        return true;
    }
    auto datagrams = std::make_unique<RelayedDatagrams>(std::move(socket));
    socket_ = &datagrams->Socket();
    relayed_ = datagrams.get();
    datagrams_ = std::move(datagrams);
    return true;
}

void Meeting::Begin() {
    std::string error;
    if (!Open(error)) return Fail(MeetingFailure::CannotOpen, error);
    if (kind_ == Kind::Host && settings_.announce) {
        // Not being announced costs only the LAN games list: joining by address still works.
        announcer_.Start(socket_->LocalPort(),
                         settings_.name.empty() ? LanMachineName() : settings_.name);
    }
    if (kind_ == Kind::Join && !lobby::ReadCode(code_)) {
        return Fail(MeetingFailure::BadCode,
                    "A room code has 6 letters and digits, like K7QM2X: check it with the host.");
    }
    if (settings_.lobby.empty()) {
        if (kind_ != Kind::Host) {
            return Fail(MeetingFailure::NoLobby,
                        "No lobby is set: put lobby = HOST:PORT under [online] in settings.ini, "
                        "or start the game with --lobby HOST:PORT.");
        }
        // Without a lobby a host is still found on its own network.
        step_ = MeetingStep::WaitingForPlayer;
        notice_ = "No lobby is set: only players on this network can join.";
        return;
    }
    lobbyAddress_ = LobbyClient::Find(settings_.lobby, socket_->Family(), error);
    if (!lobbyAddress_) {
        if (kind_ != Kind::Host) return Fail(MeetingFailure::LobbyNotFound, error);
        step_ = MeetingStep::WaitingForPlayer;
        notice_ = error + " Only players on this network can join.";
        return;
    }
    lobby_ = std::make_unique<LobbyClient>(*datagrams_, *lobbyAddress_, settings_.lobby);
    private_ = PrivateAddressToward(*lobbyAddress_, socket_->LocalPort());
    step_ = MeetingStep::AskingLobby;
    Ask(false);
}

// What this side asks the lobby: its room, its ticket, or the room of the code, with the ways
// to reach it it knows so far.
void Meeting::Ask(bool withCandidates) {
    const lobby::Address none;
    const lobby::Address& mapped = withCandidates ? mapped_ : none;
    const lobby::Address& relay = withCandidates ? relay_ : none;
    switch (kind_) {
        case Kind::Host:
            lobby_->Ask(lobby::HostRoom{0, private_, mapped, relay}, true, SteadyMilliseconds());
            break;
        case Kind::Quick:
            lobby_->Ask(lobby::QuickMatch{0, settings_.build, private_, mapped, relay}, true,
                        SteadyMilliseconds());
            break;
        case Kind::Join: {
            lobby::JoinRoom join;
            join.code = *lobby::ReadCode(code_);
            join.privateAddress = private_;
            lobby_->Ask(join, false, SteadyMilliseconds());
            break;
        }
    }
}

void Meeting::Fail(MeetingFailure kind, const std::string& words) {
    failure_ = words;
    failureKind_ = kind;
    announcer_.Stop();
    step_ = MeetingStep::Failed;
    if (lobby_) lobby_->Leave();
    mapping_.reset();  // the router is told to close the port
    if (socket_) socket_->SetTtl(0);
}

void Meeting::Cancel() {
    if (step_ == MeetingStep::Met || cancelled_) return;
    cancelled_ = true;
    Fail(MeetingFailure::Cancelled, "");
}

std::optional<std::string> Meeting::RoomCode() const {
    if (!codeShown_) return std::nullopt;
    return roomCode_;
}

std::vector<std::string> Meeting::LanAddresses() const {
    std::vector<std::string> shown;
    if (!socket_ || !host_) return shown;
    const std::string port = std::to_string(socket_->LocalPort());
    for (const std::string& address : LocalAddresses()) {
        const bool six = address.find(':') != std::string::npos;
        shown.push_back((six ? "[" + address + "]" : address) + ":" + port);
    }
    return shown;
}

std::shared_ptr<MetPlayer> Meeting::TakeMet() {
    return std::move(met_);
}

// --- the round of a frame ------------------------------------------------------------------------

void Meeting::Service(int waitMs) {
    if (step_ == MeetingStep::Met || step_ == MeetingStep::Failed) return;
    int64_t now = SteadyMilliseconds();
    Timers(now);
    Read(now);
    if (waitMs > 0 && datagrams_ && step_ != MeetingStep::Met && step_ != MeetingStep::Failed) {
        datagrams_->WaitReadable(waitMs);
        now = SteadyMilliseconds();
        Read(now);
        Timers(now);
    }
}

void Meeting::Timers(int64_t now) {
    if (step_ == MeetingStep::Met || step_ == MeetingStep::Failed) return;
    if (announcer_.Announcing()) announcer_.Service(now);
    if (lobby_) {
        lobby_->Service(now);
        if (lobby_->GaveUp() && !matched_) {
            // A host found on its own network may wait on without the lobby.
            if (kind_ != Kind::Host) {
                return Fail(MeetingFailure::LobbyNotAnswering, lobby_->NotAnswering());
            }
            notice_ = lobby_->NotAnswering() + " Only players on this network can join.";
            codeShown_ = false;
            step_ = MeetingStep::WaitingForPlayer;
            lobby_->Stop();
        }
    }
    GatheringTimers(now);
    if (!matched_) return;
    if (host_)
        HostTimers(now);
    else
        JoinerTimers(now);
}

void Meeting::Read(int64_t now) {
    if (!datagrams_) return;
    Address from;
    for (size_t n = 0; n < kReadsPerService; ++n) {
        if (step_ == MeetingStep::Met || step_ == MeetingStep::Failed) return;
        std::optional<std::vector<uint8_t>> bytes = datagrams_->Receive(from);
        if (!bytes) return;
        Take(from, *bytes, now);
    }
}

void Meeting::Take(const Address& from, std::vector<uint8_t>& bytes, int64_t now) {
    if (lobby_ && lobbyAddress_ && from == *lobbyAddress_) {
        if (auto answer = lobby_->Answer(from, bytes)) FromLobby(*answer, now);
        return;
    }
    if (LooksLikeProbe(bytes.data(), bytes.size())) {
        if (!matched_) return;
        const std::optional<Probe> probe =
            ReadProbe(bytes.data(), bytes.size(), matched_->pairingKey);
        if (!probe) return;
        if (host_ && probe->kind == ProbeKind::Probe) HostProbe(from, *probe, now);
        if (!host_ && probe->kind == ProbeKind::Answer) JoinerAnswer(from, *probe, now);
        return;
    }
    if (host_ && KindOfDatagram(bytes.data(), bytes.size()) == DatagramKind::Connect &&
        ReadConnect(bytes.data(), bytes.size())) {
        Opening(from, bytes, now);
    }
}

// --- the lobby's answers ---------------------------------------------------------------------

void Meeting::FromLobby(const lobby::Message& message, int64_t now) {
    if (const auto* made = std::get_if<lobby::RoomMade>(&message)) {
        if (kind_ == Kind::Host && !matched_) {
            roomCode_ = lobby::CodeText(made->code);
            if (!gathered_ && !gathering_) StartGathering(made->turn, now);
            if (gathered_) {
                // The lobby holds every way in: the code may be shown.
                codeShown_ = true;
                step_ = MeetingStep::WaitingForPlayer;
            }
        }
    } else if (const auto* waiting = std::get_if<lobby::Waiting>(&message)) {
        if (kind_ == Kind::Quick && !matched_) {
            if (!gathered_ && !gathering_) StartGathering(waiting->turn, now);
            if (gathered_) step_ = MeetingStep::WaitingForPlayer;
        }
    } else if (const auto* matched = std::get_if<lobby::Matched>(&message)) {
        if (!matched_) Paired(*matched, now);
    } else if (const auto* refused = std::get_if<lobby::Refused>(&message)) {
        if (!matched_) Fail(RefusalKind(refused->reason), RefusalWords(refused->reason, code_));
    }
}

// --- gathering: a port opened on the router, a relay ----------------------------------------

void Meeting::StartGathering(const std::optional<lobby::Turn>& turn, int64_t now) {
    gathering_ = true;
    gatherUntilMs_ = now + kGatherMs;
    step_ = MeetingStep::Gathering;
    if (settings_.portMapping && !mapping_) {
        PortMappingOptions options;
        options.budgetMs = int(kGatherMs);
        mapping_ = std::make_shared<PortMapping>(socket_->LocalPort(), options);
    }
    if (turn && relayed_) {
        if (const auto server = SocketAddressOf(turn->server, socket_->Family())) {
            relayed_->Allocate({*server, turn->username, turn->password});
            relayAsked_ = true;
        }
    }
    GatheringTimers(now);
}

// True while a way in is still being asked for.
bool Meeting::PollCandidates() {
    bool asking = false;
    if (mapping_ && !mapped_.Known()) {
        const PortMapping::State state = mapping_->Poll();
        if (state == PortMapping::State::Mapped) {
            if (const auto external = mapping_->External()) mapped_ = LobbyAddressOf(*external);
        }
        asking = asking || state == PortMapping::State::Asking;
    }
    if (relayAsked_ && !relay_.Known()) {
        relayed_->Service();
        const TurnState state = relayed_->State();
        if (state == TurnState::Allocated) {
            if (const auto relayed = relayed_->RelayedAddress()) relay_ = LobbyAddressOf(*relayed);
        }
        asking = asking || state == TurnState::Allocating || state == TurnState::Idle;
    }
    return asking;
}

void Meeting::GatheringTimers(int64_t now) {
    if (!gathering_ && !gathered_) return;
    const lobby::Address mapped = mapped_;
    const lobby::Address relay = relay_;
    const bool asking = PollCandidates();
    if (gathering_) {
        if (!asking || now >= gatherUntilMs_) CandidatesKnown();
        return;
    }
    // A way in found after the code was shown: the lobby hears of it with the next request.
    if (!matched_ && (!(mapped == mapped_) || !(relay == relay_))) Ask(true);
}

void Meeting::CandidatesKnown() {
    gathering_ = false;
    gathered_ = true;
    if (mapped_.Known() || relay_.Known()) {
        // Told again with the ways in; the code is shown once the lobby has them.
        step_ = MeetingStep::AskingLobby;
        Ask(true);
        return;
    }
    if (kind_ == Kind::Host) codeShown_ = true;
    step_ = MeetingStep::WaitingForPlayer;
}

// --- paired ------------------------------------------------------------------------------------

void Meeting::Paired(const lobby::Matched& matched, int64_t now) {
    matched_ = matched;
    pairedMs_ = now;
    announcer_.Stop();  // the room is taken
    lobby_->Stop();
    host_ = matched.role == lobby::Role::Host;
    if (relayed_ && relayAsked_) {
        // The relay lets the joiner's address in (by its IP: a router that picks a new port
        // for each destination is let through too); a quick-match joiner needs none.
        const auto joiner = SocketAddressOf(matched.peerPublic, socket_->Family());
        if (host_ && joiner) {
            relayed_->Permit(*joiner);
        } else {
            relayed_->Release();
        }
    }
    if (host_) {
        const bool sameRouter = matched.peerPublic.Known() && matched.peerPublic.WithoutPort() ==
                                                                  matched.yourPublic.WithoutPort();
        step_ = sameRouter ? MeetingStep::Lan : MeetingStep::Punching;
        nextLowProbeMs_ = now;
        return;
    }
    plan_ = JoinPlan(matched);
    StartJoinStep(0, now);
}

void Meeting::SendLowTtl(const Address& to, const std::vector<uint8_t>& bytes) {
    // Enough hops to leave this side's router (which opens its way back for the other side),
    // too few to reach the other's (which would shut its door on them).
    // Straight from the socket, not through the relay beside it: the relay's own requests,
    // which its calls may send, must not leave with the low hops.
    socket_->SetTtl(std::clamp(settings_.punchTtl, 1, 255));
    socket_->SendTo(to, bytes);
    socket_->SetTtl(0);
}

void Meeting::HostTimers(int64_t now) {
    if (now - pairedMs_ > kPairedGiveUpMs) {
        if (answered_.empty()) return Fail(MeetingFailure::NoWayThrough, NoWayThrough());
        return Fail(MeetingFailure::OtherLeft, "The other player left while connecting.");
    }
    if (now < nextLowProbeMs_) return;
    nextLowProbeMs_ = now + kProbeEveryMs;
    const auto joiner = SocketAddressOf(matched_->peerPublic, socket_->Family());
    if (!joiner) return;
    const Probe probe{ProbeKind::Probe, ProbeStep::Punched, ++sequence_};
    SendLowTtl(*joiner, EncodeProbe(probe, matched_->pairingKey));
}

void Meeting::HostProbe(const Address& from, const Probe& probe, int64_t now) {
    // Answered on the path it came by, every time: an answer may be lost.
    const Probe answer{ProbeKind::Answer, probe.step, probe.sequence};
    datagrams_->SendTo(from, EncodeProbe(answer, matched_->pairingKey));
    answered_[AddressText(from)] = {probe.step, now};
    step_ = probe.step == ProbeStep::Lan       ? MeetingStep::Lan
            : probe.step == ProbeStep::Mapped  ? MeetingStep::Mapped
            : probe.step == ProbeStep::Relayed ? MeetingStep::Relaying
                                               : MeetingStep::Punching;
}

void Meeting::StartJoinStep(size_t index, int64_t now) {
    planIndex_ = index;
    stepStartedMs_ = now;
    nextProbeMs_ = now;
    target_.reset();
    while (planIndex_ < plan_.size()) {
        target_ = SocketAddressOf(plan_[planIndex_].target, socket_->Family());
        if (target_) break;
        ++planIndex_;  // a path this socket cannot speak to
    }
    if (!target_) return Fail(MeetingFailure::NoWayThrough, NoWayThrough());
    switch (plan_[planIndex_].step) {
        case ProbeStep::Lan:
            step_ = MeetingStep::Lan;
            break;
        case ProbeStep::Mapped:
            step_ = MeetingStep::Mapped;
            break;
        case ProbeStep::Punched:
            step_ = MeetingStep::Punching;
            break;
        case ProbeStep::Relayed:
            step_ = MeetingStep::Relaying;
            break;
    }
}

void Meeting::JoinerTimers(int64_t now) {
    if (!target_) return;
    if (now - stepStartedMs_ >= kStepMs) return StartJoinStep(planIndex_ + 1, now);
    if (now < nextProbeMs_) return;
    nextProbeMs_ = now + kProbeEveryMs;
    const ProbeStep step = plan_[planIndex_].step;
    const Probe probe{ProbeKind::Probe, step, ++sequence_};
    sentMs_[probe.sequence] = now;
    const std::vector<uint8_t> bytes = EncodeProbe(probe, matched_->pairingKey);
    if (step == ProbeStep::Punched && now - stepStartedMs_ < kLowStartMs) {
        SendLowTtl(*target_, bytes);
    } else {
        datagrams_->SendTo(*target_, bytes);
    }
}

void Meeting::JoinerAnswer(const Address& from, const Probe& probe, int64_t now) {
    const auto sent = sentMs_.find(probe.sequence);
    if (sent == sentMs_.end()) return;
    Met(from, ProbeStepName(probe.step), int(now - sent->second), std::nullopt);
}

// A link's opening at the host: the joiner the host answered, or a player on this network who
// joined by its address.
void Meeting::Opening(const Address& from, std::vector<uint8_t>& bytes, int64_t now) {
    const auto answered = answered_.find(AddressText(from));
    if (answered != answered_.end()) {
        Met(from, ProbeStepName(answered->second.step), int(now - answered->second.lastAnswerMs),
            HeldDatagram{from, std::move(bytes)});
        return;
    }
    // Once paired, the room is the paired player's.
    if (matched_) return;
    Met(from, OnOwnNetwork(from) ? "lan" : "direct", 0, HeldDatagram{from, std::move(bytes)});
}

void Meeting::Met(const Address& peer, const std::string& path, int roundTripMs,
                  std::optional<HeldDatagram> first) {
    announcer_.Stop();
    socket_->SetTtl(0);
    // A game that goes straight frees the relay for others at once.
    if (relayed_ && path != "relayed") relayed_->Release();
    relayed_ = nullptr;
    // A room nobody was paired into is closed now; a pairing closes itself.
    if (lobby_ && !matched_) lobby_->Leave();
    lobby_.reset();
    auto met = std::make_shared<MetPlayer>();
    met->datagrams =
        std::make_unique<MetDatagrams>(std::move(datagrams_), lobbyAddress_, std::move(first));
    socket_ = nullptr;
    met->peer = peer;
    met->path = path;
    met->roundTripMs = roundTripMs;
    met->keptOpen = std::move(mapping_);
    met_ = std::move(met);
    step_ = MeetingStep::Met;
}

std::string Meeting::NoWayThrough() const {
    if (host_) {
        return "No way through the routers: turn on UPnP on your router, or forward UDP port " +
               std::to_string(settings_.port) + " to this machine.";
    }
    // The port the host's game waits on, which its router would forward.
    const uint16_t port =
        matched_ && matched_->peerPrivate.Known() ? matched_->peerPrivate.port : settings_.port;
    return "No way through the routers: ask the host to turn on UPnP on the router, or forward "
           "UDP port " +
           std::to_string(port) + ".";
}

}  // namespace net
