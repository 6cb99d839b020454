/*
 * Runs the options screen as a loop of its own until the player leaves or the game quits. Each
 * frame Act reads the input and changes the options, then Draw shows them. A change goes straight
 * into CurrentOptions and takes effect at once, so leaving by cancel undoes nothing; the copy
 * taken at the start serves to tell whether the file needs writing. The rows are rebuilt from the
 * page whenever they are needed, and page and row number together say what is selected. The
 * settings path and the extra rows are to be set before the screen runs.
 */
#include "options/options_screen.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "options/options.h"
#include "options/settings_file.h"
#include "platform/display_options.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/entry.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/release_latch.h"
#include "shell/settings.h"

namespace {

// While this is empty, changes last for the session but are not written.
std::string optionsFile;

// The page number also indexes kPageNames, kTabX and kTabWidth, so the order must match theirs.
enum Page { kPageGeneral, kPageKeyboard1, kPageKeyboard2, kPageJoypad1, kPageJoypad2, kPages };
constexpr const char* kPageNames[kPages] = {"General", "Keyboard 1P", "Keyboard 2P", "Joypad 1",
                                            "Joypad 2"};
// Each tab's left edge and width, the names being about 9 pixels a letter.
constexpr int kTabX[kPages] = {40, 150, 295, 440, 558};
constexpr int kTabWidth[kPages] = {79, 115, 115, 88, 88};

// The kind selects the case in RowLabel, RowValue, Change and Decide. A kind without a case there
// shows empty texts and does nothing.
enum class RowKind {
    Tabs,
    MusicVolume,
    EffectsVolume,
    FullScreen,
    TimeLimit,
    IntegerScale,
    Look,
    Key,
    PadButton,
    Reset,
    Back,
    Screen
};
// For Key and PadButton rows alike, `control` is a Control number, so ControlLabel serves both; a
// pad binding is indexed by control - kControlJump.
struct Row {
    RowKind kind;
    int control = 0;  // or, for a Screen row, its place in kScreenRows
};

// Screens of their own that the General page opens (AddOptionsScreenRow), each a row after
// "Back to the title", so the rows above keep their places.
struct ScreenRow {
    // The pointer is kept, not the text, so the label must outlive its row.
    const char* label;
    // Called without a null check; it runs to its end inside Decide, and this screen stands still
    // meanwhile.
    void (*run)();
};
constexpr int kMaxScreenRows = 8;
ScreenRow screenRows[kMaxScreenRows];
int screenRowCount = 0;

// The title's sounds, loaded while the options are shown.
constexpr int kSoundMove = 0;
constexpr int kSoundCancel = 1;
constexpr int kSoundDecide = 2;

constexpr int kVolumeStep = 10;
// A volume held at Left or Right keeps moving: a step after this many frames, then one every
// kRepeatEvery frames (0 to 100% in about a second).
constexpr int kRepeatDelay = 24;
constexpr int kRepeatEvery = 6;
// Button n lights bit n + 3 of the pad state, so button 10 is bit 13; CapturePadButton uses the
// same rule.
constexpr uint32_t kStartBit = 1u << 13;  // joypad button 10, Start: never reordered

// Row 0 is the tab row on every page, which Draw and DrawTabs count on. The joypad pages have 7
// rows and the keyboard pages 11, so a row number is valid for its own page only.
std::vector<Row> RowsOf(int page) {
    std::vector<Row> rows{{RowKind::Tabs}};
    if (page == kPageGeneral) {
        for (RowKind kind : {RowKind::MusicVolume, RowKind::EffectsVolume, RowKind::FullScreen,
                             RowKind::TimeLimit, RowKind::IntegerScale, RowKind::Look}) {
            rows.push_back({kind});
        }
    } else if (page == kPageKeyboard1 || page == kPageKeyboard2) {
        for (Control control : kControlsInOrder) rows.push_back({RowKind::Key, control});
    } else {
        for (int i = 0; i < kPadControls; ++i)
            rows.push_back({RowKind::PadButton, kControlJump + i});
    }
    rows.push_back({RowKind::Reset});
    rows.push_back({RowKind::Back});
    if (page == kPageGeneral) {
        for (int i = 0; i < screenRowCount; ++i) rows.push_back({RowKind::Screen, i});
    }
    return rows;
}

bool KeyboardPage(int page) {
    return page == kPageKeyboard1 || page == kPageKeyboard2;
}

// Keyboard side or joypad (0 or 1) of a page.
int OwnerOf(int page) {
    // The General page also gives 0, but its rows make no use of an owner.
    return page == kPageKeyboard2 || page == kPageJoypad2 ? 1 : 0;
}

struct Latches {
    ReleaseLatch up, down, left, right, decide, cancel, escape;
};

// An absent settings line is parsed as an empty one. RowValue calls this for each row it shows, so
// it runs several times a frame.
Settings ReadmeSettings() {
    return ParseSettingsLine(ReadSettingsLine().value_or(""));
}

std::string OnOffText(bool on) {
    return on ? "On" : "Off";
}

struct Fonts {
    int title = CreateFontToHandle(nullptr, 34, -1, -1, -1, -1, false);
    int row = CreateFontToHandle(nullptr, 22, -1, -1, -1, -1, false);
    int small = CreateFontToHandle(nullptr, 18, -1, -1, -1, -1, false);
};

// Act is in one of three states, tested in this order: capturing a key or button, waiting for the
// buttons to be let go, or working the menu. A capture ends through EndCapture, which leads to the
// waiting state and from there back to the menu.
class OptionsScreen {
  public:
    OptionsScreen() : before_(CurrentOptions()) {}

