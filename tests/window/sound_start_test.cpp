// The window backend's sound as a player's machine starts it, with no audio driver named: it
// comes up on whatever SDL finds (a sound server, ALSA, or silence on a machine with neither),
// and the driver list the backend may ask SDL for in between is not left behind for the next
// start. The video runs on SDL's dummy driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

struct OpenedSound {
    std::string driver;
    int frequency = 0;
    int channels = 0;
};

OpenedSound StartAndLook() {
    OpenedSound opened;
    if (InitPlatform() != 0) return opened;
    Uint16 format = 0;
    if (Mix_QuerySpec(&opened.frequency, &format, &opened.channels) != 0) {
        opened.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    }
    return opened;
}

TEST(SoundStart, WithNoDriverNamedTheSoundOpensAndAgainAfterARestart) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("AUDIODEV");

    const OpenedSound first = StartAndLook();
    ASSERT_FALSE(first.driver.empty()) << "no sound opened: " << SDL_GetError();
    EXPECT_EQ(first.frequency, 44100);
    EXPECT_EQ(first.channels, 2);
    // Only the fall-back to silence names a driver for good; any other choice is SDL's own
    // again at the next start.
    const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if (first.driver == "dummy") {
        ASSERT_NE(hint, nullptr);
        EXPECT_STREQ(hint, "dummy");
    } else {
        EXPECT_EQ(hint, nullptr) << hint;
    }
    ShutdownPlatform();

    const OpenedSound second = StartAndLook();
    EXPECT_EQ(second.driver, first.driver);
    ShutdownPlatform();
}

}  // namespace
