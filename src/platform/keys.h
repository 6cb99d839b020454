// Keyboard keys by the game's own names, and which keys and joypad buttons play which control.
// The names are those of the settings file, the simulator's scenarios and the recordings; each
// backend maps them to its own key codes. No backend library is needed to read this header.
#pragma once

#include <cstdint>
#include <string_view>

// A table, by rows of related keys.
// clang-format off
enum class GameKey : uint8_t {
    None,
    // The keys the game reads by default come first, in the order of the names below.
    Up, Down, Left, Right, Keypad8, Keypad2, Keypad4, Keypad6,
    Z, X, C, A, S, D, Q, W, Escape, Space, LShift,
    I, K, J, L, F, G, H, T, Enter, O,
    // Every other key a player may bind.
    B, E, M, N, P, R, U, V, Y,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Keypad0, Keypad1, Keypad3, Keypad5, Keypad7, Keypad9,
    KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod, KeypadEnter,
    Tab, Backspace, RShift, LCtrl, RCtrl, LAlt, RAlt,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Grave,
    Comma, Period, Slash, Insert, Delete, Home, End, PageUp, PageDown,
    Count,
};

constexpr std::string_view kGameKeyNames[] = {
    "",
    "Up", "Down", "Left", "Right", "Keypad8", "Keypad2", "Keypad4", "Keypad6",
    "Z", "X", "C", "A", "S", "D", "Q", "W", "Escape", "Space", "LShift",
    "I", "K", "J", "L", "F", "G", "H", "T", "Enter", "O",
    "B", "E", "M", "N", "P", "R", "U", "V", "Y",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Keypad0", "Keypad1", "Keypad3", "Keypad5", "Keypad7", "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod", "KeypadEnter",
    "Tab", "Backspace", "RShift", "LCtrl", "RCtrl", "LAlt", "RAlt",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Apostrophe",
    "Grave", "Comma", "Period", "Slash", "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
};
// clang-format on
static_assert(std::size(kGameKeyNames) == size_t(GameKey::Count), "one name per key");

constexpr std::string_view GameKeyName(GameKey key) {
    return size_t(key) < std::size(kGameKeyNames) ? kGameKeyNames[size_t(key)] : "";
}

// GameKey::None for a name no key has (names are matched exactly, letter case included).
constexpr GameKey GameKeyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kGameKeyNames); ++i) {
        if (kGameKeyNames[i] == name) return GameKey(i);
    }
    return GameKey::None;
}

// --- controls ------------------------------------------------------------------------------

// The eight controls of a side, numbered as the bits of a keyboard side's pad state: the
// directions as every pad state has them, then the four buttons.
enum Control : int {
    kControlDown = 0,
    kControlLeft = 1,
    kControlRight = 2,
    kControlUp = 3,
    kControlJump = 4,     // buttonA: decide in menus
    kControlBoost = 5,    // buttonB: cancel in menus
    kControlSpecial = 6,  // buttonC
    kControlFourth = 7,   // buttonD
    kControlCount = 8,
};

// Keys per control: a control may answer to two keys (the arrows and the numeric keypad).
constexpr int kKeysPerControl = 2;

// Which keys play each control of the two keyboard sides (side 0 the first player, side 1 the
// second player when two share the keyboard). GameKey::None fills unused places.
struct KeyboardBindings {
    GameKey keys[2][kControlCount][kKeysPerControl];
    bool operator==(const KeyboardBindings&) const = default;
};

// The game's own layout. The second player's keys collide with no key the game reads
// (Escape, Q, W, Enter, O, M, F3, Space and the first player's keys), and sit in clusters
// that cheap keyboards read together: I J K L to move, F G H for the buttons like Z X C, T as
// the fourth button.
constexpr KeyboardBindings kDefaultKeyboardBindings = {{
    {
        {GameKey::Down, GameKey::Keypad2},
        {GameKey::Left, GameKey::Keypad4},
        {GameKey::Right, GameKey::Keypad6},
        {GameKey::Up, GameKey::Keypad8},
        {GameKey::Z, GameKey::None},
        {GameKey::X, GameKey::None},
        {GameKey::C, GameKey::None},
        {GameKey::LShift, GameKey::None},
    },
    {
        {GameKey::K, GameKey::None},
        {GameKey::J, GameKey::None},
        {GameKey::L, GameKey::None},
        {GameKey::I, GameKey::None},
        {GameKey::F, GameKey::None},
        {GameKey::G, GameKey::None},
        {GameKey::H, GameKey::None},
        {GameKey::T, GameKey::None},
    },
}};

// --- joypad buttons ------------------------------------------------------------------------

// A joypad's buttons counted from 1 as the pad state numbers them (button n lights bit n + 3).
constexpr int kPadButtons = 10;

// Which of the game's buttons each of a joypad's own buttons lights: lit[n - 1] for button n.
// Always a reordering of 1..10, so every button still lights exactly one bit.
struct PadButtonOrder {
    uint8_t lit[kPadButtons];
    bool operator==(const PadButtonOrder&) const = default;
};

constexpr PadButtonOrder kUnchangedPadButtons = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};

// A joypad's buttons 1..10 named by their place on a common controller ("A" the bottom face
// button, "LB" the left shoulder...), as the screens and the settings file name them.
constexpr const char* kPadButtonNames[kPadButtons] = {"LB", "RB", "A", "X",    "LT",
                                                      "RT", "B",  "Y", "Back", "Start"};
