#include "net/meeting/lan_discovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/datagrams.h"
#include "net/fingerprint.h"
#include "net/link.h"
#include "net/session.h"

namespace net {
namespace {

constexpr char kMagic[] = "SKYDUEL LAN";
constexpr size_t kMagicSize = sizeof kMagic - 1;
// Magic, version, build, port, name length: everything but the name.
constexpr size_t kFixedSize = kMagicSize + 1 + 8 + 2 + 1;
// Bigger than any announcement: a datagram that fills it is not one.
constexpr size_t kReceiveBuffer = 256;
// Datagrams read by one Service at most: a flood on the port costs a frame this much, no more;
// the kernel drops the rest.
constexpr int kReadsPerService = 256;

bool Printable(char c) {
    return c >= 0x20 && c <= 0x7e;
}

bool AnnounceableName(const std::string& name) {
    return !name.empty() && name.size() <= kLanNameMax &&
           std::all_of(name.begin(), name.end(), Printable);
}

int OpenDatagramSocket() {
    return socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Where an announcement goes: the broadcast address of every IPv4 interface that is up, not
// the loopback, and can broadcast. An address set without one (`ip addr add` without `brd`)
// broadcasts to its own network's highest address, as a DHCP client would have set it.
std::vector<in_addr_t> BroadcastAddresses() {
    std::vector<in_addr_t> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK) ||
            !(i->ifa_flags & IFF_BROADCAST)) {
            continue;
        }
        const in_addr_t own = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        in_addr_t broadcast = 0;
        if (i->ifa_broadaddr && i->ifa_broadaddr->sa_family == AF_INET) {
            broadcast = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr;
        }
        // Without one of its own the C library reports the interface's own address.
        if ((broadcast == 0 || broadcast == own) && i->ifa_netmask &&
            i->ifa_netmask->sa_family == AF_INET) {
            const in_addr_t mask =
                reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
            // A /31 or /32 has no broadcast address of its own.
            broadcast = ntohl(mask) < 0xfffffffeu ? (own | ~mask) : 0;
        }
        if (broadcast == own) broadcast = 0;
        if (broadcast != 0 && std::find(found.begin(), found.end(), broadcast) == found.end()) {
            found.push_back(broadcast);
        }
    }
    freeifaddrs(list);
    return found;
}

// No game announces from these: a forged sender, which nothing could answer.
bool PlausibleSender(const sockaddr_in& from) {
    const uint32_t host = ntohl(from.sin_addr.s_addr);
    return host != 0 && host != 0xffffffffu && (host >> 28) != 0xe;
}

}  // namespace

std::vector<uint8_t> EncodeLanAnnouncement(const LanAnnouncement& announcement) {
    if (announcement.port == 0 || !AnnounceableName(announcement.name)) return {};
    std::vector<uint8_t> out(kMagic, kMagic + kMagicSize);
    out.push_back(kLanVersion);
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(uint8_t(announcement.build >> shift));
    out.push_back(uint8_t(announcement.port >> 8));
    out.push_back(uint8_t(announcement.port));
    out.push_back(uint8_t(announcement.name.size()));
    out.insert(out.end(), announcement.name.begin(), announcement.name.end());
    return out;
}

std::optional<LanAnnouncement> DecodeLanAnnouncement(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kFixedSize || std::memcmp(bytes, kMagic, kMagicSize) != 0) {
        return std::nullopt;
    }
    size_t at = kMagicSize;
    if (bytes[at++] != kLanVersion) return std::nullopt;
    LanAnnouncement announcement;
    for (int i = 0; i < 8; ++i) announcement.build = announcement.build << 8 | bytes[at++];
    announcement.port = uint16_t(bytes[at] << 8 | bytes[at + 1]);
    at += 2;
    const size_t nameSize = bytes[at++];
    if (size != kFixedSize + nameSize) return std::nullopt;
    announcement.name.assign(reinterpret_cast<const char*>(bytes + at), nameSize);
    if (announcement.port == 0 || !AnnounceableName(announcement.name)) return std::nullopt;
    return announcement;
}

std::string LanDisplayName(const std::string& machineName) {
    // Spaces at either end would show as a name that looks empty or misaligned on the list.
    std::string name;
    for (char c : machineName) {
        if (name.size() == kLanNameMax) break;
        if (Printable(c) && !(c == ' ' && name.empty())) name += c;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? "Skyduel game" : name;
}

std::string LanMachineName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    return LanDisplayName(name);
}

// --- the host's announcements ------------------------------------------------------------------

LanAnnouncer::~LanAnnouncer() {
    Stop();
}

bool LanAnnouncer::Start(uint16_t gamePort, std::string name, std::string* error, uint16_t toPort) {
    Stop();
    datagram_ = EncodeLanAnnouncement({BuildFingerprint(), gamePort, LanDisplayName(name)});
    if (datagram_.empty() || toPort == 0) return Fail(error, "nothing to announce");
    fd_ = OpenDatagramSocket();
    if (fd_ < 0) return Fail(error, std::string("no socket to announce on: ") + strerror(errno));
    const int on = 1;
    if (setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        const std::string why = strerror(errno);
        Stop();
        return Fail(error, "cannot broadcast: " + why);
    }
    toPort_ = toPort;
    lastAt_.reset();
    return true;
}