    // One frame's input and actions; false once the screen is left.
    bool Act() {
        // Capture comes before the menu input is read, so a key that also works the menu can be
        // pressed for binding without moving the cursor.
        if (capturing_) {
            KeyboardPage(page_) ? CaptureKey() : CapturePadButton();
            return true;
        }
        ReadMenuInput();
        const PlayerInput& in = playerInput[0];
        const bool escape = IsKeyDown(kKeyEscape) != 0;
        if (waitRelease_) {
            // The key just bound may be a menu key, and Escape may have kept the old one:
            // nothing acts until every button is up.
            if (in.up || in.down || in.left || in.right || in.buttonA || in.buttonB || escape)
                return true;
            waitRelease_ = false;
            // Fresh latches forget what was held before the wait, so an old press cannot count as
            // a release now.
            latches_ = Latches{};
        }
        const int rows = int(RowsOf(page_).size());
        // Adding rows - 1 keeps the number from going negative: with 9 rows, Up on row 0 gives 8,
        // the last row.
        if (latches_.up.Released(in.up)) Move((row_ + rows - 1) % rows);
        if (latches_.down.Released(in.down)) Move((row_ + 1) % rows);
        // Runs before the releases are tested. On the frame Left or Right is let go the count
        // returns to 0, while repeated_ stays set for EndRepeat to find.
        RepeatVolume(in);
        // Released is tested first, so EndRepeat clears its flag only when the direction is really
        // let go.
        if (latches_.left.Released(in.left) && !EndRepeat()) Change(-1);
        if (latches_.right.Released(in.right) && !EndRepeat()) Change(+1);
        if (latches_.decide.Released(in.buttonA) && !Decide()) return false;
        // Escape leaves as cancel does, as it leaves every other screen for the title.
        if (latches_.cancel.Released(in.buttonB) || latches_.escape.Released(escape)) {
            PlaySoundSlot(kSoundCancel);
            return false;
        }
        return true;
    }

