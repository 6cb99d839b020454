// The host's side of watching: every settled frame's inputs, in order, go to the spectators
// on a socket of their own (the game's port + 1). It stands between the session and its
// observer, so the session knows nothing of it: it hears each settled frame and each frame
// that runs, answers what arrived meanwhile and sends what each spectator lacks. A spectator
// arriving once a battle has begun is first sent the game as it stands after a recent settled
// frame, then the frames after it. It never waits for a spectator: one that stops
// acknowledging is dropped, and whatever a spectator sends can change nothing but what this
// host sends to it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/session.h"
#include "net/udp_socket.h"
#include "net/watch_protocol.h"
#include "net/watch_showing.h"

namespace net {

struct BroadcastOptions {
    uint16_t port = kDefaultPort + 1;
    bool takeSpectators = true;  // false: each is told the host takes none
    // Shown to spectators by this room's code at this lobby ("" : by address only).
    std::string lobby;
    std::string roomCode;
    int punchTtl = 2;
};

// The figures of the last broadcast, for the bench and the simulator's line.
struct BroadcastFigures {
    int watching = 0;
    int mostWatching = 0;
    int64_t bytesSent = 0;  // datagrams' bytes to spectators (UDP and IP headers not counted)
    int64_t dropped = 0;    // datagrams dropped as forged, replayed or unreadable
    int64_t spectatorsDropped = 0;  // spectators let go for falling behind or falling silent
};
BroadcastFigures LastBroadcastFigures();

class Broadcaster : public OnlineObserver {
  public:
    Broadcaster(const BroadcastOptions& options, OnlineObserver* inner);
    ~Broadcaster() override;

    void Started(const OnlineStart& start) override;
    void FrameRunning(uint32_t frame) override;
    void FrameSettled(uint32_t frame, const InputBits (&bits)[2]) override;
    void Ended(OnlineEnd end, const std::string& message) override;

  private:
    // The game as it stands after a settled frame, as its parts carry it.
    struct StateCopy {
        uint32_t frame = 0;
        std::vector<uint8_t> bytes;
    };
    enum class Stage {
        Frames,           // it is sent the frames it lacks
        WaitingForState,  // it arrived late: a state is taken at the next frame that can be
        SendingState,     // it is sent the parts of `state` it lacks
    };

    struct Spectator {
        Address address;
        WatchKey key{};
        WatchKeys keys;
        bool stateFirst = false;
        Stage stage = Stage::Frames;
        std::shared_ptr<const StateCopy> state;
        uint64_t partsHeld = 0;
        uint64_t nextSequence = 1;
        uint64_t highestHeard = 0;
        uint32_t acked = 0;
        uint32_t sentThrough = 0;
        int64_t lastSent = 0;
        int64_t lastHeard = 0;
        int64_t lastProgress = 0;  // when its acknowledgement last moved (or it had all)
    };

    void Service();
    void Take(const Address& from, const std::vector<uint8_t>& bytes, int& requests);
    void Welcome(const Address& from, const WatchRequest& request);
    void SendFrames(Spectator& s, int64_t now);
    void SendState(Spectator& s, int64_t now);
    void TakeStateHeld(Spectator& s, const WatchStateHeld& held, int64_t now);
    bool WaitingForState() const;
    void DropTheLost(int64_t now);
    void Send(Spectator& s, const WatchMessage& message);
    void SendBytes(const Address& to, const std::vector<uint8_t>& bytes);
    void Linger();

    BroadcastOptions options_;
    OnlineObserver* inner_;
    std::unique_ptr<UdpSocket> socket_;
    RoomShowing showing_;
    WatchKeyPair keyPair_;
    OnlineStart start_;
    bool started_ = false;
    bool over_ = false;
    std::vector<std::array<InputBits, 2>> settled_;  // frame 1 at index 0
    bool battleSettled_ = false;                     // from now on late arrivals start from a state
    std::shared_ptr<const StateCopy> newestState_;
    std::vector<Spectator> spectators_;
    BroadcastFigures figures_;
};

}  // namespace net
