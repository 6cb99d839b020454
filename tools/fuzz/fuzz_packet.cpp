// libFuzzer target over the packets of online play: whatever arrives from the network is
// decoded and checked before use. A packet that decodes must encode back to the same bytes
// (nothing is read that the checks did not see) and pass the frame window check without harm.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<net::Packet> packet = net::Decode(data, size, &error);
    if (!packet) return 0;
    const std::vector<uint8_t> again = net::Encode(*packet);
    // A refusal is read in any version and written in ours: the rest of it must agree, but for
    // the first version's copy of its version after the reason, which ours leaves out.
    const bool refusal = std::holds_alternative<net::Refuse>(*packet);
    const size_t from = refusal ? 3 : 0;
    const size_t dropped = refusal && data[2] == 1 ? 1 : 0;
    if (again.size() + dropped != size ||
        !std::equal(again.begin() + from, again.end(), data + from)) {
        __builtin_trap();
    }
    for (uint32_t settled : {0u, 1u, 599u, 600u, 100000u, 0xffffffffu}) {
        net::InWindow(*packet, settled);
    }
    return 0;
}