    void Draw() const {
        DrawRect(0, 0, 801, 601, MakeColor(20, 24, 40), true);
        const uint32_t white = MakeColor(255, 255, 255);
        const uint32_t edge = MakeColor(0, 0, 0);
        DrawTextWithFont(40, 22, "Options", white, fonts_.title, edge, false);
        DrawTabs();
        const std::vector<Row> rows = RowsOf(page_);
        // Starts at 1 because row 0, the tabs, is drawn by DrawTabs.
        for (size_t i = 1; i < rows.size(); ++i) {
            const int y = RowY(int(i));
            if (int(i) == row_) {
                DrawRect(40, y - 5, 760, y + 29, MakeColor(60, 90, 160), true);
            }
            DrawTextWithFont(60, y, RowLabel(rows[i]).c_str(), white, fonts_.row, edge, false);
            const std::string value = RowValue(rows[i], int(i) == row_);
            DrawTextWithFont(400, y, value.c_str(), MakeColor(255, 230, 120), fonts_.row, edge,
                             false);
        }
        if (ShowsReadmeValue()) {
            DrawTextWithFont(40, 470, kReadmeNote, MakeColor(170, 180, 200), fonts_.small, edge,
                             false);
        }
        if (!message_.empty()) {
            DrawTextWithFont(40, 514, message_.c_str(), MakeColor(255, 200, 90), fonts_.small, edge,
                             false);
        }
        DrawTextWithFont(40, 556, HintText().c_str(), MakeColor(190, 190, 200), fonts_.small, edge,
                         false);
    }

    // Writes the file when anything changed, and brings the title's settings up to date.
    void Leave() const {
        const Options& now = CurrentOptions();
        // Compares values, so a volume moved and moved back writes nothing. Full screen switched
        // twice from unset does count as a change: it then holds a value where it held none.
        if (!(now == before_) && !optionsFile.empty()) {
            std::string error;
            if (!SaveSettingsFile(optionsFile, now, error)) {
                // A failed save is reported here and nowhere on the screen; the options stay in
                // force for this session.
                std::fprintf(stderr, "skyduel: the options are not saved: %s\n", error.c_str());
            }
        }
        // Runs even when nothing changed or the save failed, because it does not depend on the
        // file having been written.
        ReadTitleSettings();
    }

  private:
    static constexpr const char* kReadmeNote =
        "(readme.txt): as the first line of readme.txt sets it, until you choose here";

    // The selection bar covers 34 of the 36 pixels, from y - 5 to y + 29. The last keyboard row,
    // number 10, lies at 466 and its bar ends at 495, above the message line at 514.
    static int RowY(int row) { return 106 + row * 36; }

    // A row of this page shows a value that readme.txt decides.
    bool ShowsReadmeValue() const {
        const Options& o = CurrentOptions();
        return page_ == kPageGeneral && (!o.fullScreen || !o.noTimeLimit);
    }

    // Counts the frames a volume is held at Left or Right, and steps it while it is held.
    void RepeatVolume(const PlayerInput& in) {
        const RowKind kind = Current().kind;
        const bool volume = kind == RowKind::MusicVolume || kind == RowKind::EffectsVolume;
        // Equal means neither direction or both are held; either way the count starts again from
        // 0.
        if (!volume || in.left == in.right) {
            heldFrames_ = 0;
            return;
        }
        ++heldFrames_;
        // Steps fall on frames 24, 30, 36 and so on; ten of them, the whole range, are done by
        // frame 78.
        if (heldFrames_ >= kRepeatDelay && (heldFrames_ - kRepeatDelay) % kRepeatEvery == 0) {
            Change(in.right ? +1 : -1);
            repeated_ = true;
        }
    }

    // The release that ends a run of repeats adds no step of its own.
    bool EndRepeat() { return std::exchange(repeated_, false); }

    void DrawTabs() const {
        const uint32_t white = MakeColor(255, 255, 255);
        for (int page = 0; page < kPages; ++page) {
            if (page == page_) {
                // The current tab is brighter while the cursor is on the tab row, where Left and
                // Right change the page.
                const uint32_t colour =
                    row_ == 0 ? MakeColor(90, 130, 230) : MakeColor(50, 70, 120);
                DrawRect(kTabX[page] - 8, 74, kTabX[page] + kTabWidth[page], 104, colour, true);
            }
            DrawTextWithFont(kTabX[page], 78, kPageNames[page], white, fonts_.small,
                             MakeColor(0, 0, 0), false);
        }
    }

