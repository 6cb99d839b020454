// The connection to the other machine: one host that waits for one opponent, or one joiner
// that connects to it, over UDP (IPv4 and IPv6) with a thin protocol of our own. The joiner's
// opening and the host's answer agree on keys (net/datagram.h); from then on every datagram
// is sealed, numbered and checked, and one that fails is dropped and counted, never acted on:
// a stranger who cannot read the keys can neither end nor steer the game. Messages go either
// unreliable (the inputs: a lost one is carried again by the next) or reliable (everything
// else: numbered, acknowledged, sent again until acknowledged, delivered in order, split to
// fit a datagram). A lossy shim can stand between this side's sending and the socket, for
// tests over the loopback.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/datagram.h"
#include "net/datagrams.h"
#include "net/udp_socket.h"
#include "platform/splitmix64.h"

namespace net {

// What the shim does to this side's datagrams: each is held `delay` ms plus or minus up to
// `jitter`; unreliable ones are also lost, sent twice or held back behind the next one by
// these chances in percent. Reliable ones are only held (the link sends them again anyway).
struct LossySettings {
    bool on = false;
    int delayMs = 0;
    int jitterMs = 0;
    double lossPercent = 0;
    double reorderPercent = 0;
    double duplicatePercent = 0;
    uint64_t seed = 1;
};

class Link {
  public:
    struct Event {
        enum class Kind { Connected, Disconnected, Received } kind;
        std::vector<uint8_t> bytes;
    };

    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Waits for one opponent on `port`: every address of both families when `bindAddress` is
    // empty, else that one.
    static std::unique_ptr<Link> Listen(const std::string& bindAddress, uint16_t port,
                                        std::string& error);
    // Connects to a host (a name, IPv4 or IPv6); the Connected event says it answered.
    static std::unique_ptr<Link> Connect(const std::string& host, uint16_t port,
                                         std::string& error);
    // The same over datagrams already open: the socket a meeting found the other player
    // through (net/meeting/), which may reach it directly or through a relay.
    static std::unique_ptr<Link> ListenOn(std::unique_ptr<Datagrams> datagrams);
    static std::unique_ptr<Link> ConnectVia(std::unique_ptr<Datagrams> datagrams,
                                            const Address& peer);

    void SetLossy(const LossySettings& settings);
    // Sends what is due (the shim's, the reliable messages not yet acknowledged, a keep-alive)
    // and returns what has arrived, waiting at most `waitMs` for the first event.
    std::vector<Event> Service(int waitMs);
    bool Connected() const { return connected_; }
    void Send(const std::vector<uint8_t>& bytes, bool reliable);
    // Says goodbye (sealed: nobody else can say it for this side).
    void Close();
    // "address:port" of the other machine ("[v6]:port" for IPv6).
    std::string PeerName() const;
    // Datagrams from the other machine lost on the way in, and the shim's, in percent.
    int LostPercent() const;
    // Datagrams dropped as forged, replayed, out of place or unreadable.
    int64_t Dropped() const { return dropped_; }

  private:
    Link() = default;

    struct Fragment {
        uint32_t index = 0;
        bool last = false;
        std::vector<uint8_t> bytes;
        int64_t sentAt = 0;  // 0: not sent yet
        int sends = 0;
    };
    struct Held {
        int64_t due;
        std::vector<uint8_t> bytes;
    };

    void Timers(int64_t now);
    void Read(std::vector<Event>& events);
    void FromStranger(const Address& from, const std::vector<uint8_t>& bytes);
    const SessionKeys* KeysFor(const Address& from, const std::vector<uint8_t>& bytes,
                               int& exchanges, bool& first);
    void Take(const std::vector<uint8_t>& payload, std::vector<Event>& events);
    void TakeFragment(uint32_t index, bool last, const uint8_t* data, size_t size,
                      std::vector<Event>& events);
    void Acknowledged(uint32_t next, int64_t now);
    void SendPayload(uint8_t kind, const std::vector<uint8_t>& body, bool reliable);
    void SendFragment(Fragment& fragment, int64_t now);
    void Transmit(const std::vector<uint8_t>& datagram, bool reliable);
    void ReleaseDue(int64_t now);
    double Chance();

    std::unique_ptr<Datagrams> socket_;
    bool listening_ = false;
    KeyPair keyPair_;
    Address peer_;
    PublicKey peerKey_{};       // host: the joiner's public key
    bool heardSealed_ = false;  // joiner: the host has sealed one to us (it knows our key)
    bool connected_ = false;
    bool gone_ = false;  // the other side said goodbye (or the host was busy)
    SessionKeys keys_;
    uint64_t nextSequence_ = 1;
    ReplayWindow replay_;
    int64_t received_ = 0;  // sealed datagrams taken
    int64_t lastSentAt_ = 0;
    int64_t lastConnectAt_ = 0;
    // Reliable messages: fragments numbered from 0 each way.
    uint32_t nextFragment_ = 0;
    std::deque<Fragment> unacked_;
    uint32_t expected_ = 0;
    std::map<uint32_t, Fragment> early_;
    std::vector<uint8_t> assembling_;
    bool ackDue_ = false;
    int64_t smoothedTripMs_ = 0;
    int64_t dropped_ = 0;
    // The shim.
    LossySettings lossy_;
    platform::SplitMix64 random_{1};
    std::deque<Held> held_;
    int64_t lastReliableDue_ = 0;
    int64_t shimSent_ = 0;
    int64_t shimDropped_ = 0;
};

// Milliseconds on a steady clock: the network's time, the same whatever the backend's clock.
int64_t SteadyMilliseconds();

}  // namespace net
