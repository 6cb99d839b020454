// The whole game in its window on SDL's dummy drivers: the title, a versus battle against the
// computer, Escape back to the title, then the window closed. Keys arrive as SDL key events,
// as a player's would. Under the sanitizers (`make test-sanitize`) LeakSanitizer then checks at
// exit that nothing the game loaded, made or played was left behind.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "archive/files.h"
#include "platform/sdl/record.h"
#include "shell/entry.h"
#include "shell/globals.h"

namespace {

void Type(SDL_Scancode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

TEST(WindowGame, PlaysABattleAndLeavesCleanly) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    gamefiles::SetBaseFolder(SKYDUEL_BUILD_DIR);
    ResetGameState();
    std::vector<ScreenId> screens;
    int battleFrames = 0;
    constexpr int kFrameLimit = 3000;
    sdlrecord::SetPresentHook([&](int frame) {
        if (screens.empty() || screens.back() != currentScreen) screens.push_back(currentScreen);
        const bool battleSeen =
            std::find(screens.begin(), screens.end(), kScreenBattle) != screens.end();
        if (currentScreen == kScreenBattle) ++battleFrames;
        if (frame >= kFrameLimit || (battleSeen && currentScreen == kScreenTitle)) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        } else if (battleFrames == 240) {
            Type(SDL_SCANCODE_ESCAPE);
        } else if (!battleSeen && frame % 20 == 0) {
            // Decide: versus, against the computer, a character, a field.
            Type(SDL_SCANCODE_Z);
        }
    });
    EXPECT_EQ(RunProgram(), 0);
    sdlrecord::SetPresentHook(nullptr);
    const std::vector<ScreenId> expected = {kScreenTitle, kScreenVersusSelect, kScreenBattle,
                                            kScreenTitle};
    EXPECT_EQ(screens, expected);
}

}  // namespace
