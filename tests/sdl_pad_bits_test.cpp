// Which keys and joypad controls light which pad-state bits, and the keyboard scan codes the
// battle reads directly.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sdl/pad_bits.h"

namespace {

using namespace sdlpad;

struct KeyCase {
    SDL_Scancode key;
    int bit;
};

// The keyboard column of the pad-state table, key by key.
const KeyCase kKeyTable[] = {
    {SDL_SCANCODE_DOWN, 0}, {SDL_SCANCODE_KP_2, 0},    {SDL_SCANCODE_LEFT, 1},
    {SDL_SCANCODE_KP_4, 1}, {SDL_SCANCODE_RIGHT, 2},   {SDL_SCANCODE_KP_6, 2},
    {SDL_SCANCODE_UP, 3},   {SDL_SCANCODE_KP_8, 3},    {SDL_SCANCODE_Z, 4},
    {SDL_SCANCODE_X, 5},    {SDL_SCANCODE_C, 6},       {SDL_SCANCODE_A, 7},
    {SDL_SCANCODE_S, 8},    {SDL_SCANCODE_D, 9},       {SDL_SCANCODE_Q, 10},
    {SDL_SCANCODE_W, 11},   {SDL_SCANCODE_ESCAPE, 12}, {SDL_SCANCODE_SPACE, 13},
};

uint32_t StateWithKeys(std::initializer_list<SDL_Scancode> held) {
    Uint8 keys[SDL_NUM_SCANCODES] = {};
    for (SDL_Scancode key : held) keys[key] = 1;
    return KeyboardPadState(keys, SDL_NUM_SCANCODES);
}

TEST(SdlPadBits, EachKeyLightsItsOwnBitAlone) {
    for (const KeyCase& c : kKeyTable) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        EXPECT_EQ(KeyboardBit(c.key), c.bit);
        EXPECT_EQ(StateWithKeys({c.key}), 1u << c.bit);
    }
}

TEST(SdlPadBits, OtherKeysLightNothing) {
    // Left Shift is read directly, not through the pad state; Enter belongs to Alt+Enter.
    for (SDL_Scancode key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_E,
                             SDL_SCANCODE_KP_5, SDL_SCANCODE_V, SDL_SCANCODE_LALT}) {
        SCOPED_TRACE(SDL_GetScancodeName(key));
        EXPECT_EQ(KeyboardBit(key), -1);
        EXPECT_EQ(StateWithKeys({key}), 0u);
    }
}

TEST(SdlPadBits, KeypadAndArrowShareABitAndKeysCombine) {
    EXPECT_EQ(StateWithKeys({SDL_SCANCODE_UP, SDL_SCANCODE_KP_8, SDL_SCANCODE_Z}), 0x18u);
    EXPECT_EQ(StateWithKeys({SDL_SCANCODE_KP_4, SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE}), 0x2006u);
    // A short snapshot (fewer keys than the table names) reads as not held, never past its end.
    Uint8 few[SDL_SCANCODE_Z] = {};
    few[SDL_SCANCODE_A] = 1;
    EXPECT_EQ(KeyboardPadState(few, SDL_SCANCODE_Z), 1u << 7);
}

TEST(SdlPadBits, ScanCodesOfTheBattleKeys) {
    EXPECT_EQ(ScanCodeKey(kKeyEscape), SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(ScanCodeKey(kKeyQ), SDL_SCANCODE_Q);
    EXPECT_EQ(ScanCodeKey(kKeyW), SDL_SCANCODE_W);
    EXPECT_EQ(ScanCodeKey(kKeyLeftShift), SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(ScanCodeKey(kKeyF3), SDL_SCANCODE_F3);
    EXPECT_EQ(ScanCodeKey(kKeyF1), SDL_SCANCODE_F1);
    for (int outside : {-1, 0, 58, 255, 100000}) {
        EXPECT_EQ(ScanCodeKey(outside), SDL_SCANCODE_UNKNOWN) << outside;
    }
}

TEST(SdlPadBits, ControllerButtonsGiveTheGameItsDecideAndCancel) {
    // The menus decide on bit 6 (button 3) and cancel on bit 10 (button 7); the battle's other
    // two buttons are bits 7 and 11. South decides and east cancels.
    struct ButtonCase {
        SDL_GameControllerButton button;
        int bit;
    };
    const ButtonCase table[] = {
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
        {SDL_CONTROLLER_BUTTON_A, 6},
        {SDL_CONTROLLER_BUTTON_X, 7},
        {SDL_CONTROLLER_BUTTON_B, 10},
        {SDL_CONTROLLER_BUTTON_Y, 11},
        {SDL_CONTROLLER_BUTTON_BACK, 12},
        {SDL_CONTROLLER_BUTTON_START, 13},
        {SDL_CONTROLLER_BUTTON_GUIDE, -1},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, -1},
    };
    for (const ButtonCase& c : table) {
        EXPECT_EQ(ControllerButtonBit(c.button), c.bit) << c.button;
    }
    EXPECT_EQ(ButtonBit(kLeftTriggerButton), 8);
    EXPECT_EQ(ButtonBit(kRightTriggerButton), 9);
}

TEST(SdlPadBits, StickDirectionsOutsideTheDeadZone) {
    struct StickCase {
        int x, y;
        uint32_t bits;
    };
    const StickCase table[] = {
        {0, 0, 0},
        {0, 32767, 1u << 0},                   // down
        {-32768, 0, 1u << 1},                  // left
        {32767, 0, 1u << 2},                   // right
        {0, -32768, 1u << 3},                  // up
        {kStickDeadZone, -kStickDeadZone, 0},  // resting off centre: nothing
        {kStickDeadZone + 1, 0, 1u << 2},
        {-30000, 30000, (1u << 1) | (1u << 0)},  // diagonal down-left
    };
    for (const StickCase& c : table) {
        EXPECT_EQ(StickBits(c.x, c.y), c.bits) << c.x << "," << c.y;
    }
    EXPECT_EQ(HatBits(SDL_HAT_RIGHTUP), (1u << 2) | (1u << 3));
    EXPECT_EQ(HatBits(SDL_HAT_CENTERED), 0u);
}

}  // namespace
