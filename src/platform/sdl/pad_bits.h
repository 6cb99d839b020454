// Which keys and joypad controls light which bit of the pad state the game reads, and which SDL
// keys stand behind the keyboard scan codes the battle reads directly. Pure tables and small
// functions, so they can be checked without a window or a device.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/keys.h"
#include "platform/platform.h"

namespace sdlpad {

// Pad-state bits. Directions first; joypad button n (counted from 1) lights bit n + 3.
constexpr int kBitDown = 0;
constexpr int kBitLeft = 1;
constexpr int kBitRight = 2;
constexpr int kBitUp = 3;
constexpr int ButtonBit(int button) {
    return button + 3;
}

struct KeyBit {
    SDL_Scancode key;
    int bit;
};

// The keyboard side of the pad state: arrows and the numeric keypad for the directions, then
// Z X C A S D Q W Escape Space for bits 4 to 13.
constexpr KeyBit kKeyboardBits[] = {
    {SDL_SCANCODE_DOWN, kBitDown},
    {SDL_SCANCODE_KP_2, kBitDown},
    {SDL_SCANCODE_LEFT, kBitLeft},
    {SDL_SCANCODE_KP_4, kBitLeft},
    {SDL_SCANCODE_RIGHT, kBitRight},
    {SDL_SCANCODE_KP_6, kBitRight},
    {SDL_SCANCODE_UP, kBitUp},
    {SDL_SCANCODE_KP_8, kBitUp},
    {SDL_SCANCODE_Z, 4},
    {SDL_SCANCODE_X, 5},
    {SDL_SCANCODE_C, 6},
    {SDL_SCANCODE_A, 7},
    {SDL_SCANCODE_S, 8},
    {SDL_SCANCODE_D, 9},
    {SDL_SCANCODE_Q, 10},
    {SDL_SCANCODE_W, 11},
    {SDL_SCANCODE_ESCAPE, 12},
    {SDL_SCANCODE_SPACE, 13},
};

// The bit a key lights, or -1 for a key outside the pad state.
constexpr int KeyboardBit(SDL_Scancode key) {
    for (const KeyBit& entry : kKeyboardBits) {
        if (entry.key == key) return entry.bit;
    }
    return -1;
}

// The pad state of a keyboard snapshot (SDL_GetKeyboardState's array, indexed by scancode).
inline uint32_t KeyboardPadState(const Uint8* keys, int keyCount) {
    uint32_t state = 0;
    for (const KeyBit& entry : kKeyboardBits) {
        if (entry.key < keyCount && keys[entry.key]) state |= 1u << entry.bit;
    }
    return state;
}

// The SDL key behind each of the game's key names (by position on the keyboard, as SDL's
// scancodes are: the key a US layout calls Z is Z's place on any layout).
// A table, by rows of related keys.
// clang-format off
constexpr SDL_Scancode kGameKeyScancodes[] = {
    SDL_SCANCODE_UNKNOWN,
    SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
    SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_6,
    SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_A, SDL_SCANCODE_S,
    SDL_SCANCODE_D, SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_SPACE,
    SDL_SCANCODE_LSHIFT,
    SDL_SCANCODE_I, SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_L, SDL_SCANCODE_F,
    SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_T, SDL_SCANCODE_RETURN, SDL_SCANCODE_O,
    SDL_SCANCODE_B, SDL_SCANCODE_E, SDL_SCANCODE_M, SDL_SCANCODE_N, SDL_SCANCODE_P,
    SDL_SCANCODE_R, SDL_SCANCODE_U, SDL_SCANCODE_V, SDL_SCANCODE_Y,
    SDL_SCANCODE_0, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
    SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9,
    SDL_SCANCODE_F1, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5,
    SDL_SCANCODE_F6, SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10,
    SDL_SCANCODE_F11, SDL_SCANCODE_F12,
    SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_5,
    SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_9,
    SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_MULTIPLY,
    SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_KP_ENTER,
    SDL_SCANCODE_TAB, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL,
    SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT,
    SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_SEMICOLON,
    SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD,
    SDL_SCANCODE_SLASH, SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE, SDL_SCANCODE_HOME,
    SDL_SCANCODE_END, SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEDOWN,
};
// clang-format on
static_assert(std::size(kGameKeyScancodes) == size_t(GameKey::Count), "one SDL key per name");

constexpr SDL_Scancode GameKeyScancode(GameKey key) {
    return size_t(key) < std::size(kGameKeyScancodes) ? kGameKeyScancodes[size_t(key)]
                                                      : SDL_SCANCODE_UNKNOWN;
}

inline bool Held(const Uint8* keys, int keyCount, GameKey key) {
    const SDL_Scancode code = GameKeyScancode(key);
    return code != SDL_SCANCODE_UNKNOWN && code < keyCount && keys[code];
}

// True while a key bound to `control` of keyboard side `side` is held.
inline bool ControlHeld(const Uint8* keys, int keyCount, const KeyboardBindings& bindings, int side,
                        int control) {
    for (GameKey key : bindings.keys[side][control]) {
        if (Held(keys, keyCount, key)) return true;
    }
    return false;
}

// The pad state of one keyboard side under the player's layout: side 0's directions and its
// first three buttons in their usual bits (its fourth, left Shift, is read as a key of its
// own) with the keys A S D Q W Escape Space in bits 7 to 13 as always; side 1's eight
// controls in bits 0 to 7.
inline uint32_t KeyboardPadState(const Uint8* keys, int keyCount, const KeyboardBindings& bindings,
                                 int side) {
    uint32_t state = 0;
    const int controls = side == 0 ? kControlFourth : kControlCount;
    for (int control = 0; control < controls; ++control) {
        if (ControlHeld(keys, keyCount, bindings, side, control)) state |= 1u << control;
    }
    if (side == 0) {
        for (const KeyBit& entry : kKeyboardBits) {
            if (entry.bit >= 7 && entry.key < keyCount && keys[entry.key]) {
                state |= 1u << entry.bit;
            }
        }
    }
    return state;
}

// Each of a joypad's own buttons lights the game button the player's order gives it.
constexpr uint32_t ReorderPadButtons(uint32_t state, const PadButtonOrder& order) {
    uint32_t reordered = state & 0xFu;  // the directions
    for (int button = 1; button <= kPadButtons; ++button) {
        const int lit = order.lit[button - 1];
        if ((state & (1u << ButtonBit(button))) && lit >= 1 && lit <= kPadButtons) {
            reordered |= 1u << ButtonBit(lit);
        }
    }
    return reordered;
}

// Game controller buttons as numbered joypad buttons. Decide is the south face button (A on
// most pads) and cancel the east one (B), the way players expect from other games.
struct PadButton {
    SDL_GameControllerButton button;
    int number;  // counted from 1
};
constexpr PadButton kControllerButtons[] = {
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 2},
    {SDL_CONTROLLER_BUTTON_A, 3},
    {SDL_CONTROLLER_BUTTON_X, 4},
    {SDL_CONTROLLER_BUTTON_B, 7},
    {SDL_CONTROLLER_BUTTON_Y, 8},
    {SDL_CONTROLLER_BUTTON_BACK, 9},
    {SDL_CONTROLLER_BUTTON_START, 10},
};
// The two analogue triggers act as buttons 5 and 6.
constexpr int kLeftTriggerButton = 5;
constexpr int kRightTriggerButton = 6;

