// The relay's real path: coturn started on the loopback by the test (Debian's turnserver, never
// the system's service), the game's RelayedDatagrams allocating on it with credentials made as
// the lobby makes them, and datagrams carried both ways between it and a plain UDP peer. Also
// the repo's sample configuration: it serves the game, reaches public peers only, and refuses
// wrong or expired credentials. Skipped where coturn is not installed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "lobby/turn_credentials.h"
#include "net/link.h"
#include "net/meeting/relayed_datagrams.h"

extern char** environ;

namespace {

const char* const kSecret = "relay-path-secret-5e1f";

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= folders.size()) {
        const size_t end = std::min(folders.find(':', at), folders.size());
        if (access((folders.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

uint16_t FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    close(fd);
    return ntohs(a.sin_port);
}

net::Address Loopback(uint16_t port) {
    net::Address a;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &four.sin_addr);
    std::memcpy(&a.storage, &four, sizeof four);
    a.length = sizeof four;
    return a;
}

net::Address Public(const char* ip, uint16_t port) {
    net::Address a = Loopback(port);
    inet_pton(AF_INET, ip, &reinterpret_cast<sockaddr_in&>(a.storage).sin_addr);
    return a;
}

uint16_t PortOf(const net::Address& a) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(net::ForFamily(a, AF_INET).storage).sin_port);
}

// coturn on a free loopback port, with a configuration of the test's own or the repo's sample.
class Coturn {
  public:
    Coturn() {
        char folder[] = "/tmp/skyduel-turn-XXXXXX";
        if (mkdtemp(folder)) folder_ = folder;
        port_ = FreeUdpPort();
        // A hundred relay ports of a range chosen by the process, so parallel runs rarely meet.
        minPort_ = uint16_t(40000 + (getpid() % 150) * 100);
    }
    ~Coturn() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(20000);
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    // The test's own: everything on the loopback, and loopback peers allowed (a real relay
    // never allows them; the sample configuration denies them).
    bool StartOwn() {
        const std::string conf = folder_ + "/turnserver.conf";
        std::ofstream out(conf);
        out << "listening-ip=127.0.0.1\nrelay-ip=127.0.0.1\nlistening-port=" << port_
            << "\nmin-port=" << minPort_ << "\nmax-port=" << minPort_ + 99
            << "\nuse-auth-secret\nstatic-auth-secret=" << kSecret
            << "\nrealm=skyduel\nno-tcp\nno-tls\nno-dtls\nno-tcp-relay\nno-cli\nfingerprint"
               "\nallow-loopback-peers\nsimple-log\nno-stdout-log\n";
        out.close();
        return Start({"-c", conf});
    }
    // The sample the repo ships, with the test's secret, addresses and files.
    bool StartSample() {
        return Start({"-c", std::string(SKYDUEL_SOURCE_DIR) + "/packaging/lobby/turnserver.conf",
                      "--listening-ip", "127.0.0.1", "--relay-ip", "127.0.0.1", "--min-port",
                      std::to_string(minPort_), "--max-port", std::to_string(minPort_ + 99),
                      "--static-auth-secret", kSecret});
    }

