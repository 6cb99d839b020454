/*
 * Opens UDP sockets over IPv4 and IPv6, moves datagrams through them without blocking, and turns
 * addresses into text and text into host and port. A socket comes from Listen, which binds a port
 * to wait on, or from OpenFor, which resolves a host and fills in the address to send to. Both
 * leave the descriptor in fd_, which the other methods share and treat as no socket when it is
 * negative. Receive returns at once whether or not a datagram is there, so WaitReadable is where a
 * caller can spend time until one arrives.
 */
#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace net {
namespace {

// Larger than any UDP payload can be, so recvfrom never cuts a datagram short.
constexpr size_t kMaxDatagram = 65536;

// Reads the flags first so that adding O_NONBLOCK keeps the ones already set.
bool NonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// An IPv4 address inside an IPv6 one (::ffff:a.b.c.d), as the dual-stack socket reports it.
bool MappedV4(const sockaddr_in6& a) {
    return IN6_IS_ADDR_V4MAPPED(&a.sin6_addr);
}

// The address in digits, with no name lookup that could stall the caller; empty when it cannot be
// converted.
std::string Numeric(const sockaddr* address, socklen_t length) {
    char host[NI_MAXHOST] = {};
    if (getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) {
        return "";
    }
    return host;
}

}  // namespace

// Compares family, port and address bytes only, since the rest of the storage may differ for the
// same peer. An IPv4 address and its IPv6-mapped form count as different, and a family other than
// these two equals nothing, not even itself.
bool Address::operator==(const Address& other) const {
    if (storage.ss_family != other.storage.ss_family) return false;
    if (storage.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(storage);
        const auto& b = reinterpret_cast<const sockaddr_in&>(other.storage);
        return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    }
    if (storage.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(storage);
        const auto& b = reinterpret_cast<const sockaddr_in6&>(other.storage);
        return a.sin6_port == b.sin6_port &&
               std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
    }
    return false;
}

std::string AddressText(const Address& address) {
    const sockaddr* raw = reinterpret_cast<const sockaddr*>(&address.storage);
    if (address.storage.ss_family == AF_INET6) {
        const auto& six = reinterpret_cast<const sockaddr_in6&>(address.storage);
        const uint16_t port = ntohs(six.sin6_port);
        if (MappedV4(six)) {
            char text[INET_ADDRSTRLEN] = {};
            // The IPv4 address is the last four of the sixteen bytes, so a mapped peer reads as
            // a.b.c.d:port, just as on an IPv4 socket.
            inet_ntop(AF_INET, &six.sin6_addr.s6_addr[12], text, sizeof text);
            return std::string(text) + ":" + std::to_string(port);
        }
        return std::string("[")
            .append(Numeric(raw, address.length))
            .append("]:")
            .append(std::to_string(port));
    }
    const auto& four = reinterpret_cast<const sockaddr_in&>(address.storage);
    return Numeric(raw, address.length) + ":" + std::to_string(ntohs(four.sin_port));
}

// Without a port in the text, `port` keeps the value the caller put there, so a default can be set
// beforehand. `host` may already be overwritten when this returns false.
bool SplitHostPort(const std::string& text, std::string& host, uint16_t& port) {
    std::string rest;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos) return false;
        // For "[a::b]:7000" the bracket closes at 5, so the host is the 4 characters "a::b" and
        // the rest is ":7000".
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        const size_t colon = text.find(':');
        host = text.substr(0, colon);
        rest = text.substr(colon);
    } else {
        host = text;  // a name, IPv4, or a bare IPv6 address
    }
    if (host.empty()) return false;
    if (rest.empty()) return true;
    const std::string digits = rest.substr(1);
    // At most five digits keeps std::stoi from throwing: 99999 still fits an int, and the range
    // check below turns it down.
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int value = std::stoi(digits);
    if (value < 1 || value > 65535) return false;
    port = uint16_t(value);
    return true;
}

