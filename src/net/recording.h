// `--record FILE` in an online game: both sides' inputs frame by frame, as settled, with
// checkpoints of the game's state, written as a skyduel-sim scenario. Both machines write the
// same lines (but for the side they played), so both files replay to the same checkpoints.
#pragma once

#include <cstdio>
#include <string>

#include "net/session.h"
#include "shell/checkpoint.h"

namespace net {

class OnlineRecording : public OnlineObserver {
  public:
    // False when the file cannot be written.
    bool Open(const std::string& path);
    ~OnlineRecording() override;

    void Started(const OnlineStart& start) override;
    void FrameSettled(uint32_t frame, const InputBits (&bits)[2]) override;
    void Ended(OnlineEnd end, const std::string& message) override;

  private:
    void EndRun(int side);

    std::FILE* file_ = nullptr;
    CheckpointSchedule schedule_;
    uint32_t last_ = 0;
    std::string lastFields_;
    bool lastWritten_ = false;
    uint32_t runStart_[2] = {0, 0};
    InputBits runBits_[2] = {0, 0};
};

// The draws the game has made, as the platform counts them.
uint64_t DrawsSoFar();

}  // namespace net
