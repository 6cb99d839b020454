// The scripted platform: no window and no sound device. Its clock is virtual (waiting advances
// it; nothing sleeps), input comes from a script of held keys and pad bits per frame, random
// numbers are seeded or queued, and it keeps a log of the calls that tests read. It renders for
// real only for the frames a screenshot is asked of. Frames are counted by PresentFrame from 1;
// input scripted "on frame N" is what the game reads while it builds presented frame N.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace headless {

// Puts the whole backend back to its start: clock 0, no frames, no input, no handles, seed 1,
// window open, no frame limit, call log off and empty, no hooks, no screenshots.
void Reset();

// --- frames and the clock ------------------------------------------------------------------

// ProcessMessage returns -1 once this many frames have been presented (0: no limit).
void SetFrameLimit(int frames);
// Makes ProcessMessage return -1 from now on, as closing the window does.
void CloseWindow();
int PresentedFrames();
// The frame being built: PresentedFrames() + 1.
int CurrentFrame();
// Called after every PresentFrame with the number of the frame just presented.
void SetFrameHook(std::function<void(int frame)> hook);
// The clock is the real one from now on (a wait sleeps, the time is the steady clock's since
// this call) instead of the virtual clock a wait moves on: an online run paced as the window
// paces it. Reset goes back to the virtual clock.
void UseRealClock();

// --- input ---------------------------------------------------------------------------------

// Keys by the game's own names (platform/keys.h). A held key lights the bits the game's own
// layout gives it, whatever layout the game has set: a scenario, like a recording, names what
// the game reads.
using Key = GameKey;
// Names as the simulator's scenarios write them: Up Down Left Right Z X C A S D Q W Escape
// Space LShift (and Keypad8/2/4/6), the second player's I K J L F G H T, Enter, O, and every
// other key of keys.h (a key the game reads only as a key pressed, in the options screen).
bool KeyFromName(std::string_view name, Key& key);
// Holds a key on frames first..last (inclusive).
void HoldKey(Key key, int firstFrame, int lastFrame);
// Holds pad-state bits of joypad 1 or 2 on frames first..last.
void HoldPadBits(int joypad, uint32_t bits, int firstFrame, int lastFrame);
void SetJoypadCount(int count);
// From frame `frame` on, `count` joypads are attached (a pad plugged in or out while playing).
void SetJoypadCountFrom(int frame, int count);

// --- random numbers ------------------------------------------------------------------------

void SeedRandom(uint32_t seed);
// Draws as the window backend makes them from this seed (a recorded game names its seed).
void SeedWindowRandom(uint64_t seed);
// The next draws return these values (each taken modulo n + 1), then the seeded generator
// takes over again.
void QueueRandom(const std::vector<int>& values);
// Every draw returns the next of these values (modulo n + 1), starting over after the last.
void CycleRandom(const std::vector<int>& values);
// How many times RandomUpTo has been called since Reset.
uint64_t RandomDrawCount();

// --- what the game did ---------------------------------------------------------------------

enum class CallKind {
    Clear,
    Present,
    DrawImage,
    DrawMirrored,
    DrawStretched,
    DrawRotated,
    DrawRect,
    DrawCircle,
    Blend,
    Text,
    TextWithFont,
    PlaySound,
    PlayMusic,
    StopMusic,
    StopSound,  // a sound of a frame that did not recur when run again (online play)
};

struct Call {
    int frame;
    CallKind kind;
    int handle;  // image, sound or font handle
    int x, y, x2, y2;
    uint32_t color;
    int mode, level;  // blend mode and level in force (DrawRect, DrawCircle, images, text)
    bool filled;
    double angle;
    std::string text;  // text drawn; the file of a picture drawn, a sound or music played
};

// The log is off by default (long simulations would grow it without end).
void EnableCallLog(bool on);
const std::vector<Call>& CallLog();
void ClearCallLog();
// Calls of one kind in frame `frame`.
std::vector<Call> CallsOf(CallKind kind, int frame);

// The game path an image or sound handle was loaded from ("" for none).
std::string ImagePath(int handle);
std::string SoundPath(int handle);
int LiveImageCount();
int LiveSoundCount();
// The music streaming now ("" when none) and whether it loops.
std::string MusicPlaying();
bool MusicLoops();

// Window settings the game asked for.
bool WindowedMode();
std::string WindowTitle();
int WindowIconId();
bool PlatformRunning();

// The player's settings the game gave the platform: the pad button order of joypad 1 or 2
// (CurrentKeyboardBindings() gives the keys), the volumes, when the sound was held by a pause,
// and the whole-multiple scaling.
PadButtonOrder PadOrder(int joypad);
int MusicVolume();
int EffectsVolume();
// Each PauseSound call: the frame being built, and whether it held or let go.
std::vector<std::pair<int, bool>> SoundPauses();
// Frames presented again as they were: no clear and nothing drawn since the last present.
int HeldFrames();
bool IntegerScale();

// Missing files are named on stderr (as the real backend does) unless quiet.
void SetQuiet(bool quiet);

// --- screenshots ---------------------------------------------------------------------------

// Renders presented frame `frame` for real and writes it as an 800x600 PNG.
void RequestScreenshot(int frame, const std::string& path);
// False when a requested screenshot could not be written.
bool ScreenshotsOk();

}  // namespace headless
