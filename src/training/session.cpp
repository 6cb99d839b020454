#include <cstdio>

#include "battle/chosen_battle.h"
#include "battle/frame_loop.h"
#include "battle/hud.h"
#include "battle/outcome.h"
#include "battle/selection.h"
#include "battle/setup.h"
#include "fighters/state.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "shell/input.h"
#include "shell/pacing.h"
#include "shell/release_latch.h"
#include "training/observe.h"
#include "training/training.h"
#include "training/view.h"

namespace training {
namespace {

constexpr int kStaffRollField = 9;
constexpr int kBoss = 6;

std::function<void(std::vector<Action>&)> script;
std::optional<std::string> folderOverride;

// --- keys ------------------------------------------------------------------------------------

// Keyboard: the digit keys 1..8 (scan codes 2..9); joypad 1: the shoulders, the triggers and
// Back, which play no part in a battle. Start and Enter open the menu, as they pause a battle.
constexpr int kScanDigit1 = kKeyDigit1;
constexpr uint32_t kPadShoulderL = 1u << 4, kPadShoulderR = 1u << 5;
constexpr uint32_t kPadTriggerL = 1u << 8, kPadTriggerR = 1u << 9;
constexpr uint32_t kPadBack = 1u << 12, kPadStart = 1u << 13;

enum HotKey { kReset, kSave, kRestore, kRecord, kFreeze, kStep, kSpeed, kShapes, kHotKeys };
constexpr uint32_t kHotKeyPadBits[kHotKeys] = {
    kPadBack, 0, kPadShoulderL, kPadShoulderR, kPadTriggerL, kPadTriggerR, 0, 0};

constexpr const char* kHint =
    "1 reset  2 save  3 restore  4 record  5 freeze  6 step  7 slow  8 boxes  Enter menu  "
    "Esc leave";

// A digit the player's layout gives to a control of the first player plays that control, not
// the training key (the menu still has every action).
bool DigitBound(int digit) {
    const KeyboardBindings bindings = CurrentKeyboardBindings();
    const GameKey key = GameKey(int(GameKey::Digit1) + digit);
    for (const auto& control : bindings.keys[0]) {
        for (GameKey bound : control) {
            if (bound == key) return true;
        }
    }
    return false;
}

// Training keys act as they go down, as the pause button does.
class PressLatch {
  public:
    bool Pressed(bool held) {
        const bool pressed = held && !held_;
        held_ = held;
        return pressed;
    }

  private:
    bool held_ = true;  // a key held as training starts counts once let go
};

// --- positions -------------------------------------------------------------------------------

// A frame as training can run it again: the state before it, the controls it ran with and the
// dummy's clock on both sides of it.
struct FrameRecord {
    SavedGameState before;
    SharedControls controls{};
    DummyClock clockBefore, clockAfter;
    bool valid = false;
};

struct MenuState {
    bool open = false;
    bool armed = false;  // once nothing held as it opened is held any more
    int cursor = 0;
    ReleaseLatch up, down, left, right, decide, cancel;
};

enum MenuItem {
    kItemDummy,
    kItemSlot,
    kItemOrder,
    kItemRecord,
    kItemHp,
    kItemGauges,
    kItemShapes,
    kItemInputs,
    kItemReadout,
    kItemSpeed,
    kItemTime,
    kItemReset,
    kItemSave,
    kItemRestore,
    kItemClearSlot,
    kItemGoOn,
    kItemLeave,
    kMenuItems,
};

class Training {
  public:
    explicit Training(const TrainingSetup& setup) : setup_(setup) {
        if (setup.recordAtStart) recordPending_ = true;
    }

    void LoadSlots() {
        folder_ = folderOverride ? *folderOverride : RecordingsFolder();
        std::string report;
        LoadRecordings(folder_, slots_, report);
        if (!report.empty()) std::fputs(report.c_str(), stderr);
    }

    // Returns when the player leaves or the window is closed.
    void Run();

  private:
    // Frames.
    void AdvanceFrame();
    void ShowFrameAgain();
    bool RunRecordedFrame(bool first);
    void BuildControls();
    bool GuardKnockOut();
    void ApplyRefills();
    void NoteNewFrame(const SideBefore (&before)[2]);
    void DrawExtras();

