/*
 * Turns a pad binding into a full button order, supplies the texts for controls, keys and pad
 * buttons, and answers what may be bound. The binding checks return a ready sentence for the
 * player, or nothing when there is no objection. Nothing here changes an option: the caller asks
 * the checks first and then stores the binding itself.
 */
#include "options/options.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

struct ControlNames {
    const char* file;
    const char* label;
};
// By Control number (the pad-state bit order).
constexpr ControlNames kControlNames[kControlCount] = {
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"up", "Up"},
    {"jump", "Jump / decide"},
    {"boost", "Boost / cancel"},
    {"special", "Special move"},
    {"fourth", "Fourth button"},
};

constexpr int kBackButton = 9;
constexpr int kStartButton = 10;

struct ReservedKey {
    GameKey key;
    const char* reason;
};
// Keys the game reads for itself. Space and Right (the first player's) are also what the
// replay viewer reads; Alt belongs to Alt+Enter.
constexpr ReservedKey kReservedKeys[] = {
    {GameKey::Escape, "Escape leaves the battle"},
    {GameKey::Q, "Q takes up new joypads"},
    {GameKey::W, "W starts the demonstration"},
    {GameKey::Enter, "Enter pauses the battle"},
    {GameKey::KeypadEnter, "Enter pauses the battle"},
    {GameKey::M, "M mutes the sound"},
    {GameKey::O, "O opens the options"},
    {GameKey::F1, "F1 opens How to play"},
    {GameKey::F3, "F3 belongs to online play"},
    {GameKey::Space, "Space pauses a replay"},
    {GameKey::LAlt, "Alt switches full screen"},
    {GameKey::RAlt, "Alt switches full screen"},
};

}  // namespace

// Works by swaps, so no bit is lost or doubled and the search finds its bit. From lit[2] = 3 and
// lit[3] = 4, binding {4, 7, 3, 8} swaps those two for the first control; the third then finds
// button 3 lighting bit 4 already. The bound buttons must differ, or a later control takes the
// button from an earlier one.
PadButtonOrder PadButtonOrderOf(const PadBinding& binding) {
    PadButtonOrder order = kUnchangedPadButtons;
    for (int i = 0; i < kPadControls; ++i) {
        const int wanted = kDefaultPadBinding.button[i];  // the bit this control reads
        const int pressed = binding.button[i];            // the button that must light it
        // A number outside 1 to kPadButtons is skipped, and its control keeps the place the order
        // gives it.
        if (pressed < 1 || pressed > kPadButtons) continue;
        // Swap with the button that lights the wanted bit now. Earlier controls keep theirs:
        // their buttons light their own bits, never this one's.
        auto holder = std::find(std::begin(order.lit), std::end(order.lit), wanted);
        std::swap(*holder, order.lit[pressed - 1]);
    }
    return order;
}

const char* ControlFileName(int control) {
    return control >= 0 && control < kControlCount ? kControlNames[control].file : "";
}

const char* ControlLabel(int control) {
    return control >= 0 && control < kControlCount ? kControlNames[control].label : "";
}

std::string KeyListText(const GameKey (&keys)[kKeysPerControl], const char* none) {
    std::string list;
    for (GameKey key : keys) {
        if (key == GameKey::None) continue;
        if (!list.empty()) list += ", ";
        list += GameKeyName(key);
    }
    return list.empty() ? none : list;
}

const char* PadButtonName(int button) {
    return button >= 1 && button <= kPadButtons ? kPadButtonNames[button - 1] : "";
}

// Upper and lower case count as the same; 0 means no name matched.
int PadButtonFromName(const std::string& name) {
    for (int button = 1; button <= kPadButtons; ++button) {
        const std::string known = kPadButtonNames[button - 1];
        // The sizes are compared first because std::equal is given no end for `name` and would
        // read past a shorter one.
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                // std::tolower is undefined for a negative char, hence the casts.
                return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
            })) {
            return button;
        }
    }
    return 0;
}

std::optional<std::string> ReservedKeyReason(GameKey key) {
    for (const ReservedKey& reserved : kReservedKeys) {
        if (reserved.key == key) return reserved.reason;
    }
    return std::nullopt;
}

std::optional<std::string> ReservedPadButtonReason(int button) {
    if (button == kStartButton) return "Start pauses the battle";
    if (button == kBackButton) return "Back opens the options";
    return std::nullopt;
}

std::optional<std::string> KeyBoundElsewhere(const KeyboardBindings& keys, GameKey key,
                                             int exceptSide, int exceptControl) {
    // None marks an empty key slot, so a search for it would report the first control with a slot
    // to spare.
    if (key == GameKey::None) return std::nullopt;
    for (int side = 0; side < 2; ++side) {
        for (int control = 0; control < kControlCount; ++control) {
            // Both must match: the same control on the other side is still searched.
            if (side == exceptSide && control == exceptControl) continue;
            const auto& bound = keys.keys[side][control];
            if (std::find(std::begin(bound), std::end(bound), key) != std::end(bound)) {
                return std::string(side == 0 ? "1P " : "2P ") + ControlLabel(control);
            }
        }
    }
    return std::nullopt;
}
