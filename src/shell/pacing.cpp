#include "shell/pacing.h"

#include "platform/platform.h"

namespace {
void (*frameStartHook)() = nullptr;
void (*frameWaitHook)(int ms) = nullptr;
int64_t frameStartShift = 0;
}  // namespace

void ShiftFrameStart(int64_t ms) {
    frameStartShift += ms;
}

void SetFrameWaitHook(void (*hook)(int ms)) {
    frameWaitHook = hook;
}

void SetFrameStartHook(void (*hook)()) {
    frameStartHook = hook;
}

void FramePacer::BeginFrame() {
    BeginHeldFrame();
    if (frameStartHook) {
        frameStartHook();
        previousStart_ += frameStartShift;
        frameStartShift = 0;
    }
    ClearBackBuffer();
}

void FramePacer::BeginHeldFrame() {
    if (started_) {
        // The rest of the 16 ms in one wait rather than a millisecond at a time: the window
        // backend sleeps until its clock reaches the end of the wait (and pumps messages once),
        // so the frame starts on the same tick with one wake-up instead of sixteen. The loop
        // only goes round again if a wait ends early.
        for (int64_t left = kFrameMilliseconds - (NowMilliseconds() - previousStart_); left > 0;
             left = kFrameMilliseconds - (NowMilliseconds() - previousStart_)) {
            if (frameWaitHook) {
                frameWaitHook(int(left));
            } else {
                WaitMilliseconds(int(left));
            }
        }
    }
    started_ = true;
    previousStart_ = NowMilliseconds();
}
