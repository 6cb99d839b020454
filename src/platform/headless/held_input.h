// The script's held keys and pad bits, indexed by frame. A run asks for its frames in order
// (and for the frame before, to see what was pressed): the holds are swept as the frames go by,
// so a frame costs what is held and what changes in it, however long the script. A script
// that had every key read scan every line ran 100 battles thirty times slower than one.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/keys.h"

namespace headless {

// What the script holds on one frame.
struct HeldOnFrame {
    std::bitset<size_t(GameKey::Count)> keys;
    uint32_t keyboardBits[2] = {};  // the pad-state bits the held keys light, by keyboard side
    uint32_t padBits[2] = {};       // joypads 1 and 2, whether attached or not
};

class HeldInput {
  public:
    // A key held on frames first..last (inclusive), lighting `bits[side]` of each keyboard side.
    void AddKey(GameKey key, const uint32_t (&bits)[2], int first, int last);
    void AddPad(int joypad, uint32_t bits, int first, int last);

    // What is held on `frame`. Cheapest for frames asked in order and for the frame before the
    // last one asked; any other frame is swept again from the start. Holds added since the last
    // question count from the next one.
    const HeldOnFrame& At(int frame);

  private:
    struct Hold {
        int first, last;
        int key;     // the GameKey, or -1 for a pad
        int joypad;  // 1 or 2 for a pad
        uint32_t bits[2];
    };
    void Restart();
    void SweepTo(int frame);
    HeldOnFrame Snapshot() const;

    std::vector<Hold> holds_;
    std::vector<size_t> byStart_;  // holds_ by first frame
    bool sorted_ = true;
    size_t nextStart_ = 0;
    std::vector<size_t> active_;  // holding on frame sweptTo_
    int sweptTo_ = 0;
    HeldOnFrame now_, before_;
    int nowFrame_ = -1, beforeFrame_ = -1;
};

}  // namespace headless
