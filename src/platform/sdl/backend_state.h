// What the parts of the window backend share: the window and its canvas, the event pump, and
// the start and stop of the sound and joypad parts.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/keys.h"
#include "platform/sdl/render_canvas.h"
#include "platform/sdl/render_frame.h"

namespace sdlbackend {

struct WindowState {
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
};

WindowState& Window();

// SDL's blocks of a megabyte or more (pictures' pixels) are mapped in large pages where the
// system has them (backend_memory.cpp). Installed once, before the window opens.
void UseLargePagesForLargeBlocks();

// Handles every pending window, keyboard and device event.
void PumpEvents();

// Decodes the pictures loaded before the first frame that it did not draw; one line for each
// that turns out unreadable.
void DecodeWaitingPictures();

// Writes the one line that tells a player which file did not load and why.
void ReportLoadFailure(const char* path, const char* reason);

// Sound: opened after the window; a machine without a sound device runs silent.
void StartSound();
void StopSound();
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
// Keyboard bits recorded per frame: the pad-state bits 0 to 13, left Shift as bit 14, the
// second keyboard side's eight controls as bits 15 to 22, then Enter and O.
constexpr int kRecordedKeyCount = 25;
constexpr int kRecordedShiftBit = 14;
constexpr int kRecordedSecondSideBit = 15;
constexpr int kRecordedEnterBit = 23;
constexpr int kRecordedOptionsBit = 24;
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

// The seed of this run's random draws, and how many draws the game has made.
uint64_t RandomSeed();
uint64_t RandomDraws();

// The game's icon, drawn here rather than read from a file, size x size pixels in RGBA. The
// window uses 64; the build writes the installed icons with the same drawing. The caller frees
// the surface.
constexpr int kWindowIconSize = 64;
SDL_Surface* DrawGameIcon(int size = kWindowIconSize);

}  // namespace sdlbackend
