// The keyboard keys a scenario or a recording names. One table for the scenario reader, the
// scripted backend and the window's replay, so a name means the same key everywhere.
#pragma once

#include <cstdint>
#include <string_view>

namespace scriptkeys {

// clang-format off
enum class Key {
    Up, Down, Left, Right, Keypad8, Keypad2, Keypad4, Keypad6,
    Z, X, C, A, S, D, Q, W, Escape, Space, LShift,
};
// clang-format on
constexpr int kKeyCount = int(Key::LShift) + 1;

struct KeyName {
    std::string_view name;
    Key key;
};

constexpr KeyName kKeyNames[] = {
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Keypad8", Key::Keypad8},
    {"Keypad2", Key::Keypad2},
    {"Keypad4", Key::Keypad4},
    {"Keypad6", Key::Keypad6},
    {"Z", Key::Z},
    {"X", Key::X},
    {"C", Key::C},
    {"A", Key::A},
    {"S", Key::S},
    {"D", Key::D},
    {"Q", Key::Q},
    {"W", Key::W},
    {"Escape", Key::Escape},
    {"Space", Key::Space},
    {"LShift", Key::LShift},
};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == kKeyCount);

// Names as scenarios write them: Up Down Left Right Z X C A S D Q W Escape Space LShift (and
// Keypad8/2/4/6).
constexpr bool KeyFromName(std::string_view name, Key& key) {
    for (const KeyName& entry : kKeyNames) {
        if (entry.name == name) {
            key = entry.key;
            return true;
        }
    }
    return false;
}

// A set of keys as bits, bit n for the key numbered n.
constexpr uint32_t KeyBit(Key key) {
    return 1u << int(key);
}

}  // namespace scriptkeys
