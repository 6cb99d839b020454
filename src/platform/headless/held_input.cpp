/*
 * Adding a hold only appends it and marks the order stale; the next question to At re-sorts and
 * sweeps forward from the start. The sweep keeps the indices of the holds in force, and a snapshot
 * merges those into one frame's state. At caches two snapshots, the frame asked and the one before
 * it.
 */
#include "platform/headless/held_input.h"

#include <algorithm>

namespace headless {

void HeldInput::AddKey(GameKey key, const uint32_t (&bits)[2], int first, int last) {
    holds_.push_back({first, last, int(key), 0, {bits[0], bits[1]}});
    sorted_ = false;
}

void HeldInput::AddPad(int joypad, uint32_t bits, int first, int last) {
    // Key -1 sends the hold to the pad branch of Snapshot, which reads only bits[0].
    holds_.push_back({first, last, -1, joypad, {bits, 0}});
    sorted_ = false;
}

void HeldInput::Restart() {
    byStart_.resize(holds_.size());
    for (size_t i = 0; i < holds_.size(); ++i) byStart_[i] = i;
    std::stable_sort(byStart_.begin(), byStart_.end(),
                     [this](size_t a, size_t b) { return holds_[a].first < holds_[b].first; });
    sorted_ = true;
    nextStart_ = 0;
    active_.clear();
    sweptTo_ = 0;
    // Forgetting both frames stops At from reusing a snapshot taken before new holds were added.
    nowFrame_ = beforeFrame_ = -1;
}

void HeldInput::SweepTo(int frame) {
    std::erase_if(active_, [this, frame](size_t i) { return holds_[i].last < frame; });
    while (nextStart_ < byStart_.size() && holds_[byStart_[nextStart_]].first <= frame) {
        const size_t i = byStart_[nextStart_++];
        // After a jump to frame 50, a hold on 3..5 is passed over here without ever becoming
        // active.
        if (holds_[i].last >= frame) active_.push_back(i);
    }
    sweptTo_ = frame;
}

HeldOnFrame HeldInput::Snapshot() const {
    HeldOnFrame held;
    // Overlapping holds are ORed together, so one ending leaves the other's bits lit.
    for (size_t i : active_) {
        const Hold& hold = holds_[i];
        if (hold.key >= 0) {
            held.keys.set(size_t(hold.key));
            held.keyboardBits[0] |= hold.bits[0];
            held.keyboardBits[1] |= hold.bits[1];
        } else if (hold.joypad == 1 || hold.joypad == 2) {
            held.padBits[hold.joypad - 1] |= hold.bits[0];
        }
    }
    return held;
}

// The reference is to a cached member, which a later call for another frame may overwrite.
const HeldOnFrame& HeldInput::At(int frame) {
    if (sorted_ && frame == nowFrame_) return now_;
    if (sorted_ && frame == beforeFrame_) return before_;
    // The sweep can't go backwards, since ended holds have already left active_.
    if (!sorted_ || frame < sweptTo_) Restart();
    // The frame before is kept beside it: a key pressed is one held now and not then.
    if (nowFrame_ >= 0 && nowFrame_ == frame - 1) {
        before_ = now_;
    } else {
        SweepTo(frame - 1);
        before_ = Snapshot();
    }
    beforeFrame_ = frame - 1;
    SweepTo(frame);
    now_ = Snapshot();
    nowFrame_ = frame;
    return now_;
}

}  // namespace headless
