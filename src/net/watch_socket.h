// The UDP socket spectators are served on, apart from the players' link: the host's waits on
// every address of both families, a spectator's speaks the family of the host's address. Only
// datagrams: no connection, nothing kept per sender here.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct WatchAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    bool operator==(const WatchAddress& other) const;
};

class WatchSocket {
  public:
    WatchSocket() = default;
    ~WatchSocket();
    WatchSocket(const WatchSocket&) = delete;
    WatchSocket& operator=(const WatchSocket&) = delete;

    bool Listen(uint16_t port, std::string& error);
    // A socket for talking to `host` (a name, IPv4 or IPv6), whose address goes into `to`.
    bool OpenFor(const std::string& host, uint16_t port, WatchAddress& to, std::string& error);
    // Bytes counted as they leave, for the bench.
    void SendTo(const WatchAddress& to, const std::vector<uint8_t>& bytes);
    // One datagram that has arrived, without waiting; nullopt when none. A datagram longer
    // than `kMaxDatagram` is cut there (and so fails its check).
    std::optional<std::vector<uint8_t>> Receive(WatchAddress& from);
    // Waits at most `ms` for a datagram to arrive.
    void WaitReadable(int ms);
    int64_t BytesSent() const { return bytesSent_; }

    static constexpr size_t kMaxDatagram = 1400;

  private:
    int fd_ = -1;
    int64_t bytesSent_ = 0;
};

}  // namespace net