void LanAnnouncer::Service() {
    Service(SteadyMilliseconds());
}

void LanAnnouncer::Service(int64_t nowMs) {
    if (fd_ < 0 || (lastAt_ && nowMs - *lastAt_ < kLanAnnounceEveryMs)) return;
    lastAt_ = nowMs;
    // The interfaces are looked at each time: a cable plugged in or a network joined while the
    // host waits is announced on from the next second.
    for (in_addr_t broadcast : BroadcastAddresses()) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(toPort_);
        to.sin_addr.s_addr = broadcast;
        // A network that cannot take it now (no route yet, buffer full) hears the next one.
        if (sendto(fd_, datagram_.data(), datagram_.size(), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr*>(&to),
                   sizeof to) == ssize_t(datagram_.size())) {
            ++sent_;
        }
    }
}

void LanAnnouncer::Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

// --- the LAN-games list ------------------------------------------------------------------------

LanFinder::~LanFinder() {
    Stop();
}

bool LanFinder::Start(std::string* error, uint16_t port, uint64_t ownBuild) {
    Stop();
    ownBuild_ = ownBuild ? ownBuild : BuildFingerprint();
    fd_ = OpenDatagramSocket();
    if (fd_ < 0) return Fail(error, std::string("no socket to listen on: ") + strerror(errno));
    // Every list on this machine hears every announcement: broadcasts reach each socket that
    // shares the port.
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        const std::string why = strerror(errno);
        Stop();
        return Fail(error, "cannot listen on UDP port " + std::to_string(port) + ": " + why);
    }
    return true;
}

void LanFinder::Service() {
    Service(SteadyMilliseconds());
}

void LanFinder::Service(int64_t nowMs) {
    for (int read = 0; fd_ >= 0 && read < kReadsPerService; ++read) {
        uint8_t buffer[kReceiveBuffer];
        Address from;
        from.length = sizeof from.storage;
        const ssize_t got = recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from.storage), &from.length);
        if (got < 0) break;  // nothing more (or an error the next Service sees again)
        // MSG_TRUNC: `got` is the datagram's whole length, however much of it fitted.
        if (size_t(got) >= sizeof buffer) {
            ++ignored_;
            continue;
        }
        Hear(buffer, size_t(got), from, nowMs);
    }
    Forget(nowMs);
}

void LanFinder::Hear(const uint8_t* bytes, size_t size, const Address& from, int64_t nowMs) {
    const std::optional<LanAnnouncement> heard = DecodeLanAnnouncement(bytes, size);
    if (!heard || from.storage.ss_family != AF_INET ||
        !PlausibleSender(reinterpret_cast<const sockaddr_in&>(from.storage))) {
        ++ignored_;
        return;
    }
    LanGame game;
    game.name = heard->name;
    game.build = heard->build;
    game.otherVersion = heard->build != ownBuild_;
    auto& where = reinterpret_cast<sockaddr_in&>(game.address.storage);
    where = reinterpret_cast<const sockaddr_in&>(from.storage);
    where.sin_port = htons(heard->port);
    game.address.length = sizeof(sockaddr_in);
    game.addressText = AddressText(game.address);
    for (size_t i = 0; i < games_.size(); ++i) {
        if (games_[i].address == game.address) {
            games_[i] = std::move(game);
            heardAt_[i] = nowMs;
            return;
        }
    }
    // A full list keeps the games it shows (each stays while it is heard) rather than let a
    // flood of new names push them off.
    if (games_.size() >= kLanGamesMax) {
        ++ignored_;
        return;
    }
    games_.push_back(std::move(game));
    heardAt_.push_back(nowMs);
}

void LanFinder::Forget(int64_t nowMs) {
    size_t kept = 0;
    for (size_t i = 0; i < games_.size(); ++i) {
        if (nowMs - heardAt_[i] > kLanForgetAfterMs) continue;
        if (kept != i) {
            games_[kept] = std::move(games_[i]);
            heardAt_[kept] = heardAt_[i];
        }
        ++kept;
    }
    games_.resize(kept);
    heardAt_.resize(kept);
}

uint16_t LanFinder::Port() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
}

void LanFinder::WaitReadable(int ms) {
    if (fd_ < 0) return;
    pollfd wait{fd_, POLLIN, 0};
    poll(&wait, 1, ms);
}

void LanFinder::Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    games_.clear();
    heardAt_.clear();
}

// --- joining a game on the list ----------------------------------------------------------------

std::shared_ptr<MetPlayer> MeetLanGame(const LanGame& game, std::string& error) {
    const auto& where = reinterpret_cast<const sockaddr_in&>(game.address.storage);
    char host[INET_ADDRSTRLEN] = {};
    if (game.address.storage.ss_family != AF_INET ||
        !inet_ntop(AF_INET, &where.sin_addr, host, sizeof host)) {
        error = "that game's address cannot be reached";
        return nullptr;
    }
    UdpSocket socket;
    Address peer;
    if (!socket.OpenFor(host, ntohs(where.sin_port), peer, error)) return nullptr;
    auto met = std::make_shared<MetPlayer>();
    met->datagrams = std::make_unique<SocketDatagrams>(std::move(socket));
    met->peer = peer;
    met->path = "lan";
    return met;
}

}  // namespace net
