#include "battle/selection.h"

#include <array>
#include <cstdint>
#include <string>

#include "battle/chosen_battle.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/control_names.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/release_latch.h"

namespace {

struct CharacterRow {
    int16_t chargeRate;
    int16_t speed;
    int16_t maxHp;
    int16_t hpSide0VsEasy;  // side 0 against the computer at level 1
    int16_t hpSide0;
    int16_t hpSide1VsHard;  // side 1 as the computer at level 3
    int16_t hpSide1;
};

// Characters 1..5.
constexpr std::array<CharacterRow, 5> kCharacters{{
    {3, 3, 200, 200, 180, 180, 160},
    {5, 4, 170, 170, 150, 150, 130},
    {3, 3, 170, 170, 150, 150, 130},
    {3, 2, 230, 220, 200, 200, 180},
    {2, 3, 200, 200, 180, 180, 160},
}};
// The story's three characters start with the same hit points at every level.
constexpr std::array<int16_t, 3> kStoryHp{180, 150, 150};

constexpr int kFirstRowY = 75;
constexpr int kRowStep = 40;
constexpr int kVersusRandomRowY = 275;
constexpr int kStoryRandomRowY = 195;
constexpr int kRandomField = 10;

// Screen slots.
constexpr int kArrowSlot = 0;
constexpr int kTitleSlot = 1;
constexpr int kStoryFaceSlot = 1;    // + character: 2..4
constexpr int kDescriptionSlot = 6;  // + character: 7..11
constexpr int kNamesSlot = 12;
constexpr int kFieldTitleSlot = 13;
constexpr int kFieldPreviewSlot = 14;  // + field: 14..23
constexpr int kPictureSlot = 23;       // + character: 24..28
constexpr int kSoundMove = 0;
constexpr int kSoundCancel = 1;
constexpr int kSoundDecide = 2;

constexpr std::array<const char*, 5> kDescriptionFiles{"DATA\\ExToshiro.png", "DATA\\ExSakue.png",
                                                       "DATA\\ExKurosuke.png", "DATA\\ExRero.png",
                                                       "DATA\\ExMedama.png"};
constexpr std::array<const char*, 5> kPictureFiles{"DATA\\G.png", "DATA\\B.png", "DATA\\K.png",
                                                   "DATA\\R.png", "DATA\\M.png"};
constexpr std::array<const char*, 10> kFieldPreviewFiles{
    "DATA\\st1.png", "DATA\\st2.png", "DATA\\st3.png", "DATA\\st4.png", "DATA\\st5.png",
    "DATA\\st6.png", "DATA\\st7.png", "DATA\\st8.png", "DATA\\st9.png", "DATA\\st10.png"};
constexpr std::array<const char*, 3> kStoryFaceFiles{"DATA\\gup.png", "DATA\\bup.png",
                                                     "DATA\\kup.png"};

// Escape leaves a selection for the title as it leaves a battle, whatever the mapping reads: two
// humans on two joypads have no keyboard otherwise, and a pad pulled out would leave nothing
// but closing the window. It acts on its release, as every menu button does.
// Online, this machine's Escape goes to both machines as part of its input instead, and the
// screen leaves on it as soon as it is pressed (RunVersusSelect).
bool EscapeReleased(ReleaseLatch& escape) {
    if (InstalledSharedControls()) return false;
    if (!escape.Released(IsKeyDown(kKeyEscape))) return false;
    PlaySoundSlot(kSoundCancel);
    gameState = kStateBackToTitle;
    return true;
}

void PreBattleReset(int side) {
    Fighter& f = fighters[side];
    f.character = 0;
    f.x = side == 0 ? 100 : 666;
    f.spriteSlot = static_cast<int16_t>(1 + side);
    f.hurtState = 2;
    f.boostGauge = 320;
    f.power = 160;
    f.level = 0;
    f.fallSpeed = 0;
    f.facingRight = side == 0 ? 1 : 0;
}

// Every control of both sides starts released. A record the screen's mapping never fills
// (side 1's against the computer, or with two humans and no joypad) would otherwise keep what
// the last battle left in it: a boost the computer held there as a cancel that never lets go.
void ClearControls() {
    for (PlayerInput& in : playerInput) in = PlayerInput{};
}

void StartScreen() {
    SetDefaultFontSize(kSelectionFontSize);
    SelectBackBuffer();
}

void StartSoundsAndMusic() {
    LoadSoundSlot(kSoundMove, "DATA\\select.wav");
    LoadSoundSlot(kSoundCancel, "DATA\\cancel.wav");
    LoadSoundSlot(kSoundDecide, "DATA\\kettei.wav");
    PlayMusicFile("DATA\\select.ogg", kPlayLoop);
}

void DrawBackground() {
    DrawRect(0, 0, 801, 601, MakeColor(25, 25, 25), true);
}

int RowCharacter(int cursorY) {
    return (cursorY - kFirstRowY) / kRowStep + 1;
}

// --- key names over the pictures ------------------------------------------------------------

// The pictures name the game's own keys. A player who moved them reads theirs, drawn over
// the pictures' words on plates shaded as the pictures are there; with the game's own keys
// nothing is drawn and no font is made.
struct KeyNameFonts {
    int header = -1;
    int card = -1;
    int held = -1;
};
KeyNameFonts keyNameFonts;

void MakeKeyNameFonts() {
    keyNameFonts = KeyNameFonts{};
    if (ControlsAsDefault()) return;
    keyNameFonts.header = CreateFontToHandle(nullptr, 19, -1, -1, -1, -1, false);
    keyNameFonts.card = CreateFontToHandle(nullptr, 18, 8, -1, -1, -1, false);
    keyNameFonts.held = CreateFontToHandle(nullptr, 15, -1, -1, -1, -1, false);
}

// Each card's shading behind "SPECIALS  (C)" and behind "(X held)", top and bottom
// (0xRRGGBB), characters 1..5.
struct CardShades {
    uint32_t specialsTop, specialsBottom, heldTop, heldBottom;
};
constexpr CardShades kCardShades[5] = {
    {0x132d2b, 0x122c2a, 0x143b2f, 0x12372d}, {0x142144, 0x142041, 0x172854, 0x15254e},
    {0x121425, 0x111424, 0x121525, 0x111423}, {0x301726, 0x2e1625, 0x401a27, 0x3b1825},
    {0x2f173c, 0x2d163a, 0x3d1a48, 0x381843},
};
constexpr int kCardX = 375, kCardY = 155;

void DrawCardKeyNames(int character) {
    if (keyNameFonts.card < 0 || character < 1 || character > 5) return;
    const CardShades& shade = kCardShades[character - 1];
    NamePlate(kCardX + 24, kCardY + 186, kCardX + 200, kCardY + 208, shade.specialsTop,
              shade.specialsBottom);
    const std::string specials = "SPECIALS  (" + ControlName(kControlSpecial) + ")";
    DrawTextWithFont(kCardX + 28, kCardY + 187, specials.c_str(), MakeColor(255, 210, 63),
                     keyNameFonts.card, 0, false);
    NamePlate(kCardX + 310, kCardY + 308, kCardX + 388, kCardY + 331, shade.heldTop,
              shade.heldBottom);
    const std::string held = std::string("(").append(ControlName(kControlBoost)).append(" held)");
    DrawTextWithFont(kCardX + 314, kCardY + 310, held.c_str(), MakeColor(159, 176, 216),
                     keyNameFonts.held, 0, false);
}

// The hint of "Character Select!" on its banner at the top of the screen.
void DrawCharacterBannerKeyNames() {
    if (keyNameFonts.header < 0) return;
    NamePlate(440, 20, 790, 50, 0x243174, 0x1a2250);
    const std::string hint = UpDownNames() + ": choose   " + ControlName(kControlJump) +
                             ": decide   " + ControlName(kControlBoost) + ": back";
    DrawTextWithFont(450, 24, hint.c_str(), MakeColor(200, 214, 255), keyNameFonts.header, 0,
                     false);
}

// The hint of "Field Select!" on its banner at (0, 525).
void DrawFieldBannerKeyNames() {
    if (keyNameFonts.header < 0) return;
    NamePlate(470, 551, 790, 579, 0x232f71, 0x1b2453);
    const std::string hint = LeftRightNames() + ": change the field";
    DrawTextWithFont(480, 554, hint.c_str(), MakeColor(200, 214, 255), keyNameFonts.header, 0,
                     false);
}

// The three pictures of the row under the arrow: large, description, and the picture beside
// the chosen ones (side 0's place, or side 1's while side 1 chooses).
void DrawRowPictures(int stretched, int described, int standing, int standingX) {
    DrawImageSlotStretched(kPictureSlot + stretched, 520, 75, 588, 155);
    DrawImageSlot(kDescriptionSlot + described, kCardX, kCardY);
    DrawCardKeyNames(described);
    DrawImageSlot(kPictureSlot + standing, standingX, 100);
}

// --- versus --------------------------------------------------------------------------------

void LoadVersusPictures() {
    LoadImageSlot(kArrowSlot, "DATA\\yazirushi.png");
    LoadImageSlot(kTitleSlot, "DATA\\Character Select!.png");
    for (int c = 1; c <= 5; ++c) LoadImageSlot(kDescriptionSlot + c, kDescriptionFiles[c - 1]);
    LoadImageSlot(kNamesSlot, "DATA\\ChName.png");
    LoadImageSlot(kFieldTitleSlot, "DATA\\Field Select!.png");
    for (int field = 0; field < 10; ++field) {
        LoadImageSlot(kFieldPreviewSlot + field, kFieldPreviewFiles[field]);
    }
    for (int c = 1; c <= 5; ++c) LoadImageSlot(kPictureSlot + c, kPictureFiles[c - 1]);
}

// Two humans without a joypad share the keyboard, each side on its own keys.
bool KeyboardForTwo() {
    return difficulty == 0 && joypadCount == 0;
}

// The second player's keys, named by the layout in force, on the strip above the field bar.
void DrawKeyboardForTwoHint(int font) {
    const KeyboardBindings layout = CurrentKeyboardBindings();
    const auto name = [&layout](int control) {
        return std::string(GameKeyName(layout.keys[1][control][0]));
    };
    const std::string hint = "2P on the keyboard: " + name(kControlUp) + " " + name(kControlLeft) +
                             " " + name(kControlDown) + " " + name(kControlRight) + " move, " +
                             name(kControlJump) + " decide, " + name(kControlBoost) + " cancel";
    DrawTextWithFont(300, 503, hint.c_str(), MakeColor(255, 255, 255), font, MakeColor(0, 0, 0),
                     false);
}

// A versus action's button counts when side 0 holds it while side 0 chooses (or while it
// chooses for the computer), or when side 1 holds it while side 1 chooses.
bool VersusHeld(uint8_t PlayerInput::*button, int phase) {
    const bool side0Counts = phase == 0 || difficulty > 0;
    return (playerInput[0].*button && side0Counts) || (playerInput[1].*button && phase == 1);
}

struct VersusScreen {
    int cursorY = kFirstRowY;
    int phase = 0;
    ReleaseLatch escape, cancel, up, down, left, right, decide;
};

// Returns false when the screen ends at once (Escape, or cancel while side 0 chooses).
bool VersusActions(VersusScreen& s, bool& decideHeld) {
    if (EscapeReleased(s.escape)) return false;
    if (s.cancel.Released(VersusHeld(&PlayerInput::buttonB, s.phase))) {
        PlaySoundSlot(kSoundCancel);
        if (s.phase == 0) {
            gameState = kStateBackToTitle;
            return false;
        }
        PreBattleReset(0);
        s.phase = 0;
    }
    if (s.up.Released(VersusHeld(&PlayerInput::up, s.phase))) {
        s.cursorY -= kRowStep;
        PlaySoundSlot(kSoundMove);
    }
    if (s.down.Released(VersusHeld(&PlayerInput::down, s.phase))) {
        s.cursorY += kRowStep;
        PlaySoundSlot(kSoundMove);
    }
    if (s.left.Released(VersusHeld(&PlayerInput::left, s.phase))) {
        --fieldType;
        PlaySoundSlot(kSoundMove);
    }
    if (s.right.Released(VersusHeld(&PlayerInput::right, s.phase))) {
        ++fieldType;
        PlaySoundSlot(kSoundMove);
    }
    decideHeld = VersusHeld(&PlayerInput::buttonA, s.phase);
    if (s.cursorY < kFirstRowY) s.cursorY = kVersusRandomRowY;
    if (s.cursorY > kVersusRandomRowY) s.cursorY = kFirstRowY;
    if (fieldType < 0) fieldType = kRandomField;
    if (fieldType > kRandomField) fieldType = 0;
    return true;
}

void VersusRow(VersusScreen& s, bool decideHeld) {
    const int standingX = s.phase == 0 ? 250 : 300;
    if (s.cursorY == kVersusRandomRowY) {
        // Each picture is drawn at random anew every frame; deciding only moves the arrow.
        const int stretched = 1 + RandomUpTo(4);
        const int described = 1 + RandomUpTo(4);
        const int standing = 1 + RandomUpTo(4);
        DrawRowPictures(stretched, described, standing, standingX);
        if (s.decide.Released(decideHeld)) {
            s.cursorY = kFirstRowY + kRowStep * RandomUpTo(4);
            PlaySoundSlot(kSoundMove);
        }
        return;
    }
    const int character = RowCharacter(s.cursorY);
    DrawRowPictures(character, character, character, standingX);
    if (s.decide.Released(decideHeld)) {
        FillFighterRecord(s.phase, character);
        PlaySoundSlot(kSoundDecide);
        s.phase = 1;
    }
}

void DrawVersusFrame(const VersusScreen& s) {
    if (fighters[0].character != 0) DrawImageSlot(kPictureSlot + fighters[0].character, 250, 100);
    if (fighters[1].character != 0) DrawImageSlot(kPictureSlot + fighters[1].character, 300, 100);
    DrawImageSlot(kTitleSlot, 0, 0);
    DrawCharacterBannerKeyNames();
    DrawImageSlot(kFieldTitleSlot, 0, 525);
    DrawFieldBannerKeyNames();
    const int preview = fieldType == kRandomField ? RandomUpTo(9) : fieldType;
    DrawImageSlot(kFieldPreviewSlot + preview, 0, 307);
    DrawImageSlot(kArrowSlot, 30, s.cursorY);
}

// --- story ---------------------------------------------------------------------------------

void LoadStoryPictures() {
    LoadImageSlot(kArrowSlot, "DATA\\yazirushi.png");
    LoadImageSlot(kTitleSlot, "DATA\\Character Select!.png");
    for (int c = 1; c <= 3; ++c) LoadImageSlot(kStoryFaceSlot + c, kStoryFaceFiles[c - 1]);
    for (int c = 1; c <= 3; ++c) LoadImageSlot(kDescriptionSlot + c, kDescriptionFiles[c - 1]);
    LoadImageSlot(kNamesSlot, "DATA\\StChName.png");
    for (int c = 1; c <= 3; ++c) LoadImageSlot(kPictureSlot + c, kPictureFiles[c - 1]);
}

void DrawStoryRowPictures(int stretched, int described, int standing, int face) {
    DrawRowPictures(stretched, described, standing, 250);
    DrawImageSlot(kStoryFaceSlot + face, 0, 401);
}

}  // namespace

