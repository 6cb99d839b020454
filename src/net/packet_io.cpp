/*
 * Hands events set aside earlier back before the link is asked for more, and sends packets under
 * this object's protocol version.
 */
#include "net/packet_io.h"

#include <iterator>

namespace net {

void PacketIo::Send(const Packet& packet, bool reliable) {
    std::vector<uint8_t> bytes = Encode(packet);
    // Byte 2 of the header holds the version, which Encode has set to kProtocolVersion.
    if (version_ != kProtocolVersion) bytes[2] = version_;
    link_.Send(bytes, reliable);
}

std::vector<Link::Event> PacketIo::Next(int waitMs) {
    if (pending_.empty()) return link_.Service(waitMs);
    std::vector<Link::Event> events(std::make_move_iterator(pending_.begin()),
                                    std::make_move_iterator(pending_.end()));
    pending_.clear();
    return events;
}

void PacketIo::KeepForLater(Link::Event&& event) {
    pending_.push_back(std::move(event));
}

}  // namespace net
