// One UDP socket, IPv4 and IPv6: a host's waits on both families at once (an IPv6 socket that
// also takes IPv4), a joiner's speaks the family of the address it found for the host's name.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    bool operator==(const Address& other) const;
};

// "1.2.3.4", "::1", "[::1]" or "[::1]:7650": the address shown to players, IPv4 inside IPv6
// as plain IPv4.
std::string AddressText(const Address& address);
// The host and port of "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT" (a bare IPv6 address has
// colons of its own and no port). False when the port is not 1..65535 or the host is empty.
bool SplitHostPort(const std::string& text, std::string& host, uint16_t& port);
// This machine's addresses a friend could reach it on: IPv4 but loopback, IPv6 global ones.
std::vector<std::string> LocalAddresses();

class UdpSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;

    // Waits on `port` of every address of both families ("" bind) or of one address.
    bool Listen(const std::string& bindAddress, uint16_t port, std::string& error);
    // A socket for talking to `host` (a name, IPv4 or IPv6), whose address goes into `to`.
    bool OpenFor(const std::string& host, uint16_t port, Address& to, std::string& error);

    void SendTo(const Address& to, const std::vector<uint8_t>& bytes);
    // One datagram that has arrived, without waiting; nullopt when none.
    std::optional<std::vector<uint8_t>> Receive(Address& from);
    // Waits at most `ms` for a datagram to arrive.
    void WaitReadable(int ms);

    // The hops this socket's datagrams may take from now on (the system's default: 0); a hole
    // punch starts with few, so its first datagrams open this side's router and die before the
    // other's.
    void SetTtl(int hops);
    // The port the socket is bound to (0 when closed); the family it speaks (AF_INET, AF_INET6).
    uint16_t LocalPort() const;
    int Family() const;
    bool Open() const { return fd_ >= 0; }

  private:
    bool ListenOn(int family, const std::string& bindAddress, uint16_t port, std::string& error);
    int fd_ = -1;
};

}  // namespace net
