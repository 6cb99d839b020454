// Keeping both machines' clocks together, apart from any socket or real clock: the round trip
// measured from the times packets carry, and the time sync that tells the side running ahead
// when to wait a frame. Times are milliseconds on the caller's steady clock.
#pragma once

#include <cstdint>

#include "net/protocol.h"

namespace net {

// The round trip from the time stamps of the inputs packets: each packet carries the time it
// was sent, and echoes the last stamp received from the other side with how long this side
// held it; what remains of the time since that echo went out is the travel both ways.
class RoundTrip {
  public:
    // Stamps a packet about to go out at `now`.
    void Stamp(Inputs& packet, int64_t now) const;
    // A packet from the other side, received at `now`.
    void Heard(const Inputs& packet, int64_t now);
    // A smoothed mean (7/8 of the last figure, 1/8 of the new trip); 0 until one is measured.
    int Milliseconds() const { return ms_; }

  private:
    int ms_ = 0;
    uint16_t theirSentAt_ = 0;
    int64_t theirSentReceived_ = 0;
};

// The side that runs ahead waits a frame now and then, so neither drifts away from the other.
class TimeSync {
  public:
    // Frames are `frameMs` apart on both machines; between two waits at least `waitEvery`
    // frames run.
    explicit TimeSync(int64_t frameMs, uint32_t waitEvery = 30)
        : frameMs_(frameMs), every_(waitEvery) {}

    // The latest frame the other machine said it was about to run, heard at `now`.
    void RemoteFrame(uint32_t frame, int64_t now);
    // How many frames to wait before running `frame` at `now` with this round trip: 1 when this
    // side is at least two frames ahead of where the other machine is by now, else 0.
    int FramesToWait(uint32_t frame, int64_t now, int roundTripMs);
    int Waits() const { return waits_; }

  private:
    int64_t frameMs_;
    uint32_t every_;
    uint32_t remoteFrame_ = 0;
    int64_t remoteFrameAt_ = 0;
    uint32_t lastWait_ = 0;
    int waits_ = 0;
};

}  // namespace net
