// The mix at the game's default volumes (music and effects at 100%), heard through SDL's disk
// audio driver, which writes what the mixer sends to the sound card into a file at the card's
// pace: a busy battle, both sides firing their fourth specials back to back with the field's
// music under them, must never reach full scale (a clipped sample is a click in the speaker).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/files.h"
#include "battle/session.h"
#include "busy_battle.h"
#include "platform/platform.h"
#include "platform/sdl/record.h"

namespace {

namespace fs = std::filesystem;

// 16-bit stereo samples, as the game opens the device.
std::vector<int16_t> Captured(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(SoundHeadroom, ABusyBattleAtFullVolumesNeverReachesFullScale) {
    const fs::path capture =
        fs::temp_directory_path() / ("skyduel-mix-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    gamefiles::SetBaseFolder(SKYDUEL_BUILD_DIR);
    ASSERT_EQ(InitPlatform(), 0) << SDL_GetError();
    SetSoundVolumes(100, 100);
    // Ten seconds of the fight, once the count-down is over.
    constexpr int kFrames = 211 + 625;
    sdlrecord::SetPresentHook([&](int frame) {
        perf::KeepMovesFiring();
        if (frame == kFrames) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    perf::PrepareBattle({"field 3", 3, 2, 5});
    RunBattleSession();
    sdlrecord::SetPresentHook(nullptr);
    ShutdownPlatform();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<int16_t> samples = Captured(capture);
    fs::remove(capture);
    ASSERT_GT(samples.size(), size_t(44100 * 2 * 8));  // the battle was heard
    int fullScale = 0;
    int loud = 0;
    for (int16_t s : samples) {
        fullScale += s == 32767 || s == -32768;
        loud += s > 16384 || s < -16384;
    }
    EXPECT_EQ(fullScale, 0);
    EXPECT_GT(loud, 0);  // and not by being made quiet
}

}  // namespace
