// Watching by room code. The host's spectators' socket shows its game to the lobby under the
// room's code (ShowRoom, again every second while the game runs: the lobby forgets a showing
// that is not repeated), and when the lobby says a spectator is coming, sends the spectator's
// public address a datagram of few hops: it opens this side's router toward the spectator and
// dies before the spectator's, so the spectator's opening, which follows, is let in. The
// spectator asks the lobby where room CODE is watched and gets the socket's addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lobby/lobby_message.h"
#include "net/meeting/lobby_client.h"
#include "net/udp_socket.h"

namespace net {

// A Datagrams over a socket that another owns (the spectators' socket, the spectator's own).
class BorrowedDatagrams : public Datagrams {
  public:
    explicit BorrowedDatagrams(UdpSocket& socket) : socket_(socket) {}
    void SendTo(const Address& to, const std::vector<uint8_t>& bytes) override {
        socket_.SendTo(to, bytes);
    }
    std::optional<std::vector<uint8_t>> Receive(Address& from) override {
        return socket_.Receive(from);
    }
    void WaitReadable(int ms) override { socket_.WaitReadable(ms); }

  private:
    UdpSocket& socket_;
};

// The host's side.
class RoomShowing {
  public:
    // Starts showing room `code` at `lobby` ("HOST:PORT") from `socket`; false, with words in
    // `error`, when the code is not one or the lobby's name does not resolve for the socket.
    bool Start(UdpSocket& socket, const std::string& lobby, const std::string& code, int punchTtl,
               std::string& error);
    // A datagram that arrived on the socket: true when it was the lobby's (taken here).
    bool Take(const Address& from, const std::vector<uint8_t>& bytes);
    void Service(int64_t nowMs);
    // The lobby is told that spectators are no longer sent here.
    void Stop();
    bool Shown() const { return shown_; }

  private:
    UdpSocket* socket_ = nullptr;
    std::optional<BorrowedDatagrams> datagrams_;
    std::optional<LobbyClient> client_;
    std::string code_;
    int punchTtl_ = 2;
    bool shown_ = false;
    bool refused_ = false;
    int64_t secondStarted_ = 0;
    int openingsThisSecond_ = 0;
};

// The spectator's side.
// The address to watch at: the watch socket's own on the host's network when this spectator
// is behind the same router (the lobby saw the same public address for both), else the public
// one; none when neither is one this socket can reach.
std::optional<Address> WatchAddressOf(const lobby::Watchable& watchable, int socketFamily);
// Words for the lobby's refusal of WatchRoom.
std::string WatchRefusalWords(lobby::Reason reason, const std::string& code);

}  // namespace net
