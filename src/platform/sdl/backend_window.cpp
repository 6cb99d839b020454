// The window: start and end of the platform, window settings, the message pump, and the
// 800x600 picture presented letterboxed in a window of any size.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/files.h"
#include "platform/display_options.h"
#include "platform/overlay.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "platform/sdl/backend_state.h"
#include "platform/sdl/picture_placement.h"
#include "platform/sdl/render_driver.h"

namespace sdlbackend {
namespace {

constexpr int kGameIconId = 101;

// Settings asked for before or while the window exists.
struct WindowSettings {
    bool windowed = true;
    bool modeRequested = false;
    std::string title = "Skyduel";
    std::string titleNote;  // shown after the title (a replay says so there)
    int iconId = 0;
    DisplayOptions display;
};

WindowSettings settings;

// The game has no use for the mouse: its pointer stays out of a full-screen picture.
void ShowPointerInWindow(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void ApplyFullScreen(bool fullScreen) {
    SetFullScreen(fullScreen);
    ShowPointerInWindow(!fullScreen);
}

std::string ShownTitle() {
    return settings.title + settings.titleNote;
}

void ApplyIcon() {
    if (settings.iconId != kGameIconId) return;
    if (SDL_Surface* icon = DrawGameIcon()) {
        SDL_SetWindowIcon(Window().window, icon);
        SDL_FreeSurface(icon);
    }
}

// True when an OpenGL renderer is drawn by the processor (Mesa's llvmpipe and kin on a
// machine without a graphics chip): SDL's own software renderer then costs less.
bool DrawsGlOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (std::strstr(name, software)) return true;
    }
    return false;
}

// Waiting for the display's refresh keeps the picture from tearing, but the game runs one
// step per frame: on a display slower than 60 Hz the wait would slow the whole game down, so
// there the frame pacing alone sets the rate. A faster display (120, 144 Hz) only shortens the
// wait; the frame pacing still starts frames at least 16 ms apart, so the game never speeds up.
bool RefreshKeepsPace(SDL_Window* window) {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return true;
    return mode.refresh_rate == 0 || mode.refresh_rate >= 59;
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
    // The software renderer stands in where there is no graphics chip or driver.
    SDL_Renderer* renderer = nullptr;
    if (sdlrender::GraphicsDevicePresent()) {
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (renderer && DrawsGlOnProcessor(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (!renderer) {
        // The software renderer's picture goes to the window as plain shared memory; left to
        // itself, SDL would first load OpenGL again to see whether it could carry it instead.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (renderer) {
        bool vsync = settings.display.vsync && RefreshKeepsPace(window);
        SDL_RenderSetVSync(renderer, vsync ? 1 : 0);
    }
    return renderer;
}

bool typing = false;  // a screen takes typing (SetTyping): M is a letter there

// M mutes and unmutes, on every screen but one that takes typing; with Ctrl or Alt it is left
// to the system.
bool IsMuteKey(const SDL_KeyboardEvent& key) {
    return !typing && key.repeat == 0 && key.keysym.scancode == SDL_SCANCODE_M &&
           (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

bool IsAltEnter(const SDL_KeyboardEvent& key) {
    return key.repeat == 0 && (key.keysym.mod & KMOD_ALT) != 0 &&
           (key.keysym.scancode == SDL_SCANCODE_RETURN ||
            key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
}

// Events after which the window no longer shows the last frame presented, or shows it at
// another size: the next frame is drawn and presented even when it is the same.
bool WindowNeedsPicture(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return true;
        default:
            return false;
    }
}

void HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && IsAltEnter(event.key)) {
        ApplyFullScreen(!FullScreen());
        return;
    }
    // M mutes anywhere, a replay included.
    if (event.type == SDL_KEYDOWN && IsMuteKey(event.key)) ToggleMute();
    if (ReplayViewerEvent(event)) return;
    switch (event.type) {
        case SDL_QUIT:
            Window().closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) Window().closed = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESIZED) {
                NoteWindowSizeChanged();
            }
            if (WindowNeedsPicture(event.window)) Window().frame.ShowAgain();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            Window().frame.ShowAgain();
            break;
        case SDL_KEYDOWN:
            NoteKeyPress(event.key);
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            HandleJoypadEvent(event);
            break;
        default:
            break;
    }
}

// The game ends at once when it has no window; one line says why, as a missing file would.
void ReportNoWindow() {
    std::fprintf(stderr, "skyduel: cannot open the game window (%s)\n", SDL_GetError());
}

// The picture drawn in its own texture, shown in a window of another size: letterboxed, with
// sharp pixels when each picture pixel covers a whole square of screen pixels and smooth
// scaling otherwise, where nearest-neighbour would make rows and columns of uneven width.
void ShowScaledPicture(SDL_Renderer* renderer, SDL_Texture* picture) {
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    // Laid out in the part of the output the window really shows (full screen without a window
    // manager may leave the window smaller than SDL believes).
    int areaWidth = 0;
    int areaHeight = 0;
    PictureArea(areaWidth, areaHeight);
    sdlplace::Placement place =
        sdlplace::PlacePicture(areaWidth, areaHeight, settings.display.integerScale);
    // The bars around the picture, if any, are black.
    if (place.x > 0 || place.y > 0 || place.x + place.width < outputWidth ||
        place.y + place.height < outputHeight) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    SDL_SetTextureScaleMode(picture,
                            place.wholeMultiple ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_Rect rect{place.x, place.y, place.width, place.height};
    SDL_RenderCopy(renderer, picture, nullptr, &rect);
}

void CloseWindow() {
    WindowState& state = Window();
    ForgetFullScreen();
    state.canvas.reset();
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    if (state.window) SDL_DestroyWindow(state.window);
    state.renderer = nullptr;
    state.window = nullptr;
}

}  // namespace

WindowState& Window() {
    static WindowState state;
    return state;
}

WindowState::~WindowState() {
    if (running) (void)canvas.release();
}

namespace {
int64_t lastPumpNs = -1;

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
}  // namespace

void PumpEvents() {
    if (!Window().running) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    lastPumpNs = MonotonicNs();
}

void PumpEventsUnlessJustPumped() {
    // The frame loop asks for the window's messages and then waits out the frame: the second
    // pump, microseconds after the first, finds nothing new and costs as much as the first.
    constexpr int64_t kJustNs = 1000000;
    if (lastPumpNs >= 0 && MonotonicNs() - lastPumpNs < kJustNs) return;
    PumpEvents();
}

bool WaitForEvents(int timeoutMs) {
    SDL_Event event;
    if (!Window().running || !SDL_WaitEventTimeout(&event, timeoutMs)) return false;
    HandleEvent(event);
    PumpEvents();
    return true;
}

void ShowCanvas(sdlrender::Canvas& canvas) {
    WindowState& state = Window();
    if (SDL_Texture* picture = canvas.Finish()) ShowScaledPicture(state.renderer, picture);
    SDL_RenderPresent(state.renderer);
}

void SetWindowTitleNote(const std::string& note) {
    settings.titleNote = note;
    if (Window().running) SDL_SetWindowTitle(Window().window, ShownTitle().c_str());
}

void ReportLoadFailure(const char* path, const char* reason) {
    std::fprintf(stderr, "skyduel: cannot load %s (%s)\n", path ? path : "(no name)", reason);
}

}  // namespace sdlbackend

using sdlbackend::Window;

int InitPlatform() {
    sdlbackend::WindowState& state = Window();
    if (state.running) return 0;
    sdlbackend::UseLargePagesForLargeBlocks();
    // The game keeps reading its joypads when another window has the focus, as the keyboard
    // does not: a second player's pad must not freeze when the first clicks elsewhere.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        sdlbackend::ReportNoWindow();
        return -1;
    }