constexpr int ControllerButtonBit(SDL_GameControllerButton button) {
    for (const PadButton& entry : kControllerButtons) {
        if (entry.button == button) return ButtonBit(entry.number);
    }
    return -1;
}

// A third of the stick's travel: enough to ignore a worn stick resting off centre, little
// enough that a deliberate push always counts. Triggers count as pressed past the same share.
constexpr int kStickDeadZone = 32767 / 3;
constexpr int kTriggerThreshold = 32767 / 3;

// Direction bits of a stick position (SDL axes: x grows to the right, y grows downward).
constexpr uint32_t StickBits(int x, int y) {
    uint32_t state = 0;
    if (y > kStickDeadZone) state |= 1u << kBitDown;
    if (x < -kStickDeadZone) state |= 1u << kBitLeft;
    if (x > kStickDeadZone) state |= 1u << kBitRight;
    if (y < -kStickDeadZone) state |= 1u << kBitUp;
    return state;
}

// Direction bits of a joystick hat (for pads SDL knows only as plain joysticks).
constexpr uint32_t HatBits(Uint8 hat) {
    uint32_t state = 0;
    if (hat & SDL_HAT_DOWN) state |= 1u << kBitDown;
    if (hat & SDL_HAT_LEFT) state |= 1u << kBitLeft;
    if (hat & SDL_HAT_RIGHT) state |= 1u << kBitRight;
    if (hat & SDL_HAT_UP) state |= 1u << kBitUp;
    return state;
}

