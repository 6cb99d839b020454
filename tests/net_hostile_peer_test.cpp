// A hosting game against a peer that speaks at once and then sends what a broken or hostile
// machine would: the host (a skyduel-sim process) ends its session with a message, goes back
// to its title and exits by itself in good time; it never crashes, hangs or waits for ever.
#include <enet/enet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "net/fingerprint.h"
#include "net/link.h"
#include "net/maths_check.h"
#include "net/protocol.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SomeInputs() {
    net::Inputs p;
    p.senderFrame = 3;
    p.ackFrame = 1;
    p.first = 3;
    p.bits = {0, 0, 0};
    return net::Encode(p);
}

struct HostileCase {
    const char* name;
    // What the peer sends, again and again, once it has been welcomed.
    std::function<Bytes()> packet;
    const char* message;  // what the host says on its way back to the title
    int64_t withinMs;     // from the welcome to the host's exit
};

const HostileCase kCases[] = {
    {"Garbage",
     [] {
         return Bytes{0x13, 0x37, 0x00, 0xff, 0x42};
     },
     "cannot read (not a Skyduel packet)", 3000},
    {"Truncated",
     [] {
         Bytes b = SomeInputs();
         b.resize(b.size() - 3);
         return b;
     },
     "cannot read (wrong length)", 3000},
    {"AnotherVersion",
     [] {
         Bytes b = SomeInputs();
         b[2] = net::kProtocolVersion + 1;
         return b;
     },
     "cannot read (another version)", 3000},
    {"FramesOutOfTheWindow",
     [] {
         net::Inputs p;
         p.senderFrame = p.first = 5000;
         p.ackFrame = 1;
         p.bits = {0};
         return net::Encode(p);
     },
     "cannot read (frames out of the window)", 3000},
    {"UnknownInputBits",
     [] {
         Bytes b = SomeInputs();
         b.back() = 0x80;  // bit 15 of the last frame's input
         return b;
     },
     "cannot read (unknown input bits)", 3000},
    // Alive, but never any input past the first frames: the host waits five seconds at most.
    {"NeverAnyNewInput", [] { return SomeInputs(); }, "The other player stopped answering.", 7500},
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostilePeer : public testing::TestWithParam<HostileCase> {
  protected:
    std::string Path(const std::string& name) const {
        return testing::TempDir() + "hostile-" + GetParam().name + "-" + name;
    }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

pid_t StartHost(const std::string& scenario, const std::string& out, const std::string& err) {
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

// The host's exit status, or -1 when it had not exited by `untilMs` (it is then killed).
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

// The peer, on ENet itself: unlike the game's own link it lets the opening leave in the same
// datagram as the acknowledgement of the connection, so both reach the host at once.
class RawPeer {
  public:
    RawPeer() {
        enet_initialize();
        host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    }
    ~RawPeer() {
        if (host_) enet_host_destroy(host_);
    }
    bool Connect(uint16_t port, int64_t untilMs) {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        while (host_ && net::SteadyMilliseconds() < untilMs) {
            peer_ = enet_host_connect(host_, &address, 2, net::kProtocolVersion);
            ENetEvent event;
            if (enet_host_service(host_, &event, 1000) > 0 &&
                event.type == ENET_EVENT_TYPE_CONNECT) {
                return true;
            }
            enet_peer_reset(peer_);
        }
        return false;
    }
    void Send(const Bytes& bytes, bool reliable) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer_, reliable ? 0 : 1, packet) != 0) enet_packet_destroy(packet);
    }
    // True when a welcome arrived meanwhile.
    bool Service(int waitMs) {
        bool welcomed = false;
        ENetEvent event;
        int wait = waitMs;
        while (enet_host_service(host_, &event, enet_uint32(wait)) > 0) {
            wait = 0;
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            const auto packet = net::Decode(event.packet->data, event.packet->dataLength);
            if (packet && std::holds_alternative<net::Welcome>(*packet)) welcomed = true;
            enet_packet_destroy(event.packet);
        }
        return welcomed;
    }

  private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

TEST_P(HostilePeer, EndsTheHostsSessionAndNothingElse) {
    const HostileCase& c = GetParam();
    // A port of this case's own: the parameter is a copy, so the case is found by its name.
    unsigned index = 0;
    while (std::string_view(kCases[index].name) != c.name) ++index;
    const uint16_t port = uint16_t(21000 + (unsigned(getpid()) * 7 + index * 131) % 30000);
    const std::string scenario = Path("host.txt");
    std::ofstream(scenario) << "net host " << port << "\ntrace screens\nframes 100000\n";
    const pid_t host = StartHost(scenario, Path("out.txt"), Path("err.txt"));
    ASSERT_GT(host, 0);

    RawPeer peer;
    // The host needs a moment to open its port.
    ASSERT_TRUE(peer.Connect(port, net::SteadyMilliseconds() + 5000));
    net::Hello hello;
    hello.build = net::BuildFingerprint();
    hello.assets = net::AssetsFingerprint();
    hello.maths = net::MathsFingerprint();
    peer.Send(net::Encode(hello), true);
    bool welcomed = false;
    for (int i = 0; i < 100 && !welcomed; ++i) welcomed = peer.Service(20);
    if (!welcomed) WaitForExit(host, net::SteadyMilliseconds() + 6000);
    ASSERT_TRUE(welcomed) << "the host never welcomed a joiner that spoke at once: "
                          << ReadAll(Path("err.txt"));

    const int64_t until = net::SteadyMilliseconds() + c.withinMs;
    int status = -1;
    while (net::SteadyMilliseconds() < until) {
        peer.Send(c.packet(), false);
        peer.Service(15);
        int raw = 0;
        if (waitpid(host, &raw, WNOHANG) == host) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
            break;
        }
    }
    if (status == -1) status = WaitForExit(host, net::SteadyMilliseconds());
    EXPECT_EQ(status, 4) << "-1: still running after " << c.withinMs << " ms; -2: crashed";
    EXPECT_NE(ReadAll(Path("err.txt")).find(c.message), std::string::npos)
        << ReadAll(Path("err.txt"));
    // The last screen traced is the title.
    std::string screens = ReadAll(Path("out.txt"));
    while (!screens.empty() && screens.back() == '\n') screens.pop_back();
    EXPECT_NE(screens.substr(screens.rfind('\n') + 1).find("\"screen\":\"title\""),
              std::string::npos)
        << screens;
}

INSTANTIATE_TEST_SUITE_P(Packets, HostilePeer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
