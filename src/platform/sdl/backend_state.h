// What the parts of the window backend share: the window and its canvas, the event pump, and
// the start and stop of the sound and joypad parts.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/sdl/render_canvas.h"

namespace sdlbackend {

struct WindowState {
    bool running = false;
    bool closed = false;  // the player closed the window: ProcessMessage answers -1 from now on
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdlrender::Canvas> canvas;
    bool logOutput = true;
};

WindowState& Window();

// Handles every pending window, keyboard and device event.
void PumpEvents();

// Writes the one line that tells a player which file did not load and why.
void ReportLoadFailure(const char* path, const char* reason);

// Sound: opened after the window; a machine without a sound device runs silent.
void StartSound();
void StopSound();

// Joypads: those attached at start, then hot-plugged through the event pump.
void StartJoypads();
void StopJoypads();
void HandleJoypadEvent(const SDL_Event& event);
// Notes a key going down, so that a tap shorter than a frame still reads as held once.
void NoteKeyPress(const SDL_KeyboardEvent& key);
// Called once a frame has been presented.
void NextInputFrame();

// The game's icon, drawn here rather than read from a file, size x size pixels in RGBA. The
// window uses 64; the build writes the installed icons with the same drawing. The caller frees
// the surface.
constexpr int kWindowIconSize = 64;
SDL_Surface* DrawGameIcon(int size = kWindowIconSize);

}  // namespace sdlbackend
