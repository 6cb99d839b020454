#include "net/meeting/relayed_datagrams.h"

#include <algorithm>
#include <limits>

#include "net/link.h"

namespace net {
namespace {

// The relay's own datagrams read in one Receive before it gives the caller a turn: a server
// flooding the game with answers cannot hold the frame loop.
constexpr int kServerDatagramsPerReceive = 32;
// Peers sent to through the relay: a game has one; a permitted address sending from ever new
// ports cannot grow the list past this (the oldest goes).
constexpr size_t kMaxRelayedPeers = 16;

}  // namespace

RelayedDatagrams::RelayedDatagrams(UdpSocket socket, std::function<int64_t()> nowMs,
                                   TurnTimings timings)
    : socket_(std::move(socket)), nowMs_(std::move(nowMs)), timings_(timings) {
    if (!nowMs_) nowMs_ = SteadyMilliseconds;
}

RelayedDatagrams::~RelayedDatagrams() {
    Release();
}

int64_t RelayedDatagrams::Now() const {
    return nowMs_();
}

void RelayedDatagrams::Allocate(const TurnAccount& account) {
    // A new account (or the first) is a new client; the same one after a failure starts over.
    if (!turn_ || !SameEndpoint(turn_->Account().server, account.server) ||
        turn_->Account().username != account.username || turn_->State() == TurnState::Released) {
        if (turn_) turn_->Release(Now());
        Flush();
        turn_.emplace(account, timings_);
        for (const Address& peer : permits_) turn_->Permit(peer, Now());
    }
    turn_->Allocate(Now());
    Flush();
}

TurnState RelayedDatagrams::State() const {
    return turn_ ? turn_->State() : TurnState::Idle;
}

std::string RelayedDatagrams::FailureText() const {
    return turn_ ? turn_->FailureText() : std::string();
}

std::optional<Address> RelayedDatagrams::RelayedAddress() const {
    return turn_ ? turn_->RelayedAddress() : std::nullopt;
}

std::optional<Address> RelayedDatagrams::MappedAddress() const {
    return turn_ ? turn_->MappedAddress() : std::nullopt;
}

void RelayedDatagrams::Permit(const Address& peer) {
    // Kept for an allocation asked for later (or again).
    if (std::none_of(permits_.begin(), permits_.end(),
                     [&](const Address& a) { return SameHost(a, peer); })) {
        permits_.push_back(peer);
    }
    if (!turn_) return;
    turn_->Permit(peer, Now());
    Flush();
}

PermissionState RelayedDatagrams::Permission(const Address& peer) const {
    return turn_ ? turn_->Permission(peer) : PermissionState::None;
}

void RelayedDatagrams::Relay(const Address& peer, bool throughRelay) {
    const auto it = std::find_if(relayedPeers_.begin(), relayedPeers_.end(),
                                 [&](const Address& a) { return SameEndpoint(a, peer); });
    if (throughRelay && it == relayedPeers_.end()) {
        if (relayedPeers_.size() == kMaxRelayedPeers) relayedPeers_.erase(relayedPeers_.begin());
        relayedPeers_.push_back(peer);
    }
    if (!throughRelay && it != relayedPeers_.end()) relayedPeers_.erase(it);
}

bool RelayedDatagrams::Relayed(const Address& peer) const {
    return std::any_of(relayedPeers_.begin(), relayedPeers_.end(),
                       [&](const Address& a) { return SameEndpoint(a, peer); });
}

void RelayedDatagrams::Release() {
    if (!turn_) return;
    turn_->Release(Now());
    Flush();
}

void RelayedDatagrams::Service() {
    if (!turn_) return;
    const int64_t now = Now();
    if (now >= turn_->NextDueMs()) turn_->Service(now);
    Flush();
}

void RelayedDatagrams::Flush() {
    if (!turn_) return;
    const Address server = ForFamily(turn_->Account().server, socket_.Family());
    for (const std::vector<uint8_t>& bytes : turn_->TakeOutgoing()) socket_.SendTo(server, bytes);
}

bool RelayedDatagrams::FromServer(const Address& from) const {
    return turn_ && SameEndpoint(from, turn_->Account().server);
}

void RelayedDatagrams::SendTo(const Address& to, const std::vector<uint8_t>& bytes) {
    if (turn_ && turn_->State() == TurnState::Allocated && Relayed(to)) {
        const std::vector<uint8_t> wrapped = turn_->Wrap(to, bytes);
        if (!wrapped.empty()) {
            socket_.SendTo(ForFamily(turn_->Account().server, socket_.Family()), wrapped);
        }
        return;
    }
    socket_.SendTo(ForFamily(to, socket_.Family()), bytes);
}

std::optional<std::vector<uint8_t>> RelayedDatagrams::Receive(Address& from) {
    Service();
    for (int n = 0; n < kServerDatagramsPerReceive; ++n) {
        std::optional<std::vector<uint8_t>> bytes = socket_.Receive(from);
        if (!bytes) return std::nullopt;
        if (!FromServer(from)) {
            lastRelayed_ = false;
            return bytes;
        }
        std::optional<TurnClient::Relayed> relayed =
            turn_->Receive(bytes->data(), bytes->size(), Now());
        Flush();
        if (relayed) {
            // Handed on as a datagram straight from the peer would be, in the socket's family.
            from = ForFamily(relayed->peer, socket_.Family());
            Relay(from, true);
            lastRelayed_ = true;
            return std::move(relayed->bytes);
        }
    }
    return std::nullopt;
}

void RelayedDatagrams::WaitReadable(int ms) {
    int64_t wait = std::max(ms, 0);
    if (turn_) {
        const int64_t due = turn_->NextDueMs();
        if (due != std::numeric_limits<int64_t>::max()) {
            wait = std::clamp<int64_t>(due - Now(), 0, wait);
        }
    }
    socket_.WaitReadable(int(wait));
    Service();
}

}  // namespace net
