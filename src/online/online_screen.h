// The online screen, opened from the title (N, or joypad 1's Y): host a game and give a friend
// its room code, join by code, a quick match with the next player waiting, the games hosted on
// this network, a host's address typed in, or watch a game. Keyboard or joypad alone does it
// all; Escape or cancel backs out of every step. Once two players have met, the online game
// starts as `skyduel --host` / `--join` start it, and afterwards the title starts again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/meeting/meeting.h"
#include "net/session.h"
#include "online/pending_meeting.h"

namespace online {

// The screen's words on the title's hint line, after How to play's, and the key that opens it.
constexpr const char* kOnlineHint = "N or Y: online";
constexpr int kOnlineHintX = 682;
bool OnlineKeyHeld();

// What the program gives the screen: where and how two players meet.
struct OnlineScreenSetup {
    MeetingMaker meetings;  // host, join by code, quick match (empty: none offered)
    std::string lobby;      // the lobby's HOST:PORT as the menu names it ("" none set)
    uint16_t gamePort = net::kDefaultPort;  // this machine's game port when it hosts
    std::optional<int> inputDelay;          // the player's own; else the round trip decides
    // Frames paced by the real clock (the window sets it): the network is read while a frame
    // waits out its 16 ms. On the simulator's virtual clock it is read once a frame.
    bool realTime = false;
    int punchTtl = 2;  // hops of the datagram a room's host opens its router toward a spectator
};
void SetOnlineScreen(OnlineScreenSetup setup);
// Meetings through the lobby and on this network as `settings` say (the game's own: the lobby
// set on the command line, in settings.ini or by the build).
OnlineScreenSetup LobbyScreenSetup(const net::MeetingSettings& settings);

// The game's state as the program starts, before the title: an online game started from the
// command line begins from it, so one started from the screen must too (the program calls this
// once, after ResetGameState).
void RememberFreshGameState();

// Runs the screen until the player backs out to the title, an online game has been played
// (`gameState` 10: the title starts again) or the window closes (`gameState` 1).
void RunOnlineScreen();

}  // namespace online
