#include "battle/outcome.h"

#include <array>

#include "battle/continue.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/globals.h"

namespace {

// --- the count-down ------------------------------------------------------------------------

constexpr int kCountdownSound = 14;
constexpr int kFightBegins = 211;

constexpr std::array<const char*, 11> kFieldMusic{
    "DATA\\normal.ogg",    "DATA\\grass.ogg",  "DATA\\ice.ogg",      "DATA\\star.ogg",
    "DATA\\star.ogg",      "DATA\\normal.ogg", "DATA\\enemy.ogg",    "DATA\\loop.ogg",
    "DATA\\sanctuary.ogg", "DATA\\staff.ogg",  "DATA\\evolution.ogg"};

void BeginFight() {
    fightBegun = 1;
    fieldClock = 0;
    // The count-down's pictures give way to the boost and side markers.
    LoadImageSlot(42, "DATA\\down.png");
    LoadImageSlot(43, "DATA\\up.png");
    LoadImageSlot(44, "DATA\\1p.png");
    LoadImageSlot(45, "DATA\\2p.png");
    PlayFieldMusic();
}

// --- the result ----------------------------------------------------------------------------

enum class Winner { Side0, Side1, Draw };

struct ResultSlide {
    const char* picture;
    int16_t start;
    int16_t step;       // per frame outside the slow band
    int16_t slowFirst;  // the slow band, 1 pixel per frame
    int16_t slowLast;
};

constexpr ResultSlide kSlides[3]{
    {"DATA\\1pwin.png", -242, 12, 251, 349},
    {"DATA\\2pwin.png", 800, -12, 209, 307},
    {"DATA\\draw.png", -61, 12, 221, 319},
};

Winner WinnerByHp() {
    if (fighters[0].hp > fighters[1].hp) return Winner::Side0;
    if (fighters[0].hp < fighters[1].hp) return Winner::Side1;
    return Winner::Draw;
}

bool PictureOver(Winner winner) {
    switch (winner) {
        case Winner::Side0:
            return resultPos > 850;
        case Winner::Side1:
            return resultPos < -292;
        case Winner::Draw:
            return resultPos > 650;
    }
    return false;
}

void SlidePicture(Winner winner) {
    const ResultSlide& slide = kSlides[static_cast<int>(winner)];
    if (resultPos == 0) {
        LoadImageSlot(41, slide.picture);
        // The continue question's cursor sound.
        if (winner == Winner::Side1) ReplaceBattleSound(14, "DATA\\select.wav");
        resultPos = slide.start;
    }
    if (winner == Winner::Draw) {
        DrawImageSlot(41, 279, resultPos);
    } else {
        DrawImageSlot(41, resultPos, 273);
    }
    // Once off the screen the picture stays there: the continue question can wait for any
    // number of frames without the position running round and bringing the picture back.
    if (PictureOver(winner)) return;
    const bool slow = resultPos >= slide.slowFirst && resultPos <= slide.slowLast;
    const int step = slow ? (slide.step > 0 ? 1 : -1) : slide.step;
    resultPos = static_cast<int16_t>(resultPos + step);
}

// Hit points a continued story battle restarts with, by character 1..5.
struct ContinueHp {
    int16_t hp;
    int16_t maxHp;
};
constexpr std::array<ContinueHp, 5> kContinueHp{
    {{180, 200}, {150, 170}, {150, 170}, {200, 230}, {180, 200}}};

void RestoreForContinue() {
    continueCursorX = 245;
    for (int p = 0; p < 2; ++p) {
        Fighter& f = fighters[p];
        if (f.character >= 1 && f.character <= 5) {
            f.hp = kContinueHp[f.character - 1].hp;
            f.maxHp = kContinueHp[f.character - 1].maxHp;
        }
        f.boostGauge = 320;
        f.power = 160;
        f.level = 0;
        f.special3Used = 0;
        f.hurtState = 0;
    }
    fighters[0].x = 100;
    fighters[1].x = 666;
}

ResultAction AskToContinue() {
    const int16_t answer = RunContinueStep();
    if (answer == 250) {
        RestoreForContinue();
        gameState = kStateContinue;
        return ResultAction::Leave;
    }
    if (answer == 300) {
        continueCursorX = -800;
        RunGameOver();
        // A game-over screen left by closing the window ends the battle on the next frame.
        if (continueCursorX == 100) {
            gameState = kStateBackToTitle;
            return ResultAction::Leave;
        }
    }
    return ResultAction::KeepRunning;
}

}  // namespace

void PlayFieldMusic() {
    if (fieldType >= 0 && fieldType < static_cast<int>(kFieldMusic.size())) {
        PlayMusicFile(kFieldMusic[fieldType], kPlayLoop);
    }
}

int32_t replacedSounds[kReplacedSoundsKept];
int16_t replacedSoundCount;

void ReplaceBattleSound(int slot, const char* path) {
    if (replacedSoundCount < kReplacedSoundsKept) {
        replacedSounds[replacedSoundCount++] = soundHandles[slot];
    } else {
        FreeSound(soundHandles[slot]);
    }
    soundHandles[slot] = LoadNotedSound(path, 3);
}

void FreeReplacedSounds() {
    for (int i = 0; i < replacedSoundCount; ++i) FreeSound(replacedSounds[i]);
    replacedSoundCount = 0;
}

void RunCountdownStep() {
    const int clock = fieldClock;
    if (clock >= kFightBegins) {
        BeginFight();
        return;
    }
    int picture = -1;
    if (clock >= 1 && clock <= 60) picture = 41;
    if (clock >= 61 && clock <= 120) picture = 42;
    if (clock >= 121 && clock <= 180) picture = 43;
    if (clock >= 181 && clock <= 210) picture = 44;
    if (picture >= 0) DrawImageSlot(picture, 340, 240);
    if (clock == 1 || clock == 61 || clock == 121 || clock == 181) PlaySoundSlot(kCountdownSound);
    // The last two beeps are the metal sound; the hazards of the fight then sound "zaku".
    if (clock == 121) ReplaceBattleSound(kCountdownSound, "DATA\\metal.wav");
    if (clock == 181) ReplaceBattleSound(kCountdownSound, "DATA\\zaku.wav");
}

ResultAction RunResultStep() {
    const Winner winner = WinnerByHp();
    SlidePicture(winner);
    if (!PictureOver(winner)) return ResultAction::KeepRunning;
    // Escape in this very frame: the frame is presented and the next one leaves.
    if (gameState == kStateBackToTitle) return ResultAction::KeepRunning;
    const bool story = gameState == kStateStory;
    if (!story) return ResultAction::NextVersusBattle;
    if (winner != Winner::Side1) return ResultAction::Leave;
    return AskToContinue();
}