    net::TurnAccount Account(int64_t expiresIn = 600) const {
        const lobby::TurnCredential c =
            lobby::MakeTurnCredential(kSecret, int64_t(std::time(nullptr)) + expiresIn, "K7QM2Xh");
        return {Loopback(port_), c.username, c.password};
    }
    uint16_t MinPort() const { return minPort_; }
    std::string Log() const {
        std::ifstream in(folder_ + "/turn.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    bool Start(std::vector<std::string> args) {
        if (folder_.empty()) return false;
        const std::vector<std::string> common = {
            "--listening-port", std::to_string(port_), "--pidfile",  folder_ + "/pid",
            "--userdb",         folder_ + "/turndb",   "--log-file", folder_ + "/turn.log"};
        args.insert(args.end(), common.begin(), common.end());
        std::vector<char*> argv = {const_cast<char*>("turnserver")};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        const std::string output = folder_ + "/turn.out";
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        const int result = posix_spawnp(&pid_, "turnserver", &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        return result == 0;
    }

    std::string folder_;
    uint16_t port_ = 0;
    uint16_t minPort_ = 0;
    pid_t pid_ = -1;
};

// A player's plain UDP socket on the loopback, connected to one address when asked (so that
// the kernel tells it when nothing listens there any more).
struct Peer {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    Peer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~Peer() { close(fd); }
    net::Address Address() const {
        sockaddr_in a{};
        socklen_t length = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        return Loopback(ntohs(a.sin_port));
    }
    void SendTo(const net::Address& to, const std::vector<uint8_t>& bytes) const {
        const net::Address four = net::ForFamily(to, AF_INET);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&four.storage),
               four.length);
    }
    // What arrives within `ms`, and from where; errno's value when the kernel reports an error.
    std::optional<std::vector<uint8_t>> Receive(int ms, net::Address* from = nullptr,
                                                int* error = nullptr) const {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return std::nullopt;
        std::vector<uint8_t> bytes(2048);
        net::Address sender;
        sender.length = sizeof sender.storage;
        const ssize_t got = recvfrom(fd, bytes.data(), bytes.size(), 0,
                                     reinterpret_cast<sockaddr*>(&sender.storage), &sender.length);
        if (got < 0) {
            if (error) *error = errno;
            return std::nullopt;
        }
        bytes.resize(size_t(got));
        if (from) *from = sender;
        return bytes;
    }
};

// Services the relayed datagrams (as the frame loop does, a poll at a time) until `done`, at
// most `rounds` polls of 20 ms; what arrives meanwhile is handed to `take`.
template <typename Done, typename Take>
bool ServeUntil(net::RelayedDatagrams& d, Done done, Take take, int rounds = 400) {
    for (int i = 0; i < rounds && !done(); ++i) {
        d.WaitReadable(20);
        net::Address from;
        while (std::optional<std::vector<uint8_t>> bytes = d.Receive(from)) take(from, *bytes);
    }
    return done();
}

template <typename Done>
bool ServeUntil(net::RelayedDatagrams& d, Done done) {
    return ServeUntil(d, done, [](const net::Address&, const std::vector<uint8_t>&) {
        ADD_FAILURE() << "a datagram nobody sent";
    });
}

std::vector<uint8_t> Datagram(int n, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(n * 31 + int(i));
    return bytes;
}

bool AllocateOn(net::RelayedDatagrams& d, const net::TurnAccount& account) {
    d.Allocate(account);
    return ServeUntil(d, [&] { return d.State() != net::TurnState::Allocating; }) &&
           d.State() == net::TurnState::Allocated;
}

#define SKIP_WITHOUT_COTURN()                                                     \
    if (!OnPath("turnserver")) {                                                  \
        GTEST_SKIP() << "coturn is not installed (scripts/install-deps.sh test)"; \
    }

