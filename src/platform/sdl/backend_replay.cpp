// The replay viewer in the window (see replay.h). The recording answers for the keyboard, the
// joypads and the seed of the random draws, frame by frame, exactly as the scripted backend
// answers skyduel-sim; the frame limit of the recording closes the game as the player closed
// it. The viewer's own keys never reach the game.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/sdl/backend_state.h"
#include "platform/sdl/pad_bits.h"
#include "platform/sdl/replay.h"

namespace sdlbackend {
namespace {

constexpr int kFastForward = 4;

struct Viewer {
    bool active = false;
    platform::ReplayScript script;
    bool paused = false;                // Space pressed: holding after this frame
    std::atomic<bool> holding = false;  // the game held still, the pause shown
    bool fast = false;                  // Right held
    bool left = false;                  // Escape
    bool outOfStep = false;             // a checkpoint differed
    bool ended = false;                 // the last frame was shown: Escape closes, not leaves
    std::atomic<int> shown = 0;
    bool clockStarted = false;
    int64_t clock = 0;
    int64_t lastReal = 0;
    std::string titleNote;
};

Viewer viewer;

// A window on SDL's dummy or offscreen driver is seen by nobody: a message shown there would
// wait for an answer that never comes.
bool SomeoneCanSee() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void UpdateTitleNote() {
    std::string note = " - replay of " + viewer.script.name;
    if (viewer.paused) {
        note += " (paused)";
    } else if (viewer.fast) {
        note += " (4x)";
    }
    if (note == viewer.titleNote) return;
    viewer.titleNote = note;
    SetWindowTitleNote(note);
}

// The last frame shown, dimmed, with lines of text over it: drawn on a canvas of its own, so
// the game's canvas and its kept frame stay as the game left them. The overlay is drawn anew
// each time it is shown, since its canvas may draw straight onto the window.
class MessageOverlay {
  public:
    explicit MessageOverlay(std::initializer_list<const char*> lines) : lines_(lines) {
        WindowState& window = Window();
        sdlrender::DecodedImage frame;
        if (!window.canvas->ReadPixels(frame)) return;
        canvas_ = std::make_unique<sdlrender::Canvas>(window.renderer);
        if (!canvas_->Ok()) return;
        picture_ = canvas_->CreateImage(std::move(frame));
        titleFont_ = canvas_->CreateFont(32);
        lineFont_ = canvas_->CreateFont(20);
    }
    ~MessageOverlay() {
        // The game's next frame is drawn in full over whatever the overlay left on the window.
        Window().frame.ShowAgain();
    }
    MessageOverlay(const MessageOverlay&) = delete;
    MessageOverlay& operator=(const MessageOverlay&) = delete;

    void Show() const {
        if (!canvas_ || !canvas_->Ok()) return;
        canvas_->Clear();
        canvas_->SetBlend(0, 255);
        canvas_->DrawImage(0, 0, picture_, false, false);
        canvas_->SetBlend(1, 170);
        canvas_->DrawRect(0, kBandTop, 800, kBandTop + 140, sdlrender::PackColor(0, 0, 0), true);
        canvas_->SetBlend(0, 255);
        int y = kBandTop + 20;
        int font = titleFont_;
        for (const char* line : lines_) {
            canvas_->DrawText(60, y, line, sdlrender::PackColor(255, 255, 255), 0, font);
            y += 44;
            font = lineFont_;
        }
        ShowCanvas(*canvas_);
    }

