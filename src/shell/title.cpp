#include "shell/title.h"

#include <string>

#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/control_names.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/release_latch.h"

namespace {

enum MenuLevel : int16_t { kTopMenu = 0, kVersusMenu = 1, kOnePlayerMenu = 2 };

enum TitleSound { kSoundCursor = 0, kSoundCancel = 1, kSoundDecide = 2 };

// Each menu: the arrow's step between items and its first and last item.
struct MenuGeometry {
    int16_t step;
    int16_t firstY;
    int16_t lastY;
};

// `titleMenuLevel` indexes these rows, so they keep the order of `MenuLevel`. The last item lies a
// whole number of steps below the first: 174 + 3 * 63 = 363 gives the versus menu four items.
constexpr MenuGeometry kMenus[] = {
    {70, 360, 500},  // top
    {63, 174, 363},  // versus
    {60, 226, 346},  // one-player
};

// May leave the menu's range; the loop wraps the cursor before anything acts on it or draws it.
void MoveCursor(int16_t delta) {
    titleCursorY = static_cast<int16_t>(titleCursorY + delta);
    PlaySoundSlot(kSoundCursor);
}

// One step past an end lands on the other end: up from 360 gives 290, which becomes 500, and down
// from 500 gives 570, which becomes 360.
void WrapCursor() {
    const MenuGeometry& menu = kMenus[titleMenuLevel];
    if (titleCursorY > menu.lastY) titleCursorY = menu.firstY;
    if (titleCursorY < menu.firstY) titleCursorY = menu.lastY;
}

void DecideTopItem() {
    switch (titleCursorY) {
        case 360:
            titleMenuLevel = kOnePlayerMenu;
            titleCursorY = 286;
            break;
        case 430:
            titleMenuLevel = kVersusMenu;
            // Without a joypad the versus menu opens on computer level 2; with one it opens on the
            // second human.
            titleCursorY = joypadCount < 1 ? 300 : 174;
            break;
        case 500:
            gameState = kStateQuit;
            titleCursorY = 430;
            break;
    }
}

void DecideVersusItem() {
    switch (titleCursorY) {
        case 174:
            difficulty = 0;
            break;
        case 237:
            difficulty = 1;
            break;
        case 300:
            difficulty = 2;
            break;
        case 363:
            difficulty = 3;
            break;
        default:
            return;
    }
    gameState = kStateVersus;
}

void DecideOnePlayerItem() {
    switch (titleCursorY) {
        case 226:
            difficulty = 1;
            break;
        case 286:
            difficulty = 2;
            break;
        case 346:
            difficulty = 3;
            break;
        default:
            return;
    }
    gameState = kStateStory;
}

void Decide() {
    PlaySoundSlot(kSoundDecide);
    switch (titleMenuLevel) {
        case kTopMenu:
            DecideTopItem();
            break;
        case kVersusMenu:
            DecideVersusItem();
            break;
        case kOnePlayerMenu:
            DecideOnePlayerItem();
            break;
    }
}

void Cancel() {
    if (titleMenuLevel == kTopMenu) return;
    // Back to the top item that opened this menu, so the level has to be read before it is reset.
    titleCursorY = titleMenuLevel == kOnePlayerMenu ? 360 : 430;
    titleMenuLevel = kTopMenu;
    PlaySoundSlot(kSoundCancel);
}

void DrawTitle() {
    DrawImageSlot(0, 0, 0);
    if (titleMenuLevel == kTopMenu) {
        DrawImageSlot(1, 300, titleCursorY);
        return;
    }
    if (titleMenuLevel == kVersusMenu) {
        DrawImageSlot(2, 300, 150);
    } else {
        DrawImageSlot(3, 300, 199);
    }
    DrawImageSlot(1, 320, titleCursorY);
}

// Joypad 1's Back button (its button 9).
constexpr uint32_t kPadBitBack = 1u << 12;

// Both sources feed one latch, so the options open only once the key and the pad button are both
// up.
bool OptionsKeyHeld() {
    return IsKeyDown(kKeyO) || (ReadPadState(kPadJoypad1) & kPadBitBack) != 0;
}

constexpr int kMaxTitleScreens = 8;
TitleScreen titleScreens[kMaxTitleScreens];
int titleScreenCount = 0;

// The hint line in the calm strip along the foot of the title picture: each entry at its own
// place, from the left edge it asked for.
void DrawHintLine(int font) {
    for (int i = 0; i < titleScreenCount; ++i) {
        DrawTextWithFont(titleScreens[i].hintX, 574, titleScreens[i].hint, MakeColor(255, 255, 255),
                         font, MakeColor(20, 20, 40), false);
    }
}

// Joypad 1's Start (its button 10), which pauses a battle and means nothing on the title.
constexpr uint32_t kPadBitStart = 1u << 13;

bool TrainingKeyHeld() {
    return IsKeyDown(kKeyT) || (ReadPadState(kPadJoypad1) & kPadBitStart) != 0;
}

// Only a layout of the player's own needs the font (its making takes a moment).
int KeyNamesFont() {
    return ControlsAsDefault() ? -1 : CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, false);
}

