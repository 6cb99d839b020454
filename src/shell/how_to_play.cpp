/*
 * Shows the help page in a loop of its own, on top of whatever screen opened it. RunHowToPlay
 * loads the pictures, then each frame lets HowToPlay::Act read the menu input and choose the part,
 * and HowToPlay::Draw paint that part afresh. Names of keys the player can move are asked for
 * while drawing, so they follow the current layout, while the rules and numbers explained are
 * plain text here. When Act returns false or the game is to quit, the picture slots are released
 * and `currentScreen` is put back.
 */
#include "shell/how_to_play.h"

#include <string>

#include "fighters/move_names.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/control_names.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/release_latch.h"

namespace {

// kParts is the count: it sizes the tab tables and is the modulus in Turn, so a new part goes
// before it and needs a name, an x, a width and a case in Draw.
enum Part { kControls, kGauges, kSpecials, kParts };
constexpr const char* kPartNames[kParts] = {"Controls", "Gauges", "Specials"};
constexpr int kTabX[kParts] = {40, 170, 290};
constexpr int kTabWidth[kParts] = {90, 78, 86};

// The title's sounds, loaded while the page is shown.
constexpr int kSoundMove = 0;
constexpr int kSoundCancel = 1;

// The page's pictures, in slots the title leaves free; all released when the page is left.
constexpr int kFirstSlot = 10;
constexpr int kFighterSlot = 10;  // + character - 1
constexpr int kGaugeFrameSlot = 15;
constexpr int kHpBarSlot = 16;
constexpr int kHpCapSlot = 17;
constexpr int kLeadSlot = 18;
constexpr int kShotSlot = 19;  // + ShotPicture
// Slot 19 plus the eleven shot pictures ends at 29. With a twelfth this must grow too, or the last
// picture would stay loaded when the page is left.
constexpr int kLastSlot = 29;

// The battle's shot pictures the specials fly with.
enum ShotPicture {
    kCrystal,
    kGrey,
    kBall,
    kGreyDown,
    kSmallRed,
    kRed,
    kWhite,
    kWhiteSide,
    kWhiteSlant,
    kYellow,
    kCageBar,
    kShotPictures
};
// In the order of ShotPicture, whose values index it and are also added to kShotSlot.
constexpr const char* kShotFiles[kShotPictures] = {
    "DATA\\SHcrystal.png", "DATA\\GrayB.png", "DATA\\PBall.png",  "DATA\\GrayB_UsD.png",
    "DATA\\RedBS.png",     "DATA\\RedB.png",  "DATA\\WhiteB.png", "DATA\\WhiteBR.png",
    "DATA\\WhiteBNR.png",  "DATA\\Kiiro.png", "DATA\\wall.png"};
constexpr const char* kFighterFiles[5] = {"DATA\\G.png", "DATA\\B.png", "DATA\\K.png",
                                          "DATA\\R.png", "DATA\\M.png"};
// Each special's picture, characters 1..5; -1: the fighter itself (Rero's rising charge).
constexpr int kSpecialPictures[5][4] = {
    {kCrystal, kBall, kCrystal, kBall},     {kGrey, kGrey, kGreyDown, kGrey},
    {kSmallRed, kRed, kCageBar, kSmallRed}, {-1, kWhite, kWhiteSlant, kWhite},
    {kYellow, kYellow, kYellow, kYellow},
};

struct Fonts {
    int title = CreateFontToHandle(nullptr, 34, -1, -1, -1, -1, false);
    int row = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, false);
    int small = CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, false);
};

void LoadPictures() {
    for (int c = 0; c < 5; ++c) LoadImageSlot(kFighterSlot + c, kFighterFiles[c]);
    LoadImageSlot(kGaugeFrameSlot, "DATA\\power.png");
    LoadImageSlot(kHpBarSlot, "DATA\\hpg.png");
    LoadImageSlot(kHpCapSlot, "DATA\\hpg2.png");
    LoadImageSlot(kLeadSlot, "DATA\\flash.png");
    for (int p = 0; p < kShotPictures; ++p) LoadImageSlot(kShotSlot + p, kShotFiles[p]);
}

// A side's keys for a control as the player set them: "Up, Keypad8".
std::string KeysOf(int side, int control) {
    const KeyboardBindings layout = CurrentKeyboardBindings();
    std::string keys;
    for (GameKey key : layout.keys[side][control]) {
        // Empty places in the list are passed over, so a lone second key shows without a leading
        // comma; with no key set at all the result is "(none)".
        if (key == GameKey::None) continue;
        if (!keys.empty()) keys += ", ";
        keys += GameKeyName(key);
    }
    return keys.empty() ? "(none)" : keys;
}

