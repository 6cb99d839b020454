// The player's options: the volumes, the display and battle settings the player chose over
// readme.txt's, and the layout of both keyboard sides and both joypads. They live in the
// settings file (settings_file.h), are changed in the options screen (options_screen.h) and
// reach the game through the platform's key mapping and mixer and through the settings line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/keys.h"
#include "scenery/look.h"

// A joypad's four buttons (jump, boost, special, fourth): which of the pad's own buttons
// (numbered 1 to 10 as the pad state numbers them) plays each.
constexpr int kPadControls = 4;
struct PadBinding {
    uint8_t button[kPadControls];
    bool operator==(const PadBinding&) const = default;
};
// The game's own: bottom face button (3), right (7), left (4), top (8).
constexpr PadBinding kDefaultPadBinding = {{3, 7, 4, 8}};

struct Options {
    int musicVolume = 100;    // percent
    int effectsVolume = 100;  // percent
    // Set only when the player chose them here; otherwise readme.txt's first line decides.
    std::optional<bool> fullScreen;
    std::optional<bool> noTimeLimit;
    bool integerScale = false;
    // Online games this machine hosts turn spectators away ([battle] spectators = off).
    bool refuseSpectators = false;
    // Where online games meet ([online]); each is set only when the player wrote it, so a file
    // without them keeps the game's own: the build's lobby, 2 hops, port mapping on.
    std::optional<std::string> lobby;  // "host:port", or "" for none (games on this network only)
    std::optional<int> punchTtl;       // 1..64
    std::optional<bool> portMapping;
    Look look = Look::Classic;  // the fields and story scenes: flat colours or painted places
    KeyboardBindings keys = kDefaultKeyboardBindings;
    PadBinding pads[2] = {kDefaultPadBinding, kDefaultPadBinding};

    bool operator==(const Options&) const = default;
};

// The options in force (the game's own until loaded or changed).
Options& CurrentOptions();

// Hands the options to the platform (key layout, pad button orders, volumes, scaling), to the
// settings line (full screen and time limit where the player set them) and the look to the
// drawing of fields and scenes.
void ApplyOptions(const Options& options);

// The pad button order that plays `binding`: the bound buttons light the four controls' bits,
// and the buttons they displace take the freed places, so every button still lights one bit.
PadButtonOrder PadButtonOrderOf(const PadBinding& binding);

// --- names -----------------------------------------------------------------------------------

// The eight keyboard controls in the order the options screen and the settings file list them.
constexpr Control kControlsInOrder[kControlCount] = {
    kControlUp,   kControlDown,  kControlLeft,    kControlRight,
    kControlJump, kControlBoost, kControlSpecial, kControlFourth,
};
// "up", "jump"... as the settings file writes them; "Up", "Jump / decide"... on the screen.
const char* ControlFileName(int control);
const char* ControlLabel(int control);
// The pad controls are the keyboard's four buttons: pad control i is kControlJump + i.

// A control's keys as "Up, Keypad8", or `none` when it has none.
std::string KeyListText(const GameKey (&keys)[kKeysPerControl], const char* none);

// A joypad's own button by the name of its place on a common controller ("A" is the bottom
// face button, "LB" the left shoulder...), as the screen and the file show them; 0 for none.
const char* PadButtonName(int button);
int PadButtonFromName(const std::string& name);

// --- what may be bound -----------------------------------------------------------------------

// Why `key` cannot play a control at all ("Enter pauses the battle"), or nothing.
std::optional<std::string> ReservedKeyReason(GameKey key);
// Why `button` of a joypad cannot play a control ("Start pauses the battle"), or nothing.
std::optional<std::string> ReservedPadButtonReason(int button);

// Where `key` is bound already, as "2P Jump / decide", or nothing. `exceptSide`,
// `exceptControl` name a control to leave out of the search (the one being bound).
std::optional<std::string> KeyBoundElsewhere(const KeyboardBindings& keys, GameKey key,
                                             int exceptSide, int exceptControl);
