// libFuzzer target over the lobby's messages as they arrive from anyone on the internet: a
// message that decodes must encode back to the same bytes (nothing is read that the checks did
// not see), and the lobby given it from a stranger's address must answer only with messages a
// game can read, within the bounds of its tables.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lobby/lobby_message.h"
#include "lobby/lobby_rooms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<lobby::Message> message = lobby::Decode(data, size);
    if (message) {
        const std::vector<uint8_t> again = lobby::Encode(*message);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
            __builtin_trap();
        }
    }
    // The same bytes twice from one address, once from another port of its machine (a host's
    // watch socket) and once from another address, so a room made by the first can be shown
    // by the second's copy and joined or watched by the third's.
    uint8_t next = 0;
    lobby::LobbyLimits limits;
    limits.maxRooms = 4;
    lobby::Lobby lobby(
        limits, [&next] { return next++; },
        lobby::TurnServer{*lobby::ParseAddress("198.51.100.1:3478"), "secret"});
    const lobby::Address a = *lobby::ParseAddress("203.0.113.1:4000");
    const lobby::Address watchSocket = *lobby::ParseAddress("203.0.113.1:4001");
    const lobby::Address b = *lobby::ParseAddress("[2001:db8::2]:5000");
    for (const lobby::Address& from : {a, a, watchSocket, b}) {
        for (const lobby::Outgoing& out : lobby.Receive(from, data, size, 1000, 1700000000)) {
            if (!lobby::Decode(out.bytes.data(), out.bytes.size())) __builtin_trap();
        }
    }
    if (lobby.Rooms() > limits.maxRooms || lobby.Watches() > limits.maxRooms) __builtin_trap();
    return 0;
}
