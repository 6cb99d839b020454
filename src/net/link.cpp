#include "net/link.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>

#include "net/protocol.h"
#include "platform/splitmix64.h"

namespace net {
namespace {

constexpr int kChannels = 2;
constexpr int kReliableChannel = 0;
constexpr int kInputChannel = 1;
// Room for the opponent and one more, who is told that the host is busy.
constexpr int kPeers = 2;
// Events one Service hands over at most: a peer that floods cannot hold a frame up, and what
// is left waits in ENet for the next call.
constexpr size_t kMaxEventsPerService = 256;

bool StartEnet() {
    static const bool started = enet_initialize() == 0;
    return started;
}

ENetHost* AsHost(void* host) {
    return static_cast<ENetHost*>(host);
}
ENetPeer* AsPeer(void* peer) {
    return static_cast<ENetPeer*>(peer);
}

}  // namespace

int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Link::~Link() {
    if (host_) enet_host_destroy(AsHost(host_));
}

std::unique_ptr<Link> Link::Listen(const std::string& bindAddress, uint16_t port,
                                   std::string& error) {
    if (!StartEnet()) {
        error = "the network library could not start";
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host(&address, bindAddress.c_str()) != 0) {
        error = "no such address to wait on: " + bindAddress;
        return nullptr;
    }
    ENetHost* host = enet_host_create(&address, kPeers, kChannels, 0, 0);
    if (!host) {
        error = "cannot wait on port " + std::to_string(port) + " (is it in use?)";
        return nullptr;
    }
    std::unique_ptr<Link> link(new Link);
    link->host_ = host;
    link->listening_ = true;
    return link;
}

std::unique_ptr<Link> Link::Connect(const std::string& hostName, uint16_t port,
                                    std::string& error) {
    if (!StartEnet()) {
        error = "the network library could not start";
        return nullptr;
    }
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        error = "cannot find the host " + hostName;
        return nullptr;
    }
    address.port = port;
    ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host) {
        error = "cannot open a network socket";
        return nullptr;
    }
    if (!enet_host_connect(host, &address, kChannels, kProtocolVersion)) {
        enet_host_destroy(host);
        error = "cannot connect to " + hostName;
        return nullptr;
    }
    std::unique_ptr<Link> link(new Link);
    link->host_ = host;
    return link;
}

void Link::SetLossy(const LossySettings& settings) {
    lossy_ = settings;
    random_.SetState(settings.seed ? settings.seed : 1);
}

// A uniform draw in [0, 100) from the shim's own generator: its top 53 bits.
double Link::Chance() {
    const uint64_t z = random_.Next();
    return double(z >> 11) / double(1ull << 53) * 100.0;
}

void Link::SendNow(const std::vector<uint8_t>& bytes, bool reliable) {
    if (!peer_) return;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return;
    if (enet_peer_send(AsPeer(peer_), reliable ? kReliableChannel : kInputChannel, packet) != 0) {
        enet_packet_destroy(packet);
        return;
    }
    // Out at once: ENet would send it at the next look at the network, a frame later, and an
    // input held that long reaches the other machine a frame late.
    enet_host_flush(AsHost(host_));
}

void Link::Send(const std::vector<uint8_t>& bytes, bool reliable) {
    ++sent_;
    if (!lossy_.on) {
        SendNow(bytes, reliable);
        return;
    }
    const int64_t now = SteadyMilliseconds();
    const double jitter = lossy_.jitterMs * (Chance() / 50.0 - 1.0);
    int64_t due = now + std::max<int64_t>(0, int64_t(lossy_.delayMs + jitter));
    int copies = 1;
    if (!reliable) {
        if (Chance() < lossy_.lossPercent) {
            ++dropped_;
            return;
        }
        if (Chance() < lossy_.duplicatePercent) copies = 2;
        // Held back long enough for the next packet to overtake it.
        if (Chance() < lossy_.reorderPercent) due += 2 * lossy_.jitterMs + 20;
    } else {
        // What must arrive keeps its order.
        due = std::max(due, lastReliableDue_);
        lastReliableDue_ = due;
    }
    for (int i = 0; i < copies; ++i) held_.push_back({due + i, reliable, bytes});
}

void Link::ReleaseDue() {
    const int64_t now = SteadyMilliseconds();
    // Not in due order when reordered or jittered: send each that is due.
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->due <= now) {
            SendNow(it->bytes, it->reliable);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<Link::Event> Link::Service(int waitMs) {
    std::vector<Event> events;
    ReleaseDue();
    ENetEvent event;
    int wait = std::max(waitMs, 0);
    // The shim's packets leave when they are due, not when the wait is over.
    for (const Held& held : held_) {
        wait = int(std::clamp<int64_t>(held.due - SteadyMilliseconds(), 0, wait));
    }
    while (events.size() < kMaxEventsPerService &&
           enet_host_service(AsHost(host_), &event, enet_uint32(wait)) > 0) {
        wait = 0;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (peer_ && event.peer != peer_) {
                    // Somebody else, while the host already plays: told and let go.
                    Refuse refuse;
                    refuse.reason = RefuseReason::Busy;
                    const std::vector<uint8_t> bytes = Encode(refuse);
                    ENetPacket* packet =
                        enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
                    if (packet && enet_peer_send(event.peer, kReliableChannel, packet) != 0) {
                        enet_packet_destroy(packet);
                    }
                    enet_peer_disconnect_later(event.peer, 0);
                    break;
                }
                peer_ = event.peer;
                events.push_back({Event::Kind::Connected, {}});
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (event.peer == peer_) {
                    events.push_back(
                        {Event::Kind::Received,
                         std::vector<uint8_t>(event.packet->data,
                                              event.packet->data + event.packet->dataLength)});
                }
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.peer == peer_ || (!peer_ && !listening_)) {
                    peer_ = nullptr;
                    events.push_back({Event::Kind::Disconnected, {}});
                }
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    return events;
}

void Link::Close() {
    if (!host_) return;
    // What the shim still holds goes now: a goodbye must not wait for the shim.
    for (const Held& held : held_) SendNow(held.bytes, held.reliable);
    held_.clear();
    if (peer_) {
        enet_peer_disconnect_later(AsPeer(peer_), 0);
        // A moment for the goodbye to leave and be acknowledged; nothing waits on it longer.
        ENetEvent event;
        const int64_t until = SteadyMilliseconds() + 300;
        while (SteadyMilliseconds() < until) {
            const int result = enet_host_service(AsHost(host_), &event, 20);
            if (result < 0) break;
            if (result == 0) continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer_) break;
        }
        enet_peer_reset(AsPeer(peer_));
        peer_ = nullptr;
    }
    enet_host_flush(AsHost(host_));
}

std::string Link::PeerName() const {
    if (!peer_) return "";
    char name[64] = {};
    const ENetAddress& address = AsPeer(peer_)->address;
    if (enet_address_get_host_ip(&address, name, sizeof name) != 0) return "";
    return std::string(name) + ":" + std::to_string(address.port);
}

int Link::LostPercent() const {
    int percent = 0;
    if (peer_) {
        percent = int(AsPeer(peer_)->packetLoss * 100 / ENET_PEER_PACKET_LOSS_SCALE);
    }
    if (sent_ > 0) percent += int(dropped_ * 100 / sent_);
    return std::min(percent, 100);
}

}  // namespace net