    std::string RowLabel(const Row& row) const {
        switch (row.kind) {
            case RowKind::MusicVolume:
                return "Music volume";
            case RowKind::EffectsVolume:
                return "Effects volume";
            case RowKind::FullScreen:
                return "Full screen";
            case RowKind::TimeLimit:
                return "Time limit in battles";
            case RowKind::IntegerScale:
                return "Whole-multiple scaling";
            case RowKind::Look:
                return "Look";
            case RowKind::Key:
            case RowKind::PadButton:
                return ControlLabel(row.control);
            case RowKind::Reset:
                if (page_ == kPageGeneral) return "Reset to defaults";
                return KeyboardPage(page_) ? "Reset both keyboards to defaults"
                                           : "Reset this joypad to defaults";
            case RowKind::Back:
                return "Back to the title";
            case RowKind::Screen:
                return screenRows[row.control].label;
            case RowKind::Tabs:
                break;
        }
        return "";
    }

    std::string RowValue(const Row& row, bool selected) const {
        const Options& o = CurrentOptions();
        const Settings readme = ReadmeSettings();
        const int owner = OwnerOf(page_);
        // Stands before the switch so that the prompt replaces the old value, and on the selected
        // row alone.
        if (capturing_ && selected)
            return KeyboardPage(page_) ? "press a key..." : "press a button...";
        switch (row.kind) {
            case RowKind::MusicVolume:
                return "< " + std::to_string(o.musicVolume) + "% >";
            case RowKind::EffectsVolume:
                return "< " + std::to_string(o.effectsVolume) + "% >";
            case RowKind::FullScreen:
                return o.fullScreen ? OnOffText(*o.fullScreen)
                                    : OnOffText(readme.fullScreen) + "  (readme.txt)";
            case RowKind::TimeLimit:
                // The option holds "no time limit" while the row is named "Time limit", so both
                // the player's value and the readme's are turned round.
                return o.noTimeLimit ? OnOffText(!*o.noTimeLimit)
                                     : OnOffText(!readme.noTimeLimit) + "  (readme.txt)";
            case RowKind::IntegerScale:
                return OnOffText(o.integerScale);
            case RowKind::Look:
                return o.look == Look::Painted ? "Painted" : "Classic";
            case RowKind::Key:
                return KeyListText(o.keys.keys[owner][row.control], "(none)");
            case RowKind::PadButton:
                return PadButtonName(o.pads[owner].button[row.control - kControlJump]);
            default:
                return "";
        }
    }

    // The names come from the bindings in force, the first key of side 1P and joypad 1, so a
    // rebinding shows here on the next draw.
    std::string HintText() const {
        if (capturing_) return "Escape or Start: keep what was there";
        const Options& o = CurrentOptions();
        return "Up/Down: choose   Left/Right: change   " +
               std::string(GameKeyName(o.keys.keys[0][kControlJump][0])) + " or " +
               PadButtonName(o.pads[0].button[0]) + ": set   " +
               std::string(GameKeyName(o.keys.keys[0][kControlBoost][0])) + " or " +
               PadButtonName(o.pads[0].button[1]) + ": back";
    }

    void Move(int row) {
        row_ = row;
        message_.clear();
        PlaySoundSlot(kSoundMove);
    }

    // The index is not checked. It stays valid because Move gets wrapped numbers and the page
    // changes only from row 0, which every page has.
    Row Current() const { return RowsOf(page_)[size_t(row_)]; }

