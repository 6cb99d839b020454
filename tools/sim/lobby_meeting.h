// A simulator's online game met through the lobby (net host-room, join-room, quick): the
// meeting run to its end before the game starts, the room code printed for the script that
// hands it to the joiner.
#pragma once

#include <memory>
#include <ostream>

#include "net/session.h"
#include "replay/scenario.h"

namespace sim {

struct MetThroughLobby {
    std::shared_ptr<net::MetPlayer> met;  // null: the meeting failed (said on stderr)
    bool host = false;
    std::string roomCode;  // the host's room, shown to spectators under it
};

// Prints {"room":"CODE"} and a newline on `out`, flushed, as soon as a host may show its code.
MetThroughLobby MeetThroughLobby(const replay::NetLine& line, std::ostream& out);

bool MeetsThroughLobby(const replay::NetLine& line);

}  // namespace sim
