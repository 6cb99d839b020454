// How two players who know no address meet: through the lobby (a room code, or quick match) or
// on the local network. Both open one game socket and talk to the lobby from it; the lobby
// tells each where the other is; then the joiner tries the paths of its join plan in turn,
// sending probes the host answers, until one gets through. The socket that got through is
// handed to the online game (MetPlayer), which the lobby then plays no part in. Everything that
// can go wrong is said in words a player can act on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lobby/lobby_message.h"
#include "net/meeting/join_plan.h"
#include "net/meeting/lan_discovery.h"
#include "net/meeting/lobby_client.h"
#include "net/meeting/met_datagrams.h"
#include "net/meeting/port_mapping.h"
#include "net/meeting/probes.h"
#include "net/meeting/relayed_datagrams.h"
#include "net/protocol.h"
#include "net/session.h"

namespace net {

struct MeetingSettings {
    std::string lobby;             // "host:port"; "" none (only games on this network then)
    uint16_t port = kDefaultPort;  // the host's game port (a joiner takes any free port)
    int punchTtl = 2;              // hops of the first datagrams through the routers
    bool portMapping = true;       // ask the router to open the port (UPnP, NAT-PMP)
    uint64_t build = 0;    // only copies that can play each other are paired (0: this copy's)
    std::string name;      // the host's name in other players' LAN games lists
    bool announce = true;  // a host tells its own network about its game while it waits
};

// What went wrong, for a screen that adds what to try.
enum class MeetingFailure {
    None,
    Cancelled,
    CannotOpen,         // the game's port is taken
    NoLobby,            // none set
    LobbyNotFound,      // its name is not known, or not HOST:PORT
    LobbyNotAnswering,  // silent for five seconds
    BadCode,            // not six letters and digits
    UnknownCode,        // no such room, or it expired
    RoomFull,
    TooManyTries,  // codes tried or rooms held from this address
    LobbyFull,
    OtherLeft,     // the other player went while the two were connecting
    NoWayThrough,  // no path got through the routers
};

enum class MeetingStep {
    AskingLobby,
    Gathering,
    WaitingForPlayer,
    Lan,
    Mapped,
    Punching,
    Relaying,
    Met,
    Failed
};

// What the waiting screen says for the step: "Asking the lobby...".
const char* MeetingStepText(MeetingStep step);

// The lobby a build asks when the player set none (the build's SKYDUEL_DEFAULT_LOBBY).
std::string BuildDefaultLobby();
// The build quick match pairs by: copies with the same protocol, game logic and files.
uint64_t QuickMatchBuild();
// The input delay for a met game whose player chose none: enough frames to cover the time an
// input takes to arrive (half the round trip), at least one.
int InputDelayForRoundTrip(int roundTripMs);

// The meeting settings of this run of the game (the command line's lobby over the settings
// file's over the build's), set at start.
MeetingSettings& PlayersMeetingSettings();

class Meeting {
  public:
    static std::unique_ptr<Meeting> HostRoom(const MeetingSettings& settings);
    static std::unique_ptr<Meeting> JoinRoom(const MeetingSettings& settings,
                                             const std::string& code);
    static std::unique_ptr<Meeting> QuickMatch(const MeetingSettings& settings);
    ~Meeting();
    Meeting(const Meeting&) = delete;
    Meeting& operator=(const Meeting&) = delete;

    // Sends what is due and reads what came, waiting at most `waitMs` for it.
    void Service(int waitMs);
    MeetingStep Step() const { return step_; }
    // The role: a host waits for the other player (quick match: known once paired).
    bool Host() const { return host_; }
    // The host's room code, once it may be shown (the lobby knows every way to reach the host).
    std::optional<std::string> RoomCode() const;
    // Where players on this network reach the host: "192.168.1.20:7650".
    std::vector<std::string> LanAddresses() const;
    // Why it failed, when Step() is Failed (empty after Cancel).
    std::string FailureText() const { return failure_; }
    MeetingFailure Failure() const { return failureKind_; }
    // Words for a meeting that goes on with less than it asked for: a host whose lobby does not
    // answer still waits for players on this network.
    std::string Notice() const { return notice_; }
    // Once Met: the other player, for OnlineOptions::met (once).
    std::shared_ptr<MetPlayer> TakeMet();
    // Gives up: the lobby is told, anything opened on the router is closed.
    void Cancel();

