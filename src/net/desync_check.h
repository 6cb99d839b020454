// Catching the two machines going out of step: every 60th settled frame each sends the hash of
// its game state; when a hash of the other side differs from this side's of the same frame,
// both send their whole state of that frame so each can write a report with both. The check
// holds the hashes and states; the caller computes them and sends what it returns.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "net/protocol.h"
#include "shell/game_state.h"

namespace net {

constexpr uint32_t kStateHashEvery = 60;

class DesyncCheck {
  public:
    // True for the settled frames whose hash is sent.
    static bool Due(uint32_t frame) { return frame % kStateHashEvery == 0; }

    // This side's hash and state after settled frame `frame` (a Due one): the note to send, and
    // the dump to send when the other side's note of the frame came first and differs.
    StateHashNote Ours(uint32_t frame, uint32_t hash, SavedGameState state);
    std::optional<StateDump> Compared() { return std::exchange(dump_, std::nullopt); }
    // The other side's note: a dump to send when it differs from this side's of the frame.
    void Theirs(const StateHashNote& note);
    // The other side's whole state of the frame found out of step.
    void TheirDump(const StateDump& dump);

    // The frame whose hashes differed (0: none so far).
    uint32_t OutOfStepAt() const { return outOfStepAt_; }
    uint32_t OurHash() const;
    uint32_t TheirHash() const { return theirOutOfStepHash_; }
    const SavedGameState& OurState() const;
    // The other side's state, once it has arrived and is the size of ours.
    std::optional<SavedGameState> TheirState() const;

  private:
    struct OurCheck {
        uint32_t hash = 0;
        SavedGameState state;
    };
    void Compare(uint32_t frame);

    std::map<uint32_t, OurCheck> ours_;  // the last few, by frame
    std::map<uint32_t, uint32_t> theirs_;
    uint32_t outOfStepAt_ = 0;
    uint32_t theirOutOfStepHash_ = 0;
    std::optional<StateDump> dump_;
    std::optional<SavedGameState> theirDump_;
};

}  // namespace net
