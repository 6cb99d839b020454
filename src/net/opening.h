// The start of an online game, before its first frame: the link opened, the other machine
// waited for (host) or found (joiner), and the handshake that agrees on everything both must
// share, each on frames of its own screen.
#pragma once

#include <memory>
#include <string>

#include "net/handshake.h"
#include "net/link.h"
#include "net/packet_io.h"
#include "net/session.h"
#include "shell/pacing.h"

namespace net {

struct Opening {
    std::unique_ptr<Link> link;  // open (possibly without a peer) unless it could not be
    std::unique_ptr<PacketIo> io;
    bool agreed = false;  // the handshake is done: `start` holds what both start from
    OnlineStart start;
    OnlineEnd end = OnlineEnd::Finished;  // why not, when not agreed
    std::string message;
};

Opening OpenOnlineGame(const OnlineOptions& options, FramePacer& pacer);

}  // namespace net
