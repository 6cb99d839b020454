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

// This machine's player as the menu mapping reads them: the keyboard and joypad 1 together.
// Nothing is written; ReadMenuInput puts the same into side 0's record.
PlayerInput ReadOwnControls();

// Controls shared by two machines (online play): both sides' records for one frame, each filled
// on its own machine, and whether either player pressed Escape.
struct SharedControls {
    PlayerInput side[2];
    uint8_t computerLevel[2];  // 0: the side's player; 1..3: the computer plays it at that level
    uint8_t leave;             // Escape on either machine: both leave
};

// While controls are installed, the versus selection and the battle read both records from
// them instead of the keyboard and joypads (the computer runs for the sides they give it),
// their `leave` stands for Escape, and the battle keys Q and W are not read. nullptr: the
// keyboard and joypads again.
void InstallSharedControls(const SharedControls* controls);
const SharedControls* InstalledSharedControls();
