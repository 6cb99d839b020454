// `--record FILE` in an online game: both sides' inputs frame by frame, as settled, with
// checkpoints of the game's state, written as a skyduel-sim scenario. Both machines write the
// same lines (but for the side they played), so both files replay to the same checkpoints.
#pragma once

#include <string>

#include "archive/recording_file.h"
#include "net/session.h"
#include "shell/checkpoint.h"

namespace net {

class OnlineRecording : public OnlineObserver {
  public:
    // Takes over `fd`, open for writing on `path` (replay/recording_file.h opens it); false when
    // the first line cannot be written. A line that cannot be written later stops the recording
    // with one line on stderr, and the game goes on.
    bool Open(int fd, const std::string& path);

    void Started(const OnlineStart& start) override;
    void FrameSettled(uint32_t frame, const InputBits (&bits)[2]) override;
    void Ended(OnlineEnd end, const std::string& message) override;

  private:
    void EndRun(int side);
    template <typename... Values>
    void Line(const char* format, Values... values);

    gamefiles::RecordingWriter file_;
    bool stopTold_ = false;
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
