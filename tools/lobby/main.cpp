// skyduel-lobby: where two players who know no address meet. It speaks UDP on one port; a game
// talks to it from its own game socket, so the address it sees is the one the other player
// must reach. It keeps rooms in memory and relays no game traffic.
//
//   skyduel-lobby --listen ADDR:PORT [--redis redis://HOST:PORT] [--turn ADDR:PORT
//                 (--turn-secret-file PATH | --turn-secret SECRET)]
//
// With --redis, rooms live in Redis and several instances behind one name serve one
// population (redis_rooms.h).
//
// The TURN secret may also come from the SKYDUEL_TURN_SECRET environment variable. A secret
// given on the command line is wiped from it at once, though it was visible to the process
// list until then: prefer the file or the environment.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lobby/lobby_message.h"
#include "lobby/lobby_rooms.h"
#include "redis_rooms.h"

namespace {

volatile std::sig_atomic_t stopping = 0;
void Stop(int) {
    stopping = 1;
}

struct Options {
    lobby::Address listen;
    std::optional<lobby::TurnServer> turn;
    std::optional<lobby_server::RedisPlace> redis;
};

int Usage(const std::string& why) {
    std::cerr << "skyduel-lobby: " << why << "\n"
              << "usage: skyduel-lobby --listen ADDR:PORT [--redis redis://HOST:PORT] "
                 "[--turn ADDR:PORT (--turn-secret-file PATH | --turn-secret SECRET)]\n"
              << "  ADDR is numeric: 0.0.0.0, 192.0.2.7 or [::]; the TURN secret may also come "
                 "from SKYDUEL_TURN_SECRET\n";
    return 2;
}

std::optional<std::string> ReadSecretFile(const std::string& path) {
    std::ifstream in(path);
    std::string secret;
    if (!in || !std::getline(in, secret)) return std::nullopt;
    while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
    return secret;
}

// Reads the command line; argv's copy of a secret is overwritten so `ps` no longer shows it.
std::optional<Options> ReadOptions(int argc, char** argv, std::string& error) {
    Options o;
    bool listenGiven = false;
    std::optional<lobby::Address> turn;
    std::optional<std::string> secret;
    if (const char* env = std::getenv("SKYDUEL_TURN_SECRET")) {
        secret = env;
        unsetenv("SKYDUEL_TURN_SECRET");
    }
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return std::nullopt;
        }
        char* value = argv[++i];
        if (name == "--listen") {
            const auto a = lobby::ParseAddress(value);
            if (!a) {
                error =
                    "--listen wants ADDR:PORT with a numeric address, not " + std::string(value);
                return std::nullopt;
            }
            o.listen = *a;
            listenGiven = true;
        } else if (name == "--redis") {
            o.redis = lobby_server::ParseRedisUrl(value);
            if (!o.redis) {
                error = "--redis wants redis://HOST[:PORT] (no user or password), not " +
                        std::string(value);
                return std::nullopt;
            }
        } else if (name == "--turn") {
            turn = lobby::ParseAddress(value);
            if (!turn || turn->port == 0) {
                error = "--turn wants ADDR:PORT with a numeric address, not " + std::string(value);
                return std::nullopt;
            }
        } else if (name == "--turn-secret") {
            secret = value;
            std::memset(value, 'x', std::strlen(value));
        } else if (name == "--turn-secret-file") {
            secret = ReadSecretFile(value);
            if (!secret) {
                error = "cannot read the TURN secret from " + std::string(value);
                return std::nullopt;
            }
        } else {
            error = "no option named " + name;
            return std::nullopt;
        }
    }
    if (!listenGiven) {
        error = "--listen ADDR:PORT is needed";
        return std::nullopt;
    }
    if (turn) {
        if (!secret || secret->empty()) {
            error =
                "--turn needs the relay's shared secret (--turn-secret-file, --turn-secret "
                "or SKYDUEL_TURN_SECRET)";
            return std::nullopt;
        }
        o.turn = lobby::TurnServer{*turn, *secret};
    }
    return o;
}

sockaddr_storage ToSockaddr(const lobby::Address& a, socklen_t& length) {
    sockaddr_storage s{};
    if (a.family == 4) {
        auto* in = reinterpret_cast<sockaddr_in*>(&s);
        in->sin_family = AF_INET;
        in->sin_port = htons(a.port);
        std::memcpy(&in->sin_addr, a.bytes.data(), 4);
        length = sizeof(sockaddr_in);
    } else {
        auto* in = reinterpret_cast<sockaddr_in6*>(&s);
        in->sin6_family = AF_INET6;
        in->sin6_port = htons(a.port);
        std::memcpy(&in->sin6_addr, a.bytes.data(), 16);
        length = sizeof(sockaddr_in6);
    }
    return s;
}

lobby::Address FromSockaddr(const sockaddr_storage& s) {
    lobby::Address a;
    if (s.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&s);
        a.family = 4;
        std::memcpy(a.bytes.data(), &in->sin_addr, 4);
        a.port = ntohs(in->sin_port);
    } else if (s.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&s);
        static constexpr uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(&in->sin6_addr, kMapped, 12) == 0) {
            // An IPv4 player on a dual-stack socket is the same player as on an IPv4 one.
            a.family = 4;
            std::memcpy(a.bytes.data(), reinterpret_cast<const uint8_t*>(&in->sin6_addr) + 12, 4);
        } else {
            a.family = 6;
            std::memcpy(a.bytes.data(), &in->sin6_addr, 16);
        }
        a.port = ntohs(in->sin6_port);
    }
    return a;
}