// The keyboard scan codes of the game (the PC keyboard's set-1 codes) as SDL scancodes: the
// main block, so any key the game may come to read works, not only the four it reads today.
constexpr SDL_Scancode kScanCodeKeys[] = {
    SDL_SCANCODE_UNKNOWN,     SDL_SCANCODE_ESCAPE,
    SDL_SCANCODE_1,           SDL_SCANCODE_2,
    SDL_SCANCODE_3,           SDL_SCANCODE_4,
    SDL_SCANCODE_5,           SDL_SCANCODE_6,
    SDL_SCANCODE_7,           SDL_SCANCODE_8,
    SDL_SCANCODE_9,           SDL_SCANCODE_0,
    SDL_SCANCODE_MINUS,       SDL_SCANCODE_EQUALS,
    SDL_SCANCODE_BACKSPACE,   SDL_SCANCODE_TAB,
    SDL_SCANCODE_Q,           SDL_SCANCODE_W,
    SDL_SCANCODE_E,           SDL_SCANCODE_R,
    SDL_SCANCODE_T,           SDL_SCANCODE_Y,
    SDL_SCANCODE_U,           SDL_SCANCODE_I,
    SDL_SCANCODE_O,           SDL_SCANCODE_P,
    SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_RETURN,      SDL_SCANCODE_LCTRL,
    SDL_SCANCODE_A,           SDL_SCANCODE_S,
    SDL_SCANCODE_D,           SDL_SCANCODE_F,
    SDL_SCANCODE_G,           SDL_SCANCODE_H,
    SDL_SCANCODE_J,           SDL_SCANCODE_K,
    SDL_SCANCODE_L,           SDL_SCANCODE_SEMICOLON,
    SDL_SCANCODE_APOSTROPHE,  SDL_SCANCODE_GRAVE,
    SDL_SCANCODE_LSHIFT,      SDL_SCANCODE_BACKSLASH,
    SDL_SCANCODE_Z,           SDL_SCANCODE_X,
    SDL_SCANCODE_C,           SDL_SCANCODE_V,
    SDL_SCANCODE_B,           SDL_SCANCODE_N,
    SDL_SCANCODE_M,           SDL_SCANCODE_COMMA,
    SDL_SCANCODE_PERIOD,      SDL_SCANCODE_SLASH,
    SDL_SCANCODE_RSHIFT,      SDL_SCANCODE_KP_MULTIPLY,
    SDL_SCANCODE_LALT,        SDL_SCANCODE_SPACE,
};

// The SDL key behind a game scan code; SDL_SCANCODE_UNKNOWN for codes the table lacks.
constexpr SDL_Scancode ScanCodeKey(int scanCode) {
    constexpr int count = sizeof(kScanCodeKeys) / sizeof(kScanCodeKeys[0]);
    // F3, outside the table: online play's network figures.
    if (scanCode == kKeyF3) return SDL_SCANCODE_F3;
    // F1, likewise: How to play, from the title.
    if (scanCode == kKeyF1) return SDL_SCANCODE_F1;
    if (scanCode < 0 || scanCode >= count) return SDL_SCANCODE_UNKNOWN;
    return kScanCodeKeys[scanCode];
}

}  // namespace sdlpad
