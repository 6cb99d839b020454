// SplitMix64: the one random generator of the game's machinery. Small, fast and the same on
// every compiler and system, so a seed replays exactly. Each user draws from it in its own way
// (the window's 32-bit draws, the scripted backend's 64-bit ones, the network shim's chances);
// recorded games and seeded runs depend on those draws staying exactly as they are.
#pragma once

#include <cstdint>

namespace platform {

class SplitMix64 {
  public:
    explicit SplitMix64(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // The whole generator, for a saved game state.
    uint64_t State() const { return state_; }
    void SetState(uint64_t state) { state_ = state; }

  private:
    uint64_t state_;
};

}  // namespace platform