uint8_t RandomByte() {
    // The kernel's generator: codes must not be predictable from earlier ones.
    static uint8_t pool[256];
    static size_t left = 0;
    if (left == 0) {
        size_t got = 0;
        while (got < sizeof pool) {
            const ssize_t n = getrandom(pool + got, sizeof pool - got, 0);
            if (n <= 0) std::abort();
            got += static_cast<size_t>(n);
        }
        left = sizeof pool;
    }
    return pool[--left];
}

void SendAll(int fd, const sockaddr_storage& bound, const std::vector<lobby::Outgoing>& replies) {
    for (const lobby::Outgoing& reply : replies) {
        const lobby::Address& to = reply.to;
        socklen_t toLength = 0;
        sockaddr_storage target = ToSockaddr(to, toLength);
        if (bound.ss_family == AF_INET6 && to.family == 4) {
            // Back through the dual-stack socket as a mapped address.
            target = sockaddr_storage{};
            auto* in = reinterpret_cast<sockaddr_in6*>(&target);
            in->sin6_family = AF_INET6;
            in->sin6_port = htons(to.port);
            reinterpret_cast<uint8_t*>(&in->sin6_addr)[10] = 0xff;
            reinterpret_cast<uint8_t*>(&in->sin6_addr)[11] = 0xff;
            std::memcpy(reinterpret_cast<uint8_t*>(&in->sin6_addr) + 12, to.bytes.data(), 4);
            toLength = sizeof(sockaddr_in6);
        } else if (bound.ss_family != target.ss_family) {
            continue;  // an IPv6 player can only have reached an IPv6 socket
        }
        sendto(fd, reply.bytes.data(), reply.bytes.size(), MSG_DONTWAIT,
               reinterpret_cast<sockaddr*>(&target), toLength);
    }
}

// The instance's name on the shared channel: random, so two instances never share one.
std::string InstanceName() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name;
    for (int i = 0; i < 16; ++i) name += kDigits[RandomByte() & 15];
    return name;
}

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t UnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<Options> options = ReadOptions(argc, argv, error);
    if (!options) return Usage(error);

    socklen_t length = 0;
    sockaddr_storage bindTo = ToSockaddr(options->listen, length);
    const int fd = socket(bindTo.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("skyduel-lobby: socket");
        return 1;
    }
    if (bindTo.ss_family == AF_INET6) {
        const int off = 0;  // [::] takes IPv4 players too
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&bindTo), length) != 0) {
        std::cerr << "skyduel-lobby: cannot listen on " << lobby::AddressText(options->listen)
                  << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);

    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    std::unique_ptr<lobby_server::RedisRooms> redis;
    if (options->redis) {
        std::string redisError;
        redis =
            std::make_unique<lobby_server::RedisRooms>(*options->redis, InstanceName(), redisError);
        if (!redisError.empty()) {
            std::cerr << "skyduel-lobby: cannot use Redis at " << options->redis->host << ":"
                      << options->redis->port << ": " << redisError << "\n";
            return 1;
        }
    }
    lobby::Lobby lobby(lobby::LobbyLimits{}, RandomByte, options->turn, redis.get());
    // One line when ready, flushed: scripts wait for it (and read the port when given 0).
    std::cout << "skyduel-lobby: listening on " << lobby::AddressText(FromSockaddr(bound))
              << (options->redis ? ", rooms in Redis at " + options->redis->host + ":" +
                                       std::to_string(options->redis->port)
                                 : std::string(", rooms in memory"))
              << (options->turn ? ", handing out TURN credentials for " +
                                      lobby::AddressText(options->turn->server)
                                : std::string())
              << std::endl;

    int64_t lastExpiry = NowMs();
    uint8_t buffer[2048];
    while (!stopping) {
        pollfd p[2] = {{fd, POLLIN, 0}, {redis ? redis->NoteSocket() : -1, POLLIN, 0}};
        const int ready = poll(p, 2, 250);
        const int64_t now = NowMs();
        if (now - lastExpiry >= 1000) {
            lobby.Expire(now);
            if (redis) redis->Mend();
            lastExpiry = now;
        }
        if (ready <= 0) continue;
        if (redis && p[1].fd >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            using Kind = lobby_server::RedisRooms::Note::Kind;
            for (const auto& note : redis->ReadNotes()) {
                const int64_t now = NowMs();
                SendAll(fd, bound,
                        note.kind == Kind::Quick ? lobby.TellWaiting(note.host, note.matched, now)
                        : note.kind == Kind::Watch
                            ? lobby.TellWatcher(note.code, note.host, note.matched, now)
                            : lobby.TellHost(note.code, note.host, note.matched, now));
            }
        }
        if (!(p[0].revents & POLLIN)) continue;
        // A burst is read in one go, bounded so expiry and signals are never starved.
        for (int n = 0; n < 4096; ++n) {
            sockaddr_storage from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < 0) break;
            SendAll(fd, bound,
                    lobby.Receive(FromSockaddr(from), buffer, static_cast<size_t>(got), NowMs(),
                                  UnixSeconds()));
        }
    }
    const lobby::LobbyCounts& c = lobby.Counts();
    std::cerr << "skyduel-lobby: received=" << c.received << " malformed=" << c.malformed
              << " flooded=" << c.flooded << " refused=" << c.refused << " paired=" << c.paired
              << " rooms=" << lobby.Rooms() << "\n";
    close(fd);
    return 0;
}
