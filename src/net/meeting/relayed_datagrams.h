// The game's socket with a TURN relay beside it: datagrams to and from most peers go straight,
// those of a peer met through the relay go inside Send and Data indications. A host whose
// router lets nobody in is reached this way: the joiner sends plain UDP to the relayed address,
// the relay hands it over, and the host's answers go back the same way.
//
//   auto datagrams = std::make_unique<RelayedDatagrams>(std::move(gameSocket));
//   datagrams->Allocate({turnServer, turn.username, turn.password});  // returns at once
//   ... Receive / WaitReadable / Service move it on; once State() == Allocated:
//   datagrams->RelayedAddress();        // what HostRoom tells the lobby as relayAddress
//   datagrams->Permit(joinerPublic);    // on Matched: the relay lets the joiner's IP in
//   ... Receive(from): a datagram through the relay has `from` = the peer's address, and
//       CameThroughRelay() is true; SendTo(that peer) goes back through the relay ...
//   datagrams.reset();                  // the allocation released
//
// Nothing here waits longer than the caller asks: requests and their resends go out as
// Receive, WaitReadable or Service come by (the frame loop reads every frame).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/datagrams.h"
#include "net/meeting/turn_client.h"
#include "net/udp_socket.h"

namespace net {

class RelayedDatagrams : public Datagrams {
  public:
    // `nowMs` is the clock the relay's timers run by (the steady clock unless a test gives one).
    explicit RelayedDatagrams(UdpSocket socket, std::function<int64_t()> nowMs = {},
                              TurnTimings timings = {});
    ~RelayedDatagrams() override;  // releases the allocation
    RelayedDatagrams(const RelayedDatagrams&) = delete;
    RelayedDatagrams& operator=(const RelayedDatagrams&) = delete;

    // Asks the relay for an allocation with the lobby's credentials; returns at once. Asked
    // again after a failure, it starts over.
    void Allocate(const TurnAccount& account);
    TurnState State() const;
    std::string FailureText() const;
    std::optional<Address> RelayedAddress() const;
    // This socket's address as the relay saw it (the router's public address and port).
    std::optional<Address> MappedAddress() const;

    // Lets `peer`'s IP send to the relayed address; kept fresh while the game runs. Asked before
    // Allocate, it is asked for once the allocation is made.
    void Permit(const Address& peer);
    PermissionState Permission(const Address& peer) const;
    // Whether datagrams to `peer` go through the relay. A peer heard through the relay is
    // relayed from then on; this says so before (or takes it back).
    void Relay(const Address& peer, bool throughRelay);
    bool Relayed(const Address& peer) const;
    // Whether the datagram the last Receive handed out came through the relay.
    bool CameThroughRelay() const { return lastRelayed_; }

    // Frees the allocation now (a quick-match player made the joiner needs none); datagrams
    // go straight from then on.
    void Release();
    // Sends what is due (a resend, a refresh) without reading.
    void Service();

    void SendTo(const Address& to, const std::vector<uint8_t>& bytes) override;
    std::optional<std::vector<uint8_t>> Receive(Address& from) override;
    void WaitReadable(int ms) override;

    UdpSocket& Socket() { return socket_; }

  private:
    int64_t Now() const;
    void Flush();
    bool FromServer(const Address& from) const;

    UdpSocket socket_;
    std::function<int64_t()> nowMs_;
    TurnTimings timings_;
    std::optional<TurnClient> turn_;
    std::vector<Address> permits_;
    std::vector<Address> relayedPeers_;
    bool lastRelayed_ = false;
};

}  // namespace net
