// LAN games: the announcement's bytes, every malformed one refused, the list a finder keeps (by
// sender and port, games of another build marked, the silent ones forgotten, a bounded length),
// a finder's own socket, and the simulator's `net lan` / `net announce` lines.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/meeting/lan_discovery.h"
#include "replay/scenario.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// "SKYDUEL LAN", version 1, build 0x0102030405060708, port 7650 (0x1de2), the name "den".
std::vector<uint8_t> DenAt7650() {
    // Spelt out by hand instead of through the encoder, so the encoder and the decoder are both
    // held to the same fixed bytes. Numbers go high byte first: 7650 is 0x1d * 256 + 0xe2 = 7424 +
    // 226. The last 3 is the length of the name.
    std::vector<uint8_t> b = Bytes("SKYDUEL LAN");
    for (uint8_t byte : {1, 1, 2, 3, 4, 5, 6, 7, 8, 0x1d, 0xe2, 3}) b.push_back(byte);
    for (uint8_t byte : Bytes("den")) b.push_back(byte);
    return b;
}

// An IPv4 address in the form the socket calls take, with the port in network order. The length
// has to be set as well, since sendto is given it below.
net::Address V4(const char* ip, uint16_t port) {
    net::Address a;
    auto& four = reinterpret_cast<sockaddr_in&>(a.storage);
    four.sin_family = AF_INET;
    four.sin_port = htons(port);
    inet_pton(AF_INET, ip, &four.sin_addr);
    a.length = sizeof four;
    return a;
}

TEST(LanAnnouncement, ItsBytesAreTheMagicVersionBuildPortAndName) {
    const std::vector<uint8_t> expected = DenAt7650();
    EXPECT_EQ(net::EncodeLanAnnouncement({0x0102030405060708ull, 7650, "den"}), expected);
    const auto decoded = net::DecodeLanAnnouncement(expected.data(), expected.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->build, 0x0102030405060708ull);
    EXPECT_EQ(decoded->port, 7650);
    EXPECT_EQ(decoded->name, "den");
    // The longest name there is, and the extremes of what a name may hold.
    const std::string longest = " ~" + std::string(22, 'x');
    const std::vector<uint8_t> full = net::EncodeLanAnnouncement({1, 65535, longest});
    EXPECT_EQ(full.size(), 23u + 24u);  // 23 bytes before the name
    const auto back = net::DecodeLanAnnouncement(full.data(), full.size());
    ASSERT_TRUE(back);
    // The leading space survives the round trip: trimming is done by LanDisplayName, not by the
    // decoder.
    EXPECT_EQ(back->name, longest);
    EXPECT_EQ(back->port, 65535);
}

TEST(LanAnnouncement, EveryMalformedDatagramIsRefused) {
    const std::vector<uint8_t> good = DenAt7650();
    // Offsets in the datagram: the magic takes 0 to 10, the version 11, the build 12 to 19, the
    // port 20 and 21, the name's length 22, and the name starts at 23.
    const size_t kVersion = 11, kPortHigh = 20, kPortLow = 21, kNameLength = 22, kName = 23;
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    std::vector<uint8_t> longer = good;
    longer.push_back('!');
    // The length byte and the 25 characters agree, so it is the limit of 24 that refuses this one.
    // In the same way the empty name below is consistent with its length of 0.
    std::vector<uint8_t> overLongName(good.begin(), good.begin() + kName);
    overLongName[kNameLength] = 25;
    for (int i = 0; i < 25; ++i) overLongName.push_back('a');
    std::vector<uint8_t> noName(good.begin(), good.begin() + kName);
    noName[kNameLength] = 0;
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[10] = 'M';  // "SKYDUEL LAM"
    // Clearing the high byte alone would leave 0x00e2, which is port 226 and not 0, so both bytes
    // are cleared.
    std::vector<uint8_t> portZero = with(kPortHigh, 0);
    portZero[kPortLow] = 0;
    std::vector<uint8_t> lowerMagic = good;
    lowerMagic[0] = 's';

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"the magic alone", Bytes("SKYDUEL LAN")},
        {"cut before the name length", cut(kNameLength)},
        {"cut inside the name", cut(good.size() - 1)},
        {"a byte after the name", longer},
        {"wrong magic", wrongMagic},
        {"magic in lower case", lowerMagic},
        {"version 0", with(kVersion, 0)},
        {"version 2", with(kVersion, 2)},
        {"port 0", portZero},
        {"a name of 25 characters", overLongName},
        {"an empty name", noName},
        {"a control character in the name", with(kName + 1, 0x07)},
        {"a tab in the name", with(kName, '\t')},
        {"DEL in the name", with(kName, 0x7f)},
        {"a byte past ASCII in the name", with(kName + 2, 0xc3)},
        {"the name length says more than there is", with(kNameLength, 4)},
        {"the name length says less than there is", with(kNameLength, 2)},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(net::DecodeLanAnnouncement(bytes.data(), bytes.size())) << what;
    }
    EXPECT_FALSE(net::DecodeLanAnnouncement(nullptr, 0));
    // What cannot be read is not sent either.
    EXPECT_TRUE(net::EncodeLanAnnouncement({1, 0, "den"}).empty());
    // The encoder refuses by returning no bytes, so a caller can tell a refusal by the empty
    // vector.
    EXPECT_TRUE(net::EncodeLanAnnouncement({1, 7650, std::string(25, 'a')}).empty());
    EXPECT_TRUE(net::EncodeLanAnnouncement({1, 7650, "d\ten"}).empty());
    EXPECT_TRUE(net::EncodeLanAnnouncement({1, 7650, ""}).empty());
}

