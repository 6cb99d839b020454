// The connection to the other machine, over UDP through ENet: one host that waits for one
// opponent, or one joiner that connects to it. Channel 0 carries the handshake and everything
// else that must arrive (reliable, in order), channel 1 the inputs (unreliable and sequenced: a
// late packet is dropped, the next one carries its frames again). A lossy shim can stand
// between this side's sending and the socket, for tests over the loopback.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/splitmix64.h"

namespace net {

// What the shim does to this side's packets: each is held `delay` ms plus or minus up to
// `jitter`; inputs are also lost, sent twice or held back behind the next one by these chances
// in percent. Packets that must arrive are only held (ENet would send them again anyway).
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

    // Waits for one opponent on `port` (all interfaces when `bindAddress` is empty).
    static std::unique_ptr<Link> Listen(const std::string& bindAddress, uint16_t port,
                                        std::string& error);
    // Connects to a host; the Connected event says it answered.
    static std::unique_ptr<Link> Connect(const std::string& host, uint16_t port,
                                         std::string& error);

    void SetLossy(const LossySettings& settings);
    // Sends what the shim holds and is due, and returns what has arrived, waiting at most
    // `waitMs` for the first event.
    std::vector<Event> Service(int waitMs);
    bool Connected() const { return peer_ != nullptr; }
    void Send(const std::vector<uint8_t>& bytes, bool reliable);
    // Says goodbye and gives what is queued a moment to leave.
    void Close();
    // "address:port" of the other machine.
    std::string PeerName() const;
    // Packets sent and lost by ENet's count and the shim's, for the overlay.
    int LostPercent() const;

  private:
    Link() = default;
    struct Held {
        int64_t due;
        bool reliable;
        std::vector<uint8_t> bytes;
    };
    void SendNow(const std::vector<uint8_t>& bytes, bool reliable);
    void ReleaseDue();
    double Chance();

    void* host_ = nullptr;  // ENetHost
    void* peer_ = nullptr;  // ENetPeer of the opponent, once connected
    bool listening_ = false;
    LossySettings lossy_;
    platform::SplitMix64 random_{1};
    std::deque<Held> held_;
    int64_t lastReliableDue_ = 0;
    int64_t sent_ = 0;
    int64_t dropped_ = 0;
};

// Milliseconds on a steady clock: the network's time, the same whatever the backend's clock.
int64_t SteadyMilliseconds();

}  // namespace net
