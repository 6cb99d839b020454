#include "net/maths_check.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace net {
namespace {

// FNV-1a over the results, two bytes each, as the game's 16-bit fields hold them.
struct Hash {
    uint64_t value = 0xCBF29CE484222325ull;
    void Add(double result) {
        const auto stored = static_cast<uint16_t>(static_cast<int32_t>(result));
        for (uint8_t byte : {uint8_t(stored), uint8_t(stored >> 8)}) {
            value = (value ^ byte) * 0x100000001B3ull;
        }
    }
};

constexpr double kPi = std::numbers::pi;

// The boss's angles in whole degrees (a turn and a half either way, as its counters run),
// times the lengths its patterns scale them by: shot speeds, the bob, radii and reaches.
void Degrees(Hash& h) {
    constexpr int kScales[] = {15, 20, 100, 140, 200, 300, 600};
    for (int degrees = -540; degrees <= 540; ++degrees) {
        const double radians = degrees * kPi / 180.0;
        for (int scale : kScales) {
            h.Add(std::sin(radians) * scale);
            h.Add(std::cos(radians) * scale);
        }
        // The breathing ring takes its angle and sine in single precision.
        const float single = static_cast<float>(degrees * 3.1415927 / 180.0);
        h.Add(static_cast<double>(static_cast<float>(std::sin(static_cast<double>(single)))) *
                  100.0 +
              200.0);
    }
}

// Aimed shots: the angle from the boss to a target anywhere on the field and beyond, and the
// speed of 15 it is split into.
void Aims(Hash& h) {
    for (int dy = -640; dy <= 640; dy += 20) {
        for (int dx = -840; dx <= 840; dx += 20) {
            const double a = std::atan2(double(dy), double(dx));
            h.Add(std::cos(a) * 15);
            h.Add(std::sin(a) * 15);
        }
    }
}

uint64_t Compute() {
    Hash h;
    Degrees(h);
    Aims(h);
    return h.value;
}

}  // namespace

uint64_t MathsFingerprint() {
    static const uint64_t value = Compute();
    return value;
}

}  // namespace net
