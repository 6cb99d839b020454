// The scripted backend's index of held keys and pad bits, and its sweep of the joypads attached:
// whatever order the frames are asked in and whenever lines are added, they answer what a scan
// of every line answers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/held_input.h"
#include "platform/platform.h"

namespace {

struct Line {
    GameKey key;  // None: a pad hold of joypad `joypad`
    int joypad;
    uint32_t bits;
    int first, last;
};

// What a scan of every line gives for one frame.
headless::HeldOnFrame Scan(const std::vector<Line>& lines, int frame) {
    headless::HeldOnFrame held;
    for (const Line& line : lines) {
        if (frame < line.first || frame > line.last) continue;
        if (line.key != GameKey::None) {
            held.keys.set(size_t(line.key));
            held.keyboardBits[0] |= line.bits;
            held.keyboardBits[1] |= line.bits << 16;
        } else {
            held.padBits[line.joypad - 1] |= line.bits;
        }
    }
    return held;
}

void Add(headless::HeldInput& index, const Line& line) {
    if (line.key != GameKey::None) {
        const uint32_t bits[2] = {line.bits, line.bits << 16};
        index.AddKey(line.key, bits, line.first, line.last);
    } else {
        index.AddPad(line.joypad, line.bits, line.first, line.last);
    }
}

void ExpectSame(const headless::HeldOnFrame& got, const headless::HeldOnFrame& want, int frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(got.keys, want.keys);
    EXPECT_EQ(got.keyboardBits[0], want.keyboardBits[0]);
    EXPECT_EQ(got.keyboardBits[1], want.keyboardBits[1]);
    EXPECT_EQ(got.padBits[0], want.padBits[0]);
    EXPECT_EQ(got.padBits[1], want.padBits[1]);
}

TEST(HeldInput, AnswersAsAScanOfEveryLine) {
    // Overlapping holds of one key, holds of one frame, lines out of order, both pads, a hold
    // that ends where another starts.
    const std::vector<Line> lines = {
        {GameKey::Z, 0, 1, 5, 9},        {GameKey::Z, 0, 1, 7, 12},
        {GameKey::X, 0, 2, 3, 3},        {GameKey::Left, 0, 4, 40, 60},
        {GameKey::None, 1, 64, 2, 30},   {GameKey::None, 2, 128, 10, 10},
        {GameKey::None, 1, 256, 30, 31}, {GameKey::C, 0, 8, 1, 1},
        {GameKey::Down, 0, 16, 12, 13},  {GameKey::Down, 0, 16, 14, 20},
    };
    // In order with the frame before asked too (as a pressed key is read), frames skipped,
    // frames asked again, and back to earlier frames.
    const std::vector<int> asked = {1,  0,  2,  1,  3,  4, 3, 5, 9,  8,  10,  13, 12, 14,
                                    15, 31, 30, 32, 45, 2, 7, 7, 60, 61, 100, 1,  11};
    headless::HeldInput index;
    for (const Line& line : lines) Add(index, line);
    for (int frame : asked) ExpectSame(index.At(frame), Scan(lines, frame), frame);
}

TEST(HeldInput, HoldsAddedDuringARunCountFromTheNextQuestion) {
    std::vector<Line> lines = {{GameKey::Z, 0, 1, 1, 100}};
    headless::HeldInput index;
    Add(index, lines[0]);
    for (int frame = 1; frame <= 20; ++frame)
        ExpectSame(index.At(frame), Scan(lines, frame), frame);
    // A line for frames already asked, and for frames to come.
    lines.push_back({GameKey::X, 0, 2, 5, 25});
    lines.push_back({GameKey::None, 2, 4, 19, 30});
    Add(index, lines[1]);
    Add(index, lines[2]);
    for (int frame = 19; frame <= 40; ++frame) {
        ExpectSame(index.At(frame), Scan(lines, frame), frame);
        ExpectSame(index.At(frame - 1), Scan(lines, frame - 1), frame - 1);
    }
}

// Of the changes made by a frame, the one from the latest frame counts; of two from one frame,
// the later line; a change added during the run counts from its frame.
TEST(HeldInput, JoypadsAttachedFollowTheirChangesByFrame) {
    headless::Reset();
    headless::SetJoypadCount(1);
    headless::SetJoypadCountFrom(5, 2);
    headless::SetJoypadCountFrom(5, 0);
    headless::SetJoypadCountFrom(3, 2);
    const int expected[] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 1, 1};
    for (int frame = 1; frame <= 11; ++frame) {
        if (frame == 9) headless::SetJoypadCountFrom(10, 1);
        EXPECT_EQ(CountJoypads(), expected[frame - 1]) << frame;
        EXPECT_EQ(CountJoypads(), expected[frame - 1]) << frame;  // asked again
        PresentFrame();
    }
    headless::Reset();
}

}  // namespace
