// libFuzzer target over what the relay's server (or anyone using its address) sends the game:
// a message that reads must have every attribute inside its bytes, and its attributes read or
// are refused without reading past them; the TURN client, waiting on an allocation and a
// permission, takes the datagram as the answer to either (its transaction put in) and stays
// in a state it can leave.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/meeting/stun_message.h"
#include "net/meeting/turn_client.h"

namespace {

net::Address Server() {
    net::Address a;
    auto& four = reinterpret_cast<sockaddr_in&>(a.storage);
    four.sin_family = AF_INET;
    four.sin_port = htons(3478);
    four.sin_addr.s_addr = htonl(0xC6336401);  // 198.51.100.1
    a.length = sizeof four;
    return a;
}

// The client's requests and the relay's 401: an allocation signed, then waiting.
void Challenge(net::TurnClient& client, int64_t now) {
    for (const auto& bytes : client.TakeOutgoing()) {
        const auto request = net::stun::Read(bytes.data(), bytes.size());
        if (!request) __builtin_trap();
        net::stun::Writer w(request->method, net::stun::Class::Error, request->id);
        w.AddErrorCode(401, "Unauthorized").Add(net::stun::kRealm, "skyduel");
        w.Add(net::stun::kNonce, "n");
        const auto answer = w.Bytes();
        client.Receive(answer.data(), answer.size(), now);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto m = net::stun::Read(data, size)) {
        if (m->bytes.size() != size) __builtin_trap();
        for (const net::stun::Attribute& a : m->attributes) {
            if (a.at + a.length > m->bytes.size()) __builtin_trap();
            net::stun::ReadXorAddress(*m, a);
            net::stun::ReadU32(*m, a);
            if (const auto code = net::stun::ReadErrorCode(*m, a)) {
                if (*code < 300 || *code > 699) __builtin_trap();
            }
        }
        net::stun::IntegrityHolds(*m, "key");
    }
    net::TurnClient client({Server(), "1700001800:K7QM2Xh", "password"});
    client.Allocate(0);
    Challenge(client, 0);
    const auto waiting = client.TakeOutgoing();
    if (waiting.size() != 1) __builtin_trap();
    std::vector<uint8_t> answer(data, data + size);
    if (answer.size() >= net::stun::kHeaderSize) {
        std::copy(waiting[0].begin() + 8, waiting[0].begin() + 20, answer.begin() + 8);
    }
    client.Receive(answer.data(), answer.size(), 1);
    client.Service(100000);
    if (client.State() == net::TurnState::Allocated && !client.RelayedAddress()) __builtin_trap();
    return 0;
}
