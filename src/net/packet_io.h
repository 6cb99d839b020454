// Packets to and from the other machine over the link: encoded on the way out, and what
// arrived before the session could read it (during the wait and the handshake) handed on
// first.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "net/link.h"
#include "net/protocol.h"

namespace net {

class PacketIo {
  public:
    // `version`: the protocol version written on every packet (tests of the handshake speak
    // another one).
    PacketIo(Link& link, uint8_t version) : link_(link), version_(version) {}

    void Send(const Packet& packet, bool reliable);
    // What has arrived, waiting at most `waitMs` for it; what was kept for later comes first.
    std::vector<Link::Event> Next(int waitMs);
    // An event to be handed on again by the next call of Next, before anything newer.
    void KeepForLater(Link::Event&& event);

  private:
    Link& link_;
    uint8_t version_;
    std::deque<Link::Event> pending_;
};

}  // namespace net
