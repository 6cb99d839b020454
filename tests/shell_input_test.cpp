// The three input mappings and which one a screen uses.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "support/game_fixture.h"

namespace {

using headless::Key;

class InputTest : public GameTest {
protected:
    // Holds keys on the frame being built (frame 1: nothing presented yet).
    void Hold(Key key) { headless::HoldKey(key, 1, 1); }
    void Pad(int joypad, std::initializer_list<int> bits) {
        uint32_t set = 0;
        for (int bit : bits) set |= 1u << bit;
        headless::HoldPadBits(joypad, set, 1, 1);
    }
};

struct Fields {
    uint8_t up, down, right, left, d, a, b, c;
};

void ExpectFields(const PlayerInput& in, Fields want) {
    EXPECT_EQ(in.up, want.up);
    EXPECT_EQ(in.down, want.down);
    EXPECT_EQ(in.right, want.right);
    EXPECT_EQ(in.left, want.left);
    EXPECT_EQ(in.buttonD, want.d);
    EXPECT_EQ(in.buttonA, want.a);
    EXPECT_EQ(in.buttonB, want.b);
    EXPECT_EQ(in.buttonC, want.c);
}

TEST_F(InputTest, MenuInputCombinesKeyboardAndFirstJoypad) {
    headless::SetJoypadCount(1);
    // Keyboard: Up, Z (decide), Left Shift; joypad 1: stick right (bit 2), button 7 (bit 10,
    // cancel), button 4 (bit 7, buttonC).
    Hold(Key::Up);
    Hold(Key::Z);
    Hold(Key::LShift);
    Pad(1, {2, 10, 7});
    playerInput[1].up = 1;  // side 1 is not touched by the menu mapping
    ReadMenuInput();
    ExpectFields(playerInput[0], {1, 0, 1, 0, 1, 1, 1, 1});
    EXPECT_EQ(playerInput[1].up, 1);
}

TEST_F(InputTest, DecideHeldOnBothDevicesStaysHeldWhenOneLetsGo) {
    headless::SetJoypadCount(1);
    headless::HoldKey(Key::Z, 1, 2);
    headless::HoldPadBits(1, 1u << 6, 1, 1);  // the third button: decide
    ReadMenuInput();
    EXPECT_EQ(playerInput[0].buttonA, 1);
    PresentFrame();  // frame 2: the pad let go, Z still held
    ReadMenuInput();
    EXPECT_EQ(playerInput[0].buttonA, 1);
    PresentFrame();  // frame 3: both let go
    ReadMenuInput();
    EXPECT_EQ(playerInput[0].buttonA, 0);
}

TEST_F(InputTest, KeypadDirectionsAreTheArrowKeys) {
    const std::pair<Key, Fields> cases[] = {
        {Key::Keypad8, {1, 0, 0, 0, 0, 0, 0, 0}},
        {Key::Keypad2, {0, 1, 0, 0, 0, 0, 0, 0}},
        {Key::Keypad6, {0, 0, 1, 0, 0, 0, 0, 0}},
        {Key::Keypad4, {0, 0, 0, 1, 0, 0, 0, 0}},
        {Key::C, {0, 0, 0, 0, 0, 0, 0, 1}},
        {Key::X, {0, 0, 0, 0, 0, 0, 1, 0}},
    };
    int frame = 1;
    for (const auto& [key, want] : cases) {
        headless::HoldKey(key, frame, frame);
        ReadMenuInput();
        ExpectFields(playerInput[0], want);
        PresentFrame();
        ++frame;
    }
}

TEST_F(InputTest, KeyboardVersusPadKeepsTheSidesApart) {
    headless::SetJoypadCount(1);
    Hold(Key::Right);
    Hold(Key::Z);
    Pad(1, {1, 6, 11});  // stick left, decide, buttonD
    ReadKeyboardVsPadInput();
    ExpectFields(playerInput[0], {0, 0, 1, 0, 0, 1, 0, 0});
    ExpectFields(playerInput[1], {0, 0, 0, 1, 1, 1, 0, 0});
}

TEST_F(InputTest, TwoOnTheKeyboardKeepTheSidesApart) {
    struct Case {
        std::vector<Key> keys;
        Fields side0, side1;
    };
    const Case cases[] = {
        {{Key::Up, Key::Z, Key::J, Key::F, Key::T},
         {1, 0, 0, 0, 0, 1, 0, 0},
         {0, 0, 0, 1, 1, 1, 0, 0}},
        {{Key::I, Key::G, Key::H, Key::LShift, Key::X},
         {0, 0, 0, 0, 1, 0, 1, 0},
         {1, 0, 0, 0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        headless::Reset();
        for (Key key : c.keys) Hold(key);
        ReadKeyboardForTwoInput();
        ExpectFields(playerInput[0], c.side0);
        ExpectFields(playerInput[1], c.side1);
    }
}

TEST_F(InputTest, KeyboardNeverReachesTheJoypadSides) {
    headless::SetJoypadCount(2);
    Hold(Key::Up);
    Hold(Key::Z);
    Pad(2, {0, 10});  // joypad 2: down, cancel
    ReadTwoPadInput();
    ExpectFields(playerInput[0], {0, 0, 0, 0, 0, 0, 0, 0});
    ExpectFields(playerInput[1], {0, 1, 0, 0, 0, 0, 1, 0});
}

TEST_F(InputTest, AbsentJoypadReadsNothing) {
    headless::SetJoypadCount(0);
    Pad(1, {3, 6});
    Hold(Key::Down);
    ReadMenuInput();
    ExpectFields(playerInput[0], {0, 1, 0, 0, 0, 0, 0, 0});
}

// Which devices drive which side in the versus selection and battles.
TEST_F(InputTest, VersusMappingFollowsJoypadsAndDifficulty) {
    struct Case {
        int joypads;
        int difficulty;
        // Held: keyboard Up, joypad 1 up, joypad 2 down. 9 marks a field left untouched.
        uint8_t side0Up;
        uint8_t side1Up;
        uint8_t side1Down;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0},     // two on the keyboard: side 1 reads its own keys (none held)
        {1, 2, 1, 9, 9},     // against the computer: menu mapping
        {1, 0, 1, 1, 0},     // keyboard against joypad 1
        {2, 0, 1, 0, 1},     // joypad 1 against joypad 2
        {3, 0, 1, 0, 1},     // more joypads: the first two play
        {1000, 0, 1, 0, 1},  // demonstration key pressed in a two-human game
        {1000, 1, 1, 9, 9},  // selection after a demonstration battle: menu mapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "joypads " << c.joypads << " difficulty " << c.difficulty);
        headless::Reset();
        headless::SetJoypadCount(c.joypads == 1000 ? 2 : c.joypads);
        headless::SetQuiet(true);
        headless::HoldKey(Key::Up, 1, 1);
        headless::HoldPadBits(1, 1u << 3, 1, 1);
        headless::HoldPadBits(2, 1u << 0, 1, 1);
        joypadCount = int16_t(c.joypads);
        difficulty = int16_t(c.difficulty);
        playerInput[0] = PlayerInput{};
        playerInput[1] = PlayerInput{9, 9, 0, 0, 0, 0, 0, 0};
        ReadVersusInput();
        EXPECT_EQ(playerInput[0].up, c.side0Up);
        EXPECT_EQ(playerInput[1].up, c.side1Up);
        EXPECT_EQ(playerInput[1].down, c.side1Down);
    }
}

}  // namespace
