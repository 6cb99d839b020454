// Screenshots of the game's own window at fixed frames of the title and of the busiest battles,
// with the random draws seeded, so that the pictures of two builds can be compared pixel for
// pixel: a change to how the window backend draws must leave them as they were. Not a test:
//
//   skyduel-perf-shots FOLDER [WIDTHxHEIGHT]     the window at 800x600, or at the size given
//   skyduel-perf-shots --compare A.png B.png      how many pixels differ, and by how much
//
// The game runs as `skyduel` runs it (the same game library and window backend); the pictures
// are read from the window's renderer right after each presented frame.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "battle/session.h"
#include "busy_battle.h"
#include "platform/platform.h"
#include "platform/sdl/backend_state.h"
#include "platform/sdl/record.h"
#include "platform/sdl/render_canvas.h"
#include "shell/entry.h"

namespace {

constexpr uint64_t kSeed = 20240601;

// Plain data: a braced table holding the scene's std::string (as perf::BattleScene does) makes
// GCC 12 at -O3 warn of strings read uninitialized where there are none.
struct Shots {
    const char* name;
    bool title;
    // The battle (unused for the title): its scene name, field and both sides' characters.
    const char* scene;
    int field, side0, side1;
    std::vector<int> frames;
};

const Shots kPlan[] = {
    {"title", true, "", 0, 0, 0, {1, 30, 120}},
    {"boss", false, "boss", 10, 2, 6, {60, 121, 160, 203, 250, 331, 400}},
    {"staffroll", false, "field 9", 9, 2, 5, {100, 250, 400, 520}},
    {"field0", false, "field 0", 0, 2, 5, {150, 300, 450}},
    {"field2", false, "field 2", 2, 2, 5, {150, 300}},
    // A colour fill with a full-screen see-through picture over it, every frame.
    {"field4", false, "field 4", 4, 2, 5, {1, 2, 150, 300, 450}},
};

void EndRun() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool Capture(const std::string& path) {
    SDL_Renderer* renderer = sdlbackend::Window().renderer;
    if (!renderer) return false;
    SDL_SetRenderTarget(renderer, nullptr);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
    sdlrender::DecodedImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                             width * 4) != 0) {
        return false;
    }
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return sdlrender::WritePng(path, image);
}

void Resize(int width, int height) {
    if (width <= 0 || !sdlbackend::Window().window) return;
    SDL_SetWindowSize(sdlbackend::Window().window, width, height);
    SDL_PumpEvents();
}

bool Take(const Shots& shots, const std::string& folder, int width, int height) {
    SeedRandomDraws(kSeed);
    const int first = sdlbackend::PresentedFrames();
    const int last = shots.frames.back();
    bool ok = true;
    sdlrecord::SetPresentHook([&](int presented) {
        const int frame = presented - first;
        if (frame == 1) Resize(width, height);
        if (!shots.title) perf::KeepMovesFiring();
        if (std::find(shots.frames.begin(), shots.frames.end(), frame) != shots.frames.end()) {
            const std::string path =
                folder + "/" + shots.name + "-" + std::to_string(frame) + ".png";
            if (!Capture(path)) {
                std::fprintf(stderr, "skyduel-perf-shots: cannot write %s\n", path.c_str());
                ok = false;
            }
        }
        if (frame == last) EndRun();
    });
    if (shots.title) {
        RunProgram();
    } else {
        InitPlatform();
        Resize(width, height);
        perf::PrepareBattle({shots.scene, shots.field, shots.side0, shots.side1});
        RunBattleSession();
        ShutdownPlatform();
    }
    sdlrecord::SetPresentHook(nullptr);
    return ok;
}

std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Compare(const char* a, const char* b) {
    sdlrender::DecodedImage first, second;
    if (!sdlrender::DecodePng(ReadFile(a), false, 0, 0, 0, first) ||
        !sdlrender::DecodePng(ReadFile(b), false, 0, 0, 0, second)) {
        std::fprintf(stderr, "skyduel-perf-shots: cannot read %s or %s\n", a, b);
        return 2;
    }
    if (first.width != second.width || first.height != second.height) {
        std::printf("%s: sizes differ\n", b);
        return 1;
    }
    long differing = 0;
    int largest = 0;
    std::map<int, long> byLevels;
    for (size_t i = 0; i < first.rgba.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(first.rgba[i + c] - second.rgba[i + c]));
        if (most == 0) continue;
        ++differing;
        ++byLevels[most];
        largest = std::max(largest, most);
    }
    std::printf("%s: %ld pixels differ, by at most %d levels", b, differing, largest);
    for (auto [levels, count] : byLevels) std::printf(" [%d: %ld]", levels, count);
    std::printf("\n");
    return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return Compare(argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: skyduel-perf-shots FOLDER [WIDTHxHEIGHT]\n"
                     "       skyduel-perf-shots --compare A.png B.png\n");
        return 2;
    }
    int width = 0, height = 0;
    if (argc >= 3 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
    bool ok = true;
    for (const Shots& shots : kPlan) ok = Take(shots, argv[1], width, height) && ok;
    return ok ? 0 : 1;
}