  private:
    enum class Kind { Host, Join, Quick };
    struct Answered {
        ProbeStep step;
        int64_t lastAnswerMs;
    };

    Meeting(Kind kind, const MeetingSettings& settings);
    bool Open(std::string& error);
    void Begin();
    void Fail(MeetingFailure kind, const std::string& words);
    void Timers(int64_t now);
    void Read(int64_t now);
    void Take(const Address& from, std::vector<uint8_t>& bytes, int64_t now);
    void FromLobby(const lobby::Message& message, int64_t now);
    void Made(const std::string& code, int64_t now);
    void StartGathering(const std::optional<lobby::Turn>& turn, int64_t now);
    void GatheringTimers(int64_t now);
    bool PollCandidates();
    void CandidatesKnown();
    void Ask(bool withCandidates);
    void Paired(const lobby::Matched& matched, int64_t now);
    void HostProbe(const Address& from, const Probe& probe, int64_t now);
    void HostTimers(int64_t now);
    void JoinerTimers(int64_t now);
    void StartJoinStep(size_t index, int64_t now);
    void JoinerAnswer(const Address& from, const Probe& probe, int64_t now);
    void Opening(const Address& from, std::vector<uint8_t>& bytes, int64_t now);
    void Met(const Address& peer, const std::string& path, int roundTripMs,
             std::optional<HeldDatagram> first);
    void SendLowTtl(const Address& to, const std::vector<uint8_t>& bytes);
    std::string NoWayThrough() const;

    Kind kind_;
    MeetingSettings settings_;
    std::string code_;  // the join's code
    MeetingStep step_ = MeetingStep::AskingLobby;
    bool host_ = false;
    std::string failure_;
    MeetingFailure failureKind_ = MeetingFailure::None;
    std::string notice_;
    bool cancelled_ = false;

    LanAnnouncer announcer_;  // a host's game in its own network's LAN games lists
    std::unique_ptr<Datagrams> datagrams_;
    UdpSocket* socket_ = nullptr;  // the game socket inside datagrams_ (its hops are set)
    // The relay beside the game socket, for a side that may host (inside datagrams_).
    RelayedDatagrams* relayed_ = nullptr;
    bool relayAsked_ = false;
    std::optional<Address> lobbyAddress_;
    // The lobby's name looked up beside the game: a resolver that takes seconds to answer (no
    // network, a dead name server) would otherwise hold the screen still. A meeting left before
    // the answer leaves the lookup to finish on its own.
    struct LobbyLookup {
        std::mutex mutex;
        bool done = false;
        std::optional<Address> address;
        std::string error;
    };
    std::shared_ptr<LobbyLookup> lookup_;
    void LookupTimers();
    void FoundLobby(std::optional<Address> address, const std::string& error);
    std::unique_ptr<LobbyClient> lobby_;
    lobby::Address private_;

    // The host's room, and what it gathered before showing it.
    std::string roomCode_;
    bool codeShown_ = false;
    bool gathered_ = false;
    bool gathering_ = false;
    int64_t gatherUntilMs_ = 0;
    lobby::Address mapped_;  // the port the router opened (family 0: none)
    lobby::Address relay_;   // the relay's address for this side (family 0: none)
    // Kept open for the game, removed with the last copy of the met player.
    std::shared_ptr<PortMapping> mapping_;

    // Once paired.
    std::optional<lobby::Matched> matched_;
    int64_t pairedMs_ = 0;
    uint32_t sequence_ = 0;
    // The host's side: its low-hop probes toward the joiner, and the paths it answered on.
    int64_t nextLowProbeMs_ = 0;
    std::map<std::string, Answered> answered_;  // by the address's text
    // The joiner's side: its plan, the step it is on, and when each probe went.
    std::vector<JoinStep> plan_;
    size_t planIndex_ = 0;
    int64_t stepStartedMs_ = 0;
    int64_t nextProbeMs_ = 0;
    std::optional<Address> target_;
    std::map<uint32_t, int64_t> sentMs_;

    std::shared_ptr<MetPlayer> met_;
};

}  // namespace net