// The title picture names the game's own keys; a player who moved them reads theirs instead,
// on a dark plate over the picture's words.
void DrawKeyNames(int font) {
    if (font < 0) return;
    DrawRect(246, 538, 554, 560, MakeColor(16, 32, 72), true);
    const std::string line = ControlName(kControlJump) + ": decide    " +
                             ControlName(kControlBoost) + ": back    " + DirectionNames() +
                             ": move";
    const int x = 400 - int(line.size()) * 7 / 2;
    DrawTextWithFont(x, 541, line.c_str(), MakeColor(255, 255, 255), font, MakeColor(16, 28, 60),
                     false);
}

}  // namespace

void AddTitleScreen(const TitleScreen& screen) {
    if (titleScreenCount < kMaxTitleScreens) titleScreens[titleScreenCount++] = screen;
}

void ClearTitleScreens() {
    titleScreenCount = 0;
}

void SetOptionsScreen(void (*runOptions)()) {
    ClearTitleScreens();
    if (runOptions) AddTitleScreen({"O or Back button: options", 288, OptionsKeyHeld, runOptions});
}

void SetTrainingScreen(void (*runTraining)()) {
    int kept = 0;
    for (int i = 0; i < titleScreenCount; ++i) {
        if (titleScreens[i].held != TrainingKeyHeld) titleScreens[kept++] = titleScreens[i];
    }
    titleScreenCount = kept;
    if (runTraining) {
        AddTitleScreen({"T or Start: training", 24, TrainingKeyHeld, runTraining, true, true});
    }
}

void RunTitleMenu() {
    currentScreen = kScreenTitle;
    FramePacer pacer;
    ReleaseLatch up, down, decide, cancel;
    ReleaseLatch opens[kMaxTitleScreens];
    // The title's first frame shows only pictures: making a font loads the text libraries and
    // asks the system for the face, which took longer than everything else before the first
    // picture. The text (the hint line, a moved layout's key names) comes with the second
    // frame, 16 ms later, its fonts made then, however many entries the hint line has.
    int hintFont = -1;
    int keysFont = -1;
    bool textReady = false;
    bool firstFrame = true;
    while (gameState < kStateQuit) {
        // A closed window ends the menu, but the frame is still finished and shown.
        if (ProcessMessage() == -1) gameState = kStateQuit;
        pacer.BeginFrame();
        if (gameState == kStateTitle) ReadMenuInput();
        const PlayerInput& in = playerInput[0];
        const int16_t step = kMenus[titleMenuLevel].step;
        if (up.Released(in.up)) MoveCursor(static_cast<int16_t>(-step));
        if (down.Released(in.down)) MoveCursor(step);
        WrapCursor();
        if (decide.Released(in.buttonA)) Decide();
        if (cancel.Released(in.buttonB)) Cancel();
        const TitleScreen* opened = nullptr;
        for (int i = 0; i < titleScreenCount; ++i) {
            const TitleScreen& screen = titleScreens[i];
            // A screen's key is watched only where it may open the screen.
            const bool may =
                gameState == kStateTitle && (!screen.topMenuOnly || titleMenuLevel == kTopMenu);
            if (may && opens[i].Released(screen.held()) && !opened) opened = &screen;
        }
        DrawTitle();
        if (!firstFrame && !textReady) {
            hintFont =
                titleScreenCount > 0 ? CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, false) : -1;
            keysFont = KeyNamesFont();
            textReady = true;
        }
        if (textReady) {
            DrawKeyNames(keysFont);
            if (titleScreenCount > 0) DrawHintLine(hintFont);
        }
        PresentFrame();
        firstFrame = false;
        if (opened) {
            PlaySoundSlot(kSoundDecide);
            opened->run();
            if (opened->titleStartsAgain) {
                if (gameState < kStateQuit) gameState = kStateBackToTitle;
                continue;
            }
            // Buttons pressed in the screen count afresh on the title.
            up = down = decide = cancel = ReleaseLatch{};
            for (ReleaseLatch& latch : opens) latch = ReleaseLatch{};
            // The options may have moved the keys.
            if (textReady) keysFont = KeyNamesFont();
        }
    }
}
