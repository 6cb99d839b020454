// What a router says is its own external address is believed only when a player on the
// internet could send to it: a router behind another NAT (a carrier's, a second box at home)
// names a private or shared address, and a mapping there opens nothing the other player can
// reach. The router itself is tested in namespaces (tests/port_mapping/router_mapping.sh).
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "net/meeting/port_mapping.h"

namespace {

uint32_t Ip(const char* text) {
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, text, &address), 1) << text;
    return ntohl(address.s_addr);
}

TEST(NetPortMapping, OnlyAddressesTheInternetCanReachAreBelieved) {
    struct Case {
        const char* address;
        bool reachable;
    };
    // Each unusable block at its first and last address, and its neighbours outside it.
    const Case cases[] = {
        {"0.0.0.0", false},         {"0.255.255.255", false},   {"1.0.0.0", true},
        {"9.255.255.255", true},    {"10.0.0.0", false},        {"10.255.255.255", false},
        {"11.0.0.0", true},         {"100.63.255.255", true},   {"100.64.0.0", false},
        {"100.127.255.255", false}, {"100.128.0.0", true},      {"126.255.255.255", true},
        {"127.0.0.1", false},       {"127.255.255.255", false}, {"128.0.0.0", true},
        {"169.253.255.255", true},  {"169.254.0.1", false},     {"169.254.255.255", false},
        {"169.255.0.0", true},      {"172.15.255.255", true},   {"172.16.0.0", false},
        {"172.31.255.255", false},  {"172.32.0.0", true},       {"192.167.255.255", true},
        {"192.168.0.0", false},     {"192.168.255.255", false}, {"192.169.0.0", true},
        {"223.255.255.255", true},  {"224.0.0.1", false},       {"239.255.255.250", false},
        {"240.0.0.1", false},       {"255.255.255.255", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::ReachableFromInternet(Ip(c.address)), c.reachable) << c.address;
    }
}

}  // namespace