std::vector<std::string> LocalAddresses() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read.
        if (!it->ifa_addr || (it->ifa_flags & IFF_LOOPBACK) || !(it->ifa_flags & IFF_UP)) continue;
        const int family = it->ifa_addr->sa_family;
        if (family == AF_INET) {
            found.push_back(Numeric(it->ifa_addr, sizeof(sockaddr_in)));
        } else if (family == AF_INET6) {
            const auto* six = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr);
            // Link-local and unique-local addresses reach no friend elsewhere.
            if (IN6_IS_ADDR_LINKLOCAL(&six->sin6_addr) ||
                (six->sin6_addr.s6_addr[0] & 0xfe) == 0xfc) {
                continue;
            }
            found.push_back(Numeric(it->ifa_addr, sizeof(sockaddr_in6)));
        }
    }
    freeifaddrs(list);
    std::sort(found.begin(), found.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

UdpSocket::~UdpSocket() {
    if (fd_ >= 0) close(fd_);
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) {
    // The source gives up the descriptor; otherwise both destructors would close the same number.
    other.fd_ = -1;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// Acts on the open socket only: a socket opened later starts with the system's default again.
void UdpSocket::SetTtl(int hops) {
    if (fd_ < 0) return;
    // The system takes -1 for its own default (0 it refuses, which would leave the low hops on).
    if (hops <= 0) hops = -1;
    // An IPv6 socket that also speaks IPv4 needs both: IPv4 datagrams take the IPv4 setting.
    setsockopt(fd_, IPPROTO_IP, IP_TTL, &hops, sizeof hops);
    if (Family() == AF_INET6) setsockopt(fd_, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &hops, sizeof hops);
}

int UdpSocket::Family() const {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return local.ss_family;
}

// Asks the system, so after listening on port 0 this is the port it picked. A socket from OpenFor
// has none until its first send.
uint16_t UdpSocket::LocalPort() const {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    if (local.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port);
    if (local.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(local).sin6_port);
    return 0;
}

bool UdpSocket::Listen(const std::string& bindAddress, uint16_t port, std::string& error) {
    // Every address: both families on one IPv6 socket, or IPv4 alone on a machine without IPv6.
    if (bindAddress.empty()) {
        // `error` means something only when both attempts fail: the IPv6 one may leave its text
        // there before IPv4 succeeds.
        return ListenOn(AF_INET6, "", port, error) || ListenOn(AF_INET, "", port, error);
    }
    return ListenOn(AF_UNSPEC, bindAddress, port, error);
}

bool UdpSocket::ListenOn(int family, const std::string& bindAddress, uint16_t port,
                         std::string& error) {
    // Also disposes of the socket a failed IPv6 attempt left behind when Listen tries IPv4 next.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    // With no host name given, AI_PASSIVE makes the lookup return the wildcard address.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    hints.ai_family = family;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(bindAddress.empty() ? nullptr : bindAddress.c_str(), service.c_str(), &hints,
                    &found) != 0 ||
        !found) {
        error = "no such address to wait on: " + bindAddress;
        return false;
    }
    fd_ = socket(found->ai_family, SOCK_DGRAM, 0);
    if (fd_ >= 0 && found->ai_family == AF_INET6) {
        // Both families on the one socket when waiting on every address.
        const int v6only = bindAddress.empty() ? 0 : 1;
        // Has to come before bind, after which the option can no longer be changed.
        setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    const bool bound = fd_ >= 0 && bind(fd_, found->ai_addr, found->ai_addrlen) == 0;
    // Only now, since bind still reads the address from this list.
    freeaddrinfo(found);
    if (!bound || !NonBlocking(fd_)) {
        error = "cannot wait on port " + std::to_string(port) + " (is it in use?)";
        return false;
    }
    return true;
}

bool UdpSocket::OpenFor(const std::string& host, uint16_t port, Address& to, std::string& error) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    int result = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (result == EAI_NONAME || result == EAI_FAIL || result == EAI_ADDRFAMILY ||
        result == EAI_NODATA) {
        // AI_ADDRCONFIG leaves out a family with no address here but loopback: try without it.
        hints.ai_flags = AI_NUMERICSERV;
        result = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    }
    if (result != 0 || !found) {
        error = "cannot find the host " + host;
        return false;
    }
    // Takes the first address found; the socket below is made in the same family, so it can send
    // there.
    std::memcpy(&to.storage, found->ai_addr, found->ai_addrlen);
    to.length = socklen_t(found->ai_addrlen);
    fd_ = socket(found->ai_family, SOCK_DGRAM, 0);
    freeaddrinfo(found);
    if (fd_ < 0 || !NonBlocking(fd_)) {
        error = "cannot open a network socket";
        return false;
    }
    return true;
}

void UdpSocket::SendTo(const Address& to, const std::vector<uint8_t>& bytes) {
    if (fd_ < 0) return;
    // A datagram the network will not take now is lost like any other: the game sends again.
    sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT,
           reinterpret_cast<const sockaddr*>(&to.storage), to.length);
}

// An empty datagram comes back as an empty vector, while nullopt means nothing was waiting or the
// read failed.
std::optional<std::vector<uint8_t>> UdpSocket::Receive(Address& from) {
    if (fd_ < 0) return std::nullopt;
    std::vector<uint8_t> bytes(kMaxDatagram);
    // recvfrom reads this as the room available and overwrites it with the real length, so it is
    // reset on every call.
    from.length = sizeof from.storage;
    const ssize_t got = recvfrom(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from.storage), &from.length);
    if (got < 0) return std::nullopt;
    bytes.resize(size_t(got));
    return bytes;
}

void UdpSocket::WaitReadable(int ms) {
    if (fd_ < 0) return;
    pollfd p{fd_, POLLIN, 0};
    // A negative timeout would make poll wait forever, so it becomes 0, a mere check. The wait can
    // also end early on a signal, so returning does not promise a datagram.
    poll(&p, 1, std::max(ms, 0));
}

}  // namespace net
