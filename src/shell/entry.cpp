/*
 * Runs the program as a loop around the title. Each round resets the title's state, reads the
 * settings, sets up the window and starts the platform, in that order. The title menu, or on the
 * first round a screen given by the caller, then runs, and gameState carries the outcome: it picks
 * story or battle after the menu, and at the end of the round decides between another title and
 * shutdown.
 */
#include "shell/entry.h"

#include "battle/session.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/settings.h"
#include "shell/title.h"
#include "story/story.h"

namespace {

constexpr int kGameIconId = 101;

}  // namespace

void ResetForTitleStart() {
    titleCursorY = 430;
    titleMenuLevel = 0;
    roundTimer = 0;
    hurtTimer[0] = hurtTimer[1] = 0;
    levelMarkerTimer[0] = levelMarkerTimer[1] = 0;
    gravity = 0;
    tempo = 0;
    reflectPending[0] = reflectPending[1] = 0;
    cageX = 0;
    gameState = kStateTitle;
    fieldType = 0;
    scrollStep = 0;
    fieldClock = 0;
    fieldTag = 0;
    joypadCount = 0;
    difficulty = 0;
    continueCursorX = 0;
    bossLeft = bossTop = bossStep = bossCounter = bossPattern = bossSubCount = 0;
    bossVecX[0] = bossVecX[1] = bossVecY[0] = bossVecY[1] = 0;
}

namespace {

void ConfigureWindow() {
    // Needs ReadTitleSettings to have run: a fullScreenSetting of 0 asks for a window.
    ChangeWindowMode(fullScreenSetting == 0);
    SetGraphicsMode(800, 600, 16, 60);
    SetWindowIcon(kGameIconId);
    SetWindowTitle("Skyduel");
    SetLogOutput(false);
}

void LoadTitleAssets() {
    LoadImageSlot(0, "DATA\\title.png");
    LoadImageSlot(1, "DATA\\yazirushi.png");
    LoadImageSlot(2, "DATA\\modeselect.png");
    LoadImageSlot(3, "DATA\\hitorimodeselect.png");
    SelectBackBuffer();
    joypadCount = static_cast<int16_t>(CountJoypads());
    LoadSoundSlot(0, "DATA\\select.wav");
    LoadSoundSlot(1, "DATA\\cancel.wav");
    LoadSoundSlot(2, "DATA\\kettei.wav");
    PlayMusicFile("DATA\\title.ogg", kPlayLoop);
}

}  // namespace

void ReadTitleSettings() {
    // readme.txt's first line, with what the player chose in the options over it.
    Settings settings = EffectiveSettings();
    fullScreenSetting = settings.fullScreen ? 1 : 0;
    noTimeLimitSetting = settings.noTimeLimit ? 1 : 0;
    // Replaces the 0 that ResetForTitleStart stored, so this has to run after it.
    roundTimer = noTimeLimitSetting == 1 ? kNoTimeLimit : 0;
}

void ResetGameState() {
    ResetBattleState();
    // Empties the slots without freeing them, so a handle still held there is lost to its slot.
    ResetAssetTables();
    gameState = 0;
    fullScreenSetting = noTimeLimitSetting = 0;
    joypadCount = difficulty = titleMenuLevel = titleCursorY = continueCursorX = 0;
    currentScreen = kScreenNone;
    playerInput[0] = playerInput[1] = PlayerInput{};
    SetPlayerSettings({});
}

int RunProgram(void (*firstScreen)()) {
    // After the first round firstScreen is passed over, so coming back from it leads to the title
    // menu.
    for (bool first = true;; first = false) {
        ResetForTitleStart();
        ReadTitleSettings();
        ConfigureWindow();
        if (InitPlatform() == -1) return -1;
        if (first && firstScreen) {
            firstScreen();
        } else {
            LoadTitleAssets();
            RunTitleMenu();
            // These ranges match the slots LoadTitleAssets fills and must grow with them; they are
            // emptied before the story or battle starts.
            ReleaseImageSlots(0, 3);
            ReleaseSoundSlots(0, 2);
            if (gameState == kStateStory) {
                RunStory();
            } else if (gameState == kStateVersus) {
                RunBattleSession();
            }
        }
        // Any state but kStateBackToTitle ends the program, including a menu choice that started
        // neither story nor battle.
        if (gameState != kStateBackToTitle) break;
    }
    ShutdownPlatform();
    return 0;
}