TEST(NetTurnRelay, DatagramsGoBothWaysThroughCoturn) {
    SKIP_WITHOUT_COTURN();
    Coturn coturn;
    ASSERT_TRUE(coturn.StartOwn());
    // The game's socket as a host opens it: both families on one IPv6 socket.
    net::UdpSocket socket;
    std::string error;
    ASSERT_TRUE(socket.Listen("", 0, error)) << error;
    const uint16_t gamePort = socket.LocalPort();
    net::RelayedDatagrams relay(std::move(socket));
    ASSERT_TRUE(AllocateOn(relay, coturn.Account())) << relay.FailureText() << "\n" << coturn.Log();
    const net::Address relayed = *relay.RelayedAddress();
    EXPECT_EQ(net::AddressText(net::ForFamily(relayed, AF_INET)).rfind("127.0.0.1:", 0), 0u);
    EXPECT_GE(PortOf(relayed), coturn.MinPort());
    EXPECT_LE(PortOf(relayed), coturn.MinPort() + 99);
    ASSERT_TRUE(relay.MappedAddress());
    EXPECT_EQ(PortOf(*relay.MappedAddress()), gamePort);

    Peer joiner;
    // Until the host permits the joiner's address, the relay lets nothing of it through.
    joiner.SendTo(relayed, {'e', 'a', 'r', 'l', 'y'});
    ServeUntil(
        relay, [] { return false; },
        [](const net::Address&, const std::vector<uint8_t>&) {
            ADD_FAILURE() << "the relay let in an address nobody permitted";
        },
        10);
    relay.Permit(joiner.Address());
    ASSERT_TRUE(ServeUntil(
        relay, [&] { return relay.Permission(joiner.Address()) != net::PermissionState::Asking; }));
    ASSERT_EQ(relay.Permission(joiner.Address()), net::PermissionState::Granted);

    // The joiner's datagrams arrive as from the joiner; the host's answers go back through the
    // relay and arrive from the relayed address.
    constexpr int kEach = 40;
    int heard = 0;
    net::Address joinerSeen;
    for (int n = 0; n < kEach; ++n) joiner.SendTo(relayed, Datagram(n, 20 + size_t(n) * 30));
    ASSERT_TRUE(ServeUntil(
        relay, [&] { return heard == kEach; },
        [&](const net::Address& from, const std::vector<uint8_t>& bytes) {
            EXPECT_TRUE(relay.CameThroughRelay());
            EXPECT_TRUE(net::SameEndpoint(from, joiner.Address())) << net::AddressText(from);
            EXPECT_EQ(bytes, Datagram(heard, 20 + size_t(heard) * 30)) << heard;
            joinerSeen = from;
            ++heard;
        }));
    EXPECT_TRUE(relay.Relayed(joinerSeen));
    for (int n = 0; n < kEach; ++n) relay.SendTo(joinerSeen, Datagram(100 + n, 1200 - size_t(n)));
    for (int n = 0; n < kEach; ++n) {
        net::Address from;
        const auto bytes = joiner.Receive(2000, &from);
        ASSERT_TRUE(bytes) << n;
        EXPECT_TRUE(net::SameEndpoint(from, relayed));
        EXPECT_EQ(*bytes, Datagram(100 + n, 1200 - size_t(n))) << n;
    }

    // Anyone else is spoken to straight, from the game's own port.
    Peer neighbour;
    neighbour.SendTo(Loopback(gamePort), {'l', 'a', 'n'});
    bool direct = false;
    ASSERT_TRUE(ServeUntil(
        relay, [&] { return direct; },
        [&](const net::Address& from, const std::vector<uint8_t>& bytes) {
            EXPECT_FALSE(relay.CameThroughRelay());
            EXPECT_EQ(bytes, (std::vector<uint8_t>{'l', 'a', 'n'}));
            relay.SendTo(from, {'o', 'k'});
            direct = true;
        }));
    net::Address from;
    EXPECT_EQ(neighbour.Receive(2000, &from), (std::vector<uint8_t>{'o', 'k'}));
    EXPECT_EQ(PortOf(from), gamePort);

    // Released, the relayed port closes: the joiner is told nobody listens there.
    relay.Release();
    const net::Address relayedFour = net::ForFamily(relayed, AF_INET);
    ASSERT_EQ(connect(joiner.fd, reinterpret_cast<const sockaddr*>(&relayedFour.storage),
                      relayedFour.length),
              0);
    int refused = 0;
    for (int i = 0; i < 100 && refused != ECONNREFUSED; ++i) {
        send(joiner.fd, "x", 1, 0);
        joiner.Receive(20, nullptr, &refused);
    }
    EXPECT_EQ(refused, ECONNREFUSED) << "the relay kept the allocation after its release";
}

