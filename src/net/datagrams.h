// What a link sends and receives through: a plain UDP socket, or one that also speaks to a relay
// or filters out what the meeting left behind. The link neither knows nor cares which.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "net/udp_socket.h"

namespace net {

class Datagrams {
  public:
    virtual ~Datagrams() = default;
    virtual void SendTo(const Address& to, const std::vector<uint8_t>& bytes) = 0;
    // One datagram that has arrived, without waiting; nullopt when none.
    virtual std::optional<std::vector<uint8_t>> Receive(Address& from) = 0;
    // Waits at most `ms` for a datagram to arrive.
    virtual void WaitReadable(int ms) = 0;
};

// A plain UDP socket, the datagrams of a game met by address or on the local network.
class SocketDatagrams : public Datagrams {
  public:
    explicit SocketDatagrams(UdpSocket socket) : socket_(std::move(socket)) {}
    void SendTo(const Address& to, const std::vector<uint8_t>& bytes) override {
        socket_.SendTo(to, bytes);
    }
    std::optional<std::vector<uint8_t>> Receive(Address& from) override {
        return socket_.Receive(from);
    }
    void WaitReadable(int ms) override { socket_.WaitReadable(ms); }
    UdpSocket& Socket() { return socket_; }

  private:
    UdpSocket socket_;
};

}  // namespace net
