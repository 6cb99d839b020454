// libFuzzer target over the link's datagrams, as they arrive from anyone: each reader takes
// what it can and refuses the rest without reading past the end. A sealed datagram that opens
// (under the fixed keys the seeds were sealed with) seals again to the same bytes, and its
// sequence number counts once in a replay window.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/datagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const net::SessionKeys keys{};  // all zero: the seeds' keys, both ways
    net::KindOfDatagram(data, size);
    net::ReadConnect(data, size);
    net::ReadAccept(data, size, net::PublicKey{});
    const std::optional<net::PublicKey> named = net::FirstSealedKey(data, size);
    const std::optional<uint64_t> sequence = net::SequenceOf(data, size);
    if (!sequence) return 0;
    net::ReplayWindow window;
    if (window.Fresh(*sequence)) {
        window.Mark(*sequence);
        if (window.Fresh(*sequence)) __builtin_trap();
    }
    const std::optional<std::vector<uint8_t>> payload = net::Unseal(keys, data, size);
    if (!payload) return 0;
    const std::vector<uint8_t> again = named ? net::SealFirst(keys, *named, *sequence, *payload)
                                             : net::Seal(keys, *sequence, *payload);
    if (again != std::vector<uint8_t>(data, data + size)) __builtin_trap();
    return 0;
}