    // Left/Right: another page on the tab row, a volume step, or a switch.
    void Change(int step) {
        Options& o = CurrentOptions();
        switch (Current().kind) {
            case RowKind::Tabs:
                // kPages is added so that a step back from page 0 gives (0 + 5 - 1) % 5 = 4 and
                // not a negative number.
                page_ = (page_ + kPages + step) % kPages;
                message_.clear();
                break;
            case RowKind::MusicVolume:
                // The clamp also takes in volumes that are no multiple of ten: 95 goes up to 100,
                // and 5 goes down to 0.
                o.musicVolume = std::clamp(o.musicVolume + step * kVolumeStep, 0, 100);
                break;
            case RowKind::EffectsVolume:
                o.effectsVolume = std::clamp(o.effectsVolume + step * kVolumeStep, 0, 100);
                break;
            case RowKind::FullScreen:
            case RowKind::TimeLimit:
            case RowKind::IntegerScale:
            case RowKind::Look:
                // A switch has two values, so Left and Right do the same.
                Toggle();
                break;
            default:
                // Rows with nothing to step leave here, without a sound and without applying
                // anything.
                return;
        }
        ApplyOptions(o);
        // After the volume is set: the step is heard at the new loudness.
        PlaySoundSlot(kSoundMove);
    }

    // Changes the value and, for full screen and scaling, the display as well, since ApplyOptions
    // does not set those two. The callers apply the rest.
    void Toggle() {
        Options& o = CurrentOptions();
        const Settings readme = ReadmeSettings();
        switch (Current().kind) {
            case RowKind::FullScreen:
                // The first switch starts from the value shown, the readme's. If that is On, the
                // option becomes a stored Off and no longer follows readme.txt.
                o.fullScreen = !o.fullScreen.value_or(readme.fullScreen);
                // ChangeWindowMode takes true for a window, hence the negation.
                ChangeWindowMode(!*o.fullScreen);
                break;
            case RowKind::TimeLimit:
                o.noTimeLimit = !o.noTimeLimit.value_or(readme.noTimeLimit);
                break;
            case RowKind::IntegerScale:
                o.integerScale = !o.integerScale;
                SetIntegerScale(o.integerScale);
                break;
            case RowKind::Look:
                o.look = o.look == Look::Painted ? Look::Classic : Look::Painted;
                break;
            default:
                break;
        }
    }

    // Returns false when the screen is left.
    bool Decide() {
        Options& o = CurrentOptions();
        switch (Current().kind) {
            case RowKind::FullScreen:
            case RowKind::TimeLimit:
            case RowKind::IntegerScale:
            case RowKind::Look:
                Toggle();
                ApplyOptions(o);
                break;
            case RowKind::Key:
            case RowKind::PadButton:
                if (!StartCapture()) {
                    PlaySoundSlot(kSoundCancel);
                    // Returns here so that the decide sound does not follow the cancel sound.
                    return true;
                }
                break;
            case RowKind::Reset:
                Reset();
                break;
            case RowKind::Back:
                // Silent, unlike leaving by cancel or Escape, which plays the cancel sound in Act.
                return false;
            case RowKind::Screen:
                PlaySoundSlot(kSoundDecide);
                screenRows[Current().control].run();
                // Buttons pressed there count afresh here.
                waitRelease_ = true;
                // The decide sound was played before the other screen opened, so the one below is
                // passed by.
                return true;
            default:
                // The tab row and the volumes: they answer to Left and Right, and deciding on them
                // does nothing.
                return true;
        }
        PlaySoundSlot(kSoundDecide);
        return true;
    }

    // Resets what the current page shows and no more. The online options in the same Options
    // object keep their values, and so do the other pages' bindings, except that the keyboards go
    // together.
    void Reset() {
        Options& o = CurrentOptions();
        if (page_ == kPageGeneral) {
            o.musicVolume = o.effectsVolume = 100;
            // Cleared rather than set to false, so that readme.txt decides again; the window mode
            // below is therefore taken from there.
            o.fullScreen.reset();
            o.noTimeLimit.reset();
            o.integerScale = false;
            o.look = Look::Classic;
            ChangeWindowMode(!ReadmeSettings().fullScreen);
            SetIntegerScale(false);
            message_ = "Volumes and display back to the game's own";
        } else if (KeyboardPage(page_)) {
            // Both sides at once: one side's own keys may be bound on the other side now.
            o.keys = kDefaultKeyboardBindings;
            message_ = "Both keyboards back to the game's own keys";
        } else {
            o.pads[OwnerOf(page_)] = kDefaultPadBinding;
            message_ = std::string(kPageNames[page_]) + " back to the game's own buttons";
        }
        ApplyOptions(o);
    }

