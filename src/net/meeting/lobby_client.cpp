/*
 * Turns socket addresses into the lobby's form and back, and runs a request-and-answer exchange
 * with the lobby over a socket the caller owns. Find gives an address in the form the socket's
 * family uses, and the constructor takes it. Ask stores the encoded request and sends it, Service
 * resends it as the caller's clock advances, and Answer ends the round once a datagram matches. No
 * thread or timer runs here, so repeats and giving up happen only while Service is called.
 */
#include "net/meeting/lobby_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>


namespace net {

// Address bytes stay in network order and are copied as they are; only the port is swapped to host
// order. Any other family gives back a default-built address.
lobby::Address LobbyAddressOf(const Address& address) {
    lobby::Address out;
    if (address.storage.ss_family == AF_INET) {
        const auto& four = reinterpret_cast<const sockaddr_in&>(address.storage);
        out.family = 4;
        std::memcpy(out.bytes.data(), &four.sin_addr, 4);
        out.port = ntohs(four.sin_port);
    } else if (address.storage.ss_family == AF_INET6) {
        const auto& six = reinterpret_cast<const sockaddr_in6&>(address.storage);
        // Dual-stack sockets report IPv4 peers as ::ffff:a.b.c.d. Taking the last four bytes makes
        // such a peer equal to the same peer seen through an IPv4 socket.
        if (IN6_IS_ADDR_V4MAPPED(&six.sin6_addr)) {
            out.family = 4;
            std::memcpy(out.bytes.data(), &six.sin6_addr.s6_addr[12], 4);
        } else {
            out.family = 6;
            std::memcpy(out.bytes.data(), &six.sin6_addr, 16);
        }
        out.port = ntohs(six.sin6_port);
    }
    return out;
}

std::optional<Address> SocketAddressOf(const lobby::Address& address, int socketFamily) {
    if (!address.Known() || address.port == 0) return std::nullopt;
    Address out;
    if (address.family == 4 && socketFamily == AF_INET) {
        auto& four = reinterpret_cast<sockaddr_in&>(out.storage);
        four.sin_family = AF_INET;
        std::memcpy(&four.sin_addr, address.bytes.data(), 4);
        four.sin_port = htons(address.port);
        out.length = sizeof four;
        return out;
    }
    // An IPv4 socket gets here only with an address that is not IPv4, which it cannot send to.
    if (socketFamily != AF_INET6) return std::nullopt;
    // The dual-stack socket speaks IPv4 to ::ffff:a.b.c.d.
    auto& six = reinterpret_cast<sockaddr_in6&>(out.storage);
    six.sin6_family = AF_INET6;
    if (address.family == 4) {
        six.sin6_addr.s6_addr[10] = 0xff;
        six.sin6_addr.s6_addr[11] = 0xff;
        std::memcpy(&six.sin6_addr.s6_addr[12], address.bytes.data(), 4);
    } else {
        std::memcpy(&six.sin6_addr, address.bytes.data(), 16);
    }
    six.sin6_port = htons(address.port);
    out.length = sizeof six;
    return out;
}

lobby::Address PrivateAddressToward(const Address& toward, uint16_t port) {
    // A socket connected toward the lobby is given the address this machine sends from; nothing
    // is sent.
    lobby::Address out;
    const int fd = socket(toward.storage.ss_family, SOCK_DGRAM, 0);
    if (fd < 0) return out;
    Address local;
    local.length = sizeof local.storage;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&toward.storage), toward.length) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&local.storage), &local.length) == 0) {
        out = LobbyAddressOf(local);
        // The temporary socket has a port of its own that the system picked, so the caller's port
        // replaces it.
        out.port = port;
    }
    close(fd);
    return out;
}

// Goes through LobbyAddressOf first, so a mapped IPv4 address is judged by the IPv4 ranges. The
// masks cover whole blocks: 172.20.x.x passes since 20 & 0xf0 is 16, while 172.32.x.x gives 32 and
// does not.
bool OnOwnNetwork(const Address& address) {
    const lobby::Address a = LobbyAddressOf(address);
    const auto& b = a.bytes;
    if (a.family == 4) {
        return b[0] == 127 || b[0] == 10 || (b[0] == 172 && (b[1] & 0xf0) == 16) ||
               (b[0] == 192 && b[1] == 168) || (b[0] == 169 && b[1] == 254) ||
               (b[0] == 100 && (b[1] & 0xc0) == 64);  // a carrier's shared space
    }
    if (a.family == 6) {
        static const uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::memcmp(b.data(), kLoopback, 16) == 0 || (b[0] & 0xfe) == 0xfc ||
               (b[0] == 0xfe && (b[1] & 0xc0) == 0x80);
    }
    return false;
}