    // Made as a window first: full screen, when asked for, starts from it and goes back to it.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    state.window = SDL_CreateWindow(sdlbackend::ShownTitle().c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, sdlrender::kScreenWidth,
                                    sdlrender::kScreenHeight, flags);
    if (state.window) {
        SDL_SetWindowMinimumSize(state.window, sdlrender::kScreenWidth / 4,
                                 sdlrender::kScreenHeight / 4);
        state.renderer = sdlbackend::CreateRenderer(state.window);
    }
    if (state.renderer) {
        state.canvas = std::make_unique<sdlrender::Canvas>(state.renderer);
        state.frame = sdlrender::FrameCalls{};
    }
    if (!state.canvas || !state.canvas->Ok()) {
        sdlbackend::ReportNoWindow();
        sdlbackend::CloseWindow();
        SDL_Quit();
        return -1;
    }
    state.running = true;
    sdlbackend::WatchTheDisplay(state.window);
    state.firstFrameShown = false;
    state.closed = false;
    state.closeAnswered = false;
    state.closeAnswerFrame = -1;
    sdlbackend::ApplyFullScreen(!sdlbackend::settings.windowed);
    sdlbackend::StartJoypads();
    sdlbackend::StartSound();
    rerun::backend::Register({sdlbackend::FreeImageNow, sdlbackend::FreeSoundNow,
                              sdlbackend::PlaySoundNow, sdlbackend::StopSoundPlay,
                              sdlbackend::PlayMusicNow, sdlbackend::StopMusicNow});
    return 0;
}

void ShutdownPlatform() {
    sdlbackend::WindowState& state = Window();
    if (!state.running) return;
    rerun::End();
    sdlbackend::StopSound();
    sdlbackend::StopJoypads();
    sdlbackend::CloseWindow();
    sdlbackend::SettleTheDisplay();
    state.running = false;
    SDL_Quit();
}

void ChangeWindowMode(bool windowed) {
    // The game asks again at every return to the title with the same setting; only a changed
    // setting switches the mode, so a window toggled with Alt+Enter stays as the player left it.
    bool changed = !sdlbackend::settings.modeRequested || sdlbackend::settings.windowed != windowed;
    sdlbackend::settings.windowed = windowed;
    sdlbackend::settings.modeRequested = true;
    if (Window().running && changed) sdlbackend::ApplyFullScreen(!windowed);
}

