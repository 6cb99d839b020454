// The link's datagrams without a socket: what one side seals only the other opens, any change
// of a byte is refused, sequence numbers never count twice, and the addresses players type.
#include <gtest/gtest.h>

#include "net/datagram.h"
#include "net/udp_socket.h"

namespace {

struct Pair {
    net::SessionKeys joiner;
    net::SessionKeys host;
    net::PublicKey joinerKey;
};

Pair Agreed() {
    const net::KeyPair j = net::KeyPair::Fresh();
    const net::KeyPair h = net::KeyPair::Fresh();
    Pair p;
    EXPECT_TRUE(net::JoinerKeys(j, h.publicKey, p.joiner));
    EXPECT_TRUE(net::HostKeys(h, j.publicKey, p.host));
    p.joinerKey = j.publicKey;
    return p;
}

TEST(NetDatagram, WhatOneSideSealsOnlyTheOtherOpensAndEveryByteCounts) {
    const Pair p = Agreed();
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> toHost = net::Seal(p.joiner, 7, payload);
    EXPECT_EQ(net::SequenceOf(toHost.data(), toHost.size()), 7u);
    EXPECT_EQ(net::Unseal(p.host, toHost.data(), toHost.size()), payload);
    EXPECT_EQ(net::Unseal(p.joiner, toHost.data(), toHost.size()), std::nullopt);  // own way
    const std::vector<uint8_t> first = net::SealFirst(p.joiner, p.joinerKey, 8, payload);
    EXPECT_EQ(net::FirstSealedKey(first.data(), first.size()), p.joinerKey);
    EXPECT_EQ(net::Unseal(p.host, first.data(), first.size()), payload);
    // Every byte, the kind, the key named and the sequence number included, is checked.
    for (const std::vector<uint8_t>& sealed : {toHost, first}) {
        for (size_t i = 2; i < sealed.size(); ++i) {
            std::vector<uint8_t> spoilt = sealed;
            spoilt[i] ^= 0x01;
            EXPECT_EQ(net::Unseal(p.host, spoilt.data(), spoilt.size()), std::nullopt) << i;
        }
        std::vector<uint8_t> cut(sealed.begin(), sealed.end() - 1);
        EXPECT_EQ(net::Unseal(p.host, cut.data(), cut.size()), std::nullopt);
    }
    // Another session's keys open nothing of this one.
    const Pair other = Agreed();
    EXPECT_EQ(net::Unseal(other.host, toHost.data(), toHost.size()), std::nullopt);
}

TEST(NetDatagram, ASequenceNumberCountsOnceAndTheWindowMovesOn) {
    net::ReplayWindow w;
    EXPECT_FALSE(w.Fresh(0));  // numbers start at 1
    for (uint64_t n : {1, 2, 5, 3}) {
        EXPECT_TRUE(w.Fresh(n)) << n;
        w.Mark(n);
        EXPECT_FALSE(w.Fresh(n)) << n;
    }
    EXPECT_TRUE(w.Fresh(4));  // late but never seen
    w.Mark(100);
    EXPECT_TRUE(w.Fresh(37));   // 63 behind: still in the window
    EXPECT_FALSE(w.Fresh(36));  // 64 behind: below it, refused as a replay would be
    EXPECT_FALSE(w.Fresh(4));
}

TEST(NetAddress, WhatPlayersTypeToJoin) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    };
    const Case cases[] = {
        {"example.org", true, "example.org", 7650},
        {"192.168.1.5:7000", true, "192.168.1.5", 7000},
        {"::1", true, "::1", 7650},  // a bare IPv6 address has no port
        {"2001:db8::5", true, "2001:db8::5", 7650},
        {"[::1]", true, "::1", 7650},
        {"[::1]:7651", true, "::1", 7651},
        {"[::1]7651", false, "", 0},
        {"[::1", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:", false, "", 0},
        {":7650", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 7650;
        EXPECT_EQ(net::SplitHostPort(c.text, host, port), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

}  // namespace
