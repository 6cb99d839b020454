// A battle joined as it stands: a watcher given the host's copy of a battle in the middle goes
// on exactly as the host's game did, with the same files in its slots though its handles are
// its own; a copy that fails its checks runs nothing and leaves only the game's own values.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "battle/chosen_battle.h"
#include "battle/frame_loop.h"
#include "battle/joined_battle.h"
#include "battle/setup.h"
#include "battle_support.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "shell/pacing.h"

namespace {

constexpr int kJoinAfter = 400;  // the fight began at 211; the field has sent its objects in
constexpr int kLastFrame = 700;

// Both sides press a pattern of their own, so the fighters move, shoot and get hit.
PlayerInput PatternInput(int side, int frame) {
    const int phase = (frame / (side ? 37 : 23)) % 6;
    const uint8_t moves[6][3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 1, 1}};
    PlayerInput in{};
    in.right = side == 0 ? moves[phase][0] : moves[phase][1];
    in.left = side == 0 ? moves[phase][1] : moves[phase][0];
    in.buttonA = moves[phase][2];
    in.up = phase == 5;
    return in;
}

SharedControls controls{};

void UseInputsOf(int frame) {
    for (int side = 0; side < 2; ++side) controls.side[side] = PatternInput(side, frame);
}

std::array<uint32_t, kImageSlotCount + kSoundSlotCount> SlotFiles() {
    std::array<uint32_t, kImageSlotCount + kSoundSlotCount> files{};
    for (int slot = 0; slot < kImageSlotCount; ++slot) files[slot] = ImageSlotFile(slot);
    for (int slot = 0; slot < kSoundSlotCount; ++slot) {
        files[kImageSlotCount + slot] = SoundSlotFile(slot);
    }
    return files;
}

// The watcher's side of the test: the frames it runs, counted from the join on.
struct Watched {
    int framesRun = 0;
    std::map<int, uint32_t> hashes;  // by frame, the state after it
    std::array<uint32_t, kImageSlotCount + kSoundSlotCount> filesAtEnd{};
};
Watched* watched = nullptr;

// Called as each frame starts: the game holds the state after the frame before.
void WatcherFrameStarts() {
    Watched& w = *watched;
    const int frame = kJoinAfter + 1 + w.framesRun;
    if (w.framesRun > 0) w.hashes[frame - 1] = GameStateHash(kStateHashLatest);
    if (frame > kLastFrame) {
        w.filesAtEnd = SlotFiles();
        gameState = kStateBackToTitle;  // the battle leaves at this frame
        return;
    }
    UseInputsOf(frame);
    ++w.framesRun;
}

class JoinedBattle : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        AddBattleFiles(folder);
        folder.AddAll({"DATA/keshigomu.png", "DATA/Nise_crystal.png", "DATA/finger01.png"});
        InitPlatform();
    }
    void TearDown() override {
        SetFrameStartHook(nullptr);
        InstallSharedControls(nullptr);
        ShutdownPlatform();
        GameTest::TearDown();
    }

    // The host's game: characters 2 and 4 on the field with objects, run to `kJoinAfter`
    // (the copy taken there) and on to `kLastFrame`, the state hashed after each frame.
    void PlayHost() {
        SeedRandomDraws(11);
        BattleChoice choice;
        choice.joypads = 2;
        choice.difficulty = 0;
        choice.character[0] = 2;
        choice.character[1] = 4;
        choice.field = 6;
        StartChosenBattle(choice);
        SetUpChosenBattle();
        currentScreen = kScreenBattle;
        InstallSharedControls(&controls);
        for (int frame = 1; frame <= kLastFrame; ++frame) {
            UseInputsOf(frame);
            ASSERT_EQ(RunBattleStep(), BattleStep::Present) << frame;
            if (frame == kJoinAfter) {
                ASSERT_TRUE(BattleJoinable());
                copy = BattleNow();
            }
            if (frame > kJoinAfter) hostHashes[frame] = GameStateHash(kStateHashLatest);
        }
        hostFiles = SlotFiles();
        InstallSharedControls(nullptr);
    }

    // A machine of its own: a fresh game whose handles run differently from the host's.
    void StartWatcherMachine() {
        ShutdownPlatform();
        headless::Reset();
        ResetGameState();
        InitPlatform();
        for (int i = 0; i < 7; ++i) LoadImageFile("DATA\\black.png");
        // The random draws come from the window's generator, as online play seeds them (the
        // copy then puts its place in).
        SeedRandomDraws(99);
        InstallSharedControls(&controls);
    }

    bool Join(const BattleAsItStands& state, Watched& w, std::string& error) {
        watched = &w;
        SetFrameStartHook(WatcherFrameStarts);
        const bool joined = JoinBattle(state, false, true, error);
        SetFrameStartHook(nullptr);
        watched = nullptr;
        return joined;
    }

    BattleAsItStands copy;
    std::map<int, uint32_t> hostHashes;
    std::array<uint32_t, kImageSlotCount + kSoundSlotCount> hostFiles{};
};

