// What the parts of the window backend share: the window and its canvas, the event pump, and
// the start and stop of the sound and joypad parts.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/keys.h"
#include "platform/sdl/render_canvas.h"
#include "platform/sdl/render_frame.h"

namespace sdlbackend {

struct WindowState {
    // Reached with the window open only when the process ends without ShutdownPlatform (exit()
    // called from inside a library): the canvas's textures are then left to the system.
    ~WindowState();
    bool running = false;
    bool closed = false;  // the player closed the window: ProcessMessage answers -1 from now on
    // ProcessMessage's answer, settled once per frame (the frame it was settled for).
    bool closeAnswered = false;
    int closeAnswerFrame = -1;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdlrender::Canvas> canvas;
    // The frame's drawing, carried out on the canvas when the frame is presented.
    sdlrender::FrameCalls frame;
    bool logOutput = true;
    // A frame has been presented since the window opened. Until then pictures are decoded
    // when first drawn (DecodeWaitingPictures decodes the rest).
    bool firstFrameShown = false;
    // The font of the window's own marks ("Replay", "muted"), made when first needed.
    int marksFont = -1;
};

WindowState& Window();

// SDL's blocks of a megabyte or more (pictures' pixels) are mapped in large pages where the
// system has them (backend_memory.cpp). Installed once, before the window opens.
void UseLargePagesForLargeBlocks();

// Handles every pending window, keyboard and device event.
void PumpEvents();
// The same, unless it was done less than a millisecond ago.
void PumpEventsUnlessJustPumped();
// Waits up to `timeoutMs` for an event, then handles it and every other pending one. True when
// there was one.
bool WaitForEvents(int timeoutMs);

// Full screen (backend_full_screen.cpp): the desktop's resolution, the window's place and size
// given back on the way out.
void SetFullScreen(bool on);
bool FullScreen();
// The window changed size (an event said so): its real size is read again before the next frame.
void NoteWindowSizeChanged();
// A closed window leaves no full-screen state behind.
void ForgetFullScreen();
// The part of the renderer's output, from its top-left corner, that the window shows.
void PictureArea(int& width, int& height);

// Finishes the canvas's picture, shows it in the window laid out for the window's size now, and
// presents it.
void ShowCanvas(sdlrender::Canvas& canvas);
// Words added after the window's title ("" for none), kept across the game's own title changes.
void SetWindowTitleNote(const std::string& note);

// Decodes the pictures loaded before the first frame that it did not draw; one line for each
// that turns out unreadable.
void DecodeWaitingPictures();

// On an X display, the game's own handlers of the display's errors (backend_x11_errors.cpp):
// a lost connection ends the game cleanly, a destroyed window closes it. Called once the
// window is open.
void WatchTheDisplay(SDL_Window* window);
// Takes in what the display still has to say once the window is closed, before SDL quits.
void SettleTheDisplay();

// The display went away (its server ended): what is being recorded is finished, one line
// says why, and the program ends at once with status 1 (backend_record.cpp).
[[noreturn]] void EndForLostDisplay();

// Writes the one line that tells a player which file did not load and why.
void ReportLoadFailure(const char* path, const char* reason);

// Sound: opened after the window; a machine without a sound device runs silent.
void StartSound();
void StopSound();
// The replay viewer's pause holds every sound and the music where they are, or lets them go on
// (unless the game itself pauses them).
void HoldSoundForViewer(bool held);
// M: silences music and effects at once, or gives them back their volumes.
void ToggleMute();
bool Muted();
// Starts the music asked for before the first frame (called once that frame is shown).
void StartWaitingMusic();

// Joypads: those attached at start, then hot-plugged through the event pump.
void StartJoypads();
void StopJoypads();
void HandleJoypadEvent(const SDL_Event& event);
// Notes a key going down, so that a tap shorter than a frame still reads as held once.
void NoteKeyPress(const SDL_KeyboardEvent& key);
// Called once a frame has been presented.
void NextInputFrame();

// The recording (backend_record.cpp). Frames presented so far; the present hook's turn.
int PresentedFrames();
void FramePresented();
// A replay counts frames from the start, as the recorded game did, however many frames ran
// before it in the same program (the tests play several).
void ResetPresentedFrames();
void ResetInputFrames();
// Keyboard bits recorded per frame: the pad-state bits 0 to 13, left Shift as bit 14, the
// second keyboard side's eight controls as bits 15 to 22, then Enter, O and F1.
constexpr int kRecordedKeyCount = 26;
constexpr int kRecordedShiftBit = 14;
constexpr int kRecordedSecondSideBit = 15;
constexpr int kRecordedEnterBit = 23;
constexpr int kRecordedOptionsBit = 24;
constexpr int kRecordedHowToPlayBit = 25;
// What the game read while building `frame`: keyboard bits, joypads 1 and 2, joypads attached.
void NoteFrameInput(int frame, uint32_t keys, const uint32_t (&pads)[2], int joypads);
// The game was first told that the window is closed after `presented` frames.
void NoteWindowClosed(int presented);
// The options screen was given `key` as the key pressed in `frame`.
void NoteKeyPressRead(int frame, GameKey key);

// What the journal of frames run again (platform/rerun.h) does for real.
void FreeImageNow(int handle);
void FreeSoundNow(int handle);
int64_t PlaySoundNow(int handle);  // a play id, or -1
void StopSoundPlay(int64_t play);
void PlayMusicNow(const char* path, int playType);
void StopMusicNow();

// The seed of this run's random draws, and how many draws the game has made. A replay gives
// the seed of the recorded game, and the draws start again from it.
uint64_t RandomSeed();
void UseRandomSeed(uint64_t seed);
uint64_t RandomDraws();

// The replay viewer (backend_replay.cpp): nothing changes while no replay runs.
bool ReplayActive();
// The recording's input on `frame`: held keys by scancode (SDL_NUM_SCANCODES of them) on that
// frame and the one before, the bits of joypads 1 and 2, the joypads attached.
void ReplayFrameInput(int frame, Uint8* held, Uint8* heldBefore, uint32_t (&pads)[2], int& joypads);
// True when the event was the viewer's (a key, which then does not reach the game).
bool ReplayViewerEvent(const SDL_Event& event);
// The game is to be told its window closed: the recording's end, the viewer left, or the
// replay went out of step.
bool ReplayOver(int presented);
// False for a frame fast-forward does not show.
bool ReplayShowsFrame(int frame);
// After `frame` was presented (and `shown` in the window): the checkpoints, the pause.
void ReplayFramePresented(int frame, bool shown);
// The clock the game's frame pacing reads: real time, four times as fast in fast-forward.
int64_t ReplayClock(int64_t realNow);
// A wait of `ms` on that clock, in real milliseconds.
int ReplayRealWait(int ms);

// The game's icon, drawn here rather than read from a file, size x size pixels in RGBA. The
// window uses 64; the build writes the installed icons with the same drawing. The caller frees
// the surface.
constexpr int kWindowIconSize = 64;
SDL_Surface* DrawGameIcon(int size = kWindowIconSize);

}  // namespace sdlbackend
