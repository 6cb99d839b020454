// The scripted backend's script and clock: what a run is given (keys and pads held by frame,
// joypads attached, random seeds and values, a frame limit) and the virtual clock that waiting
// moves on.
#include <chrono>
#include <thread>
#include <utility>

#include "platform/headless/state.h"
#include "platform/platform.h"
#include "platform/rerun.h"

namespace headless {

State& S() {
    static State state;
    return state;
}

int JoypadsNow() {
    int count = S().joypads;
    int latest = 0;
    for (const auto& [from, changed] : S().joypadChanges) {
        if (from <= CurrentFrame() && from >= latest) {
            latest = from;
            count = changed;
        }
    }
    return count;
}

bool KeyHeld(Key key, int frame) {
    for (const KeyHold& hold : S().keyHolds) {
        if (hold.key == key && hold.first <= frame && frame <= hold.last) return true;
    }
    return false;
}

// --- script side ---------------------------------------------------------------------------

void Reset() {
    // A journal of frames run again belongs to the run that is ending.
    rerun::End();
    rerun::SetSilent(false);
    DropCanvas();
    bool quiet = S().quiet;  // a setting of the program using the backend, not of one run
    S() = State{};
    S().quiet = quiet;
}

void SetFrameLimit(int frames) {
    S().frameLimit = frames;
}
void CloseWindow() {
    S().closed = true;
}
int PresentedFrames() {
    return S().presented;
}
int CurrentFrame() {
    return S().presented + 1;
}
void SetFrameHook(std::function<void(int)> hook) {
    S().frameHook = std::move(hook);
}

int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void UseRealClock() {
    S().realClock = true;
    S().realClockStart = SteadyNow();
}

bool KeyFromName(std::string_view name, Key& key) {
    key = GameKeyFromName(name);
    return key != Key::None;
}

void HoldKey(Key key, int firstFrame, int lastFrame) {
    S().keyHolds.push_back({key, firstFrame, lastFrame});
}

void HoldPadBits(int joypad, uint32_t bits, int firstFrame, int lastFrame) {
    S().padHolds.push_back({joypad, bits, firstFrame, lastFrame});
}

void SetJoypadCount(int count) {
    S().joypads = count;
}

void SetJoypadCountFrom(int frame, int count) {
    S().joypadChanges.emplace_back(frame, count);
}

void SeedRandom(uint32_t seed) {
    S().random.generator.SetState(seed);
}

void SeedWindowRandom(uint64_t seed) {
    S().windowRandom.emplace(seed);
}

void QueueRandom(const std::vector<int>& values) {
    State& s = S();
    s.queued.assign(values.begin(), values.end());
    s.queuedNext = 0;
}

void CycleRandom(const std::vector<int>& values) {
    S().cycle = values;
    S().cycleNext = 0;
}

uint64_t RandomDrawCount() {
    return S().draws;
}

}  // namespace headless

using headless::S;

int ProcessMessage() {
    auto& s = S();
    if (s.frameLimit > 0 && s.presented >= s.frameLimit) s.closed = true;
    return s.closed ? -1 : 0;
}

int64_t NowMilliseconds() {
    if (S().realClock) return headless::SteadyNow() - S().realClockStart;
    return S().now;
}
void WaitMilliseconds(int ms) {
    if (S().realClock) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms > 0 ? ms : 1));
        return;
    }
    S().now += ms > 0 ? ms : 1;
}
