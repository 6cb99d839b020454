#include "battle/setup.h"

#include <array>

#include "battle/continue.h"
#include "battle/frame_loop.h"
#include "battle/outcome.h"
#include "battle/selection.h"
#include "fields/platforms.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "scenery/look.h"
#include "scenery/painted_fields.h"
#include "shell/assets.h"
#include "shell/globals.h"
#include "shell/input.h"

namespace {

constexpr int kBoss = 6;
constexpr int kStaffRollField = 9;

// Pictures of characters 1..5 (and the boss's, which has no hit or guard picture).
constexpr std::array<const char*, 6> kStandingPictures{
    "DATA\\G.png", "DATA\\B.png", "DATA\\K.png", "DATA\\R.png", "DATA\\M.png", "DATA\\black.png"};
constexpr std::array<const char*, 5> kHitPictures{"DATA\\G-M.png", "DATA\\B-M.png", "DATA\\K-M.png",
                                                  "DATA\\R-M.png", "DATA\\M-M.png"};
constexpr std::array<const char*, 5> kGuardPictures{
    "DATA\\G-Ma.png", "DATA\\B-Ma.png", "DATA\\K-Ma.png", "DATA\\R-Ma.png", "DATA\\M-Ma.png"};

// Each character's five sounds: the jump, then the shots of specials 1..4.
using SoundSet = std::array<const char*, 5>;
constexpr std::array<SoundSet, 6> kCharacterSounds{{
    {"DATA\\jump.wav", "DATA\\Cshot.wav", "DATA\\Bshot.wav", "DATA\\CCShot.wav",
     "DATA\\BBShot.wav"},
    {"DATA\\jumpB.wav", "DATA\\Gshot.wav", "DATA\\Gshot.wav", "DATA\\BBShot.wav",
     "DATA\\BBShot.wav"},
    {"DATA\\jump.wav", "DATA\\Rshot.wav", "DATA\\Bshot.wav", "DATA\\Bshot.wav", "DATA\\RShot.wav"},
    {"DATA\\jumpR.wav", "DATA\\jumpRR.wav", "DATA\\Bshot.wav", "DATA\\BBShot.wav",
     "DATA\\BBShot.wav"},
    {"DATA\\jump.wav", "DATA\\Jshot.wav", "DATA\\Jshot.wav", "DATA\\Jshot.wav", "DATA\\Jshot.wav"},
    {"DATA\\metal.wav", "DATA\\pt.wav", "DATA\\powin.wav", "DATA\\Jshot.wav", "DATA\\pi.wav"},
}};

// The battle's fixed pictures by slot (the per-character and per-field slots are empty here).
constexpr std::array<const char*, 50> kFixedPictures{
    "DATA\\yazirushi.png",  // 0
    nullptr,
    nullptr,
    "DATA\\power.png",  // 3
    "DATA\\SHcrystal.png",
    "DATA\\GrayB.png",
    "DATA\\PBall.png",
    "DATA\\GrayB_UsD.png",
    "DATA\\RedBS.png",
    "DATA\\RedB.png",
    "DATA\\WhiteB.png",  // 4..10
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "DATA\\WhiteBR.png",
    "DATA\\WhiteBNR.png",
    "DATA\\Kiiro.png",  // 15..17
    nullptr,
    nullptr,
    "DATA\\flash.png",  // 20
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "DATA\\hpg.png",
    "DATA\\hpg2.png",
    "DATA\\wall.png",  // 27..29
    "DATA\\Num0.png",
    "DATA\\Num1.png",
    "DATA\\Num2.png",
    "DATA\\Num3.png",
    "DATA\\Num4.png",
    "DATA\\Num5.png",
    "DATA\\Num6.png",
    "DATA\\Num7.png",
    "DATA\\Num8.png",
    "DATA\\Num9.png",     // 30..39
    "DATA\\timeura.png",  // 40
    "DATA\\ka1.png",
    "DATA\\ka2.png",
    "DATA\\ka3.png",
    "DATA\\ka4.png",
    "DATA\\zero.png",  // 41..45
    "DATA\\level.png",
    "DATA\\flb.png",
    "DATA\\continue.png",
    "DATA\\gameover.png",  // 46..49
};

// A side's picture for a character, or nothing when the character has none in that column.
const char* CharacterPicture(int side, int slot, int character) {
    const int row = character - 1;
    if (slot == 1 + side) {
        const int last = side == 1 ? kBoss : 5;  // the boss only ever fights as side 1
        return character >= 1 && character <= last ? kStandingPictures[row] : nullptr;
    }
    if (character < 1 || character > 5) return nullptr;
    return slot == 11 + side ? kHitPictures[row] : kGuardPictures[row];
}

const char* GroundPicture(int field) {
    switch (field) {
        case 1:
        case 6:
            return "DATA\\Field.png";
        case 2:
            return "DATA\\Ice.png";
        case 3:
        case 4:
            return "DATA\\StarG.png";
        default:
            return nullptr;
    }
}

const char* FieldPicture(int field) {
    switch (field) {
        case 1:
            return "DATA\\cloud.png";
        case 4:
            return "DATA\\StarR.png";
        case 5:
            return "DATA\\needle.png";
        default:
            return nullptr;
    }
}

const char* BattlePicture(int slot) {
    switch (slot) {
        case 1:
        case 11:
        case 13:
            return CharacterPicture(0, slot, fighters[0].character);
        case 2:
        case 12:
        case 14:
            return CharacterPicture(1, slot, fighters[1].character);
        case 18:
            return GroundPicture(fieldType);
        case 19:
            return FieldPicture(fieldType);
        default:
            return kFixedPictures[slot];
    }
}

void LoadBattlePictures() {
    for (int slot = 0; slot < kImageSlotCount; ++slot) {
        if (slot >= 21 && slot <= 26) continue;  // not used by the battle
        // A slot with no file for this battle keeps what it holds.
        if (const char* path = BattlePicture(slot)) LoadImageSlot(slot, path);
    }
}

void LoadBattleSounds() {
    for (int slot = 1; slot <= 10; ++slot) {
        const int side = (slot - 1) % 2;  // odd slots side 0, even slots side 1
        const int character = fighters[side].character;
        const int last = side == 1 ? kBoss : 5;
        if (character < 1 || character > last) continue;
        LoadSoundSlot(slot, kCharacterSounds[character - 1][(slot - 1) / 2]);
    }
    LoadSoundSlot(11, "DATA\\Ghit.wav");
    LoadSoundSlot(12, "DATA\\levelup.wav");
    LoadSoundSlot(13, "DATA\\levelmax.wav");
    LoadSoundSlot(14, "DATA\\pi.wav");
}

void FreeAllShots() {
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < kShotSlots; ++slot) clearShot(side, slot);
    }
}