TEST_F(JoinedBattle, AWatcherGoesOnFromTheCopyAsTheHostsGameDid) {
    PlayHost();
    // The field sent an object in and the count-down's sounds were replaced: slots whose
    // files the set-up alone would not have put there.
    const uint32_t object = copy.imageFiles[19];
    ASSERT_TRUE(object == GameFileId("keshigomu.png") || object == GameFileId("Nise_crystal.png") ||
                object == GameFileId("finger01.png"));
    ASSERT_EQ(copy.soundFiles[14], GameFileId("zaku.wav"));
    StartWatcherMachine();
    Watched w;
    std::string error;
    ASSERT_TRUE(Join(copy, w, error)) << error;
    EXPECT_EQ(w.framesRun, kLastFrame - kJoinAfter);
    ASSERT_EQ(w.hashes.size(), hostHashes.size());
    for (const auto& [frame, hash] : hostHashes) EXPECT_EQ(w.hashes[frame], hash) << frame;
    EXPECT_EQ(w.filesAtEnd, hostFiles);
}

TEST_F(JoinedBattle, ACopyThatFailsItsChecksRunsNothing) {
    PlayHost();
    SavedGameState host;
    SaveGameState(host);
    // Each case spoils one value of the host's game before the copy is taken, or the copy.
    const struct {
        const char* what;
        std::function<void()> game;
        std::function<void(BattleAsItStands&)> copy;
    } cases[] = {
        {"a standing picture past the slots", [] { fighters[0].spriteSlot = 38; }, nullptr},
        {"character 7", [] { fighters[1].character = 7; }, nullptr},
        {"an object drawn from slot 50", [] { fieldObjects[0].image = 50; }, nullptr},
        {"move 5", [] { fighters[1].special = 5; }, nullptr},
        {"a shot neither in play nor out", [] { fighters[0].shotActive[3] = 2; }, nullptr},
        {"field 11", [] { fieldType = 11; }, nullptr},
        {"the title's menu 3", [] { titleMenuLevel = 3; }, nullptr},
        {"a game outside the battle", [] { gameState = kStateTitle; }, nullptr},
        {"a byte short", nullptr, [](auto& s) { s.shared.bytes.pop_back(); }},
        {"a byte more", nullptr, [](auto& s) { s.shared.bytes.push_back(0); }},
        {"another fighter named than the state holds", nullptr,
         [](auto& s) { s.character[0] = 3; }},
        {"the boss on side 0", nullptr, [](auto& s) { s.character[0] = 6; }},
    };
    for (const auto& c : cases) {
        LoadGameState(host);
        if (c.game) c.game();
        BattleAsItStands spoilt = BattleNow();
        if (c.copy) c.copy(spoilt);
        StartWatcherMachine();
        Watched w;
        std::string error;
        EXPECT_FALSE(Join(spoilt, w, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(w.framesRun, 0) << c.what;
        // Nothing of the spoilt copy stayed: the watcher holds its own set-up's values (once a
        // battle named rightly was set up at all).
        if (fighters[0].character != 0) {
            std::string why;
            gameState = kStateVersus;
            currentScreen = kScreenBattle;
            EXPECT_TRUE(BattleValuesInBounds(why)) << c.what << ": " << why;
        }
        LoadGameState(host);
    }
}

}  // namespace
