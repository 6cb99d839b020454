// The window backend's keyboard and sound under the player's options, on SDL's dummy drivers:
// the second keyboard side, keys moved by the player's layout, a joypad's buttons reordered,
// Enter for the pause (but not Alt+Enter), M to mute, the key handed to the options screen,
// the volumes in the mixer, and a recording that names keys by the game's own layout.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>

#include "archive/recording_file.h"
#include "platform/platform.h"
#include "platform/sdl/backend_state.h"
#include "platform/sdl/pad_bits.h"
#include "platform/sdl/record.h"

namespace {

using sdlpad::ButtonBit;

class WindowKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SetKeyboardBindings(kDefaultKeyboardBindings);
        ASSERT_EQ(InitPlatform(), 0) << SDL_GetError();
        // A key tapped in an earlier test and never read would count once more.
        for (int i = 0; i < 2; ++i) {
            Frame({});
            ReadPadState(kPadKeyboard);
        }
    }
    void TearDown() override {
        if (pad_) SDL_JoystickClose(pad_);
        if (sdlbackend::Muted()) sdlbackend::ToggleMute();
        SetKeyboardBindings(kDefaultKeyboardBindings);
        SetPadButtonOrder(kPadJoypad1, kUnchangedPadButtons);
        SetSoundVolumes(100, 100);
        ShutdownPlatform();
    }

    // A new frame in which these keys go down (each counts as held in this frame), as the
    // window's events bring them.
    static void Frame(std::initializer_list<SDL_Scancode> keys, Uint16 mod = KMOD_NONE) {
        PresentFrame();
        for (SDL_Scancode key : keys) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.scancode = key;
            event.key.keysym.mod = mod;
            SDL_PushEvent(&event);
        }
        ProcessMessage();
    }

    SDL_Joystick* pad_ = nullptr;
};

TEST_F(WindowKeys, TheSecondSideHasItsOwnKeysAndCollidesWithNoneOfTheFirst) {
    struct Case {
        std::initializer_list<SDL_Scancode> keys;
        uint32_t first, second;
    };
    const Case cases[] = {
        {{SDL_SCANCODE_I, SDL_SCANCODE_F}, 0, (1u << kControlUp) | (1u << kControlJump)},
        {{SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_L},
         0,
         (1u << kControlDown) | (1u << kControlLeft) | (1u << kControlRight)},
        {{SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_T},
         0,
         (1u << kControlBoost) | (1u << kControlSpecial) | (1u << kControlFourth)},
        // Both players at once, a jump and a walk each.
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_Z, SDL_SCANCODE_L, SDL_SCANCODE_F},
         (1u << 1) | (1u << 4),
         (1u << kControlRight) | (1u << kControlJump)},
    };
    for (const Case& c : cases) {
        Frame(c.keys);
        EXPECT_EQ(ReadPadState(kPadKeyboard), c.first);
        EXPECT_EQ(ReadPadState(kPadKeyboard2), c.second);
    }
}