// The picture is always 800x600 in full colour, whatever depth or rate the game asks for; a
// window of another size would only be letterboxed the same way.
void SetGraphicsMode(int, int, int, int) {}

void SetDisplayOptions(const DisplayOptions& options) {
    sdlbackend::settings.display = options;
}

void SetIntegerScale(bool on) {
    sdlbackend::settings.display.integerScale = on;
}

void SetTyping(bool on) {
    sdlbackend::typing = on;
}

void SetWindowTitle(const char* title) {
    sdlbackend::settings.title = title ? title : "";
    if (Window().running) SDL_SetWindowTitle(Window().window, sdlbackend::ShownTitle().c_str());
}

void SetWindowIcon(int iconId) {
    sdlbackend::settings.iconId = iconId;
    if (Window().running) sdlbackend::ApplyIcon();
}

void SetLogOutput(bool on) {
    Window().logOutput = on;
    gamefiles::SetLogOutput(on);
}

int ProcessMessage() {
    sdlbackend::PumpEvents();
    // The answer is settled by the frame's first call and holds until the next present: a
    // close that arrives halfway through a frame is told from the next frame on, so the game
    // learns it at a frame boundary that a recording can name.
    sdlbackend::WindowState& state = Window();
    const int frame = sdlbackend::PresentedFrames();
    if (!state.closeAnswered && state.closeAnswerFrame != frame) {
        state.closeAnswerFrame = frame;
        state.closeAnswered = state.closed || sdlbackend::ReplayOver(frame);
        if (state.closed) sdlbackend::NoteWindowClosed(frame);
    }
    return state.closeAnswered ? -1 : 0;
}

// The window backend keeps no debug text on screen.
void ClearDebugText() {}

// Drawing always goes to the 800x600 picture; PresentFrame shows it.
void SelectBackBuffer() {}

void ClearBackBuffer() {
    if (Window().canvas) Window().frame.Clear();
}

namespace {

// The window's own marks over the game's picture, in its top corners: "Replay" while a
// recording plays, "muted" while M holds the sound off. They join the frame's calls, so the
// frame differs from the one on show when a mark comes or goes, and shows it at once. A frame
// that draws nothing (a paused battle) is left so: the mark is already on its picture.
void DrawWindowMarks(sdlbackend::WindowState& state) {
    const bool replay = sdlbackend::ReplayActive();
    const bool muted = sdlbackend::Muted();
    sdlrender::FrameCalls& frame = state.frame;
    if ((!replay && !muted) || frame.Empty() || rerun::backend::Silent()) return;
    if (state.marksFont < 0)
        state.marksFont = CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, false);
    const int mode = frame.BlendMode();
    const int level = frame.BlendLevel();
    frame.SetBlend(kBlendAlpha, 190);
    const uint32_t plate = sdlrender::PackColor(0, 0, 0);
    const uint32_t white = sdlrender::PackColor(255, 255, 255);
    if (replay) {
        frame.DrawRect(4, 4, 70, 26, plate, true);
        frame.SetBlend(kBlendNone, 255);
        frame.DrawText(10, 6, "Replay", sdlrender::PackColor(255, 120, 110), 0, state.marksFont,
                       false);
        frame.SetBlend(kBlendAlpha, 190);
    }
    if (muted) {
        frame.DrawRect(736, 4, 796, 26, plate, true);
        frame.SetBlend(kBlendNone, 255);
        frame.DrawText(742, 6, "muted", white, 0, state.marksFont, false);
    }
    frame.SetBlend(mode, level);
}

}  // namespace

void PresentFrame() {
    sdlbackend::WindowState& state = Window();
    if (!state.running) return;
    overlay::DrawOverlay();
    DrawWindowMarks(state);
    // Fast-forward in a replay shows one frame in four; the frames between are drawn but not
    // presented, so the next one shown is drawn in full whatever it holds.
    const bool shown = sdlbackend::ReplayShowsFrame(sdlbackend::PresentedFrames() + 1);
    // A frame identical to the one on show is neither drawn nor presented again; the window
    // goes on showing it.
    if (state.frame.Finish(*state.canvas)) {
        if (shown) {
            sdlbackend::ShowCanvas(*state.canvas);
        } else {
            state.canvas->Finish();
            state.frame.ShowAgain();
        }
    }
    sdlbackend::NextInputFrame();
    sdlbackend::FramePresented();
    if (!state.firstFrameShown) {
        state.firstFrameShown = true;
        // Drawing the icon (a 64x64 picture sampled 16 times a pixel) can wait for the title
        // to show: a window manager shows it a frame later.
        sdlbackend::ApplyIcon();
        sdlbackend::DecodeWaitingPictures();
        sdlbackend::StartWaitingMusic();
        // Finding the game's face takes fontconfig a moment: better while the title shows
        // than before it (the title has no text) or in the first frame that shows text.
        sdlrender::TextFonts::FindDefaultFaceSoon();
    }
    sdlbackend::ReplayFramePresented(sdlbackend::PresentedFrames(), shown);
}
