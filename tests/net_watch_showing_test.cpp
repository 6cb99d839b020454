// Watching by room code, the spectator's choice of where to ask: the watch socket's own address
// on the host's network when the lobby saw both behind one public address, else its public one.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "lobby/lobby_message.h"
#include "net/watch_showing.h"

namespace {

lobby::Address At(const char* text) {
    return *lobby::ParseAddress(text);
}

TEST(NetWatchShowing, TheSpectatorAsksWhereItCanReach) {
    const struct {
        const char* what;
        const char* hostPublic;
        const char* hostPrivate;  // "" : the host could not tell
        const char* yourPublic;
        const char* expected;
    } cases[] = {
        {"behind another router", "203.0.113.5:7651", "192.168.1.20:7651", "198.51.100.7:40000",
         "203.0.113.5:7651"},
        {"behind the host's router", "203.0.113.5:7651", "192.168.1.20:7651", "203.0.113.5:40000",
         "192.168.1.20:7651"},
        {"behind the host's router, its own address unknown", "203.0.113.5:7651", "",
         "203.0.113.5:40000", "203.0.113.5:7651"},
    };
    for (const auto& c : cases) {
        lobby::Watchable watchable;
        watchable.hostPublic = At(c.hostPublic);
        if (*c.hostPrivate) watchable.hostPrivate = At(c.hostPrivate);
        watchable.yourPublic = At(c.yourPublic);
        const auto to = net::WatchAddressOf(watchable, AF_INET);
        ASSERT_TRUE(to) << c.what;
        EXPECT_EQ(lobby::AddressText(net::LobbyAddressOf(*to)), c.expected) << c.what;
    }
    // An IPv6 host is out of an IPv4 socket's reach.
    lobby::Watchable v6;
    v6.hostPublic = At("[2001:db8::5]:7651");
    v6.yourPublic = At("198.51.100.7:40000");
    EXPECT_FALSE(net::WatchAddressOf(v6, AF_INET));
}

}  // namespace