// The four directions of a side by their first keys, up left down right.
std::string DirectionsOf(int side) {
    const KeyboardBindings layout = CurrentKeyboardBindings();
    // The short word stands only for side 0 with the four arrow keys as first keys; second keys
    // are not looked at. Otherwise the names are strung together, as in "W A S D".
    if (side == 0 && layout.keys[0][kControlUp][0] == GameKey::Up &&
        layout.keys[0][kControlLeft][0] == GameKey::Left &&
        layout.keys[0][kControlDown][0] == GameKey::Down &&
        layout.keys[0][kControlRight][0] == GameKey::Right) {
        return "arrows";
    }
    std::string keys;
    for (int control : {kControlUp, kControlLeft, kControlDown, kControlRight}) {
        if (!keys.empty()) keys += " ";
        keys += GameKeyName(layout.keys[side][control][0]);
    }
    return keys;
}

class HowToPlay {
  public:
    // One frame's input and actions; false once the page is left.
    bool Act() {
        ReadMenuInput();
        const PlayerInput& in = playerInput[0];
        const bool escape = IsKeyDown(kKeyEscape) != 0;
        // Nothing counts until left, right, both buttons and Escape are all up in the same frame.
        // Returning early also keeps the latches from seeing the held key, whose release would
        // otherwise turn or close the page.
        if (waitRelease_) {
            // The key that opened the page may still be held.
            if (in.left || in.right || in.buttonA || in.buttonB || escape) return true;
            waitRelease_ = false;
        }
        // One step back written as two forward: from part 0, (0 + 2) % 3 gives 2, where a step of
        // -1 would give a remainder of -1.
        if (left_.Released(in.left)) Turn(kParts - 1);
        if (right_.Released(in.right)) Turn(1);
        if (decide_.Released(in.buttonA)) {
            // On the last part decide closes the page, without a sound; cancel and Escape do so
            // from any part.
            if (part_ == kParts - 1) return false;
            Turn(1);
        }
        if (cancel_.Released(in.buttonB) || escape_.Released(escape)) {
            PlaySoundSlot(kSoundCancel);
            return false;
        }
        return true;
    }

    void Draw() const {
        // Has to come first, since the filled box paints over what was drawn before it, the last
        // frame's part included.
        DrawRect(0, 0, 801, 601, MakeColor(20, 24, 40), true);
        DrawTextWithFont(40, 22, "How to play", kWhite(), fonts_.title, kEdge(), false);
        DrawTabs();
        switch (part_) {
            case kControls:
                DrawControls();
                break;
            case kGauges:
                DrawGauges();
                break;
            case kSpecials:
                DrawSpecials();
                break;
        }
        const std::string hint = LeftRightNames() + ": page   " + ControlName(kControlJump) +
                                 ": next   " + ControlName(kControlBoost) + " or Escape: back";
        DrawTextWithFont(40, 574, hint.c_str(), MakeColor(190, 190, 200), fonts_.small, kEdge(),
                         false);
    }

  private:
    // Inside the class this name hides the picture kWhite of ShotPicture; kSpecialPictures,
    // outside it, means the picture.
    static uint32_t kWhite() { return MakeColor(255, 255, 255); }
    static uint32_t kEdge() { return MakeColor(0, 0, 0); }
    static uint32_t kValue() { return MakeColor(255, 230, 120); }

    void Turn(int step) {
        part_ = (part_ + step) % kParts;
        PlaySoundSlot(kSoundMove);
    }

    void DrawTabs() const {
        for (int part = 0; part < kParts; ++part) {
            if (part == part_) {
                DrawRect(kTabX[part] - 8, 74, kTabX[part] + kTabWidth[part], 104,
                         MakeColor(90, 130, 230), true);
            }
            DrawTextWithFont(kTabX[part], 78, kPartNames[part], kWhite(), fonts_.small, kEdge(),
                             false);
        }
    }

    void Text(int x, int y, const std::string& text, uint32_t colour, int font) const {
        DrawTextWithFont(x, y, text.c_str(), colour, font, kEdge(), false);
    }

    // --- controls ---------------------------------------------------------------------------

    void ControlRow(int y, const char* what, const std::string& key1, const std::string& pad,
                    const std::string& key2) const {
        // The last three x values are those of the headings in DrawControls; move them together.
        Text(40, y, what, kWhite(), fonts_.small);
        Text(340, y, key1, kValue(), fonts_.small);
        Text(520, y, pad, kValue(), fonts_.small);
        Text(650, y, key2, kValue(), fonts_.small);
    }

