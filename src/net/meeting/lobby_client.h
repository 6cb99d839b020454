// The game's side of the lobby: what a meeting asks it, sent from the game socket itself (so the
// lobby sees the address the other player must reach), asked again until answered (UDP loses
// some), and only answers to this meeting's own request taken. A room or a quick-match ticket
// is kept by asking again every second; a lobby that stays silent for five seconds is given up
// with words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lobby/lobby_message.h"
#include "net/datagrams.h"

namespace net {

// An address as the lobby writes it (IPv4 inside IPv6 as plain IPv4), and back as this
// socket's family takes it (nullopt: unknown, or IPv6 for an IPv4-only socket).
lobby::Address LobbyAddressOf(const Address& address);
std::optional<Address> SocketAddressOf(const lobby::Address& address, int socketFamily);
// Where this machine reaches `toward` from: its own address on that network, with `port`.
lobby::Address PrivateAddressToward(const Address& toward, uint16_t port);
// An address on a network of its own: loopback, private IPv4, link-local, unique-local IPv6.
bool OnOwnNetwork(const Address& address);

class LobbyClient {
  public:
    static constexpr int64_t kRepeatMs = 250;
    static constexpr int64_t kGiveUpMs = 5000;
    static constexpr int64_t kKeepMs = 1000;

    // `where` is the lobby's "HOST:PORT", for the words; `lobby` its address for this socket.
    LobbyClient(Datagrams& datagrams, const Address& lobby, std::string where);

    // Finds the lobby's address for a socket of `socketFamily`; on failure the words say so.
    static std::optional<Address> Find(const std::string& where, int socketFamily,
                                       std::string& error);

    // Sends `request` (its nonce replaced by this client's) now and again every 250 ms until it
    // is answered; with `keep`, again every second after that too (a room or ticket kept open).
    void Ask(lobby::Message request, bool keep, int64_t nowMs);
    // No more repeats (the lobby has done its part).
    void Stop();
    // Closes this client's room or ticket (sent twice: one may be lost, and no answer comes).
    void Leave();
    void Service(int64_t nowMs);
    // The answer to this client's request when the datagram is one, else nullopt.
    std::optional<lobby::Message> Answer(const Address& from, const std::vector<uint8_t>& bytes);
    bool GaveUp() const { return gaveUp_; }
    // "The lobby at HOST:PORT does not answer."
    std::string NotAnswering() const;
    const Address& Where() const { return lobby_; }

  private:
    void Send(int64_t nowMs);

    Datagrams& datagrams_;
    Address lobby_;
    std::string where_;
    uint32_t nonce_;
    std::vector<uint8_t> request_;
    bool keep_ = false;
    bool asking_ = false;         // waiting for an answer to the latest sending round
    int64_t roundStartedMs_ = 0;  // the first sending the lobby has not answered yet
    int64_t lastSentMs_ = 0;
    bool gaveUp_ = false;
};

}  // namespace net
