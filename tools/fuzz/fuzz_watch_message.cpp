// libFuzzer target over the spectators' messages once opened (and the spectator's opening,
// which arrives in the clear, and the game as it stands that a late spectator puts together
// from its parts): whatever decodes must encode back to the same bytes, so nothing is read
// that the checks did not see.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/watch_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto message = net::DecodeWatchMessage(data, size)) {
        const std::vector<uint8_t> again = net::EncodeWatchMessage(*message);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
            __builtin_trap();
        }
    }
    if (const auto request = net::DecodeWatchRequest(data, size)) {
        const std::vector<uint8_t> again = net::EncodeWatchRequest(*request);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
            __builtin_trap();
        }
    }
    if (const auto state = net::DecodeWatchState(std::vector<uint8_t>(data, data + size))) {
        const std::vector<uint8_t> again = net::EncodeWatchState(*state);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
            __builtin_trap();
        }
    }
    return 0;
}
