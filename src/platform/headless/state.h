// What the scripted backend holds, shared by its files: the script and its clock
// (script_clock.cpp), the call log (call_log.cpp), the screenshots (screenshots.cpp) and the
// platform operations (headless.cpp).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/held_input.h"
#include "platform/platform.h"
#include "platform/sdl/random_draws.h"
#include "platform/sdl/render_canvas.h"
#include "platform/splitmix64.h"

namespace headless {

struct ImageEntry {
    std::string path;
    bool useTransparent;
    uint8_t red, green, blue;
    int canvasHandle;  // -1 until first drawn in a rendered frame
    bool decodeFailed;
};

struct FontEntry {
    int size;
    int canvasHandle;
};

// The scripted backend's own draws: whole 64-bit values of the shared generator.
struct Random {
    platform::SplitMix64 generator{1};
    // Uniform on 0..n by rejection, without the bias of a plain modulo.
    int UpTo(int n) {
        if (n <= 0) return 0;
        uint64_t range = uint64_t(n) + 1;
        uint64_t limit = UINT64_MAX - UINT64_MAX % range;
        uint64_t value;
        do value = generator.Next();
        while (value >= limit);
        return int(value % range);
    }
};

struct State {
    int64_t now = 0;
    bool realClock = false;
    int64_t realClockStart = 0;  // steady clock ms at UseRealClock
    int presented = 0;
    int frameLimit = 0;
    bool closed = false;
    bool running = false;
    bool windowed = true;
    std::string title;
    int iconId = 0;
    bool quiet = false;

    HeldInput held;
    int joypads = 0;
    // Later changes of the count (pads plugged in or out): from this frame on, this count.
    std::vector<std::pair<int, int>> joypadChanges;
    // Where JoypadsNow's sweep of them stands.
    bool joypadChangesSorted = false;
    size_t nextJoypadChange = 0;
    int joypadsFrame = -1;
    int joypadsNow = 0;

    Random random;
    // A recorded game's draws: the window backend's generator with the seed it wrote down.
    std::optional<sdlrandom::RandomDraws> windowRandom;
    std::vector<int> queued;
    size_t queuedNext = 0;
    std::vector<int> cycle;
    size_t cycleNext = 0;
    uint64_t draws = 0;

    bool logOn = false;
    std::vector<Call> log;
    std::function<void(int)> frameHook;

    bool useTransparent = false;
    uint8_t tRed = 0, tGreen = 0, tBlue = 0;
    std::vector<ImageEntry> images;  // handle = index; a freed entry has an empty path
    std::vector<std::string> sounds;
    std::vector<FontEntry> fonts;
    int blendMode = kBlendNone;
    int blendLevel = 255;
    int defaultFontSize = 16;
    std::string music;
    bool musicLoops = false;

    std::map<int, std::string> screenshots;
    bool screenshotsOk = true;
    bool rendering = false;
    // What has been drawn since the last clear, with the blend and font size in force then.
    bool clearedSincePresent = false;
    int drawsSincePresent = 0;
    int heldFrames = 0;
    std::vector<std::pair<int, bool>> soundPauses;
    std::vector<std::function<void()>> keptDraws;
    int keptBlendMode = kBlendNone;
    int keptBlendLevel = 255;
    int keptFontSize = 16;

    KeyboardBindings bindings = kDefaultKeyboardBindings;
    PadButtonOrder padOrder[2] = {kUnchangedPadButtons, kUnchangedPadButtons};
    int musicVolume = 100;
    int effectsVolume = 100;
    bool integerScale = false;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdlrender::Canvas> canvas;
};

State& S();
// Milliseconds on the steady clock (the real clock's origin).
int64_t SteadyNow();

// --- script_clock.cpp: what the script holds for a frame ------------------------------------
int JoypadsNow();
bool KeyHeld(Key key, int frame = CurrentFrame());

// --- call_log.cpp -------------------------------------------------------------------------
void Log(Call call);
Call MakeCall(CallKind kind, int handle = -1, int x = 0, int y = 0, int x2 = 0, int y2 = 0);
bool ValidImage(int handle);
bool ValidSound(int handle);

// --- screenshots.cpp: real rendering, for the frames a screenshot is asked of ---------------
void DropCanvas();
bool EnsureCanvas();
int CanvasImage(int handle);
int CanvasFont(int handle);
void BeginRenderedFrame();
void KeepFrom();
void RenderKeptFrame(int frame);
void FinishRenderedFrame(int frame);

// --- headless.cpp ---------------------------------------------------------------------------
void ReportMissing(const char* what, const char* path, const std::string& why);
// What the journal of frames run again (platform/rerun.h) does for real.
void PlayNow(int handle);
void FreeImageNow(int handle);
void FreeSoundNow(int handle);
int StartMusic(const char* path, int playType);
void StopMusicNow();

}  // namespace headless
