// The game's random numbers: a small seeded generator (SplitMix64) with an unbiased draw over
// 0..n. Our own rather than the standard library's distributions, so a seed gives the same
// draws on every compiler and system.
#pragma once

#include <cstdint>

namespace sdlrandom {

class RandomDraws {
  public:
    explicit RandomDraws(uint64_t seed) : state_(seed) {}

    uint32_t Next32() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }

    // Uniform over 0..n inclusive; 0 for n <= 0.
    int UpTo(int n) {
        if (n <= 0) return 0;
        const uint32_t range = uint32_t(n) + 1;
        // Draws below `reject` would make the low values more likely than the high ones.
        const uint32_t reject = (0u - range) % range;
        uint32_t draw = Next32();
        while (draw < reject) draw = Next32();
        return int(draw % range);
    }

    // The whole generator, for a saved game state.
    uint64_t State() const { return state_; }
    void SetState(uint64_t state) { state_ = state; }

  private:
    uint64_t state_;
};

}  // namespace sdlrandom