  private:
    // Below the middle of the screen, where the count-down and the result pictures fly: they
    // stay in sight under a pause.
    static constexpr int kBandTop = 390;
    std::vector<const char*> lines_;
    std::unique_ptr<sdlrender::Canvas> canvas_;
    int picture_ = -1;
    int titleFont_ = -1;
    int lineFont_ = -1;
};

// Waits for the viewer's keys with the overlay up, until `done` says so or the window closes.
template <typename Done>
void HoldWith(const MessageOverlay& overlay, Done done) {
    overlay.Show();
    while (!done() && !Window().closed && !viewer.left) {
        if (WaitForEvents(250)) overlay.Show();  // resized, uncovered, full screen toggled
    }
}

void HoldWhilePaused() {
    if (!viewer.paused) return;
    HoldSoundForViewer(true);
    UpdateTitleNote();
    MessageOverlay overlay({"Paused", "Space: go on    Right held: 4x    Escape: leave"});
    viewer.holding = true;
    HoldWith(overlay, [] { return !viewer.paused; });
    viewer.holding = false;
    viewer.paused = false;
    HoldSoundForViewer(false);
    UpdateTitleNote();
}

void StopOutOfStep(int frame) {
    viewer.outOfStep = true;
    if (!SomeoneCanSee()) return;
    HoldSoundForViewer(true);
    const std::string what = "The replay went out of step at frame " + std::to_string(frame);
    MessageOverlay overlay({what.c_str(),
                            "The recording may come from another version of the game.",
                            "Escape: close"});
    HoldWith(overlay, [] { return false; });
}

// The recording's last frame is on show: the viewer says so and waits, instead of closing the
// window under the player's eyes.
void HoldAtTheEnd() {
    if (!SomeoneCanSee()) return;
    HoldSoundForViewer(true);
    MessageOverlay overlay({"The replay has ended", "Escape: close"});
    HoldWith(overlay, [] { return false; });
    HoldSoundForViewer(false);
}

}  // namespace

bool ReplayActive() {
    return viewer.active;
}

namespace {

// The window's keys held for the keys a recording names.
void HoldKeys(const platform::ScriptedFrame& frame, Uint8* held) {
    std::memset(held, 0, SDL_NUM_SCANCODES);
    for (size_t key = 1; key < frame.keys.size(); ++key) {
        if (frame.keys[key]) held[sdlpad::GameKeyScancode(GameKey(key))] = 1;
    }
}

}  // namespace

void ReplayFrameInput(int frame, Uint8* held, Uint8* heldBefore, uint32_t (&pads)[2],
                      int& joypads) {
    // The frame before first: the options screen reads a key as pressed when it was not held
    // on the frame before, as the scripted backend reads it.
    HoldKeys(viewer.script.input(frame - 1), heldBefore);
    const platform::ScriptedFrame now = viewer.script.input(frame);
    HoldKeys(now, held);
    pads[0] = now.pads[0];
    pads[1] = now.pads[1];
    joypads = now.joypads;
}

bool ReplayViewerEvent(const SDL_Event& event) {
    if (!viewer.active) return false;
    // Closing the window leaves the replay as Escape does (and closes the game as always).
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        viewer.left = true;
        return false;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        viewer.fast = false;  // Right may be let go in another window
        UpdateTitleNote();
        return false;
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDL_Scancode key = event.key.keysym.scancode;
    const bool down = event.type == SDL_KEYDOWN;
    if (key == SDL_SCANCODE_RIGHT) {
        viewer.fast = down;
        UpdateTitleNote();
    } else if (key == SDL_SCANCODE_SPACE && down && event.key.repeat == 0 && !viewer.outOfStep) {
        viewer.paused = !viewer.paused;
    } else if (key == SDL_SCANCODE_ESCAPE && down) {
        viewer.left = true;
    }
    // No key the player presses reaches the game while it replays; Alt+Enter still switches
    // the window (it is tested before this).
    return true;
}

bool ReplayOver(int presented) {
    return viewer.active && (viewer.left || viewer.outOfStep ||
                             (viewer.script.lastFrame > 0 && presented >= viewer.script.lastFrame));
}

bool ReplayShowsFrame(int frame) {
    return !viewer.active || !viewer.fast || frame % kFastForward == 0;
}

void ReplayFramePresented(int frame, bool shown) {
    if (!viewer.active) return;
    if (shown) ++viewer.shown;
    // Once the viewer has left, the game winds down as it does when its window is closed:
    // nothing of that was recorded.
    if (viewer.left) return;
    if (!viewer.outOfStep && !viewer.script.framePresented(frame, RandomDraws())) {
        StopOutOfStep(frame);
        return;
    }
    if (viewer.script.lastFrame > 0 && frame >= viewer.script.lastFrame) {
        viewer.ended = true;
        HoldAtTheEnd();
        return;
    }
    HoldWhilePaused();
}

int64_t ReplayClock(int64_t realNow) {
    if (!viewer.clockStarted) {
        viewer.clockStarted = true;
        viewer.clock = realNow;
        viewer.lastReal = realNow;
    }
    viewer.clock += (realNow - viewer.lastReal) * (viewer.fast ? kFastForward : 1);
    viewer.lastReal = realNow;
    return viewer.clock;
}

int ReplayRealWait(int ms) {
    return viewer.fast ? (ms + kFastForward - 1) / kFastForward : ms;
}

}  // namespace sdlbackend

namespace sdlreplay {

using sdlbackend::viewer;

void StartReplay(platform::ReplayScript script) {
    sdlbackend::UseRandomSeed(script.seed);
    sdlbackend::ResetPresentedFrames();
    sdlbackend::ResetInputFrames();
    viewer.active = true;
    viewer.script = std::move(script);
    viewer.paused = false;
    viewer.fast = false;
    viewer.left = false;
    viewer.outOfStep = false;
    viewer.ended = false;
    viewer.shown = 0;
    viewer.clockStarted = false;
    viewer.titleNote.clear();
    sdlbackend::UpdateTitleNote();
}

int FinishReplay() {
    if (!viewer.active) return 0;
    viewer.active = false;
    sdlbackend::SetWindowTitleNote("");
    // Leaving early is the viewer's choice, not a fault of the recording.
    const std::string failure = viewer.left && !viewer.outOfStep && !viewer.ended
                                    ? ""
                                    : viewer.script.failure(sdlbackend::PresentedFrames());
    if (failure.empty()) return 0;
    std::fprintf(stderr, "skyduel: %s", failure.c_str());
    return 3;
}

bool Paused() {
    return viewer.holding;
}

int FramesShown() {
    return viewer.shown;
}

}  // namespace sdlreplay
