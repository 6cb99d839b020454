// Watching an online game from a third machine: the spectator asks the host (on the game's
// port + 1) and receives what both players started from and every settled frame's inputs, in
// order: from the first, or, arriving once a battle has begun, from the game as it stands
// after a recent settled frame, which the host sends first. It plays them as a recorded online game
// is played, a little behind the players: it keeps about ten frames in hand, so jitter on the way
// does not show, and runs through frames it arrived too late for without waiting on the clock.
// Nothing it sends can change the players' game.
#pragma once

#include <cstdint>
#include <string>

#include "net/link.h"
#include "net/session.h"

namespace net {

// Frames a spectator keeps in hand before it plays on.
constexpr uint32_t kWatchBuffer = 10;

struct WatchOptions {
    std::string address;           // the host
    uint16_t port = kDefaultPort;  // the game's port: spectators are taken on the next one
    bool realTime = true;          // frames paced by the clock (the window, `net realtime`)
    int answerTimeoutMs = 8000;    // nobody answered by then: the game is not there
    LossySettings lossy;           // tests: this share of datagrams lost each way
    // Every frame from the first, wherever the game is: a spectator that records the game, so
    // that its recording replays like a player's.
    bool fromStart = false;
    // Watching by room code: the lobby ("HOST:PORT") says where room `roomCode` is watched
    // (`address` and `port` are then not used).
    std::string lobby;
    std::string roomCode;
};

// Watches the game to its end (or until the host falls silent, Escape, the window closed) and
// reports through `gameState` as a mode does: 10 on to the title, 1 when the window was closed.
OnlineEnd WatchOnlineGame(const WatchOptions& options, OnlineObserver* observer);

// The spectator port of a game on `port`.
uint16_t WatchPortOf(uint16_t port);

}  // namespace net
