// The platform operations the game calls: window, drawing, text, sound, music, input, clock
// and random numbers. Two backends implement this header: the real one (platform/sdl) and the
// scripted one (platform/headless). Game code includes nothing else from the outside world.
//
// Conventions shared by both backends:
// - Every operation that can fail returns -1 on failure; handles are small non-negative ints.
// - Drawing with an invalid handle (-1, freed, never loaded) does nothing.
// - Coordinates are pixels of the 800x600 back buffer.
// - Text is UTF-8.
#pragma once

#include <cstdint>

#include "platform/keys.h"

// --- window and start-up -------------------------------------------------------------------

// Returns 0, or -1 when the platform cannot start. A second call while running does nothing.
int InitPlatform();
void ShutdownPlatform();
// true = windowed, false = full screen. May be called while running.
void ChangeWindowMode(bool windowed);
void SetGraphicsMode(int width, int height, int colourBits, int refreshRate);
void SetWindowTitle(const char* title);
// The program's icon; the id names the icon among the game's resources (101 is the game icon).
void SetWindowIcon(int iconId);
void SetLogOutput(bool on);
// Pumps window messages. Returns 0, or -1 once the window has been closed (and from then on).
int ProcessMessage();

// --- clock ---------------------------------------------------------------------------------

int64_t NowMilliseconds();
// Pumps messages once and yields the processor for at least the given time (0: the shortest
// pause the system offers; the game calls it in a loop until a frame's 16 ms are up).
void WaitMilliseconds(int ms);

// --- back buffer ---------------------------------------------------------------------------

void ClearDebugText();
void SelectBackBuffer();
void ClearBackBuffer();
void PresentFrame();

// --- images --------------------------------------------------------------------------------

// The archive file that may stand in for a folder has this extension ("jka": DATA.jka).
void SetArchiveExtension(const char* extension);
void SetTransparentColor(int red, int green, int blue);
// Loads a picture by the game's path ("DATA\\title.png"); pixels of the transparent colour
// set before the call become see-through. Returns a handle or -1.
int LoadImageFile(const char* path);
void FreeImage(int handle);

// Every draw takes `transparent`: true keeps the see-through pixels see-through.
void DrawImageAt(int x, int y, int handle, bool transparent);
void DrawImageMirrored(int x, int y, int handle, bool transparent);
// Scales the picture to fill (x1, y1)-(x2, y2), right and bottom exclusive.
void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
// Draws the picture centred on (cx, cy), scaled, turned by `angle` radians clockwise.
void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, bool transparent,
                      bool flipped);

// --- shapes and colours --------------------------------------------------------------------

uint32_t MakeColor(int red, int green, int blue);
// Box from (x1, y1) to (x2, y2), right and bottom exclusive.
void DrawRect(int x1, int y1, int x2, int y2, uint32_t color, bool filled);
void DrawCircle(int x, int y, int radius, uint32_t color, bool filled);

enum BlendMode { kBlendNone = 0, kBlendAlpha = 1 };
// mode kBlendNone draws opaquely; kBlendAlpha draws with opacity level/256, the level clamped to
// 0..255 (a negative level draws nothing).
void SetBlendMode(int mode, int level);

// --- text ----------------------------------------------------------------------------------

// Text in the default face at the default size; edgeColor 0 draws no edge.
void DrawText(int x, int y, const char* text, uint32_t color, uint32_t edgeColor);
void DrawTextWithFont(int x, int y, const char* text, uint32_t color, int font, uint32_t edgeColor,
                      bool vertical);
// face nullptr (or "") is the default face; -1 for thickness, type, charset and edge size means
// the default. Returns a font handle or -1.
int CreateFontToHandle(const char* face, int size, int thickness, int fontType, int charSet,
                       int edgeSize, bool italic);
void SetDefaultFontSize(int size);

// --- sound and music -----------------------------------------------------------------------

// bufferCount: how many plays of this sound may sound at once. Returns a handle or -1.
int LoadSoundFile(const char* path, int bufferCount);
void FreeSound(int handle);
enum PlayType { kPlayNormal = 0, kPlayBack = 1, kPlayLoop = 2 };
// The game always plays sounds in the background from the start.
void PlaySoundHandle(int handle, int playType, bool fromStart);
// Starts streaming a music file, replacing the music playing; kPlayLoop loops, kPlayBack plays
// once in the background. Returns 0 or -1.
int PlayMusicFile(const char* path, int playType);
void StopMusicPlayback();
// Loudness of the music and of the sound effects, 0 (silent) to 100 (as recorded); both 100
// until set.
void SetSoundVolumes(int musicPercent, int effectsPercent);
// Holds the music and every sounding effect where they are, or lets them go on.
void PauseSound(bool paused);

// --- input ---------------------------------------------------------------------------------

constexpr int kPadKeyboard = 0x1000;
// The second player's keys when two share the keyboard: directions in bits 0 to 3 as on every
// pad, then the four buttons in bits 4 to 7 (see Control in keys.h).
constexpr int kPadKeyboard2 = 0x1002;
constexpr int kPadJoypad1 = 1;
constexpr int kPadJoypad2 = 2;
// The pad-state bit set of the keyboard or a joypad; an absent joypad reads 0.
uint32_t ReadPadState(int source);

// Keyboard scan codes the game reads directly.
constexpr int kKeyEscape = 1;
constexpr int kKeyDigit1 = 2;  // the digit keys 1..9 are 2..10
constexpr int kKeyQ = 16;
constexpr int kKeyW = 17;
constexpr int kKeyT = 20;
constexpr int kKeyO = 24;
constexpr int kKeyEnter = 28;  // either Enter key; not while Alt is held (Alt+Enter is full screen)
// The first player's fourth button: left Shift, or the key the player bound in its place.
constexpr int kKeyLeftShift = 42;
constexpr int kKeyN = 49;   // on the title: the online screen
constexpr int kKeyF1 = 59;  // on the title: How to play
constexpr int kKeyF3 = 61;  // online play's network figures
// 1 while the key is held, else 0.
int IsKeyDown(int scanCode);
int CountJoypads();

// The player's layout: which keys play the controls of the two keyboard sides, and which game
// button each of a joypad's (1 or 2) own buttons lights. Until they are set, the game's own.
void SetKeyboardBindings(const KeyboardBindings& bindings);
KeyboardBindings CurrentKeyboardBindings();
void SetPadButtonOrder(int joypad, const PadButtonOrder& order);
PadButtonOrder CurrentPadButtonOrder(int joypad);
// A key that went down in this frame, whatever it is bound to (the first in GameKey order when
// several did), or GameKey::None. For the options screen, which binds the key it is given.
// With `after`, the first after that one: a screen that takes typing reads them all (Shift and
// the key it shifts often go down together).
GameKey ReadKeyPressed(GameKey after = GameKey::None);
// While a screen takes typing, M is a letter it types: it does not mute the sound (off: M mutes
// again, as on every other screen).
void SetTyping(bool on);

// --- random numbers ------------------------------------------------------------------------

// Uniform over 0..n inclusive.
int RandomUpTo(int n);

// The generator's whole state and the number of draws made so far, so that a saved game state
// takes its draws with it (online play runs frames again from a saved state). words[0] is the
// generator's state, words[1] the draws made; words[2] and words[3] are the backend's own (0
// when it has nothing more to keep).
struct RandomState {
    uint64_t words[4];
};
RandomState SaveRandomState();
void LoadRandomState(const RandomState& state);
// From now on the draws come from the window's generator started from `seed`, and the count of
// draws starts again at 0: both machines of an online game draw the same numbers.
void SeedRandomDraws(uint64_t seed);
