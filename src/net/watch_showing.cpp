#include "net/watch_showing.h"

#include <cstdio>

#include "lobby/room_codes.h"
#include "net/link.h"

namespace net {
namespace {

// What opens the router toward a spectator: nothing a spectator reads (it is dropped there
// like any datagram it cannot open), and it rarely gets that far.
const std::vector<uint8_t> kOpening = {'S', 'W', 0, 0};
// Openings sent a second at most: the lobby's word is forgeable by anyone who can send as the
// lobby, and each costs a datagram.
constexpr int kOpeningsPerSecond = 16;

}  // namespace

bool RoomShowing::Start(UdpSocket& socket, const std::string& lobby, const std::string& code,
                        int punchTtl, std::string& error) {
    const std::optional<lobby::RoomCode> room = lobby::ReadCode(code);
    if (!room) return error = code + " is not a room code", false;
    const std::optional<Address> where = LobbyClient::Find(lobby, socket.Family(), error);
    if (!where) return false;
    socket_ = &socket;
    code_ = code;
    punchTtl_ = punchTtl;
    datagrams_.emplace(socket);
    client_.emplace(*datagrams_, *where, lobby);
    lobby::ShowRoom show;
    show.code = *room;
    show.privateAddress = PrivateAddressToward(*where, socket.LocalPort());
    client_->Ask(show, true, SteadyMilliseconds());
    return true;
}

bool RoomShowing::Take(const Address& from, const std::vector<uint8_t>& bytes) {
    if (!client_ || !(from == client_->Where())) return false;
    const std::optional<lobby::Message> answer = client_->Answer(from, bytes);
    if (!answer) {
        // The lobby's word that a spectator is coming carries the showing's nonce, not an
        // answer's: read it as the lobby's own message.
        const std::optional<lobby::Message> told = lobby::Decode(bytes.data(), bytes.size());
        const auto* coming = told ? std::get_if<lobby::WatcherComing>(&*told) : nullptr;
        if (!coming) return true;
        const std::optional<Address> to =
            SocketAddressOf(coming->spectatorPublic, socket_->Family());
        const int64_t now = SteadyMilliseconds();
        if (now - secondStarted_ >= 1000) {
            secondStarted_ = now;
            openingsThisSecond_ = 0;
        }
        if (!to || ++openingsThisSecond_ > kOpeningsPerSecond) return true;
        socket_->SetTtl(punchTtl_);
        socket_->SendTo(*to, kOpening);
        socket_->SetTtl(0);
        return true;
    }
    if (std::holds_alternative<lobby::Shown>(*answer)) shown_ = true;
    if (const auto* refused = std::get_if<lobby::Refused>(&*answer); refused && !refused_) {
        // The game goes on; spectators can still come by address.
        refused_ = true;
        client_->Stop();
        std::fprintf(stderr, "skyduel: the lobby shows this game to no spectators by its code\n");
    }
    return true;
}

void RoomShowing::Service(int64_t nowMs) {
    if (client_ && !refused_) client_->Service(nowMs);
}

void RoomShowing::Stop() {
    if (client_ && !refused_) client_->Leave();
    client_.reset();
}

std::optional<Address> WatchAddressOf(const lobby::Watchable& watchable, int socketFamily) {
    const bool sameRouter =
        watchable.hostPrivate.Known() && watchable.yourPublic.Known() &&
        watchable.yourPublic.WithoutPort() == watchable.hostPublic.WithoutPort();
    if (sameRouter) {
        if (auto own = SocketAddressOf(watchable.hostPrivate, socketFamily)) return own;
    }
    return SocketAddressOf(watchable.hostPublic, socketFamily);
}

std::string WatchRefusalWords(lobby::Reason reason, const std::string& code) {
    switch (reason) {
        case lobby::Reason::UnknownCode:
        case lobby::Reason::NotWatchable:
            return "Nobody is hosting room " + code + ".";
        case lobby::Reason::TooManyJoins:
            return "Too many codes were tried from this address: wait a minute, then try again.";
        case lobby::Reason::RoomFull:
        case lobby::Reason::TooManyRooms:
        case lobby::Reason::LobbyFull:
            return "The lobby is full: try again in a while.";
    }
    return "The lobby refused.";
}

}  // namespace net