    // Gives texts such as "1P Jump / decide" or "Joypad 2 Special move" for the selected row, so
    // it is meant for Key and PadButton rows.
    std::string Target() const {
        const int control = Current().control;
        if (KeyboardPage(page_)) {
            return std::string(page_ == kPageKeyboard1 ? "1P " : "2P ") + ControlLabel(control);
        }
        return std::string(kPageNames[page_]) + " " + ControlLabel(control);
    }

    // False when there is nothing to wait for: a joypad that is not plugged in could never
    // answer, and the screen would sit on "press a button" with cancel doing nothing.
    bool StartCapture() {
        const int pad = OwnerOf(page_) + 1;
        // Goes by the number of joypads, so Joypad 2 needs two of them connected.
        if (!KeyboardPage(page_) && CountJoypads() < pad) {
            message_ =
                std::string(kPageNames[page_]) + " is not connected: plug it in to set its buttons";
            return false;
        }
        capturing_ = true;
        // Remembers a Start button that is already down, so that only a new press cancels.
        startBefore_ = StartHeld();
        if (KeyboardPage(page_)) {
            message_ = "Press the key for " + Target();
        } else {
            // Buttons held at this moment are not taken as the answer; they have to be let go and
            // pressed again.
            padBefore_ = ReadPadState(pad);
            message_ = "Press the button for " + Target();
        }
        return true;
    }

    // Looks at both joypads, so Start on either one cancels, whichever page is open. The result is
    // the bit itself or 0.
    uint32_t StartHeld() const {
        return (ReadPadState(kPadJoypad1) | ReadPadState(kPadJoypad2)) & kStartBit;
    }

    // Escape, or Start on a joypad, leaves the control as it was.
    bool CaptureCancelled(GameKey pressed) {
        const uint32_t start = StartHeld();
        const bool startPressed = start && !startBefore_;
        // Updated on every call, before any return, so that a Start let go and pressed again is
        // seen as new.
        startBefore_ = start;
        // Escape is tested in two ways because the pad capture passes None and has no key of its
        // own to offer.
        if (pressed != GameKey::Escape && !IsKeyDown(kKeyEscape) && !startPressed) return false;
        // capturing_ is still true here; passing false for `selected` makes RowValue give the kept
        // binding instead of the "press a key..." prompt.
        EndCapture("Kept " + RowValue(Current(), false) + " for " + Target());
        return true;
    }

    // Bound, refused or cancelled, each capture ends here. Setting waitRelease_ keeps the button
    // just pressed from also acting on the menu.
    void EndCapture(const std::string& message) {
        capturing_ = false;
        waitRelease_ = true;
        message_ = message;
    }

    void CaptureKey() {
        const GameKey key = ReadKeyPressed();
        // The cancel test comes first and runs even when no key was pressed, since it also follows
        // the Start button. It takes Escape before the reserved keys are looked at, so Escape
        // reads as "Kept" and not as a refusal.
        if (CaptureCancelled(key) || key == GameKey::None) return;
        Options& o = CurrentOptions();
        const int side = OwnerOf(page_);
        const int control = Current().control;
        const std::string name(GameKeyName(key));
        if (auto reason = ReservedKeyReason(key)) {
            // A refusal ends the capture; the player has to choose the row again to try another
            // key.
            return EndCapture(name + " is not bound: " + *reason);
        }
        // The control being bound is left out of the search, so pressing the key it already has is
        // accepted.
        if (auto bound = KeyBoundElsewhere(o.keys, key, side, control)) {
            return EndCapture(name + " is not bound: it is " + *bound + " already");
        }
        o.keys.keys[side][control][0] = key;
        // The new key replaces both slots: a control that showed "Up, Keypad8" has one key
        // afterwards.
        o.keys.keys[side][control][1] = GameKey::None;
        ApplyOptions(o);
        PlaySoundSlot(kSoundDecide);
        EndCapture(Target() + ": " + name);
    }

