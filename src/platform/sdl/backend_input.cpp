// Keyboard and joypads for the window backend. Joypads are SDL game controllers (any pad SDL
// knows a layout for), or plain joysticks read by their raw axes, hat and buttons; joypad 1
// and 2 are the first two attached, and pads come and go while the game runs.
#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/backend_state.h"
#include "platform/sdl/pad_bits.h"

namespace sdlbackend {
namespace {

struct Joypad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;  // set for pads with a known layout
    SDL_Joystick* joystick = nullptr;          // otherwise the raw device
};

// In the order they were attached; a removed pad lets the later ones move up.
std::vector<Joypad> joypads;

// Keys pressed since the game last read them, by the frame they went down in. The game
// samples the keyboard once a frame, and a quick tap can go down and up between two samples;
// it then still counts as held for the next read, so no tap is lost (menus act when the key is
// let go, so a lost tap is a lost step). A tap nobody read within a frame is forgotten, so that
// a screen which reads no keys leaves none behind for the next one.
uint64_t inputFrame = 1;
uint64_t tappedIn[SDL_NUM_SCANCODES] = {};
// Some entry of tappedIn may be set. Most frames follow no key press at all, and their sample
// then copies the keyboard's state without looking at every key's tap.
bool tapsNoted = false;

// The keyboard and joypads as the game sees them for the whole frame: sampled at its first
// read after a present and kept until the next present. Every read within a frame agrees with
// the others (a tap counts for all of them, not only the first), and a recording can write
// down exactly what the game read.
struct FrameInput {
    bool sampled = false;
    Uint8 held[SDL_NUM_SCANCODES] = {};
    Uint8 heldBefore[SDL_NUM_SCANCODES] = {};  // the previous sample's keys
    uint32_t keyboard[2] = {};                 // both keyboard sides' pad states
    bool fourthButton = false;                 // side 0's fourth button (left Shift)
    bool enter = false;
    uint32_t pads[2] = {};
    int joypadCount = 0;
};
FrameInput frameInput;

// The player's layout (the options screen's): until it is set, the game's own.
KeyboardBindings bindings = kDefaultKeyboardBindings;
PadButtonOrder padOrder[2] = {kUnchangedPadButtons, kUnchangedPadButtons};

void Attach(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0) return;
    if (std::any_of(joypads.begin(), joypads.end(),
                    [id](const Joypad& pad) { return pad.id == id; })) {
        return;  // already open: attached at start and reported again by its event
    }
    Joypad pad;
    pad.id = id;
    if (SDL_IsGameController(deviceIndex)) {
        pad.controller = SDL_GameControllerOpen(deviceIndex);
    } else {
        pad.joystick = SDL_JoystickOpen(deviceIndex);
    }
    if (pad.controller || pad.joystick) joypads.push_back(pad);
}

void Close(const Joypad& pad) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    if (pad.joystick) SDL_JoystickClose(pad.joystick);
}

void Detach(SDL_JoystickID id) {
    auto found = std::find_if(joypads.begin(), joypads.end(),
                              [id](const Joypad& pad) { return pad.id == id; });
    if (found == joypads.end()) return;
    Close(*found);
    joypads.erase(found);
}

uint32_t ControllerState(SDL_GameController* pad) {
    using namespace sdlpad;
    uint32_t state = StickBits(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                               SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) state |= 1u << kBitDown;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) state |= 1u << kBitLeft;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) {
        state |= 1u << kBitRight;
    }
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) state |= 1u << kBitUp;
    for (const PadButton& entry : kControllerButtons) {
        if (SDL_GameControllerGetButton(pad, entry.button)) state |= 1u << ButtonBit(entry.number);
    }
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold) {
        state |= 1u << ButtonBit(kLeftTriggerButton);
    }
    if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold) {
        state |= 1u << ButtonBit(kRightTriggerButton);
    }
    return state;
}

