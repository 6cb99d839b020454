// The game's random numbers in the window: the seeded generator's high 32 bits, with an
// unbiased draw over 0..n. Our own rather than the standard library's distributions, so a seed
// gives the same draws on every compiler and system.
#pragma once

#include <cstdint>

#include "platform/splitmix64.h"

namespace sdlrandom {

class RandomDraws {
  public:
    explicit RandomDraws(uint64_t seed) : generator_(seed) {}

    uint32_t Next32() { return uint32_t(generator_.Next() >> 32); }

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
    uint64_t State() const { return generator_.State(); }
    void SetState(uint64_t state) { generator_.SetState(state); }

  private:
    platform::SplitMix64 generator_;
};

}  // namespace sdlrandom
