#include "shell/title.h"

#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/release_latch.h"

namespace {

void (*optionsScreen)() = nullptr;
void (*trainingScreen)() = nullptr;

enum MenuLevel : int16_t { kTopMenu = 0, kVersusMenu = 1, kOnePlayerMenu = 2 };

enum TitleSound { kSoundCursor = 0, kSoundCancel = 1, kSoundDecide = 2 };

// Each menu: the arrow's step between items and its first and last item.
struct MenuGeometry {
    int16_t step;
    int16_t firstY;
    int16_t lastY;
};

constexpr MenuGeometry kMenus[] = {
    {70, 360, 500},  // top
    {63, 174, 363},  // versus
    {60, 226, 346},  // one-player
};

void MoveCursor(int16_t delta) {
    titleCursorY = static_cast<int16_t>(titleCursorY + delta);
    PlaySoundSlot(kSoundCursor);
}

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
        case 174: difficulty = 0; break;
        case 237: difficulty = 1; break;
        case 300: difficulty = 2; break;
        case 363: difficulty = 3; break;
        default: return;
    }
    gameState = kStateVersus;
}

void DecideOnePlayerItem() {
    switch (titleCursorY) {
        case 226: difficulty = 1; break;
        case 286: difficulty = 2; break;
        case 346: difficulty = 3; break;
        default: return;
    }
    gameState = kStateStory;
}

void Decide() {
    PlaySoundSlot(kSoundDecide);
    switch (titleMenuLevel) {
        case kTopMenu: DecideTopItem(); break;
        case kVersusMenu: DecideVersusItem(); break;
        case kOnePlayerMenu: DecideOnePlayerItem(); break;
    }
}

void Cancel() {
    if (titleMenuLevel == kTopMenu) return;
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

bool OptionsKeyHeld() {
    return IsKeyDown(kKeyO) || (ReadPadState(kPadJoypad1) & kPadBitBack) != 0;
}

// The hint sits in the calm strip along the foot of the title picture.
void DrawOptionsHint(int font) {
    DrawTextWithFont(288, 574, "O or Back button: options", MakeColor(255, 255, 255), font,
                     MakeColor(20, 20, 40), false);
}

// Joypad 1's Start (its button 10), which pauses a battle and means nothing on the title.
constexpr uint32_t kPadBitStart = 1u << 13;

bool TrainingKeyHeld() {
    return IsKeyDown(kKeyT) || (ReadPadState(kPadJoypad1) & kPadBitStart) != 0;
}

void DrawTrainingHint(int font) {
    DrawTextWithFont(24, 574, "T or Start: training", MakeColor(255, 255, 255), font,
                     MakeColor(20, 20, 40), false);
}

}  // namespace

void SetTrainingScreen(void (*runTraining)()) {
    trainingScreen = runTraining;
}

void SetOptionsScreen(void (*runOptions)()) {
    optionsScreen = runOptions;
}

void RunTitleMenu() {
    currentScreen = kScreenTitle;
    FramePacer pacer;
    ReleaseLatch up, down, decide, cancel, options;
    ReleaseLatch training;
    const int hintFont = optionsScreen || trainingScreen
                             ? CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, false)
                             : -1;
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
        const bool openOptions =
            optionsScreen && gameState == kStateTitle && options.Released(OptionsKeyHeld());
        const bool openTraining = trainingScreen && gameState == kStateTitle &&
                                  titleMenuLevel == kTopMenu && training.Released(TrainingKeyHeld());
        DrawTitle();
        if (optionsScreen) DrawOptionsHint(hintFont);
        if (trainingScreen) DrawTrainingHint(hintFont);
        PresentFrame();
        if (openTraining) {
            PlaySoundSlot(kSoundDecide);
            trainingScreen();
            if (gameState < kStateQuit) gameState = kStateBackToTitle;
            continue;
        }
        if (openOptions) {
            PlaySoundSlot(kSoundDecide);
            optionsScreen();
            // Buttons pressed in the options count afresh on the title.
            up = down = decide = cancel = options = ReleaseLatch{};
        }
    }
}
