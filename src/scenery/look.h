// How the fields and the story scenes look: the classic look (flat colours and bars, the game
// as it always was) or the painted one (pictures of each place, ledges where the bars are).
// Only drawing depends on it: no game state, no random draw, no timing, so two machines playing
// one game online may each show their own look, and recordings replay the same under either.
#pragma once

#include <cstdint>

enum class Look : uint8_t { Classic, Painted };

void SetLook(Look look);
Look CurrentLook();
inline bool PaintedLook() {
    return CurrentLook() == Look::Painted;
}
