/*
 * Passes sends straight through to the inner datagrams, while reads hand out one stored datagram
 * first and then filter what arrives.
 */
#include "net/meeting/met_datagrams.h"

#include "net/meeting/probes.h"

namespace net {

MetDatagrams::MetDatagrams(std::unique_ptr<Datagrams> inner, std::optional<Address> lobby,
                           std::optional<HeldDatagram> first)
    : inner_(std::move(inner)), lobby_(std::move(lobby)), first_(std::move(first)) {}

void MetDatagrams::SendTo(const Address& to, const std::vector<uint8_t>& bytes) {
    inner_->SendTo(to, bytes);
}

std::optional<std::vector<uint8_t>> MetDatagrams::Receive(Address& from) {
    if (first_) {
        from = first_->from;
        std::vector<uint8_t> bytes = std::move(first_->bytes);
        // Moving the bytes out leaves the optional engaged, so without this the next call would
        // return the same sender again.
        first_.reset();
        return bytes;
    }
    // Bounded, so that a flood of leftovers cannot hold the frame up: the rest waits for the
    // next read.
    for (int skipped = 0; skipped < 64; ++skipped) {
        std::optional<std::vector<uint8_t>> bytes = inner_->Receive(from);
        if (!bytes) return std::nullopt;
        if (LooksLikeProbe(bytes->data(), bytes->size())) continue;
        if (lobby_ && from == *lobby_) continue;
        return bytes;
    }
    return std::nullopt;
}

void MetDatagrams::WaitReadable(int ms) {
    // The held datagram is not in the socket, so waiting there could delay what Receive can return
    // at once.
    if (first_) return;
    inner_->WaitReadable(ms);
}

}  // namespace net