void FillFighterRecord(int side, int character) {
    PreBattleReset(side);
    Fighter& f = fighters[side];
    f.character = static_cast<int16_t>(character);
    if (character < 1 || character > 5) return;
    const CharacterRow& row = kCharacters[character - 1];
    f.chargeRate = row.chargeRate;
    f.speed = row.speed;
    f.maxHp = row.maxHp;
    if (side == 0) {
        f.hp = difficulty == 1 ? row.hpSide0VsEasy : row.hpSide0;
    } else {
        f.hp = difficulty == 3 ? row.hpSide1VsHard : row.hpSide1;
    }
}

void RunVersusSelect() {
    currentScreen = kScreenVersusSelect;
    StartScreen();
    MakeKeyNameFonts();
    LoadVersusPictures();
    PreBattleReset(0);
    PreBattleReset(1);
    fieldType = 0;
    ClearControls();
    StartSoundsAndMusic();
    VersusScreen s;
    const int hintFont =
        KeyboardForTwo() ? CreateFontToHandle(nullptr, 18, -1, -1, -1, -1, false) : -1;
    FramePacer pacer;
    while (true) {
        if (ProcessMessage() == -1) gameState = kStateQuit;
        pacer.BeginFrame();
        DrawBackground();
        ReadVersusInput();
        // Online, Escape on either machine ends the session for both.
        const SharedControls* shared = InstalledSharedControls();
        if (shared && shared->leave) {
            gameState = kStateBackToTitle;
            return;
        }
        bool decideHeld = false;
        if (!VersusActions(s, decideHeld)) return;
        DrawImageSlot(kNamesSlot, 0, 70);
        VersusRow(s, decideHeld);
        fieldTag = fieldType;
        DrawVersusFrame(s);
        if (KeyboardForTwo()) DrawKeyboardForTwoHint(hintFont);
        PresentFrame();
        if (s.phase == 1 && fighters[1].character != 0) {
            if (fieldType == kRandomField)
                fieldType = fieldTag = static_cast<int16_t>(RandomUpTo(9));
            ReleaseImageSlots(0, 28);
            return;
        }
        if (gameState == kStateQuit) return;
    }
}

