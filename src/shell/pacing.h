// The frame pacing every screen runs its frames with: frames start at least 16 ms apart.
#pragma once

#include <cstdint>

// The least time between the starts of two frames.
constexpr int64_t kFrameMilliseconds = 16;

// Called by every frame's pacing once the 16 ms are up, before the back buffer is cleared:
// online play waits there for the other machine and runs frames again (nullptr: nothing).
void SetFrameStartHook(void (*hook)());
// Called in place of the platform's wait while a frame waits out its 16 ms, with the
// milliseconds left; it returns once they are up or earlier (the wait then goes on). Online
// play reads the network there, so what arrives is read as it arrives (nullptr: the plain
// wait).
void SetFrameWaitHook(void (*hook)(int ms));
// Called from the frame start hook: this frame counts as started `ms` later, so the frames
// after it start that much later too (online play's time sync holds its clock back a frame;
// without this the next frame's wait would simply be shorter).
void ShiftFrameStart(int64_t ms);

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