// A pad without a known layout: first stick and hat for the directions, its own button
// numbering for the buttons (the first ten, as the pad state has room for).
uint32_t JoystickState(SDL_Joystick* pad) {
    using namespace sdlpad;
    uint32_t state = 0;
    if (SDL_JoystickNumAxes(pad) >= 2) {
        state |= StickBits(SDL_JoystickGetAxis(pad, 0), SDL_JoystickGetAxis(pad, 1));
    }
    if (SDL_JoystickNumHats(pad) >= 1) state |= HatBits(SDL_JoystickGetHat(pad, 0));
    int buttons = std::min(SDL_JoystickNumButtons(pad), 10);
    for (int i = 0; i < buttons; ++i) {
        if (SDL_JoystickGetButton(pad, i)) state |= 1u << ButtonBit(i + 1);
    }
    return state;
}

uint32_t PadState(const Joypad& pad) {
    return pad.controller ? ControllerState(pad.controller) : JoystickState(pad.joystick);
}

// What the game reads of the keyboard, under the names of the game's own layout: a game played
// with other keys replays with the default ones.
uint32_t RecordedKeys(const FrameInput& in) {
    uint32_t keys = in.keyboard[0];
    if (in.fourthButton) keys |= 1u << kRecordedShiftBit;
    keys |= in.keyboard[1] << kRecordedSecondSideBit;
    if (in.enter) keys |= 1u << kRecordedEnterBit;
    if (in.held[SDL_SCANCODE_O]) keys |= 1u << kRecordedOptionsBit;
    if (in.held[SDL_SCANCODE_F1]) keys |= 1u << kRecordedHowToPlayBit;
    return keys;
}

// Enter pauses; with Alt held it is the full-screen switch and nothing else.
bool EnterHeld(const Uint8* held) {
    const bool alt = held[SDL_SCANCODE_LALT] || held[SDL_SCANCODE_RALT];
    return !alt && (held[SDL_SCANCODE_RETURN] || held[SDL_SCANCODE_KP_ENTER]);
}

// What the game reads of the keys held, under `layout`.
void ReadKeyboard(FrameInput& in, const KeyboardBindings& layout) {
    for (int side = 0; side < 2; ++side) {
        in.keyboard[side] = sdlpad::KeyboardPadState(in.held, SDL_NUM_SCANCODES, layout, side);
    }
    in.fourthButton = sdlpad::ControlHeld(in.held, SDL_NUM_SCANCODES, layout, 0, kControlFourth);
    in.enter = EnterHeld(in.held);
}

// The keys held now, and those tapped since the last sample (which are then forgotten).
void SampleKeys(FrameInput& in, const Uint8* keys, int count) {
    const int known = std::clamp(count, 0, int(SDL_NUM_SCANCODES));
    if (!tapsNoted) {
        for (int key = 0; key < known; ++key) in.held[key] = keys[key] ? 1 : 0;
        std::fill(std::begin(in.held) + known, std::end(in.held), Uint8(0));
        return;
    }
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key) {
        const bool tap = tappedIn[key] != 0 && inputFrame - tappedIn[key] <= 1;
        in.held[key] = ((key < count && keys[key]) || tap) ? 1 : 0;
        tappedIn[key] = 0;
    }
    tapsNoted = false;
}

const FrameInput& SampleFrameInput() {
    FrameInput& in = frameInput;
    if (in.sampled) return in;
    in.sampled = true;
    // The frame's first read comes after its 16 ms wait, and the keys pressed during the wait
    // belong to this frame: without this pump the game would read the keyboard as it was
    // before the wait, a frame late. (It also gives the replay viewer's keys their turn.)
    PumpEvents();
    // A replay reads the recording, never the keyboard or the pads. A recording names the keys
    // of the game's own layout, whatever layout is set (as the scripted backend reads it).
    if (ReplayActive()) {
        ReplayFrameInput(int(inputFrame), in.held, in.heldBefore, in.pads, in.joypadCount);
        ReadKeyboard(in, kDefaultKeyboardBindings);
        return in;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    std::copy(std::begin(in.held), std::end(in.held), std::begin(in.heldBefore));
    SampleKeys(in, keys, count);
    ReadKeyboard(in, bindings);
    for (size_t i = 0; i < 2; ++i) {
        in.pads[i] =
            i < joypads.size() ? sdlpad::ReorderPadButtons(PadState(joypads[i]), padOrder[i]) : 0;
    }
    in.joypadCount = int(joypads.size());
    NoteFrameInput(int(inputFrame), RecordedKeys(in), in.pads, in.joypadCount);
    return in;
}

}  // namespace

