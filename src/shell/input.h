// The players' controls as the game logic sees them: one record of eight on/off bytes per side,
// filled from the platform's pad-state bits by one of three mappings.
#pragma once

#include <cstdint>

struct PlayerInput {
    uint8_t up;
    uint8_t down;
    uint8_t right;
    uint8_t left;
    uint8_t buttonD;
    uint8_t buttonA;  // decide in menus
    uint8_t buttonB;  // cancel in menus
    uint8_t buttonC;
};

extern PlayerInput playerInput[2];

// Side 0 from the keyboard and joypad 1 together; side 1 is not touched.
void ReadMenuInput();
// Side 0 from the keyboard, side 1 from joypad 1.
void ReadKeyboardVsPadInput();
// Side 0 from joypad 1, side 1 from joypad 2.
void ReadTwoPadInput();
// Two players on one keyboard: side 0 from the first player's keys, side 1 from the second
// player's (I J K L, F G H, T unless the options moved them).
void ReadKeyboardForTwoInput();

// The mapping of the versus selection and of battle frames, chosen by `joypadCount` and
// `difficulty`; two humans without a joypad share the keyboard. Against the computer it is the menu
// mapping, in the demonstration too: there the battle loop reads no input of its own, but the
// selection between battles must.
void ReadVersusInput();
