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

// Fair clocks: each side estimates every frame how far it runs ahead of the other (its frame
// against where the other's last report, the half round trip it travelled and the time since
// put the other), and sends the estimate in its packets. Over a window of frames the two
// estimates are averaged; half their difference is how far this side is ahead by both
// machines' measure. The side ahead by more than a frame waits one frame, then gathers a fresh
// window before it judges again, so it closes the gap gently, a frame at a time, until both
// are within a frame of each other. The side behind never waits: it is the other that slows.
class TimeSync {
  public:
    static constexpr int kWindow = 40;
    // Half a frame: a wait moves the lead by a whole frame, so after it the two clocks stand
    // within a frame of each other, split evenly between both sides.
    static constexpr double kLead = 0.5;

    // Frames are `frameMs` apart on both machines (the pacer's frame length).
    explicit TimeSync(int64_t frameMs) : frameMs_(frameMs) {}

    // The latest frame the other machine said it was about to run, heard at `now`, with its
    // own estimate of its advantage in frames. Older reports are ignored.
    void RemoteFrame(uint32_t frame, int64_t now, double theirAdvantage);
    // This side's estimate before running `frame` at `now`, taken into the window once a
    // frame: what it sends in its packets (0 until the other has been heard).
    double Sample(uint32_t frame, int64_t now, int roundTripMs);
    // 1 when this side should wait a frame now, else 0.
    int FramesToWait();
    // Both windows' judgement: frames this side is ahead (negative: behind); 0 until full.
    double Ahead() const;
    int Waits() const { return waits_; }

  private:
    struct Window {
        double sum = 0;
        int count = 0;
        double values[kWindow] = {};
        int next = 0;
        void Add(double v);
        bool Full() const { return count == kWindow; }
        double Mean() const { return count ? sum / count : 0; }
    };

    int64_t frameMs_;
    uint32_t remoteFrame_ = 0;
    int64_t remoteFrameAt_ = 0;
    double lastSample_ = 0;
    Window ours_;
    Window theirs_;
    int waits_ = 0;
};

}  // namespace net
