/*
 * Puts the current controls into words for the screens and draws the shaded box that goes behind
 * them. The layout is read anew at each call, so nothing here goes stale when the player changes
 * it. Keys come from side 0 of the keyboard bindings and buttons from joypad 1, whose name joins a
 * key's only when the pad order differs from the default.
 */
#include "shell/control_names.h"

#include <algorithm>
#include <iterator>

#include "platform/platform.h"

namespace {

// The pad button each of the four button controls lights by default (the pad state's bit
// n + 3 for button n): jump the bottom face button, boost the right, special the left, the
// fourth button the top.
int GameButtonOf(int control) {
    switch (control) {
        case kControlJump:
            return 3;
        case kControlBoost:
            return 7;
        case kControlSpecial:
            return 4;
        case kControlFourth:
            return 8;
    }
    // The directions light no button; PadName turns this 0 into an empty name and ControlName into
    // the key alone.
    return 0;
}

GameKey FirstKey(int control) {
    const KeyboardBindings layout = CurrentKeyboardBindings();
    // An empty slot is skipped, so a control bound only in a later slot still gets a name.
    for (GameKey key : layout.keys[0][control]) {
        if (key != GameKey::None) return key;
    }
    return GameKey::None;
}

bool DirectionsAsDefault() {
    const KeyboardBindings layout = CurrentKeyboardBindings();
    for (int control : {kControlUp, kControlDown, kControlLeft, kControlRight}) {
        // Every key slot counts, so a second key added to a direction ends "arrows", although the
        // names then show first keys only.
        for (int i = 0; i < kKeysPerControl; ++i) {
            if (layout.keys[0][control][i] != kDefaultKeyboardBindings.keys[0][control][i])
                return false;
        }
    }
    return true;
}

}  // namespace

bool KeyboardAsDefault() {
    const KeyboardBindings layout = CurrentKeyboardBindings();
    for (int control = 0; control < kControlCount; ++control) {
        for (int i = 0; i < kKeysPerControl; ++i) {
            if (layout.keys[0][control][i] != kDefaultKeyboardBindings.keys[0][control][i])
                return false;
        }
    }
    return true;
}

bool PadAsDefault() {
    return CurrentPadButtonOrder(kPadJoypad1) == kUnchangedPadButtons;
}

bool ControlsAsDefault() {
    return KeyboardAsDefault() && PadAsDefault();
}

std::string KeyName(int control) {
    const GameKey key = FirstKey(control);
    return key == GameKey::None ? "(none)" : std::string(GameKeyName(key));
}

std::string PadName(int control) {
    const int lit = GameButtonOf(control);
    if (lit == 0) return "";
    const PadButtonOrder order = CurrentPadButtonOrder(kPadJoypad1);
    // Searches backwards: the place in order.lit is the pad's own button, the value there the
    // button it lights. For jump (3), a 3 at index 1 gives kPadButtonNames[1]; when several light
    // it, the first is named.
    const auto own = std::find(std::begin(order.lit), std::end(order.lit), lit);
    if (own == std::end(order.lit)) return "";
    return kPadButtonNames[own - std::begin(order.lit)];
}

std::string ControlName(int control) {
    std::string name = KeyName(control);
    if (!PadAsDefault() && GameButtonOf(control) != 0) name.append("/").append(PadName(control));
    return name;
}

std::string DirectionNames() {
    if (DirectionsAsDefault()) return "arrows";
    return KeyName(kControlUp) + " " + KeyName(kControlLeft) + " " + KeyName(kControlDown) + " " +
           KeyName(kControlRight);
}

std::string UpDownNames() {
    return KeyName(kControlUp) + "/" + KeyName(kControlDown);
}

std::string LeftRightNames() {
    return KeyName(kControlLeft) + "/" + KeyName(kControlRight);
}

void NamePlate(int x1, int y1, int x2, int y2, uint32_t top, uint32_t bottom) {
    // One less than the height, so the last row gets exactly the bottom colour: y1 = 10, y2 = 14
    // gives 3, and t runs 0 to 3. The minimum of 1 keeps a single-row box from dividing by zero.
    const int rows = std::max(1, y2 - y1 - 1);
    for (int y = y1; y < y2; ++y) {
        const int t = y - y1;
        const auto mix = [&](int shift) {
            // Signed, because a channel may fall: from 200 to 100 at t = 1 of 3 rows it is 200 -
            // 33 = 167.
            const int a = int((top >> shift) & 0xff), b = int((bottom >> shift) & 0xff);
            return a + (b - a) * t / rows;
        };
        DrawRect(x1, y, x2, y + 1, MakeColor(mix(16), mix(8), mix(0)), true);
    }
}
