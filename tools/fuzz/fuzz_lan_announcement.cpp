// libFuzzer target over LAN-game announcements, as they arrive from anyone on the local
// network: whatever decodes must encode back to the same bytes (nothing is read that the checks
// did not see), and a list that hears every input, each from a sender of its own, stays
// bounded and holds only names it could announce again.
#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/meeting/lan_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto announcement = net::DecodeLanAnnouncement(data, size)) {
        const std::vector<uint8_t> again = net::EncodeLanAnnouncement(*announcement);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
            __builtin_trap();
        }
    }
    static net::LanFinder finder;
    static uint32_t sender = 0x0a000001;  // 10.0.0.1, then one address more per input
    static int64_t now = 0;
    net::Address from;
    auto& four = reinterpret_cast<sockaddr_in&>(from.storage);
    four.sin_family = AF_INET;
    four.sin_port = htons(40000);
    four.sin_addr.s_addr = htonl(sender++);
    from.length = sizeof four;
    finder.Hear(data, size, from, now);
    now += 100;
    finder.Service(now);
    if (finder.Games().size() > net::kLanGamesMax) __builtin_trap();
    for (const net::LanGame& game : finder.Games()) {
        if (net::EncodeLanAnnouncement({game.build, 1, game.name}).empty()) __builtin_trap();
    }
    return 0;
}
