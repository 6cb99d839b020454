// Time and chance for the window backend: a steady millisecond clock, waits that hand the
// processor back to the system, and the game's random draws.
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

int64_t NowMilliseconds() {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    return sdlbackend::ReplayActive() ? sdlbackend::ReplayClock(now) : now;
}

void WaitMilliseconds(int ms) {
    sdlbackend::PumpEvents();
    // Always a real sleep, at least a millisecond: the frame pacing calls this in a loop, and a
    // zero wait would spin a processor core until the next frame.
    SDL_Delay(Uint32(ms < 1 ? 1 : ms));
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
