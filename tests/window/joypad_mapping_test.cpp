// Joypad layouts given through SDL's own mapping variables reach the game: a pad SDL has no
// layout for is read by its raw button numbers, and the same pad with a mapping line is read by
// the layout the line gives it. Runs the window backend on SDL's dummy video and audio drivers
// with a virtual pad, so it needs no display, sound card or real controller.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/pad_bits.h"

namespace {

using sdlpad::ButtonBit;

constexpr const char* kPadName = "Skyduel Test Pad";
constexpr int kPadButtons = 10;

SDL_VirtualJoystickDesc PadDescription() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = kPadButtons;
    desc.nhats = 1;
    desc.vendor_id = 0x1209;
    desc.product_id = 0x5d01;
    desc.name = kPadName;
    return desc;
}

// The GUID SDL gives the test pad: a mapping line starts with it.
std::string PadGuid() {
    if (SDL_Init(SDL_INIT_JOYSTICK) != 0) return "";
    SDL_VirtualJoystickDesc desc = PadDescription();
    int index = SDL_JoystickAttachVirtualEx(&desc);
    char text[33] = {};
    if (index >= 0) {
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof(text));
        SDL_JoystickDetachVirtual(index);
    }
    SDL_Quit();
    return text;
}

// Decide and cancel swapped against the usual layout: the pad's first button is B, its second
// A. The shoulders, Back and Start sit on buttons 4, 5, 8 and 9.
std::string SwappedMapping(const std::string& guid) {
    return guid + "," + kPadName +
           ",a:b1,b:b0,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b8,start:b9,"
           "dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,leftx:a0,lefty:a1,";
}

class JoypadMapping : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ClearMappingVariables();
        guid_ = PadGuid();
        ASSERT_EQ(guid_.size(), 32u) << SDL_GetError();
    }
    void TearDown() override {
        if (pad_) SDL_JoystickClose(pad_);
        ShutdownPlatform();
        ClearMappingVariables();
        if (!mappingFile_.empty()) std::filesystem::remove(mappingFile_);
    }
    static void ClearMappingVariables() {
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    }

    // Starts the window backend, then plugs the pad in while the game runs.
    void StartWithPad() {
        ASSERT_EQ(InitPlatform(), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc = PadDescription();
        int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        pad_ = SDL_JoystickOpen(index);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
        NextFrame();
    }

    // Joypad 1's state as the game reads it in the frame after the pad's own button `button`
    // (counted from 0) went down and every other button up.
    uint32_t StateWithButtonHeld(int button) {
        for (int b = 0; b < kPadButtons; ++b) SDL_JoystickSetVirtualButton(pad_, b, b == button);
        NextFrame();
        return ReadPadState(kPadJoypad1);
    }

    static void NextFrame() {
        ProcessMessage();
        PresentFrame();
        ProcessMessage();
    }

    std::string guid_;
    std::string mappingFile_;
    SDL_Joystick* pad_ = nullptr;
};

struct ButtonCase {
    int padButton;  // the pad's own number, from 0
    uint32_t state;
};

TEST_F(JoypadMapping, UnknownPadIsReadByItsOwnButtonNumbers) {
    StartWithPad();
    // Button n (from 0) is the game's button n + 1.
    const ButtonCase cases[] = {
        {0, 1u << ButtonBit(1)}, {1, 1u << ButtonBit(2)}, {9, 1u << ButtonBit(10)}};
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.padButton);
        EXPECT_EQ(StateWithButtonHeld(c.padButton), c.state);
    }
}

TEST_F(JoypadMapping, MappingVariableGivesThePadItsLayout) {
    setenv("SDL_GAMECONTROLLERCONFIG", SwappedMapping(guid_).c_str(), 1);
    StartWithPad();
    // A decides (button 3), B cancels (button 7), the left shoulder is button 1, Start 10.
    const ButtonCase cases[] = {{1, 1u << ButtonBit(3)},
                                {0, 1u << ButtonBit(7)},
                                {4, 1u << ButtonBit(1)},
                                {9, 1u << ButtonBit(10)}};
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.padButton);
        EXPECT_EQ(StateWithButtonHeld(c.padButton), c.state);
    }
}

TEST_F(JoypadMapping, MappingFileGivesThePadItsLayout) {
    mappingFile_ = (std::filesystem::temp_directory_path() /
                    ("skyduel-pads-" + std::to_string(::getpid()) + ".txt"))
                       .string();
    // Lines read from a file count only with the platform they are for, as in SDL's own
    // controller database.
    std::ofstream(mappingFile_) << "# the player's own pads\n"
                                << SwappedMapping(guid_) << "platform:Linux,\n";
    setenv("SDL_GAMECONTROLLERCONFIG_FILE", mappingFile_.c_str(), 1);
    StartWithPad();
    EXPECT_EQ(StateWithButtonHeld(1), 1u << ButtonBit(3));
    EXPECT_EQ(StateWithButtonHeld(0), 1u << ButtonBit(7));
}

}  // namespace