void StartJoypads() {
    // Without access to the joypads the game still plays from the keyboard.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Attach(i);
}

void StopJoypads() {
    for (const Joypad& pad : joypads) Close(pad);
    joypads.clear();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void NoteKeyPress(const SDL_KeyboardEvent& key) {
    if (key.repeat == 0 && key.keysym.scancode < SDL_NUM_SCANCODES) {
        tappedIn[key.keysym.scancode] = inputFrame;
        tapsNoted = true;
    }
}

void ResetInputFrames() {
    inputFrame = 1;
    frameInput.sampled = false;
}

void NextInputFrame() {
    ++inputFrame;
    frameInput.sampled = false;
}

void HandleJoypadEvent(const SDL_Event& event) {
    if (event.type == SDL_JOYDEVICEADDED) Attach(event.jdevice.which);
    if (event.type == SDL_JOYDEVICEREMOVED) Detach(event.jdevice.which);
}

}  // namespace sdlbackend

uint32_t ReadPadState(int source) {
    if (!sdlbackend::Window().running) return 0;
    const sdlbackend::FrameInput& in = sdlbackend::SampleFrameInput();
    if (source == kPadKeyboard) return in.keyboard[0];
    if (source == kPadKeyboard2) return in.keyboard[1];
    if (source == kPadJoypad1 || source == kPadJoypad2) return in.pads[source - 1];
    // The game reads only the first two joypads; any others are read as they are now.
    if (source < 1 || size_t(source) > sdlbackend::joypads.size()) return 0;
    return sdlbackend::PadState(sdlbackend::joypads[size_t(source - 1)]);
}

int IsKeyDown(int scanCode) {
    if (!sdlbackend::Window().running) return 0;
    const sdlbackend::FrameInput& in = sdlbackend::SampleFrameInput();
    if (scanCode == kKeyLeftShift) return in.fourthButton ? 1 : 0;
    if (scanCode == kKeyEnter) return in.enter ? 1 : 0;
    SDL_Scancode key = sdlpad::ScanCodeKey(scanCode);
    if (key == SDL_SCANCODE_UNKNOWN) return 0;
    return in.held[key];
}

void SetKeyboardBindings(const KeyboardBindings& layout) {
    sdlbackend::bindings = layout;
}

KeyboardBindings CurrentKeyboardBindings() {
    return sdlbackend::bindings;
}

void SetPadButtonOrder(int joypad, const PadButtonOrder& order) {
    if (joypad == kPadJoypad1 || joypad == kPadJoypad2) sdlbackend::padOrder[joypad - 1] = order;
}

PadButtonOrder CurrentPadButtonOrder(int joypad) {
    if (joypad != kPadJoypad1 && joypad != kPadJoypad2) return kUnchangedPadButtons;
    return sdlbackend::padOrder[joypad - 1];
}

GameKey ReadKeyPressed(GameKey after) {
    if (!sdlbackend::Window().running) return GameKey::None;
    const sdlbackend::FrameInput& in = sdlbackend::SampleFrameInput();
    for (size_t i = size_t(after) + 1; i < size_t(GameKey::Count); ++i) {
        const SDL_Scancode code = sdlpad::GameKeyScancode(GameKey(i));
        if (in.held[code] && !in.heldBefore[code]) {
            sdlbackend::NoteKeyPressRead(int(sdlbackend::inputFrame), GameKey(i));
            return GameKey(i);
        }
    }
    return GameKey::None;
}

int CountJoypads() {
    // The title counts the pads right after start-up, before its first frame pumps messages.
    sdlbackend::PumpEvents();
    if (!sdlbackend::Window().running) return int(sdlbackend::joypads.size());
    // A pad plugged in after this frame's sample is counted from the next frame on, as its
    // buttons are: the count and the pad states the game reads always agree.
    return sdlbackend::SampleFrameInput().joypadCount;
}