// Both fighters stand on the ground with nothing pending from an earlier battle.
void ResetSides() {
    const int16_t ground = platforms[0].topY;
    for (int p = 0; p < 2; ++p) {
        Fighter& f = fighters[p];
        f.y = ground;
        f.floorY = ground;
        hurtTimer[p] = 0;
        reflectPending[p] = 0;
        levelMarkerTimer[p] = 0;
        f.special = 0;
        f.special3Used = 0;
        playerInput[p] = PlayerInput{};
        // Boost runs only while its button is held, and the buttons start released; likewise
        // no ice slide or drop carries over from the battle before.
        f.boostActive = 0;
        iceRunRight[p] = 0;
        iceRunLeft[p] = 0;
        dropTapTimer[p] = 0;
    }
}

// Decided from the settings line, not from what the last battle left in `roundTimer`: a battle
// on the staff-roll field leaves 12600 or less there, which would put a timer on every later
// battle of a session played without one.
void SetRoundTimer() {
    if (noTimeLimitSetting == 1) {
        roundTimer = kNoTimeLimit;
    } else {
        roundTimer = fighters[1].character == kBoss ? 14400 : 10800;
    }
    // The staff roll lasts as long as this battle, time limit or not.
    if (fieldType == kStaffRollField) roundTimer = 12600;
}

}  // namespace

void SetUpBattle() {
    if (gameState != kStateStory) RunVersusSelect();
    SetUpChosenBattle();
}

void SetUpChosenBattle() {
    FreeReplacedSounds();
    FreeAllShots();
    LoadBattlePictures();
    LoadBattleSounds();
    SelectBackBuffer();
    InstallFieldLayout();
    if (PaintedLook()) PreparePaintedField();
    ResetSides();
    fieldClock = 0;
    SetRoundTimer();
    fightBegun = 0;
    bossSpin = 0;
    bossStep = 0;
    bossTop = 240;
    continueCursorX = 245;
    ForgetContinueLatches();
    StopMusicPlayback();
    resultPos = 0;
}
