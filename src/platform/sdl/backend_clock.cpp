// Time and chance for the window backend: a steady millisecond clock, waits that hand the
// processor back to the system, and the game's random draws.
#include <time.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <random>

#include "platform/platform.h"
#include "platform/sdl/backend_state.h"
#include "platform/sdl/random_draws.h"

namespace sdlbackend {
namespace {

uint64_t drawCount = 0;

std::optional<uint64_t>& Seed() {
    static std::optional<uint64_t> seed;
    return seed;
}

std::optional<sdlrandom::RandomDraws> draws;

sdlrandom::RandomDraws& Draws() {
    if (!draws) draws.emplace(RandomSeed());
    return *draws;
}

uint64_t sessionSeed = 0;
bool sessionSeeded = false;

}  // namespace

uint64_t RandomSeed() {
    // An online game draws from the seed both machines agreed on.
    if (sessionSeeded) return sessionSeed;
    // A fresh seed each run: the computer opponents and the fields must not repeat themselves
    // from one evening to the next. A recording writes it down, so a replay draws the same.
    std::optional<uint64_t>& seed = Seed();
    if (!seed) {
        seed = (uint64_t(std::random_device{}()) << 32) ^
               uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return *seed;
}

void UseRandomSeed(uint64_t seed) {
    Seed() = seed;
    draws.reset();
    drawCount = 0;
}

uint64_t RandomDraws() {
    return drawCount;
}

}  // namespace sdlbackend

namespace {

// The monotonic clock, which the waits below sleep on too.
int64_t MonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// Real time, except in a replay, whose clock runs four times as fast in fast-forward.
int64_t NowMilliseconds() {
    const int64_t now = MonotonicMilliseconds();
    return sdlbackend::ReplayActive() ? sdlbackend::ReplayClock(now) : now;
}

void WaitMilliseconds(int ms) {
    // Messages that arrive during the sleep are handled by the next pump (the frame's own).
    sdlbackend::PumpEventsUnlessJustPumped();
    // Always a real sleep, at least to the next tick of the millisecond clock: a zero wait in a
    // loop would spin a processor core. The sleep ends on the tick itself, so a frame whose
    // pacing waits for its 16 ms starts as soon as they are up rather than up to a millisecond
    // after.
    if (sdlbackend::ReplayActive()) ms = sdlbackend::ReplayRealWait(ms);
    const int64_t until = MonotonicMilliseconds() + (ms < 1 ? 1 : ms);
    const timespec wake{time_t(until / 1000), long(until % 1000) * 1000000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
    }
}

int RandomUpTo(int n) {
    ++sdlbackend::drawCount;
    return sdlbackend::Draws().UpTo(n);
}

RandomState SaveRandomState() {
    return {{sdlbackend::Draws().State(), sdlbackend::drawCount, 0, 0}};
}

void LoadRandomState(const RandomState& state) {
    sdlbackend::Draws().SetState(state.words[0]);
    sdlbackend::drawCount = state.words[1];
}

void SeedRandomDraws(uint64_t seed) {
    sdlbackend::sessionSeed = seed;
    sdlbackend::sessionSeeded = true;
    sdlbackend::Draws() = sdlrandom::RandomDraws(seed);
    sdlbackend::drawCount = 0;
}
