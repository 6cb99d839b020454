// The frame pacing every screen runs its frames with: frames start at least 16 ms apart.
#pragma once

#include <cstdint>

// The least time between the starts of two frames.
constexpr int64_t kFrameMilliseconds = 16;

// Called by every frame's pacing once the 16 ms are up, before the back buffer is cleared:
// online play waits there for the other machine and runs frames again (nullptr: nothing).
void SetFrameStartHook(void (*hook)());

class FramePacer {
  public:
    // Waits until 16 ms have passed since the previous frame's start (the first frame does not
    // wait), records this frame's start, runs the frame start hook and clears the back buffer.
    void BeginFrame();
    // The same wait and start time, without clearing: the frame shows the last one again (a
    // paused battle). The wait is one sleep for the time left, not a loop of short ones.
    void BeginHeldFrame();

  private:
    int64_t previousStart_ = 0;
    bool started_ = false;
};
