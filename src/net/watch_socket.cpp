/*
 * Opens one nonblocking UDP socket and moves single datagrams through it. Listen or OpenFor comes
 * first, once per object: each stores its descriptor in fd_ without closing an earlier one.
 * Receive returns at once, so a caller that wants to wait calls WaitReadable before it. While fd_
 * is -1, SendTo does nothing and Receive gives nullopt.
 */
#include "net/watch_socket.h"

#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace net {

bool WatchAddress::operator==(const WatchAddress& other) const {
    // Only the first `length` bytes count, so what a longer address left behind in `storage`
    // cannot make two equal ones differ.
    return length == other.length && std::memcmp(&storage, &other.storage, length) == 0;
}

WatchSocket::~WatchSocket() {
    if (fd_ >= 0) close(fd_);
}

bool WatchSocket::Listen(uint16_t port, std::string& error) {
    // One IPv6 socket that takes IPv4 too; a machine without IPv6 waits on IPv4 alone.
    fd_ = socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ >= 0) {
        int off = 0;
        setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0) return true;
        close(fd_);
    }
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ >= 0) {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(port);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0) return true;
        close(fd_);
        // Back to -1, or the destructor would close this number again, by then perhaps another
        // descriptor's.
        fd_ = -1;
    }
    error = "cannot wait for spectators on port " + std::to_string(port) + " (is it in use?)";
    return false;
}

bool WatchSocket::OpenFor(const std::string& host, uint16_t port, WatchAddress& to,
                          std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "cannot find the host " + host;
        return false;
    }
    // Takes the first address whose family this machine can open a socket for. Nothing is sent, so
    // success does not mean the host can be reached.
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd_ = socket(a->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) continue;
        std::memcpy(&to.storage, a->ai_addr, a->ai_addrlen);
        to.length = socklen_t(a->ai_addrlen);
        break;
    }
    freeaddrinfo(found);
    if (fd_ < 0) error = "cannot open a network socket";
    return fd_ >= 0;
}

void WatchSocket::SendTo(const WatchAddress& to, const std::vector<uint8_t>& bytes) {
    if (fd_ < 0) return;
    const ssize_t sent = sendto(fd_, bytes.data(), bytes.size(), 0,
                                reinterpret_cast<const sockaddr*>(&to.storage), to.length);
    if (sent > 0) bytesSent_ += sent;
}

std::optional<std::vector<uint8_t>> WatchSocket::Receive(WatchAddress& from) {
    if (fd_ < 0) return std::nullopt;
    std::vector<uint8_t> bytes(kMaxDatagram);
    from.length = sizeof from.storage;
    // With MSG_TRUNC the result is the datagram's full length: 2000 bytes give got = 2000, cut to
    // 1400 below. An empty datagram gives an empty vector, not nullopt.
    const ssize_t got = recvfrom(fd_, bytes.data(), bytes.size(), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from.storage), &from.length);
    if (got < 0) return std::nullopt;
    // Longer than any datagram of ours: kept cut, so it fails its check and is counted.
    bytes.resize(std::min<size_t>(size_t(got), kMaxDatagram));
    return bytes;
}

void WatchSocket::WaitReadable(int ms) {
    // A negative time would make poll wait forever, so it returns here. Without a socket the time
    // is slept, which keeps a polling loop from spinning.
    if (fd_ < 0 || ms <= 0) {
        if (ms > 0) usleep(useconds_t(ms) * 1000);
        return;
    }
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, ms);
}

}  // namespace net
