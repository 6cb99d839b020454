// A short self-test of the maths the game computes with: sine, cosine and the arc tangent over
// the inputs the battle passes them, each result cut to a whole number as the game stores it.
// Two copies whose maths library or processor would round one of them differently compute
// another battle from the same inputs; the handshake compares this figure and refuses them.
#pragma once

#include <cstdint>

namespace net {

uint64_t MathsFingerprint();

}  // namespace net