    void DrawControls() const {
        const uint32_t head = MakeColor(150, 170, 220);
        Text(340, 120, "Keyboard 1P", head, fonts_.small);
        Text(520, 120, "Joypad 1", head, fonts_.small);
        Text(650, 120, "Keyboard 2P", head, fonts_.small);
        ControlRow(150, "Move, aim; Down twice: drop", DirectionsOf(0), "stick, D-pad",
                   DirectionsOf(1));
        struct Button {
            const char* what;
            int control;
        };
        constexpr Button kButtons[] = {
            {"Jump (hold: higher) / decide", kControlJump},
            {"Boost (hold) / cancel", kControlBoost},
            {"Special move (power decides)", kControlSpecial},
            {"Fourth (+ special: special 1)", kControlFourth},
        };
        int y = 178;
        for (const Button& b : kButtons) {
            ControlRow(y, b.what, KeysOf(0, b.control), PadName(b.control), KeysOf(1, b.control));
            y += 28;
        }
        struct Fixed {
            const char* what;
            const char* key;
            const char* pad;
        };
        // The game's own keys: no layout moves them.
        constexpr Fixed kFixed[] = {
            {"Pause a battle, and go on", "Enter", "Start"},
            {"Leave for the title", "Escape", "Start (story)"},
            {"Sound off and on", "M", ""},
            {"Full screen and back", "Alt+Enter", ""},
            {"On the title: options", "O", "Back"},
            {"On the title: this page", "F1", ""},
            {"Demonstration (vs the computer)", "W", ""},
            {"Take up joypads plugged in", "Q", ""},
        };
        // Eight rows of 28 from 310 put the last at 506. A ninth would fall on 534, into the
        // sentence at 532.
        y = 310;
        for (const Fixed& f : kFixed) {
            ControlRow(y, f.what, f.key, f.pad, "");
            y += 28;
        }
        Text(40, 532, "In a story, decide shows the next words and the fourth button runs on.",
             MakeColor(170, 180, 200), fonts_.small);
        Text(40, 552, "Menus act when a button is let go. The options screen moves the keys.",
             MakeColor(170, 180, 200), fonts_.small);
    }

    // --- gauges -----------------------------------------------------------------------------

    // The first player's gauges as a battle draws them at the foot of the screen, moved by
    // (dx, dy), with a fighter halfway through a battle.
    void DrawSampleGauges(int dx, int dy) const {
        // Sample values that give each bar a different length. In whole-number division the
        // maximum of 200 puts the end of the bar at 165 + 133 = 298, where the cap starts, and 150
        // hit points reach 164 + 100 = 264.
        constexpr int maxHp = 200, hp = 150, boostGauge = 260, power = 300, level = 6;
        DrawImageSlot(kGaugeFrameSlot, dx, 570 + dy);
        DrawImageSlotStretched(kHpBarSlot, 164 + dx, 570 + dy, 165 + 2 * maxHp / 3 + dx, 600 + dy);
        DrawImageSlot(kHpCapSlot, 165 + 2 * maxHp / 3 + dx, 570 + dy);
        DrawRect(4 + dx, 574 + dy, boostGauge / 2 + dx, 583 + dy, MakeColor(255, 255, 255), true);
        DrawRect(4 + dx, 587 + dy, power / 4 + dx, 596 + dy, MakeColor(20, 230, 150), true);
        // Comes after the power bar because it covers its lowest rows. Both share a scale: level 5
        // ends at 80, as does 320 power divided by 4, and level 15 at 160, as does 640 power, the
        // amounts listed in DrawGauges.
        DrawRect(4 + dx, 593 + dy, level * 8 + 40 + dx, 596 + dy, MakeColor(0, 0, 255), true);
        DrawRect(164 + dx, 574 + dy, 164 + 2 * hp / 3 + dx, 596 + dy, MakeColor(255, 255, 0), true);
        DrawImageSlot(kLeadSlot, dx - 24, 560 + dy);
    }

    void Legend(int y, uint32_t colour, const std::string& text) const {
        DrawRect(40, y + 3, 58, y + 17, colour, true);
        Text(70, y, text, kWhite(), fonts_.small);
    }