// Every screen's frame asks for the window's messages, waits out its 16 ms, then reads the
// controls: a key that went down during the wait belongs to this frame, not the next one.
TEST_F(WindowKeys, AKeyThatWentDownWhileTheFrameWaitedIsReadByThatFrame) {
    struct Case {
        SDL_Scancode key;
        std::function<bool()> read;
    };
    const Case cases[] = {
        {SDL_SCANCODE_Z, [] { return ReadPadState(kPadKeyboard) == 1u << 4; }},
        {SDL_SCANCODE_RETURN, [] { return IsKeyDown(kKeyEnter) == 1; }},
        {SDL_SCANCODE_P, [] { return ReadKeyPressed() == GameKey::P; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        Frame({});
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = c.key;
        SDL_PushEvent(&event);  // after the frame's ProcessMessage, before its first read
        EXPECT_TRUE(c.read());
    }
}

TEST_F(WindowKeys, ThePlayersLayoutMovesKeysBetweenControls) {
    KeyboardBindings layout = kDefaultKeyboardBindings;
    layout.keys[0][kControlJump][0] = GameKey::F;  // the sides' jumps swapped
    layout.keys[1][kControlJump][0] = GameKey::Z;
    layout.keys[0][kControlFourth][0] = GameKey::V;
    layout.keys[0][kControlUp][1] = GameKey::None;  // no keypad 8 any more
    SetKeyboardBindings(layout);
    EXPECT_EQ(CurrentKeyboardBindings(), layout);
    Frame({SDL_SCANCODE_F});
    EXPECT_EQ(ReadPadState(kPadKeyboard), 1u << 4);
    EXPECT_EQ(ReadPadState(kPadKeyboard2), 0u);
    Frame({SDL_SCANCODE_Z, SDL_SCANCODE_KP_8});
    EXPECT_EQ(ReadPadState(kPadKeyboard), 0u);
    EXPECT_EQ(ReadPadState(kPadKeyboard2), 1u << kControlJump);
    // The first player's fourth button is read as left Shift is.
    Frame({SDL_SCANCODE_V});
    EXPECT_EQ(IsKeyDown(kKeyLeftShift), 1);
    Frame({SDL_SCANCODE_LSHIFT});
    EXPECT_EQ(IsKeyDown(kKeyLeftShift), 0);
    // The keys the game reads for itself stay where they are.
    Frame({SDL_SCANCODE_ESCAPE, SDL_SCANCODE_Q});
    EXPECT_EQ(ReadPadState(kPadKeyboard), (1u << 12) | (1u << 10));
    EXPECT_EQ(IsKeyDown(kKeyEscape), 1);
}

TEST_F(WindowKeys, EnterPausesAltEnterDoesNotAndMMutes) {
    Frame({SDL_SCANCODE_RETURN});
    EXPECT_EQ(IsKeyDown(kKeyEnter), 1);
    Frame({SDL_SCANCODE_KP_ENTER});
    EXPECT_EQ(IsKeyDown(kKeyEnter), 1);
    Frame({SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN});
    EXPECT_EQ(IsKeyDown(kKeyEnter), 0);
    Frame({SDL_SCANCODE_O});
    EXPECT_EQ(IsKeyDown(kKeyO), 1);

    SetSoundVolumes(50, 100);
    // 50% on the square curve; the mix is made at half level, for the limiter to bring back up.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4 / 2);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 2);
    Frame({SDL_SCANCODE_M});
    EXPECT_TRUE(sdlbackend::Muted());
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    Frame({SDL_SCANCODE_M}, KMOD_LCTRL);  // Ctrl+M is not the mute key
    EXPECT_TRUE(sdlbackend::Muted());
    Frame({SDL_SCANCODE_M});
    EXPECT_FALSE(sdlbackend::Muted());
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4 / 2);
}

// While muted, the window puts a small "muted" plate in the top right corner of every frame it
// shows; the game's own drawing is untouched, and the plate goes with the mute.
TEST_F(WindowKeys, AMutedGameShowsItsMark) {
    const auto shown = [](int x, int y) {
        ClearBackBuffer();
        DrawRect(0, 0, 801, 601, MakeColor(255, 255, 255), true);
        PresentFrame();
        sdlrender::DecodedImage picture;
        EXPECT_TRUE(sdlbackend::Window().canvas->ReadPixels(picture));
        return int(picture.rgba[size_t(y * picture.width + x) * 4]);
    };
    EXPECT_EQ(shown(790, 24), 255);
    EXPECT_EQ(shown(10, 590), 255);
    Frame({SDL_SCANCODE_M});
    ReadPadState(kPadKeyboard);
    ASSERT_TRUE(sdlbackend::Muted());
    EXPECT_LT(shown(790, 24), 100);  // the dark plate
    EXPECT_EQ(shown(10, 590), 255);
    Frame({SDL_SCANCODE_M});
    ReadPadState(kPadKeyboard);
    ASSERT_FALSE(sdlbackend::Muted());
    EXPECT_EQ(shown(790, 24), 255);
}

TEST_F(WindowKeys, TheOptionsScreenIsGivenTheKeyThatWentDown) {
    Frame({SDL_SCANCODE_P});
    EXPECT_EQ(ReadKeyPressed(), GameKey::P);
    EXPECT_EQ(ReadKeyPressed(), GameKey::P);  // the whole frame agrees
    Frame({});
    EXPECT_EQ(ReadKeyPressed(), GameKey::None);
    Frame({SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_F12});
    EXPECT_EQ(ReadKeyPressed(), GameKey::F12);  // the first in the game's order
}

TEST_F(WindowKeys, AJoypadsButtonsLightTheBitsThePlayerGaveThem) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 10;
    desc.name = "Skyduel Test Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index);
    ASSERT_NE(pad_, nullptr);
    Frame({});
    // Jump on the right shoulder: the pad's button 2 lights button 3's bit, its button 3
    // the shoulder's.
    SetPadButtonOrder(kPadJoypad1, {{1, 3, 2, 4, 5, 6, 7, 8, 9, 10}});
    const std::pair<int, uint32_t> cases[] = {
        {1, 1u << ButtonBit(3)}, {2, 1u << ButtonBit(2)}, {9, 1u << ButtonBit(10)}};
    for (const auto& [button, bits] : cases) {
        for (int b = 0; b < 10; ++b) SDL_JoystickSetVirtualButton(pad_, b, b == button);
        Frame({});
        EXPECT_EQ(ReadPadState(kPadJoypad1), bits) << button;
    }
}

TEST_F(WindowKeys, ARecordingNamesWhatTheGameReadByTheGamesOwnKeys) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("skyduel-keys-" + std::to_string(getpid()) + ".txt"))
                                 .string();
    std::filesystem::remove(path);
    const gamefiles::RecordingTarget target = gamefiles::OpenRecordingFile(path, false);
    ASSERT_GE(target.fd, 0) << target.error;
    ASSERT_TRUE(sdlrecord::StartRecording(target.fd, path, "0,0"));
    KeyboardBindings layout = kDefaultKeyboardBindings;
    layout.keys[1][kControlUp][0] = GameKey::P;  // 2P moves up with P
    SetKeyboardBindings(layout);
    const int first = sdlbackend::PresentedFrames() + 1;
    Frame({SDL_SCANCODE_P});
    ReadPadState(kPadKeyboard2);
    Frame({SDL_SCANCODE_RETURN, SDL_SCANCODE_O, SDL_SCANCODE_F1});
    ReadPadState(kPadKeyboard);
    Frame({SDL_SCANCODE_B});
    ReadKeyPressed();
    Frame({});
    ReadPadState(kPadKeyboard);
    sdlrecord::FinishRecording();
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::filesystem::remove(path);
    const auto line = [](int frame, const char* key) {
        return "key " + std::to_string(frame) + "-" + std::to_string(frame) + " " + key + "\n";
    };
    // P plays 2P's up: written as the game's own 2P up key, I.
    EXPECT_NE(text.str().find(line(first + 1, "I")), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(line(first + 2, "Enter")), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(line(first + 2, "O")), std::string::npos) << text.str();
    // F1 opens How to play from the title: a replay must open it too.
    EXPECT_NE(text.str().find(line(first + 2, "F1")), std::string::npos) << text.str();
    // A key given to the options screen, by its own name.
    EXPECT_NE(text.str().find(line(first + 3, "B")), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find(" P\n"), std::string::npos) << text.str();
}

}  // namespace