TEST(LanAnnouncement, AMachineNameIsShownByItsPrintableCharactersCutTo24) {
    // The case with control characters is split into two literals because a hex escape takes in
    // every hex digit that follows it: without the split the c would become part of the escape
    // before it.
    const std::pair<std::string, std::string> cases[] = {
        {"den", "den"},
        {"living-room-pc.example.lan", "living-room-pc.example.l"},  // 26 -> the first 24
        {"a\tb\x01"
         "c\x7f",
         "abc"},
        {"Caf\xc3\xa9-PC", "Caf-PC"},  // bytes past ASCII left out
        {"  attic  ", "attic"},
        {"", "Skyduel game"},
        {"\x01\x02", "Skyduel game"},
        {"   ", "Skyduel game"},
    };
    for (const auto& [machine, shown] : cases) {
        EXPECT_EQ(net::LanDisplayName(machine), shown) << machine;
    }
    // The name of the machine running the test is not known here, so its bounds are checked
    // instead: not empty, and no longer than an announcement can carry.
    const std::string own = net::LanMachineName();
    EXPECT_FALSE(own.empty());
    EXPECT_LE(own.size(), net::kLanNameMax);
}

// Announcements are handed straight to the finder with a sender and a time chosen by the test, so
// expiry is checked to the millisecond without waiting. The finder's own socket is read in the
// fixture's last test.
class LanList : public ::testing::Test {
  protected:
    static constexpr uint64_t kOwnBuild = 0x5eed;
    void Hear(const char* ip, uint16_t fromPort, uint16_t gamePort, const std::string& name,
              int64_t at, uint64_t build = kOwnBuild) {
        const std::vector<uint8_t> b = net::EncodeLanAnnouncement({build, gamePort, name});
        ASSERT_FALSE(b.empty());
        finder.Hear(b.data(), b.size(), V4(ip, fromPort), at);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const net::LanGame& g : finder.Games()) {
            shown.push_back(g.name + "@" + g.addressText + (g.otherVersion ? " other" : ""));
        }
        return shown;
    }
    // Port 0 lets the system pick a free port, which Port() then gives back, so the tests need no
    // fixed one. The build given here is the one a heard game is compared with before it is marked
    // as another version.
    void SetUp() override { ASSERT_TRUE(finder.Start(nullptr, 0, kOwnBuild)); }
    net::LanFinder finder;
};

// A game is identified by the sender's IP address and the announced port; the port it was sent
// from plays no part. The third announcement matches the first, so it renames that entry in place,
// while port 7700 from the same machine adds an entry.
TEST_F(LanList, AGameIsTheSendersAddressWithTheAnnouncedPortOncePerPort) {
    Hear("192.168.1.20", 40001, 7650, "den", 0);
    Hear("192.168.1.30", 40002, 7650, "attic", 100, 0x01d);
    Hear("192.168.1.20", 40001, 7650, "den again", 200);  // the same game, heard again
    Hear("192.168.1.20", 40003, 7700, "den", 300);        // a second game on that machine
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"den again@192.168.1.20:7650",
                                        "attic@192.168.1.30:7650 other", "den@192.168.1.20:7700"}));
    EXPECT_EQ(finder.Games()[0].address, V4("192.168.1.20", 7650));
    EXPECT_EQ(finder.Games()[1].build, 0x01du);
}

TEST_F(LanList, AGameNotHeardForThreeSecondsIsGone) {
    Hear("10.0.0.5", 5000, 7650, "den", 1000);
    Hear("10.0.0.6", 5000, 7650, "attic", 2500);
    finder.Service(4000);  // den heard 3.0 s ago: still there
    EXPECT_EQ(finder.Games().size(), 2u);
    finder.Service(4001);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"attic@10.0.0.6:7650"}));
    Hear("10.0.0.5", 5000, 7650, "den", 4500);  // back: listed after the others
    // Attic was last heard at 2500, 3001 ms ago, and goes; den, heard again at 4500, is 1001 ms
    // old and stays.
    finder.Service(5501);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"den@10.0.0.5:7650"}));
}

