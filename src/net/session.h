// An online game on this machine: wait for an opponent or join one, agree on everything that
// must agree (protocol, build, game files, the random seed, the settings line, the delays), then
// run the versus session with both machines' inputs, battle after battle, until a player leaves.
// The network never holds the game up for long: after a second without the other player's
// input the screen says so, after five the session ends on this side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/link.h"
#include "net/protocol.h"
#include "net/rollback.h"

namespace net {

constexpr int kDefaultInputDelay = 2;
constexpr int kMaxInputDelay = 10;

struct OnlineOptions {
    bool host = true;
    std::string address;  // host: the interface to wait on ("" all); join: the host
    uint16_t port = kDefaultPort;
    int inputDelay = kDefaultInputDelay;  // 1..kMaxInputDelay frames
    int computerLevel = 0;  // 0: this machine's player; 1..3: the computer plays this side
    uint64_t seed = 0;      // host: the session's random seed (0: a fresh one)
    std::optional<ChosenBattle> battle;  // both machines start this battle at once
    LossySettings lossy;
    // A join gives up before ten seconds have passed since the player asked for it, start-up
    // and the message's own frame included.
    int joinTimeoutMs = 8000;
    uint8_t protocolVersion = kProtocolVersion;  // tests of the handshake speak another
    uint32_t upsetFrame = 0;  // tests of the desync report: this side's game is changed there
};

enum class OnlineEnd {
    Finished,        // a player left, a selection was cancelled, the chosen battle was over
    WindowClosed,    // this machine's window was closed
    GaveUp,          // Escape before anybody came, or while waiting for the other player
    CannotOpen,      // no socket, no such host
    NobodyAnswered,  // a join that found nobody
    Refused,         // the handshake failed (either side refused)
    OtherLeft,       // the other player left or closed the game
    TimedOut,        // the other player stopped answering
    OutOfStep,       // the two games went out of step (a report was written)
    Broken,          // the other machine sent what this game cannot read
};

// What both machines start from.
struct OnlineStart {
    int localSide = 0;
    uint64_t seed = 0;
    uint8_t noTimeLimit = 0;
    uint8_t inputDelay[2] = {2, 2};
    uint8_t computerLevel[2] = {0, 0};
    std::optional<ChosenBattle> battle;
};

class OnlineObserver {
  public:
    virtual ~OnlineObserver() = default;
    virtual void Started(const OnlineStart& /*start*/) {}
    // A frame both machines have settled, in order, with both sides' input bits; the game
    // state after it is loaded.
    virtual void FrameSettled(uint32_t /*frame*/, const InputBits (&/*bits*/)[2]) {}
    virtual void Ended(OnlineEnd /*end*/, const std::string& /*message*/) {}
};

// The figures the overlay (F3) shows.
struct OnlineFigures {
    int roundTripMs = 0;
    int inputDelay = 0;
    int lostPercent = 0;
    int timeSyncWaits = 0;
    CoreFigures core;
};

// Runs the whole online game and reports through `gameState` as a mode does: 10 on to the
// title, 1 when the window was closed.
OnlineEnd RunOnlineGame(const OnlineOptions& options, OnlineObserver* observer);

// A recorded online game played again without the network: both sides' inputs by frame.
struct RecordedSession {
    OnlineStart start;
    std::vector<InputBits> inputs[2];  // frame 1 at index 0
    uint32_t frames = 0;               // frames settled when the recording ended
};
void ReplayOnlineGame(const RecordedSession& session, OnlineObserver* observer);

// The figures of the last online game, as the overlay shows them.
OnlineFigures LastOnlineFigures();

// The text shown for each end ("" for a normal one).
std::string EndMessage(OnlineEnd end, const std::string& detail);

}  // namespace net
