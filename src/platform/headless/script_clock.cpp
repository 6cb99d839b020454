// The scripted backend's script and clock: what a run is given (keys and pads held by frame,
// joypads attached, random seeds and values, a frame limit) and the virtual clock that waiting
// moves on.
#include <algorithm>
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

// The changes of the count are swept by frame, as the held keys are: of those made by now, the
// one from the latest frame counts, and of two from the same frame, the later line.
int JoypadsNow() {
    State& s = S();
    const int frame = CurrentFrame();
    if (!s.joypadChangesSorted || frame < s.joypadsFrame) {
        std::stable_sort(s.joypadChanges.begin(), s.joypadChanges.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        s.joypadChangesSorted = true;
        s.nextJoypadChange = 0;
        s.joypadsNow = s.joypads;
    }
    while (s.nextJoypadChange < s.joypadChanges.size() &&
           s.joypadChanges[s.nextJoypadChange].first <= frame) {
        s.joypadsNow = s.joypadChanges[s.nextJoypadChange++].second;
    }
    s.joypadsFrame = frame;
    return s.joypadsNow;
}

bool KeyHeld(Key key, int frame) {
    return key != Key::None && size_t(key) < size_t(Key::Count) &&
           S().held.At(frame).keys[size_t(key)];
}

namespace {

// The keys A S D Q W Escape Space light bits 7 to 13 of the keyboard's pad state.
constexpr std::pair<GameKey, int> kFixedKeyBits[] = {
    {GameKey::A, 7},  {GameKey::S, 8},       {GameKey::D, 9},      {GameKey::Q, 10},
    {GameKey::W, 11}, {GameKey::Escape, 12}, {GameKey::Space, 13},
};

// Scripted keys light the bits of the game's own layout: a scenario names what the game reads,
// so a recording made with any layout replays the same.
uint32_t KeyBits(Key key, int side) {
    uint32_t bits = 0;
    const int controls = side == 0 ? kControlFourth : kControlCount;
    for (int control = 0; control < controls; ++control) {
        for (GameKey bound : kDefaultKeyboardBindings.keys[side][control]) {
            if (bound == key) bits |= 1u << control;
        }
    }
    if (side == 0) {
        for (const auto& [fixed, bit] : kFixedKeyBits) {
            if (fixed == key) bits |= 1u << bit;
        }
    }
    return bits;
}

}  // namespace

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
    if (key == Key::None || size_t(key) >= size_t(Key::Count)) return;
    const uint32_t bits[2] = {KeyBits(key, 0), KeyBits(key, 1)};
    S().held.AddKey(key, bits, firstFrame, lastFrame);
}

void HoldPadBits(int joypad, uint32_t bits, int firstFrame, int lastFrame) {
    S().held.AddPad(joypad, bits, firstFrame, lastFrame);
}

void SetJoypadCount(int count) {
    S().joypads = count;
    S().joypadChangesSorted = false;
}

void SetJoypadCountFrom(int frame, int count) {
    S().joypadChanges.emplace_back(frame, count);
    S().joypadChangesSorted = false;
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