    void DrawGauges() const {
        DrawSampleGauges(250, -430);
        const std::string boost = ControlName(kControlBoost);
        const std::string special = ControlName(kControlSpecial);
        // The colour squares repeat the MakeColor numbers of DrawSampleGauges; a colour changed
        // there must be changed here too.
        Legend(200, MakeColor(255, 255, 255),
               "Boost gauge: once full, hold " + boost + " to boost (each character's own)");
        Legend(228, MakeColor(20, 230, 150),
               "Power gauge: fills by itself; " + special + " fires the special it affords");
        Legend(256, MakeColor(0, 0, 255),
               "Level, 0 to 15: each special 1 to 3 raises it and lets the power fill further");
        Legend(284, MakeColor(255, 255, 0),
               "Hit points: at 0 the battle is lost; at time out, more hit points win");
        Text(40, 320, "Which special " + special + " fires:", MakeColor(150, 170, 220),
             fonts_.small);
        // Written out by hand and not taken from the battle's rules, so a new cost or level limit
        // has to be entered here as well.
        constexpr const char* kLevels[] = {
            "Level 0 to 4: special 1, for 160 power",
            "Level 5 to 9: special 2, for 320 power",
            "Level 10 to 14: special 3, for 480 power (once until a special 4)",
            "Level 15: special 4, for 640 power; the level starts again from 0",
        };
        int y = 348;
        for (const char* line : kLevels) {
            Text(60, y, line, kValue(), fonts_.small);
            y += 26;
        }
        // The input step's choice: the fourth button asks for the first special, up for the
        // second, whatever the power would afford.
        Text(60, y,
             "With " + KeyName(kControlUp) + " held: special 2 (from 320 power); with " +
                 ControlName(kControlFourth) + " held: special 1",
             kValue(), fonts_.small);
        const uint32_t note = MakeColor(170, 180, 200);
        Text(40, 486, "The flash in a bottom corner shows who has more hit points; the timer", note,
             fonts_.small);
        Text(40, 510, "at the top counts the seconds left. The second player's gauges are the",
             note, fonts_.small);
        Text(40, 534, "same, mirrored at the bottom right.", note, fonts_.small);
    }

    // --- specials ---------------------------------------------------------------------------

    void DrawSpecials() const {
        const std::string held = "  (" + ControlName(kControlBoost) + " held)";
        for (int c = 0; c < 5; ++c) {
            const CharacterMoveNames& names = kCharacterMoveNames[c];
            // Rows start at 114, 205, 296, 387 and 478; the last one's pictures end at 540, above
            // the hint at 574.
            const int y = 114 + c * 91;
            DrawImageSlot(kFighterSlot + c, 40, y + 6);
            Text(90, y, names.name, kWhite(), fonts_.row);
            Text(220, y + 3, names.boost + held, MakeColor(170, 200, 230), fonts_.small);
            for (int s = 0; s < 4; ++s) {
                const int x = 90 + s * 175;
                const int picture = kSpecialPictures[c][s];
                // A picture number is an offset from kShotSlot: kCageBar, 10, is slot 29. With -1
                // the fighter's own picture is used, for the fourth character slot 13.
                const int slot = picture < 0 ? kFighterSlot + c : kShotSlot + picture;
                DrawImageSlotStretched(slot, x, y + 34, x + 28, y + 62);
                Text(x + 34, y + 38, std::to_string(s + 1) + " " + names.specials[s], kValue(),
                     fonts_.small);
            }
        }
    }

    Fonts fonts_;
    int part_ = kControls;
    bool waitRelease_ = true;
    ReleaseLatch left_, right_, decide_, cancel_, escape_;
};

}  // namespace

// True in each frame while F1 is down, not just at the press.
bool HowToPlayKeyHeld() {
    return IsKeyDown(kKeyF1) != 0;
}

// Returns only when the page is closed or the game is to quit; the caller's own loop stands still
// meanwhile. The screen is remembered so that the caller finds `currentScreen` unchanged.
void RunHowToPlay() {
    const ScreenId before = currentScreen;
    currentScreen = kScreenHowToPlay;
    LoadPictures();
    HowToPlay page;
    FramePacer pacer;
    bool open = true;
    while (open) {
        // Besides ending this loop, the value stays in `gameState`, so the caller can see that the
        // program is to end.
        if (ProcessMessage() == -1) gameState = kStateQuit;
        pacer.BeginFrame();
        open = page.Act() && gameState != kStateQuit;
        page.Draw();
        PresentFrame();
    }
    // Frees the same range LoadPictures filled, 10 to 29, and only after the last frame that draws
    // from it.
    ReleaseImageSlots(kFirstSlot, kLastSlot);
    currentScreen = before;
}
