#include "shell/input.h"

#include "platform/platform.h"
#include "shell/globals.h"

PlayerInput playerInput[2];

namespace {
const SharedControls* sharedControls = nullptr;
}  // namespace

void InstallSharedControls(const SharedControls* controls) {
    sharedControls = controls;
}

const SharedControls* InstalledSharedControls() {
    return sharedControls;
}

namespace {

// Pad-state bits the game reads.
constexpr uint32_t kBitDown = 1u << 0;
constexpr uint32_t kBitLeft = 1u << 1;
constexpr uint32_t kBitRight = 1u << 2;
constexpr uint32_t kBitUp = 1u << 3;
constexpr uint32_t kKeyBitZ = 1u << 4;
constexpr uint32_t kKeyBitX = 1u << 5;
constexpr uint32_t kKeyBitC = 1u << 6;
constexpr uint32_t kPadBitButton3 = 1u << 6;
constexpr uint32_t kPadBitButton4 = 1u << 7;
constexpr uint32_t kPadBitButton7 = 1u << 10;
constexpr uint32_t kPadBitButton8 = 1u << 11;

uint8_t Bit(uint32_t state, uint32_t bit) { return (state & bit) ? 1 : 0; }

void FillDirections(PlayerInput& in, uint32_t state) {
    in.up = Bit(state, kBitUp);
    in.down = Bit(state, kBitDown);
    in.right = Bit(state, kBitRight);
    in.left = Bit(state, kBitLeft);
}

void FillFromKeyboard(PlayerInput& in, uint32_t keys) {
    FillDirections(in, keys);
    in.buttonA = Bit(keys, kKeyBitZ);
    in.buttonB = Bit(keys, kKeyBitX);
    in.buttonC = Bit(keys, kKeyBitC);
    in.buttonD = IsKeyDown(kKeyLeftShift) ? 1 : 0;
}

// The second keyboard side's pad state has its four buttons in bits 4 to 7.
void FillFromSecondKeyboard(PlayerInput& in, uint32_t keys) {
    FillDirections(in, keys);
    in.buttonA = Bit(keys, 1u << kControlJump);
    in.buttonB = Bit(keys, 1u << kControlBoost);
    in.buttonC = Bit(keys, 1u << kControlSpecial);
    in.buttonD = Bit(keys, 1u << kControlFourth);
}

void FillFromJoypad(PlayerInput& in, uint32_t pad) {
    FillDirections(in, pad);
    in.buttonA = Bit(pad, kPadBitButton3);
    in.buttonB = Bit(pad, kPadBitButton7);
    in.buttonC = Bit(pad, kPadBitButton4);
    in.buttonD = Bit(pad, kPadBitButton8);
}

}  // namespace

PlayerInput ReadOwnControls() {
    uint32_t keys = ReadPadState(kPadKeyboard);
    uint32_t pad = ReadPadState(kPadJoypad1);
    PlayerInput fromKeys{};
    PlayerInput fromPad{};
    FillFromKeyboard(fromKeys, keys);
    FillFromJoypad(fromPad, pad);
    PlayerInput in{};
    in.up = fromKeys.up | fromPad.up;
    in.down = fromKeys.down | fromPad.down;
    in.right = fromKeys.right | fromPad.right;
    in.left = fromKeys.left | fromPad.left;
    in.buttonD = fromKeys.buttonD | fromPad.buttonD;
    in.buttonA = fromKeys.buttonA | fromPad.buttonA;
    in.buttonB = fromKeys.buttonB | fromPad.buttonB;
    in.buttonC = fromKeys.buttonC | fromPad.buttonC;
    return in;
}

void ReadMenuInput() {
    playerInput[0] = ReadOwnControls();
}

void ReadKeyboardVsPadInput() {
    uint32_t keys = ReadPadState(kPadKeyboard);
    uint32_t pad = ReadPadState(kPadJoypad1);
    FillFromKeyboard(playerInput[0], keys);
    FillFromJoypad(playerInput[1], pad);
}

void ReadKeyboardForTwoInput() {
    uint32_t keys = ReadPadState(kPadKeyboard);
    uint32_t keys2 = ReadPadState(kPadKeyboard2);
    FillFromKeyboard(playerInput[0], keys);
    FillFromSecondKeyboard(playerInput[1], keys2);
}

void ReadTwoPadInput() {
    uint32_t pad1 = ReadPadState(kPadJoypad1);
    uint32_t pad2 = ReadPadState(kPadJoypad2);
    FillFromJoypad(playerInput[0], pad1);
    FillFromJoypad(playerInput[1], pad2);
}

void ReadVersusInput() {
    if (sharedControls) {
        playerInput[0] = sharedControls->side[0];
        playerInput[1] = sharedControls->side[1];
        return;
    }
    if (difficulty != 0) {
        // Against the computer: the keyboard and joypad 1 drive side 0, the computer side 1.
        // The demonstration (joypadCount 1000) hands both fighters to the computer in battle
        // only, where the battle loop reads no input at all; the selection between two such
        // battles still reads the keyboard and joypad 1, or nobody could ever leave it.
        ReadMenuInput();
        return;
    }
    if (joypadCount == 0) {
        // Two humans and no joypad: both play on the keyboard, side 1 on its own keys.
        ReadKeyboardForTwoInput();
    } else if (joypadCount == 1) {
        ReadKeyboardVsPadInput();
    } else {
        // Two humans with two or more joypads (also three or more, and the demonstration value,
        // which have no mapping of their own): the first two joypads play.
        ReadTwoPadInput();
    }
}
