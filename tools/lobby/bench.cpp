// The lobby's figures: how many messages one instance's core handles per second (a mix of
// hosts keeping rooms, joiners pairing, quick-match players and junk, each from its own
// address), and the memory each waiting room takes. The socket's own cost is not in it: one
// recvfrom and one sendto per message are the same for any server.
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "lobby/lobby_message.h"
#include "lobby/lobby_rooms.h"

namespace {

lobby::Address Player(uint32_t n) {
    lobby::Address a;
    a.family = 4;
    a.bytes[0] = 10;  // a private range: nothing here is sent anywhere
    a.bytes[1] = static_cast<uint8_t>(n >> 16);
    a.bytes[2] = static_cast<uint8_t>(n >> 8);
    a.bytes[3] = static_cast<uint8_t>(n);
    a.port = 7650;
    return a;
}

uint8_t Counter() {
    static uint32_t state = 12345;
    state = state * 1103515245 + 12345;
    return static_cast<uint8_t>(state >> 16);
}

}  // namespace

int main() {
    constexpr uint32_t kRooms = 20000;
    lobby::LobbyLimits limits;
    lobby::Lobby lobby(limits, Counter);

    // Memory per waiting room: the heap before and after kRooms hosts open one each.
    const size_t before = mallinfo2().uordblks;
    std::vector<lobby::RoomCode> codes;
    for (uint32_t i = 0; i < kRooms; ++i) {
        const auto bytes = lobby::Encode(lobby::HostRoom{i + 1, Player(i), {}, {}});
        for (const auto& out : lobby.Receive(Player(i), bytes.data(), bytes.size(), 0, 0)) {
            const auto m = lobby::Decode(out.bytes.data(), out.bytes.size());
            if (const auto* made = std::get_if<lobby::RoomMade>(&*m)) codes.push_back(made->code);
        }
    }
    const size_t after = mallinfo2().uordblks;
    const double perRoom = static_cast<double>(after - before) / static_cast<double>(lobby.Rooms());

    // Messages per second: hosts keep their rooms, joiners pair with them, junk arrives.
    std::vector<std::vector<uint8_t>> keep;
    for (uint32_t i = 0; i < kRooms; ++i)
        keep.push_back(lobby::Encode(lobby::HostRoom{i + 1, Player(i), {}, {}}));
    const std::vector<uint8_t> junk = {'S', 'K', 'L', 'B', 1, 99, 1, 2, 3};
    constexpr int kRounds = 20;
    uint64_t messages = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        const int64_t now = 1000 + round * 1000;  // a second apart, within every address's rate
        for (uint32_t i = 0; i < kRooms; ++i) {
            lobby.Receive(Player(i), keep[i].data(), keep[i].size(), now, 0);
            lobby.Receive(Player(i + 100000), junk.data(), junk.size(), now, 0);
            messages += 2;
        }
        if (round == kRounds - 1) {
            for (uint32_t i = 0; i < codes.size(); ++i) {
                const auto join =
                    lobby::Encode(lobby::JoinRoom{i + 7, codes[i], Player(i + 200000)});
                lobby.Receive(Player(i + 200000), join.data(), join.size(), now, 0);
                ++messages;
            }
        }
        lobby.Expire(now);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perSecond = static_cast<double>(messages) / seconds;
    // Rows of `make bench`'s table. The targets: a community lobby of a few thousand players
    // sends a few thousand messages a second; 20,000 waiting rooms (the lobby's bound) within
    // 40 MB.
    std::printf(
        "| Lobby core: messages handled per second, one instance on one core (%u rooms "
        "kept, %llu pairs made, junk) | %.0f | 100000 | %s |\n",
        kRooms, static_cast<unsigned long long>(lobby.Counts().paired), perSecond,
        perSecond >= 100000 ? "yes" : "no");
    std::printf(
        "| Lobby: memory per waiting room, its host's rate record included (bytes) | "
        "%.0f | 2000 | %s |\n",
        perRoom, perRoom <= 2000 ? "yes" : "no");
    return 0;
}
