// A hosting game (a skyduel-sim process) against what a broken or hostile machine sends: a
// joiner that holds the keys but sends what the game cannot read, datagrams a stranger forges
// from the joiner's own address (junk, bad tags, replays of the joiner's datagrams), and a
// flood of openings that never finish. None of it ends, stalls or crashes the game: it is
// dropped and counted; only a sealed goodbye or the joiner's silence ends it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "net/datagram.h"
#include "net/fingerprint.h"
#include "net/link.h"
#include "net/maths_check.h"
#include "net/protocol.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t StartSim(const std::string& scenario, const std::string& out, const std::string& err) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string sim = SKYDUEL_BUILD_DIR "/skyduel-sim";
    char* argv[] = {const_cast<char*>(sim.c_str()), const_cast<char*>(scenario.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, sim.c_str(), &files, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// The exit status, or -1 when the process had not exited by `untilMs` (it is then killed).
int WaitForExit(pid_t pid, int64_t untilMs) {
    int status = 0;
    while (net::SteadyMilliseconds() < untilMs) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool Running(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// A plain UDP socket on the loopback.
class RawSocket {
  public:
    explicit RawSocket(uint16_t port) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~RawSocket() { close(fd_); }
    void Send(const Bytes& bytes) {
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_);
    }
    std::optional<Bytes> Receive(int waitMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return std::nullopt;
        Bytes bytes(70000);
        const ssize_t got = recv(fd_, bytes.data(), bytes.size(), 0);
        if (got < 0) return std::nullopt;
        bytes.resize(size_t(got));
        return bytes;
    }

  private:
    int fd_ = -1;
    sockaddr_in to_{};
};

// A joiner written out by hand on the wire format of net/datagram.h and the link's payloads
// (kind, the next reliable fragment wanted, then the body), so the test can also send what the
// game's own link never would, from the same address.
class RawJoiner {
  public:
    explicit RawJoiner(uint16_t port) : socket_(port), keys_(net::KeyPair::Fresh()) {}

    bool Connect(int64_t untilMs) {
        while (net::SteadyMilliseconds() < untilMs) {
            socket_.Send(net::ConnectDatagram(keys_.publicKey));
            for (int64_t until = net::SteadyMilliseconds() + 200;
                 net::SteadyMilliseconds() < until;) {
                const std::optional<Bytes> got = socket_.Receive(20);
                if (!got) continue;
                const auto host = net::ReadAccept(got->data(), got->size(), keys_.publicKey);
                if (host && net::JoinerKeys(keys_, *host, session_)) return true;
            }
        }
        return false;
    }
    // A sealed payload of the link: 0 keep-alive, 1 unreliable, 2 reliable fragment, 3 goodbye.
    Bytes Sealed(uint8_t kind, const Bytes& body) {
        Bytes payload = {kind, uint8_t(expected_), uint8_t(expected_ >> 8), 0, 0};
        payload.insert(payload.end(), body.begin(), body.end());
        // The key named until the host has sealed something to us.
        return heard_ ? net::Seal(session_, next_++, payload)
                      : net::SealFirst(session_, keys_.publicKey, next_++, payload);
    }
    void SendReliable(const net::Packet& packet) {
        Bytes body = {uint8_t(fragment_), uint8_t(fragment_ >> 8), 0, 0, 1};
        ++fragment_;
        const Bytes bytes = net::Encode(packet);
        body.insert(body.end(), bytes.begin(), bytes.end());
        Send(Sealed(2, body));
    }
    void Send(const Bytes& datagram) {
        sent_.push_back(datagram);
        socket_.Send(datagram);
    }
    void SendRaw(const Bytes& datagram) { socket_.Send(datagram); }
    const std::vector<Bytes>& Sent() const { return sent_; }
    // Reads what the host sent for `waitMs`, acknowledging its reliable fragments; true when a
    // welcome was among them.
    bool Read(int waitMs) {
        bool welcomed = false;
        for (int64_t until = net::SteadyMilliseconds() + waitMs;
             net::SteadyMilliseconds() < until;) {
            const std::optional<Bytes> got = socket_.Receive(5);
            if (!got) continue;
            const auto payload = net::Unseal(session_, got->data(), got->size());
            if (payload) heard_ = true;
            if (!payload || payload->size() < 10 || (*payload)[0] != 2) continue;
            const uint32_t index = uint32_t((*payload)[5]) | uint32_t((*payload)[6]) << 8;
            if (index != expected_) continue;
            ++expected_;
            const auto packet = net::Decode(payload->data() + 10, payload->size() - 10);
            if (packet && std::holds_alternative<net::Welcome>(*packet)) welcomed = true;
        }
        return welcomed;
    }

  private:
    RawSocket socket_;
    net::KeyPair keys_;
    net::SessionKeys session_;
    uint64_t next_ = 1;
    uint32_t fragment_ = 0;
    uint32_t expected_ = 0;
    bool heard_ = false;
    std::vector<Bytes> sent_;
};

net::Hello OurHello() {
    net::Hello hello;
    hello.build = net::BuildFingerprint();
    hello.assets = net::AssetsFingerprint();
    hello.maths = net::MathsFingerprint();
    return hello;
}

// Empty inputs for frames first.., as the joiner's side of the selection.
Bytes Inputs(uint32_t first, uint32_t sender) {
    net::Inputs p;
    p.senderFrame = sender;
    p.ackFrame = 1;
    p.first = first;
    p.bits.assign(8, 0);
    return net::Encode(p);
}

class HostilePeer : public testing::Test {
  protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        name_ = info->name();
        // 26000..31999: apart from the loopback script's ports and below the kernel's ephemeral
        // range, where a socket of another test may already hold the port.
        port_ = uint16_t(26000 + (unsigned(getpid()) * 7 + std::hash<std::string>{}(name_)) % 6000);
        std::ofstream(Path("host.txt"))
            << "net host " << port_ << "\ntrace screens\nframes 100000\n";
        host_ = StartSim(Path("host.txt"), Path("out.txt"), Path("err.txt"));
        ASSERT_GT(host_, 0);
    }
    void TearDown() override {
        if (host_ > 0) WaitForExit(host_, net::SteadyMilliseconds());
    }
    std::string Path(const std::string& what) const {
        return testing::TempDir() + "hostile-" + name_ + "-" + what;
    }
    std::string Err() const { return ReadAll(Path("err.txt")); }
    // Joins and is welcomed: the host then plays the selection with this peer.
    void Join(RawJoiner& peer) {
        ASSERT_TRUE(peer.Connect(net::SteadyMilliseconds() + 5000)) << "no answer to the opening";
        peer.SendReliable(OurHello());
        bool welcomed = false;
        for (int i = 0; i < 50 && !welcomed; ++i) welcomed = peer.Read(20);
        ASSERT_TRUE(welcomed) << "the host never welcomed the joiner: " << Err();
    }
    // The host's exit status and figures once it ends by itself within `withinMs`.
    int Ended(int64_t withinMs) {
        const int status = WaitForExit(host_, net::SteadyMilliseconds() + withinMs);
        host_ = -1;
        return status;
    }
    int64_t Dropped() const {
        const std::string err = Err();
        const size_t at = err.rfind("dropped=");
        return at == std::string::npos ? -1 : std::stoll(err.substr(at + 8));
    }

    std::string name_;
    uint16_t port_ = 0;
    pid_t host_ = -1;
};

TEST_F(HostilePeer, ForgedAndUnreadableDatagramsAreDroppedAndOnlySilenceEndsTheGame) {
    RawJoiner peer(port_);
    Join(peer);
    uint32_t frame = 1;
    int junk = 0;
    const int64_t until = net::SteadyMilliseconds() + 2500;
    while (net::SteadyMilliseconds() < until) {
        peer.Send(peer.Sealed(1, Inputs(frame, frame)));
        frame += 1;
        // From the joiner's own address, as a stranger who forges it would send: junk, a
        // goodbye without the keys, a sealed datagram with its tag broken, and replays.
        peer.SendRaw({0x13, 0x37, 0x00, 0xff, 0x42});
        peer.SendRaw({'S', 'K', 4, 1, 0, 0, 0, 0, 0, 0, 0});
        Bytes broken = peer.Sealed(3, {});  // a goodbye, its tag spoilt
        broken.back() ^= 1;
        peer.SendRaw(broken);
        peer.SendRaw(peer.Sent()[peer.Sent().size() / 2]);
        junk += 4;
        // What only the other player could send: sealed, but not a packet of this game.
        Bytes version = Inputs(frame, frame);
        version[2] = net::kProtocolVersion + 1;
        peer.Send(peer.Sealed(1, version));
        peer.Send(peer.Sealed(1, Inputs(5000, 5000)));  // frames far out of the window
        peer.Send(peer.Sealed(1, {'S', 'D'}));
        junk += 3;
        peer.Read(15);
    }
    EXPECT_TRUE(Running(host_)) << "the host gave up: " << Err();
    // Silence: five seconds on, the host ends the game and says why.
    EXPECT_EQ(Ended(9000), 4) << "-1: still running; -2: crashed";
    EXPECT_NE(Err().find("The other player stopped answering."), std::string::npos) << Err();
    // Counted as they come: a few may be lost on a loaded machine before the host reads them
    // (and a replay of a datagram the host never got is no replay to it).
    EXPECT_GE(Dropped(), junk / 2) << Err();
    std::string screens = ReadAll(Path("out.txt"));
    while (!screens.empty() && screens.back() == '\n') screens.pop_back();
    EXPECT_NE(screens.substr(screens.rfind('\n') + 1).find("\"screen\":\"title\""),
              std::string::npos)
        << screens;
}

TEST_F(HostilePeer, ASealedGoodbyeEndsTheGameAtOnce) {
    RawJoiner peer(port_);
    Join(peer);
    peer.Send(peer.Sealed(1, Inputs(1, 1)));
    peer.Send(peer.Sealed(3, {}));
    EXPECT_EQ(Ended(3000), 4);
    EXPECT_NE(Err().find("The other player left the game."), std::string::npos) << Err();
}

TEST_F(HostilePeer, OpeningsThatNeverFinishDoNotShutARealJoinerOut) {
    // 64 openings from 64 ports, none of which goes on, before and while a joiner joins.
    std::vector<std::unique_ptr<RawSocket>> halves;
    for (int i = 0; i < 64; ++i) halves.push_back(std::make_unique<RawSocket>(port_));
    const net::KeyPair stranger = net::KeyPair::Fresh();
    const auto flood = [&] {
        for (auto& half : halves) half->Send(net::ConnectDatagram(stranger.publicKey));
    };
    for (int i = 0; i < 20; ++i) {
        flood();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread flooding([&] {
        for (int i = 0; i < 100; ++i) {
            flood();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    RawJoiner peer(port_);
    Join(peer);
    flooding.join();
    EXPECT_TRUE(Running(host_)) << Err();
}

}  // namespace
