/*
 * Pairs the two sides' hashes by frame, whichever arrives first, and records the first pair that
 * differs. Ours and Theirs both store their half and then call Compare, which does nothing until
 * both halves are there. A mismatch fixes the frame and prepares a dump, which Compared hands out
 * once.
 */
#include "net/desync_check.h"

#include <iterator>
#include <utility>

namespace net {
namespace {
// With a check every 60 frames, adding frame 300 to 60, 120, 180 and 240 pushes out 60.
constexpr size_t kChecksKept = 4;
}  // namespace

StateHashNote DesyncCheck::Ours(uint32_t frame, uint32_t hash, SavedGameState state) {
    OurCheck& check = ours_[frame];
    check.hash = hash;
    check.state = std::move(state);
    while (ours_.size() > kChecksKept) ours_.erase(ours_.begin());
    Compare(frame);
    return StateHashNote{frame, hash};
}

void DesyncCheck::Theirs(const StateHashNote& note) {
    theirs_[note.frame] = note.hash;
    Compare(note.frame);
}

void DesyncCheck::Compare(uint32_t frame) {
    auto ours = ours_.find(frame);
    auto theirs = theirs_.find(frame);
    if (ours == ours_.end() || theirs == theirs_.end()) return;
    // Copied before the erase, which invalidates the iterator. Notes for earlier frames go with
    // it.
    const uint32_t theirHash = theirs->second;
    theirs_.erase(theirs_.begin(), std::next(theirs));
    if (ours->second.hash == theirHash || outOfStepAt_) return;
    outOfStepAt_ = frame;
    theirOutOfStepHash_ = theirHash;
    dump_ = StateDump{frame, ours->second.state.bytes};
}

void DesyncCheck::TheirDump(const StateDump& dump) {
    if (outOfStepAt_ && dump.frame == outOfStepAt_) theirDump_ = SavedGameState{dump.bytes};
}

uint32_t DesyncCheck::OurHash() const {
    auto it = ours_.find(outOfStepAt_);
    return it == ours_.end() ? 0 : it->second.hash;
}

// The reference points into the map, so it lasts only until a later Ours drops that frame.
const SavedGameState& DesyncCheck::OurState() const {
    static const SavedGameState none;
    auto it = ours_.find(outOfStepAt_);
    return it == ours_.end() ? none : it->second.state;
}

std::optional<SavedGameState> DesyncCheck::TheirState() const {
    if (!theirDump_ || theirDump_->bytes.size() != OurState().bytes.size()) return std::nullopt;
    return theirDump_;
}

}  // namespace net