    void CapturePadButton() {
        if (CaptureCancelled(GameKey::None)) return;
        const int pad = OwnerOf(page_) + 1;
        const uint32_t now = ReadPadState(pad);
        // Only buttons that were up on the last frame and are down now.
        const uint32_t pressed = now & ~padBefore_;
        padBefore_ = now;
        Options& o = CurrentOptions();
        PadBinding& binding = o.pads[pad - 1];
        // This must be the order the pad is using at the moment. It is, because each change of a
        // binding on this screen is followed by ApplyOptions.
        const PadButtonOrder order = PadButtonOrderOf(binding);
        for (int lit = 1; lit <= kPadButtons; ++lit) {
            // If several buttons go down on the same frame, the lowest lit number is taken. With
            // binding {4, 7, 3, 8}, the pad's button 4 lights number 3, which stands at index 3 of
            // order.lit, and 3 + 1 gives button 4 again.
            if (!(pressed & (1u << (lit + 3)))) continue;
            // The pad lights this bit through the player's order: which of its own buttons is it?
            const int button = int(std::find(std::begin(order.lit), std::end(order.lit), lit) -
                                   std::begin(order.lit)) +
                               1;
            return BindPadButton(binding, button);
        }
    }

    void BindPadButton(PadBinding& binding, int button) {
        const int index = Current().control - kControlJump;
        const std::string name = PadButtonName(button);
        if (auto reason = ReservedPadButtonReason(button)) {
            return EndCapture(name + " is not bound: " + *reason);
        }
        for (int other = 0; other < kPadControls; ++other) {
            // Keeps the four buttons of a joypad different, as PadButtonOrderOf needs. The other
            // joypad is not searched: both may use the same numbers.
            if (other != index && binding.button[other] == button) {
                return EndCapture(name + " is not bound: it is " + kPageNames[page_] + " " +
                                  ControlLabel(kControlJump + other) + " already");
            }
        }
        binding.button[index] = uint8_t(button);
        // `binding` refers into CurrentOptions, so the new button is already part of what is
        // applied here.
        ApplyOptions(CurrentOptions());
        PlaySoundSlot(kSoundDecide);
        EndCapture(Target() + ": " + name);
    }

    // Taken when the screen is built, before any change, and compared in Leave.
    const Options before_;
    Fonts fonts_;
    int page_ = kPageGeneral;
    // Opens on the first row below the tabs, the music volume.
    int row_ = 1;
    Latches latches_;
    bool waitRelease_ = true;  // the title's key that opened the screen may still be held
    bool capturing_ = false;
    uint32_t padBefore_ = 0;
    uint32_t startBefore_ = 0;
    int heldFrames_ = 0;     // Left or Right held on a volume
    bool repeated_ = false;  // the volume moved while held
    std::string message_;
};

}  // namespace

void AddOptionsScreenRow(const char* label, void (*run)()) {
    // Once kMaxScreenRows rows are held, a further one is dropped without notice.
    if (screenRowCount < kMaxScreenRows) screenRows[screenRowCount++] = {label, run};
}

void ClearOptionsScreenRows() {
    // Resetting the count is enough: the old entries are out of reach and are overwritten by the
    // next rows added.
    screenRowCount = 0;
}

void SetOptionsFile(const std::string& path) {
    optionsFile = path;
}

void RunOptionsScreen() {
    // Kept so that the screen that opened the options is current again afterwards.
    const ScreenId titleScreen = currentScreen;
    currentScreen = kScreenOptions;
    OptionsScreen screen;
    FramePacer pacer;
    bool open = true;
    while (open) {
        // ProcessMessage gives -1 when the window is closed or fails. The quit state ends this
        // loop and stays set for the caller.
        if (ProcessMessage() == -1) gameState = kStateQuit;
        pacer.BeginFrame();
        // Act still runs on the frame that quits, and that frame is drawn before the loop ends.
        open = screen.Act() && gameState != kStateQuit;
        screen.Draw();
        PresentFrame();
    }
    // Reached on quitting as well, so changes are written even when the window is closed from this
    // screen.
    screen.Leave();
    currentScreen = titleScreen;
}