TEST_F(LanList, AFullListKeepsItsGamesAndRefusesImpossibleSenders) {
    for (int i = 0; i < int(net::kLanGamesMax); ++i) {
        const std::string ip = "10.1.0." + std::to_string(i + 1);
        Hear(ip.c_str(), 5000, 7650, "g" + std::to_string(i), 0);
    }
    // The list is full with g0 to g31. A new game is turned away and does not push out one already
    // listed.
    Hear("10.2.0.1", 5000, 7650, "one too many", 10);
    ASSERT_EQ(finder.Games().size(), net::kLanGamesMax);
    EXPECT_EQ(finder.Games().back().name, "g31");
    Hear("10.1.0.1", 5000, 7650, "still listed", 20);  // a listed game goes on being heard
    EXPECT_EQ(finder.Games().front().name, "still listed");

    // A finder of its own, since the full list would turn away any new game and hide the reason
    // tested here.
    net::LanFinder fresh;
    ASSERT_TRUE(fresh.Start(nullptr, 0, kOwnBuild));
    const std::vector<uint8_t> b = net::EncodeLanAnnouncement({kOwnBuild, 7650, "x"});
    // The unspecified address, the broadcast address and two multicast addresses cannot be a
    // machine to join. With the IPv6 sender below they make the 5 counted as ignored.
    for (const char* ip : {"0.0.0.0", "255.255.255.255", "224.0.0.1", "239.1.2.3"}) {
        fresh.Hear(b.data(), b.size(), V4(ip, 5000), 0);
    }
    net::Address six;
    six.storage.ss_family = AF_INET6;
    six.length = sizeof(sockaddr_in6);
    fresh.Hear(b.data(), b.size(), six, 0);
    EXPECT_TRUE(fresh.Games().empty());
    EXPECT_EQ(fresh.Ignored(), 5);
}

// The finder's own socket: what came is read without waiting, junk and a datagram too big to
// be an announcement counted and left out, the real one listed at its sender's address.
TEST_F(LanList, ItsSocketReadsWhatArrivedWithoutWaiting) {
    finder.Service(0);  // nothing there: returns at once
    EXPECT_TRUE(finder.Games().empty());
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    const net::Address to = V4("127.0.0.1", finder.Port());
    auto send = [&](const std::vector<uint8_t>& b) {
        ASSERT_EQ(sendto(fd, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&to.storage),
                         to.length),
                  ssize_t(b.size()));
    };
    send(Bytes("hello"));
    // A valid announcement padded to 1200 bytes, so its start alone would read well. It names port
    // 7650 and the real one 7651, so the list shows which of them was taken.
    std::vector<uint8_t> huge = net::EncodeLanAnnouncement({kOwnBuild, 7650, "den"});
    huge.resize(1200, 'x');
    send(huge);
    send(net::EncodeLanAnnouncement({kOwnBuild, 7651, "den"}));
    close(fd);
    finder.Service(0);  // a loopback datagram is queued by the time sendto returns
    EXPECT_EQ(Shown(), (std::vector<std::string>{"den@127.0.0.1:7651"}));
    EXPECT_EQ(finder.Ignored(), 2);
}

// ParseScenario gives back something true when it refuses the text, hence ASSERT_FALSE for the
// good scenarios and EXPECT_TRUE for the bad ones.
TEST(LanScenario, NetLanJoinsAndNetAnnounceNeedsAHost) {
    replay::Scenario lan;
    ASSERT_FALSE(replay::ParseScenario("net lan\nframes 10\n", lan));
    EXPECT_EQ(lan.net.role, replay::NetLine::Role::Join);
    EXPECT_TRUE(lan.net.lan);
    EXPECT_FALSE(lan.net.announce);
    replay::Scenario host;
    ASSERT_FALSE(replay::ParseScenario("net host 7650\nnet announce\n", host));
    EXPECT_TRUE(host.net.announce);
    EXPECT_FALSE(host.net.lan);
    replay::Scenario plain;
    ASSERT_FALSE(replay::ParseScenario("net host 7650\n", plain));
    EXPECT_FALSE(plain.net.announce);  // a host is silent unless asked
    // An announcement with no host line, one beside a joiner, an address after lan, and an extra
    // word after announce.
    for (const char* text : {"net announce\nframes 5\n", "net lan\nnet announce\n",
                             "net lan 10.0.0.1\n", "net announce now\nnet host 7650\n"}) {
        replay::Scenario bad;
        EXPECT_TRUE(replay::ParseScenario(text, bad)) << text;
    }
}

}  // namespace
