#include "net/time_sync.h"

namespace net {

void RoundTrip::Stamp(Inputs& packet, int64_t now) const {
    packet.sentAt = uint16_t(now);
    packet.echo = theirSentAt_;
    packet.echoHeld = theirSentReceived_ ? uint16_t(now - theirSentReceived_) : 0;
}

void RoundTrip::Heard(const Inputs& packet, int64_t now) {
    if (packet.echo != 0 || packet.echoHeld != 0) {
        // The stamps wrap at 65,536 ms: a difference read modulo that is right for any trip
        // shorter, and a trip of ten seconds or more is no figure worth showing.
        const int trip = uint16_t(uint16_t(now) - packet.echo - packet.echoHeld);
        if (trip < 10000) ms_ = ms_ == 0 ? trip : (ms_ * 7 + trip) / 8;
    }
    theirSentAt_ = packet.sentAt;
    theirSentReceived_ = now;
}

void TimeSync::Window::Add(double v) {
    if (count == kWindow) {
        sum -= values[next];
    } else {
        ++count;
    }
    values[next] = v;
    sum += v;
    next = (next + 1) % kWindow;
}

void TimeSync::RemoteFrame(uint32_t frame, int64_t now, double theirAdvantage) {
    if (frame <= remoteFrame_) return;
    remoteFrame_ = frame;
    remoteFrameAt_ = now;
    theirs_.Add(theirAdvantage);
}

double TimeSync::Sample(uint32_t frame, int64_t now, int roundTripMs) {
    if (remoteFrame_ == 0) return 0;
    // Where the other machine is by now: its report, the half trip the report travelled, and
    // the frames it has run since this side heard it.
    const double theirNow = remoteFrame_ + roundTripMs / 2.0 / double(frameMs_) +
                            double(now - remoteFrameAt_) / double(frameMs_);
    lastSample_ = double(frame) - theirNow;
    ours_.Add(lastSample_);
    return lastSample_;
}

double TimeSync::Ahead() const {
    if (!ours_.Full() || !theirs_.Full()) return 0;
    return (ours_.Mean() - theirs_.Mean()) / 2;
}

int TimeSync::FramesToWait() {
    if (Ahead() <= kLead) return 0;
    ++waits_;
    // The wait shows in both machines' estimates from now on: judge again on fresh ones.
    ours_ = Window{};
    theirs_ = Window{};
    return 1;
}

}  // namespace net