LobbyClient::LobbyClient(Datagrams& datagrams, const Address& lobby, std::string where)
    : datagrams_(datagrams), lobby_(lobby), where_(std::move(where)) {
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    // Drawn once per client and put into each request, so repeats and later Asks carry the same
    // number and answers can be matched to this client.
    nonce_ = randombytes_random();
}

std::optional<Address> LobbyClient::Find(const std::string& where, int socketFamily,
                                         std::string& error) {
    std::string host;
    uint16_t port = 0;
    if (!SplitHostPort(where, host, port) || port == 0) {
        error = "The lobby's address " + where + " is not HOST:PORT.";
        return std::nullopt;
    }
    addrinfo hints{};
    // Without a socket type, getaddrinfo may list the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "The lobby at " + where + " cannot be found (no such name).";
        return std::nullopt;
    }
    std::optional<Address> usable;
    for (addrinfo* it = found; it && !usable; it = it->ai_next) {
        Address candidate;
        std::memcpy(&candidate.storage, it->ai_addr, it->ai_addrlen);
        candidate.length = socklen_t(it->ai_addrlen);
        // The round trip through the lobby's form recasts each result for this socket: IPv4
        // becomes mapped for an IPv6 socket, and IPv6 is skipped for an IPv4 one. The first that
        // fits wins.
        usable = SocketAddressOf(LobbyAddressOf(candidate), socketFamily);
    }
    freeaddrinfo(found);
    if (!usable) error = "The lobby at " + where + " cannot be reached from this machine.";
    return usable;
}

// Replaces any earlier request and starts a fresh five-second round, even after giving up.
void LobbyClient::Ask(lobby::Message request, bool keep, int64_t nowMs) {
    std::visit([this](auto& m) { m.nonce = nonce_; }, request);
    request_ = lobby::Encode(request);
    keep_ = keep;
    asking_ = true;
    gaveUp_ = false;
    roundStartedMs_ = nowMs;
    Send(nowMs);
}

void LobbyClient::Stop() {
    // An empty request is what silences Service, so keep_ can stay as it was.
    request_.clear();
    asking_ = false;
}

void LobbyClient::Leave() {
    const std::vector<uint8_t> leave = lobby::Encode(lobby::Leave{nonce_});
    datagrams_.SendTo(lobby_, leave);
    datagrams_.SendTo(lobby_, leave);
    Stop();
}

void LobbyClient::Send(int64_t nowMs) {
    datagrams_.SendTo(lobby_, request_);
    lastSentMs_ = nowMs;
}

// Sent at 0 and unanswered, a request goes out again at about 250, 500 and so on, and is given up
// at 5000. If answered at 100 with keep_ set, the next round opens at 1000 and has its own five
// seconds.
void LobbyClient::Service(int64_t nowMs) {
    if (request_.empty() || gaveUp_) return;
    if (asking_) {
        // Tested before the repeat, so nothing more is sent once time is up.
        if (nowMs - roundStartedMs_ >= kGiveUpMs) {
            gaveUp_ = true;
            return;
        }
        if (nowMs - lastSentMs_ >= kRepeatMs) Send(nowMs);
    } else if (keep_ && nowMs - lastSentMs_ >= kKeepMs) {
        asking_ = true;
        // The silence is counted from this sending, not from the first Ask, so a long-kept room is
        // not given up early.
        roundStartedMs_ = nowMs;
        Send(nowMs);
    }
}

std::optional<lobby::Message> LobbyClient::Answer(const Address& from,
                                                  const std::vector<uint8_t>& bytes) {
    // The sender is compared before decoding, so datagrams from other peers on the shared socket
    // are turned away cheaply.
    if (!(from == lobby_)) return std::nullopt;
    std::optional<lobby::Message> message = lobby::Decode(bytes.data(), bytes.size());
    if (!message) return std::nullopt;
    const bool answer = std::holds_alternative<lobby::RoomMade>(*message) ||
                        std::holds_alternative<lobby::Waiting>(*message) ||
                        std::holds_alternative<lobby::Matched>(*message) ||
                        std::holds_alternative<lobby::Refused>(*message) ||
                        std::holds_alternative<lobby::Watchable>(*message) ||
                        std::holds_alternative<lobby::Shown>(*message);
    const uint32_t nonce = std::visit([](const auto& m) { return m.nonce; }, *message);
    // The type matters as well as the nonce, because requests carry a nonce too.
    if (!answer || nonce != nonce_) return std::nullopt;
    // Ends the repeats but leaves request_ in place, so a kept request is sent again later. A
    // second copy of an answer is returned again, and callers must bear that.
    asking_ = false;
    return message;
}

std::string LobbyClient::NotAnswering() const {
    return "The lobby at " + where_ + " does not answer.";
}

}  // namespace net
