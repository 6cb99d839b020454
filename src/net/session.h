// An online game on this machine: wait for an opponent or join one, agree on everything that
// must agree (protocol, build, game files, the random seed, the settings line, the delays), then
// run the versus session with both machines' inputs, battle after battle, until a player leaves.
// The network never holds the game up for long: after a second without the other player's
// input the screen says so, after five the session ends on this side.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/handshake.h"
#include "net/link.h"
#include "net/overlay.h"
#include "net/protocol.h"
#include "net/rollback.h"

namespace net {

constexpr int kDefaultInputDelay = 2;
constexpr int kMaxInputDelay = 10;

// A game met through the lobby or on the local network (net/meeting/): the datagrams that
// reached the other player, where it answered (the joiner's), by which path, and the round trip
// measured on the way. The session runs over these instead of a socket of its own; what the
// meeting keeps open for the game (a port opened on the router) is let go with the last copy.
struct MetPlayer {
    std::unique_ptr<Datagrams> datagrams;
    Address peer;
    std::string path = "direct";  // "lan", "mapped", "punched" or "relayed"
    int roundTripMs = 0;
    std::shared_ptr<void> keptOpen;
};

struct OnlineOptions {
    bool host = true;
    std::string address;  // host: the interface to wait on ("" all); join: the host
    uint16_t port = kDefaultPort;
    int inputDelay = kDefaultInputDelay;  // 1..kMaxInputDelay frames
    // 0: this machine's player; 1..3: the computer plays this side here, and its input travels
    // to the other machine as a player's does.
    int computerLevel = 0;
    // Frames paced by the real clock (the window's, the simulator's `net realtime`): the network
    // is read while a frame waits out its 16 ms, as packets arrive.
    bool realTime = true;
    uint64_t seed = 0;                   // host: the session's random seed (0: a fresh one)
    std::optional<ChosenBattle> battle;  // both machines start this battle at once
    LossySettings lossy;
    // A join gives up before ten seconds have passed since the player asked for it, start-up
    // and the message's own frame included.
    int joinTimeoutMs = 8000;
    uint8_t protocolVersion = kProtocolVersion;  // tests of the handshake speak another
    // The host's spectators (net/broadcast.h), on the game's port + 1: served, told that this
    // host takes none, or no socket at all (the simulator unless its scenario asks).
    enum class Spectators { None, Serve, Refuse } spectators = Spectators::None;
    // Met through the lobby or the local network: the session takes the datagrams (once).
    std::shared_ptr<MetPlayer> met;
    // The host of a lobby's room: the lobby ("HOST:PORT") and the room's code, under which the
    // spectators' socket shows the game to spectators who ask for it by code ("" : by address
    // only), and the hops of the datagram that opens this router toward one.
    std::string lobby;
    std::string roomCode;
    int punchTtl = 2;
};

class OnlineObserver {
  public:
    virtual ~OnlineObserver() = default;
    virtual void Started(const OnlineStart& /*start*/) {}
    // The live game is about to run `frame` with both sides' controls in place, after this
    // side's wait for the other: tests of the desync report change the game here, as a game
    // that went its own way would.
    virtual void FrameRunning(uint32_t /*frame*/) {}
    // A frame both machines have settled, in order, with both sides' input bits; the game
    // state after it is loaded.
    virtual void FrameSettled(uint32_t /*frame*/, const InputBits (&/*bits*/)[2]) {}
    virtual void Ended(OnlineEnd /*end*/, const std::string& /*message*/) {}
};

// Runs the whole online game and reports through `gameState` as a mode does: 10 on to the
// title, 1 when the window was closed.
OnlineEnd RunOnlineGame(const OnlineOptions& options, OnlineObserver* observer);

// How a player's game and a spectator's both end: back to the title, the observer told, and a
// message (if any) on stderr and over the title.
void CloseOnlineGame(OnlineEnd end, const std::string& message, OnlineObserver* observer);

// A recorded online game played again without the network: both sides' inputs by frame.
struct RecordedSession {
    OnlineStart start;
    std::vector<InputBits> inputs[2];  // frame 1 at index 0
    uint32_t frames = 0;               // frames settled when the recording ended
};
void ReplayOnlineGame(const RecordedSession& session, OnlineObserver* observer);

// The figures of the last online game, as the overlay shows them.
OnlineFigures LastOnlineFigures();

}  // namespace net