void RunStorySelect() {
    currentScreen = kScreenStorySelect;
    StartScreen();
    MakeKeyNameFonts();
    LoadStoryPictures();
    PreBattleReset(0);
    PreBattleReset(1);
    fieldType = 0;
    ClearControls();
    StartSoundsAndMusic();
    int cursorY = kFirstRowY;
    bool chosen = false;
    ReleaseLatch escape, cancel, up, down, decide;
    FramePacer pacer;
    while (true) {
        if (ProcessMessage() == -1) gameState = kStateQuit;
        pacer.BeginFrame();
        DrawBackground();
        ReadMenuInput();
        const PlayerInput& in = playerInput[0];
        if (EscapeReleased(escape)) return;
        if (cancel.Released(in.buttonB)) {
            PlaySoundSlot(kSoundCancel);
            gameState = kStateBackToTitle;
            return;
        }
        if (up.Released(in.up)) {
            cursorY -= kRowStep;
            PlaySoundSlot(kSoundMove);
        }
        if (down.Released(in.down)) {
            cursorY += kRowStep;
            PlaySoundSlot(kSoundMove);
        }
        const bool decideHeld = in.buttonA;
        if (cursorY < kFirstRowY) cursorY = kStoryRandomRowY;
        if (cursorY > kStoryRandomRowY) cursorY = kFirstRowY;
        DrawImageSlot(kNamesSlot, 0, 70);
        if (cursorY == kStoryRandomRowY) {
            const int stretched = 1 + RandomUpTo(2);
            const int described = 1 + RandomUpTo(2);
            const int standing = 1 + RandomUpTo(2);
            const int face = 1 + RandomUpTo(2);
            DrawStoryRowPictures(stretched, described, standing, face);
            if (decide.Released(decideHeld)) {
                cursorY = kFirstRowY + kRowStep * RandomUpTo(2);
                PlaySoundSlot(kSoundMove);
            }
        } else {
            const int character = RowCharacter(cursorY);
            DrawStoryRowPictures(character, character, character, character);
            if (decide.Released(decideHeld)) {
                FillFighterRecord(0, character);
                fighters[0].hp = kStoryHp[character - 1];
                PlaySoundSlot(kSoundDecide);
                chosen = true;
            }
        }
        if (fighters[0].character != 0) {
            DrawImageSlot(kPictureSlot + fighters[0].character, 250, 100);
        }
        DrawImageSlot(kTitleSlot, 0, 0);
        DrawCharacterBannerKeyNames();
        DrawImageSlot(kArrowSlot, 30, cursorY);
        PresentFrame();
        if (chosen) {
            ReleaseImageSlots(0, 28);
            return;
        }
        if (gameState == kStateQuit) return;
    }
}
