// A recorded game's checkpoints, met in frame order while the recording is played again: the
// same comparison for skyduel-sim and for the replay in the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/scenario.h"

namespace replay {

// True when every name=value word of the recorded checkpoint has the same value now. Only the
// names the line gives count, so a checkpoint may leave out what is known to differ.
bool CheckpointHolds(const std::string& recorded, const std::string& now);

class CheckpointReplay {
  public:
    explicit CheckpointReplay(std::vector<replay::Checkpoint> checks);

    // After presenting `frame`, with `draws` random draws made so far: false at the first
    // checkpoint that differs or whose frame was passed without being presented (and from then
    // on), true otherwise.
    bool Check(int frame, uint64_t draws);

    bool Diverged() const { return diverged_; }
    // The frame of the checkpoint that differs, or of the next one still to meet.
    int NextFrame() const;
    int Passed() const { return int(next_); }

    // What went wrong, as lines without the program's name ("" when every checkpoint was met):
    // the checkpoint that differs with both sides' fields, or the one the replay ended before,
    // after `frames` presented frames.
    std::string Failure(int frames) const;

  private:
    std::vector<replay::Checkpoint> checks_;
    size_t next_ = 0;
    bool diverged_ = false;
    std::string replayed_;
};

}  // namespace replay
