/*
 * Keeps frame starts at least 16 ms apart. BeginFrame polls the clock, while BeginHeldFrame waits
 * out the remainder and neither calls the hook nor clears the back buffer.
 */
#include "shell/pacing.h"

#include "platform/platform.h"

namespace {
constexpr int64_t kFrameMilliseconds = 16;
void (*frameStartHook)() = nullptr;
}  // namespace

void SetFrameStartHook(void (*hook)()) {
    frameStartHook = hook;
}

void FramePacer::BeginFrame() {
    if (started_) {
        while (NowMilliseconds() - previousStart_ < kFrameMilliseconds) WaitMilliseconds(0);
    }
    started_ = true;
    previousStart_ = NowMilliseconds();
    if (frameStartHook) frameStartHook();
    ClearBackBuffer();
}

void FramePacer::BeginHeldFrame() {
    if (started_) {
        for (int64_t left = kFrameMilliseconds - (NowMilliseconds() - previousStart_); left > 0;
             left = kFrameMilliseconds - (NowMilliseconds() - previousStart_)) {
            // If 10 ms have passed, this waits 6; the loop then checks again in case the wait
            // ended early.
            WaitMilliseconds(int(left));
        }
    }
    started_ = true;
    previousStart_ = NowMilliseconds();
}