// The game's own link through the relay: a joiner connecting to the relayed address as to any
// host, the host answering through TURN, sealed messages both ways.
TEST(NetTurnRelay, TheGamesLinkConnectsThroughTheRelay) {
    SKIP_WITHOUT_COTURN();
    Coturn coturn;
    ASSERT_TRUE(coturn.StartOwn());
    net::UdpSocket hostSocket;
    std::string error;
    ASSERT_TRUE(hostSocket.Listen("", 0, error)) << error;
    auto relay = std::make_unique<net::RelayedDatagrams>(std::move(hostSocket));
    ASSERT_TRUE(AllocateOn(*relay, coturn.Account())) << relay->FailureText();
    const net::Address relayed = *relay->RelayedAddress();

    net::UdpSocket joinerSocket;
    net::Address toHost;
    ASSERT_TRUE(joinerSocket.OpenFor("127.0.0.1", PortOf(relayed), toHost, error)) << error;
    // The joiner's address as the relay will see it: its socket's, once it has sent.
    relay->Permit(Loopback(0));
    ASSERT_TRUE(ServeUntil(
        *relay, [&] { return relay->Permission(Loopback(0)) == net::PermissionState::Granted; }));
    const net::RelayedDatagrams* watch = relay.get();
    std::unique_ptr<net::Link> host = net::Link::ListenOn(std::move(relay));
    std::unique_ptr<net::Link> joiner = net::Link::ConnectVia(
        std::make_unique<net::SocketDatagrams>(std::move(joinerSocket)), toHost);
    std::vector<std::vector<uint8_t>> atHost, atJoiner;
    bool sent = false;
    for (int i = 0; i < 300 && (atHost.size() < 2 || atJoiner.size() < 2); ++i) {
        for (const auto& e : host->Service(5)) {
            if (e.kind == net::Link::Event::Kind::Received) atHost.push_back(e.bytes);
        }
        for (const auto& e : joiner->Service(5)) {
            if (e.kind == net::Link::Event::Kind::Received) atJoiner.push_back(e.bytes);
        }
        if (!sent && host->Connected() && joiner->Connected()) {
            host->Send({'h', 1}, true);
            host->Send({'h', 2}, true);
            joiner->Send({'j', 1}, true);
            joiner->Send({'j', 2}, true);
            sent = true;
        }
    }
    ASSERT_TRUE(sent) << "the link never opened through the relay";
    EXPECT_EQ(atHost, (std::vector<std::vector<uint8_t>>{{'j', 1}, {'j', 2}}));
    EXPECT_EQ(atJoiner, (std::vector<std::vector<uint8_t>>{{'h', 1}, {'h', 2}}));
    EXPECT_TRUE(watch->CameThroughRelay());
    EXPECT_EQ(host->Dropped(), 0);
    EXPECT_EQ(joiner->Dropped(), 0);
}

TEST(NetTurnRelay, TheSampleConfigurationServesTheGameAndNothingPrivate) {
    SKIP_WITHOUT_COTURN();
    Coturn coturn;
    ASSERT_TRUE(coturn.StartSample());
    net::UdpSocket socket;
    std::string error;
    ASSERT_TRUE(socket.Listen("127.0.0.1", 0, error)) << error;
    net::RelayedDatagrams relay(std::move(socket));
    // A permission only tells the relay whom to let in: nothing is sent to these addresses.
    // One asked for before the allocation is asked for once it is made.
    const net::Address publicPeer = Public("198.51.100.7", 7650);
    const net::Address privatePeers[] = {Public("192.168.1.5", 7650), Public("10.0.0.9", 7650),
                                         Loopback(7650)};
    relay.Permit(publicPeer);
    ASSERT_TRUE(AllocateOn(relay, coturn.Account())) << relay.FailureText() << "\n" << coturn.Log();
    for (const net::Address& p : privatePeers) relay.Permit(p);
    ASSERT_TRUE(ServeUntil(relay, [&] {
        bool asking = relay.Permission(publicPeer) == net::PermissionState::Asking;
        for (const net::Address& p : privatePeers) {
            asking = asking || relay.Permission(p) == net::PermissionState::Asking;
        }
        return !asking;
    }));
    EXPECT_EQ(relay.Permission(publicPeer), net::PermissionState::Granted);
    for (const net::Address& p : privatePeers) {
        EXPECT_EQ(relay.Permission(p), net::PermissionState::Refused) << net::AddressText(p);
    }

    // A changed password and credentials past their expiry are refused with the same words.
    net::TurnAccount wrong = coturn.Account();
    wrong.password[0] = wrong.password[0] == 'A' ? 'B' : 'A';
    net::TurnAccount expired = coturn.Account(-60);
    for (const net::TurnAccount& account : {wrong, expired}) {
        net::UdpSocket other;
        ASSERT_TRUE(other.Listen("127.0.0.1", 0, error)) << error;
        net::RelayedDatagrams refused(std::move(other));
        EXPECT_FALSE(AllocateOn(refused, account));
        EXPECT_EQ(refused.FailureText(), "The relay refused the game's credentials.");
    }
}

}  // namespace