    // Actions.
    void ReadKeys(std::vector<Action>& actions);
    void Apply(Action action);
    // The first slowed frame stands, the next runs: a change of speed starts its count afresh.
    void SetSpeed(int speed) {
        speed_ = speed;
        tick_ = 0;
    }
    void ToggleRecording();
    void StopRecording();
    void Restore(const FrameRecord& position);
    void RunMenu();
    void MenuChange(int item, int delta);
    void MenuDecide(int item);
    std::vector<MenuLine> MenuLines() const;
    std::string Status() const;

    TrainingSetup setup_;
    RecordingSlots slots_;
    std::string folder_;
    FrameRecord current_, start_, saved_;
    DummyClock clock_;
    int frame_ = 0;
    bool frozen_ = false;
    bool stepPending_ = false;
    int speed_ = 1;
    int tick_ = 0;
    bool leave_ = false;
    bool showAgain_ = false;
    bool recording_ = false;
    bool recordPending_ = false;
    Recording take_;
    bool showInputs_ = true;
    bool showReadout_ = true;
    InputHistory history_[2];
    SideReadout readout_[2];
    MenuState menu_;
    PressLatch keys_[kHotKeys], menuKey_, escape_;
};

void Training::BuildControls() {
    SharedControls& c = current_.controls;
    c = SharedControls{};
    if (!fightBegun) return;  // nobody is read during the count-down
    if (recordPending_) {
        recordPending_ = false;
        recording_ = true;
        take_.clear();
    }
    if (recording_) {
        c.side[1] = ReadOwnControls();
        return;
    }
    c.side[0] = ReadOwnControls();
    c.computerLevel[1] = uint8_t(ComputerLevel(setup_.dummy.mode));
    if (c.computerLevel[1] == 0) c.side[1] = NextDummyInput(setup_.dummy, slots_, clock_);
}

// A hit that would knock a side out is taken from full hit points instead: the frame runs
// again from the state before it with that side refilled, so no side ever reaches 0.
bool Training::GuardKnockOut() {
    bool out[2] = {fighters[0].hp <= 0, fighters[1].hp <= 0};
    if (!out[0] && !out[1]) return false;
    LoadGameState(current_.before);
    for (int side = 0; side < 2; ++side) {
        if (out[side]) fighters[side].hp = fighters[side].maxHp;
    }
    SaveGameState(current_.before);
    clock_ = current_.clockBefore;
    rerun::Rewind(frame_);
    rerun::StartFrame(frame_);
    RunBattleStep();
    // Damage larger than a whole bar in one frame: the side keeps one hit point.
    for (Fighter& f : fighters) {
        if (f.hp <= 0) f.hp = 1;
    }
    return true;
}

void Training::ApplyRefills() {
    for (Fighter& f : fighters) {
        if (f.character == 0) continue;
        // Once free: neither stunned by a hit nor out (the guard at the start counts as free).
        const bool free = f.hurtState == 0 || f.hurtState == 2;
        if (setup_.hp == HpRefill::OnceFree && free && f.hp < f.maxHp) f.hp = f.maxHp;
        if (setup_.gauges == GaugeRefill::Full && f.character != kBoss) {
            if (f.special == 0) f.power = int16_t((f.level + 5) * 32);
            if (f.boostActive == 0) f.boostGauge = 320;
        }
    }
    if (fieldType != kStaffRollField) roundTimer = kNoTimeLimit;
}

void Training::NoteNewFrame(const SideBefore (&before)[2]) {
    for (int side = 0; side < 2; ++side) {
        NoteFrame(side, before, readout_[side]);
        history_[side].Add(BitsOf(playerInput[side]));
    }
    if (recording_) {
        take_.push_back(BitsOf(current_.controls.side[1]));
        if (int(take_.size()) >= kMaxRecordedFrames) StopRecording();
    }
}

// The frame in current_, run from the state before it. True when it had to run twice.
bool Training::RunRecordedFrame(bool first) {
    const SideBefore before[2] = {SideBeforeFrame(0), SideBeforeFrame(1)};
    rerun::StartFrame(frame_);
    RunBattleStep();
    const bool again = GuardKnockOut();
    if (first) NoteNewFrame(before);
    ApplyRefills();
    clock_ = current_.clockAfter;
    return again;
}

void Training::AdvanceFrame() {
    ++frame_;
    SaveGameState(current_.before);
    current_.clockBefore = clock_;
    BuildControls();
    current_.clockAfter = clock_;
    current_.valid = true;
    // The fight's first frame is where a reset goes back to.
    if (fightBegun && !start_.valid) start_ = current_;
    if (RunRecordedFrame(true)) rerun::FinishRerun();
    rerun::Confirm(frame_ - 1);
}

// A frame that stands still: the one on the screen runs again from the state before it, with
// the same controls, so it is drawn afresh under the menu and the drawings; its sounds do not
// play twice.
void Training::ShowFrameAgain() {
    LoadGameState(current_.before);
    clock_ = current_.clockBefore;
    rerun::Rewind(frame_);
    RunRecordedFrame(false);
    rerun::FinishRerun();
}

// The position's frame is shown again next, exactly as it was when it was saved.
void Training::Restore(const FrameRecord& position) {
    if (!position.valid) return;
    StopRecording();
    current_ = position;
    showAgain_ = true;
}

void Training::StopRecording() {
    recordPending_ = false;
    if (!recording_) return;
    recording_ = false;
    const int slot = setup_.dummy.slot;
    slots_[size_t(slot)] = take_;
    if (!folder_.empty()) {
        std::string error;
        if (!SaveRecording(folder_, slot, take_, error))
            std::fprintf(stderr, "%s\n", error.c_str());
    }
    setup_.dummy.mode = DummyMode::Playback;
    clock_ = DummyClock{};
}

void Training::ToggleRecording() {
    if (recording_ || recordPending_) {
        StopRecording();
    } else {
        recordPending_ = true;
    }
}

void Training::Apply(Action action) {
    switch (action) {
        case Action::Reset:
            Restore(start_);
            break;
        case Action::Save:
            saved_ = current_;
            break;
        case Action::Restore:
            Restore(saved_);
            break;
        case Action::Record:
            ToggleRecording();
            break;
        case Action::Freeze:
            frozen_ = !frozen_;
            break;
        case Action::Step:
            frozen_ = true;
            stepPending_ = true;
            break;
        case Action::Go:
            frozen_ = false;
            break;
        case Action::Speed1:
            SetSpeed(1);
            break;
        case Action::Speed2:
            SetSpeed(2);
            break;
        case Action::Speed4:
            SetSpeed(4);
            break;
        case Action::ShapesOn:
            setup_.shapes = true;
            break;
        case Action::ShapesOff:
            setup_.shapes = false;
            break;
        case Action::Menu:
            menu_.open = !menu_.open;
            // A button held as the menu opens acts on nothing in it, even when let go there.
            if (menu_.open) {
                const int cursor = menu_.cursor;
                menu_ = MenuState{};
                menu_.open = true;
                menu_.cursor = cursor;
            }
            break;
    }
}

void Training::ReadKeys(std::vector<Action>& actions) {
    static constexpr Action kKeyActions[kHotKeys] = {
        Action::Reset,  Action::Save, Action::Restore, Action::Record,
        Action::Freeze, Action::Step, Action::Speed1,  Action::ShapesOn};
    const uint32_t pad = ReadPadState(kPadJoypad1);
    for (int k = 0; k < kHotKeys; ++k) {
        const bool key = IsKeyDown(kScanDigit1 + k) && !DigitBound(k);
        const bool padHeld = kHotKeyPadBits[k] != 0 && (pad & kHotKeyPadBits[k]) != 0;
        if (!keys_[k].Pressed(key || padHeld) || menu_.open) continue;
        if (k == kSpeed) {
            actions.push_back(speed_ == 1   ? Action::Speed2
                              : speed_ == 2 ? Action::Speed4
                                            : Action::Speed1);
        } else if (k == kShapes) {
            actions.push_back(setup_.shapes ? Action::ShapesOff : Action::ShapesOn);
        } else {
            actions.push_back(kKeyActions[k]);
        }
    }
    if (menuKey_.Pressed(IsKeyDown(kKeyEnter) || (pad & kPadStart) != 0)) {
        actions.push_back(Action::Menu);
    }
    if (escape_.Pressed(IsKeyDown(kKeyEscape) != 0)) leave_ = true;
}

std::string Training::Status() const {
    if (recording_) {
        char text[32];
        std::snprintf(text, sizeof text, "REC %.1f s", double(take_.size()) / 60.0);
        return text;
    }
    if (recordPending_) return "REC ready";
    if (frozen_) return "FROZEN";
    if (speed_ != 1) return "SLOW 1/" + std::to_string(speed_);
    return "";
}

std::vector<MenuLine> Training::MenuLines() const {
    const auto onOff = [](bool on) { return std::string(on ? "on" : "off"); };
    const Recording& slot = slots_[size_t(setup_.dummy.slot)];
    char length[32];
    std::snprintf(length, sizeof length, "%d (%.1f s)", setup_.dummy.slot + 1,
                  double(slot.size()) / 60.0);
    std::vector<MenuLine> lines(kMenuItems);
    lines[kItemDummy] = {"Dummy", DummyModeName(setup_.dummy.mode)};
    lines[kItemSlot] = {"Recording slot",
                        slot.empty() ? std::to_string(setup_.dummy.slot + 1) + " (empty)" : length};
    lines[kItemOrder] = {"Playback", setup_.dummy.order == PlaybackOrder::LoopSlot
                                         ? "this slot, looped"
                                         : "a filled slot at random"};
    lines[kItemRecord] = {"Record into the slot (4 stops)", ""};
    lines[kItemHp] = {"Hit points", setup_.hp == HpRefill::OnceFree ? "refill after each hit"
                                                                    : "refill at knock-out"};
    lines[kItemGauges] = {"Power and boost",
                          setup_.gauges == GaugeRefill::Full ? "always full" : "as they fall"};
    lines[kItemShapes] = {"Hit boxes and shots", onOff(setup_.shapes)};
    lines[kItemInputs] = {"Input display", onOff(showInputs_)};
    lines[kItemReadout] = {"Damage and frame data", onOff(showReadout_)};
    lines[kItemSpeed] = {"Speed", speed_ == 1 ? "normal" : "1/" + std::to_string(speed_)};
    lines[kItemTime] = {"Time", frozen_ ? "frozen (6 steps)" : "running"};
    lines[kItemReset] = {"Reset positions", ""};
    lines[kItemSave] = {"Save position", ""};
    lines[kItemRestore] = {saved_.valid ? "Restore position" : "Restore position (none saved)", ""};
    lines[kItemClearSlot] = {"Clear the slot", ""};
    lines[kItemGoOn] = {"Go on", ""};
    lines[kItemLeave] = {"Leave training", ""};
    return lines;
}

template <typename E>
E Cycle(E value, int delta, int count) {
    return E((int(value) + delta + count) % count);
}

void Training::MenuChange(int item, int delta) {
    switch (item) {
        case kItemDummy:
            setup_.dummy.mode = Cycle(setup_.dummy.mode, delta, int(DummyMode::Count));
            clock_ = DummyClock{};
            break;
        case kItemSlot:
            setup_.dummy.slot = (setup_.dummy.slot + delta + 4) % 4;
            break;
        case kItemOrder:
            setup_.dummy.order = Cycle(setup_.dummy.order, delta, 2);
            break;
        case kItemHp:
            setup_.hp = Cycle(setup_.hp, delta, 2);
            break;
        case kItemGauges:
            setup_.gauges = Cycle(setup_.gauges, delta, 2);
            break;
        case kItemShapes:
            setup_.shapes = !setup_.shapes;
            break;
        case kItemInputs:
            showInputs_ = !showInputs_;
            break;
        case kItemReadout:
            showReadout_ = !showReadout_;
            break;
        case kItemSpeed: {
            static constexpr int kSpeeds[3] = {1, 2, 4};
            const int at = speed_ == 1 ? 0 : speed_ == 2 ? 1 : 2;
            SetSpeed(kSpeeds[(at + delta + 3) % 3]);
            break;
        }
        case kItemTime:
            frozen_ = !frozen_;
            break;
        default:
            break;
    }
}

void Training::MenuDecide(int item) {
    switch (item) {
        case kItemRecord:
            if (!recording_) recordPending_ = true;
            menu_.open = false;
            break;
        case kItemReset:
            Restore(start_);
            menu_.open = false;
            break;
        case kItemSave:
            saved_ = current_;
            menu_.open = false;
            break;
        case kItemRestore:
            Restore(saved_);
            menu_.open = false;
            break;
        case kItemClearSlot: {
            slots_[size_t(setup_.dummy.slot)].clear();
            std::string error;
            if (!folder_.empty() && !SaveRecording(folder_, setup_.dummy.slot, {}, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
            }
            break;
        }
        case kItemGoOn:
            menu_.open = false;
            break;
        case kItemLeave:
            leave_ = true;
            break;
        default:
            MenuChange(item, 1);
            break;
    }
}

// The menu reads the first player's controls and acts on releases, as every menu does.
void Training::RunMenu() {
    const PlayerInput in = ReadOwnControls();
    if (!menu_.armed) {
        menu_.armed = !in.up && !in.down && !in.left && !in.right && !in.buttonA && !in.buttonB;
        return;
    }
    if (menu_.up.Released(in.up)) menu_.cursor = (menu_.cursor + kMenuItems - 1) % kMenuItems;
    if (menu_.down.Released(in.down)) menu_.cursor = (menu_.cursor + 1) % kMenuItems;
    if (menu_.left.Released(in.left)) MenuChange(menu_.cursor, -1);
    if (menu_.right.Released(in.right)) MenuChange(menu_.cursor, 1);
    if (menu_.decide.Released(in.buttonA)) MenuDecide(menu_.cursor);
    if (menu_.cancel.Released(in.buttonB)) menu_.open = false;
}

void Training::DrawExtras() {
    if (setup_.shapes) DrawCollisionShapes();
    if (showInputs_) DrawInputHistory(history_);
    if (showReadout_) DrawReadout(readout_);
    DrawHintLine(kHint, Status());
    if (menu_.open) {
        DrawMenu(MenuLines(), menu_.cursor,
                 "Up/down choose, left/right change, jump decides, Enter or Start goes on");
    }
}

void Training::Run() {
    FramePacer pacer;
    currentScreen = kScreenBattle;
    InstallSharedControls(&current_.controls);
    rerun::Begin();
    MakeViewFonts();
    while (!leave_) {
        ClearDebugText();
        if (ProcessMessage() == -1) {
            gameState = kStateQuit;
            break;
        }
        pacer.BeginFrame();
        const bool menuWasOpen = menu_.open;
        std::vector<Action> actions;
        ReadKeys(actions);
        if (script) script(actions);
        for (Action a : actions) Apply(a);
        if (menu_.open && menuWasOpen) RunMenu();
        if (leave_) break;
        // The credits of the staff-roll field run on the battle's time; before it runs out the
        // battle starts over.
        if (fieldType == kStaffRollField && roundTimer <= 2) Restore(start_);
        bool advance = !current_.valid;
        if (!advance && !menu_.open && !showAgain_) {
            if (frozen_) {
                advance = stepPending_;
            } else {
                advance = ++tick_ % speed_ == 0;
            }
        }
        stepPending_ = false;
        showAgain_ = false;
        if (advance) {
            AdvanceFrame();
        } else {
            ShowFrameAgain();
        }
        DrawExtras();
        PresentFrame();
    }
    StopRecording();
    rerun::End();
    InstallSharedControls(nullptr);
    gameState = gameState == kStateQuit ? kStateQuit : kStateBackToTitle;
}

// --- the start of a chosen battle ---------------------------------------------------------------

void MakeStaffRollFonts() {
    fontLarge = CreateFontToHandle(nullptr, 50, -1, -1, -1, -1, false);
    fontMedium = CreateFontToHandle(nullptr, 40, -1, -1, -1, -1, false);
    fontSmall = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, false);
}

void StartTrainingBattle(const TrainingSetup& setup) {
    BattleChoice choice;
    choice.mode = BattleChoice::Mode::Versus;
    // Both sides take the hit points of a game against the computer at level 2.
    choice.difficulty = 2;
    choice.joypads = joypadCount;
    choice.character[0] = setup.character[0];
    choice.character[1] = setup.character[1];
    choice.field = setup.field;
    StartChosenBattle(choice);
    MakeBattleColours();
    MakeStaffRollFonts();
    lastBossPattern = 0;
    SetUpChosenBattle();
    if (fieldType != kStaffRollField) roundTimer = kNoTimeLimit;
}

}  // namespace

void SetScript(std::function<void(std::vector<Action>&)> s) {
    script = std::move(s);
}

void SetRecordingsFolder(std::optional<std::string> folder) {
    folderOverride = std::move(folder);
}

void RunTrainingBattle(const TrainingSetup& setup) {
    StartTrainingBattle(setup);
    Training training(setup);
    training.LoadSlots();
    training.Run();
    FreeReplacedSounds();
    ReleaseImageSlots(0, 49);
}

void RunTrainingFromTitle() {
    gameState = kStateVersus;
    difficulty = 2;
    RunVersusSelect();
    if (gameState != kStateVersus) return;  // cancelled, or the window closed
    TrainingSetup setup;
    setup.field = fieldType;
    setup.character[0] = fighters[0].character;
    setup.character[1] = fighters[1].character;
    RunTrainingBattle(setup);
}

}  // namespace training
