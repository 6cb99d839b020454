// Going back to an earlier frame, as online play does: the saved state brings back every value
// a battle frame changes (the random draws too), frames run again leave the pictures and sounds
// as they were, a sound from a frame that does not recur is stopped and one that recurs plays
// once, and the sync test catches a value left out of the saved state.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/outcome.h"
#include "battle/setup.h"
#include "battle_support.h"
#include "platform/platform.h"
#include "platform/rerun.h"
#include "shell/assets.h"
#include "shell/game_state.h"
#include "shell/globals.h"
#include "soak_run.h"
#include "sync_test.h"

namespace {

class RollbackState : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        AddBattleFiles(folder);
        gameState = kStateStory;
        difficulty = 2;
        joypadCount = 1000;  // the computer plays both sides
        FillFighterRecord(0, 1);
        FillFighterRecord(1, 4);
        fieldType = fieldTag = 3;
        InitPlatform();
        SetUpBattle();
    }
    void TearDown() override {
        rerun::End();
        LeaveOutOfGameState("");
        ShutdownPlatform();
        FighterTest::TearDown();
    }
    static void Run(int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_EQ(RunBattleStep(), BattleStep::Present);
    }
    // The paths of the pictures and sounds the slots hold.
    static std::vector<std::string> SlotPaths() {
        std::vector<std::string> paths;
        for (int handle : imageHandles) paths.push_back(headless::ImagePath(handle));
        for (int handle : soundHandles) paths.push_back(headless::SoundPath(handle));
        return paths;
    }
};

TEST_F(RollbackState, ALoadedStateRunsTheSameFramesAgain) {
    Run(300);  // into the fight: the computer draws, shots fly
    SavedGameState saved;
    SaveGameState(saved);
    const uint32_t before = GameStateHash(kStateHashLatest);
    Run(120);
    const uint32_t first = GameStateHash(kStateHashLatest);
    const uint64_t firstDraws = headless::RandomDrawCount();
    ASSERT_NE(first, before);
    LoadGameState(saved);
    EXPECT_EQ(GameStateHash(kStateHashLatest), before);
    Run(120);
    EXPECT_EQ(GameStateHash(kStateHashLatest), first);
    EXPECT_EQ(headless::RandomDrawCount(), firstDraws);
}

// The state list names every value; the hash versions differ in what they cover.
TEST_F(RollbackState, TheHashVersionsCoverTheirValues) {
    const uint32_t first = GameStateHash(kStateHashFirst);
    const uint32_t latest = GameStateHash(kStateHashLatest);
    bossSpin = 44;  // a value the first version did not know
    EXPECT_EQ(GameStateHash(kStateHashFirst), first);
    EXPECT_NE(GameStateHash(kStateHashLatest), latest);
    fighters[1].hp = 3;
    EXPECT_NE(GameStateHash(kStateHashFirst), first);
    // Handles are this machine's own: they are copied, never hashed.
    const uint32_t now = GameStateHash(kStateHashLatest);
    imageHandles[5] = 999;
    EXPECT_EQ(GameStateHash(kStateHashLatest), now);
    const std::vector<std::string> lines = DescribeGameState();
    auto has = [&lines](const std::string& start) {
        for (const std::string& line : lines) {
            if (line.rfind(start, 0) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(has("fighters[1].hp=3"));
    EXPECT_TRUE(has("bossSpin=44"));
    EXPECT_TRUE(has("imageHandles="));
    EXPECT_TRUE(has("random="));
}

// The count-down loads sounds at 121 and 181 and pictures at 211: running those frames again
// from before them, over and over, gives back the same handles and leaves nothing loaded.
TEST_F(RollbackState, FramesRunAgainAcrossTheCountdownsLoadsKeepTheirHandles) {
    rerun::Begin();
    int frame = 1;
    auto step = [&frame](bool silent) {
        rerun::StartFrame(frame++);
        rerun::SetSilent(silent);
        EXPECT_EQ(RunBattleStep(), BattleStep::Present);
        rerun::SetSilent(false);
    };
    for (int i = 0; i < 115; ++i) step(false);
    const int imagesBefore = headless::LiveImageCount();
    for (int round = 0; round < 20; ++round) {
        // Back 6 frames at a time, 6 to 9 frames on again: every load point is crossed often.
        rerun::FinishRerun();
        rerun::Confirm(frame - 8);
        SavedGameState saved;
        SaveGameState(saved);
        const int from = frame;
        for (int i = 0; i < 8; ++i) step(false);
        const std::vector<std::string> slots = SlotPaths();
        const std::vector<int> handles(std::begin(imageHandles), std::end(imageHandles));
        LoadGameState(saved);
        rerun::Rewind(from);
        frame = from;
        for (int i = 0; i < 8; ++i) step(true);
        EXPECT_EQ(SlotPaths(), slots) << "frame " << from;
        EXPECT_EQ(std::vector<int>(std::begin(imageHandles), std::end(imageHandles)), handles);
        LoadGameState(saved);
        rerun::Rewind(from);
        frame = from;
        for (int i = 0; i < 6; ++i) step(false);
    }
    rerun::End();
    EXPECT_GT(fightBegun, 0);
    // Nothing loaded besides what the slots hold (the count-down's replaced beeps wait in
    // replacedSounds until the battle is over).
    std::set<int> images(std::begin(imageHandles), std::end(imageHandles));
    images.erase(-1);
    EXPECT_EQ(headless::LiveImageCount(), int(images.size()));
    EXPECT_EQ(headless::LiveImageCount(), imagesBefore);
    std::set<int> sounds(std::begin(soundHandles), std::end(soundHandles));
    for (int i = 0; i < replacedSoundCount; ++i) sounds.insert(replacedSounds[i]);
    sounds.erase(-1);
    EXPECT_EQ(headless::LiveSoundCount(), int(sounds.size()));
}

// The count-down beeps at 61: a run that guessed its way through frame 61 beeped; run again,
// the beep is the same one and is not started twice. A frame that beeped and, run again, does
// not (the battle left before it) has its beep stopped.
TEST_F(RollbackState, SoundsOfFramesRunAgainPlayOnceOrStop) {
    headless::EnableCallLog(true);
    rerun::Begin();
    for (int frame = 1; frame <= 58; ++frame) {
        rerun::StartFrame(frame);
        RunBattleStep();
    }
    SavedGameState saved;
    SaveGameState(saved);
    for (int frame = 59; frame <= 62; ++frame) {
        rerun::StartFrame(frame);
        RunBattleStep();
    }
    auto count = [](headless::CallKind kind) {
        int n = 0;
        for (const headless::Call& call : headless::CallLog()) n += call.kind == kind;
        return n;
    };
    ASSERT_EQ(count(headless::CallKind::PlaySound), 2);  // the beeps at 1 and 61
    // Run again: the beep recurs and is not played again.
    LoadGameState(saved);
    rerun::Rewind(59);
    rerun::SetSilent(true);
    for (int frame = 59; frame <= 62; ++frame) {
        rerun::StartFrame(frame);
        RunBattleStep();
    }
    rerun::SetSilent(false);
    rerun::FinishRerun();
    EXPECT_EQ(count(headless::CallKind::PlaySound), 2);
    EXPECT_EQ(count(headless::CallKind::StopSound), 0);
    // Run again where Escape is pressed on 59: the battle leaves on 60, the beep never was.
    LoadGameState(saved);
    rerun::Rewind(59);
    rerun::SetSilent(true);
    gameState = kStateBackToTitle;
    rerun::StartFrame(59);
    EXPECT_EQ(RunBattleStep(), BattleStep::Leave);
    rerun::SetSilent(false);
    rerun::FinishRerun();
    EXPECT_EQ(count(headless::CallKind::PlaySound), 2);
    EXPECT_EQ(count(headless::CallKind::StopSound), 1);
}

TEST_F(RollbackState, SilentFramesDrawNothing) {
    headless::EnableCallLog(true);
    rerun::SetSilent(true);
    RunBattleStep();
    rerun::SetSilent(false);
    EXPECT_TRUE(headless::CallLog().empty());
    RunBattleStep();
    EXPECT_FALSE(headless::CallLog().empty());
}

// The sync test over one real battle: it passes with the whole state, and names the trouble
// when a value is left out of the saved state.
struct LeftOutCase {
    const char* value;  // "" leaves nothing out
    int opponent;       // 6: the boss battle
    bool caught;
};

class SyncTestCatches : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(SyncTestCatches, AValueLeftOutOfTheSavedState) {
    const LeftOutCase& c = GetParam();
    headless::SetQuiet(true);
    soak::SoakJob job;
    if (c.opponent == 6) {
        job.kind = soak::SoakJob::Kind::Story;
        job.character[0] = 1;
        job.difficulty = 2;
        job.storyBattles = {5};
    } else {
        job.character[0] = 2;
        job.character[1] = c.opponent;
        job.field = 1;
        job.difficulty = 3;
    }
    soak::SoakOptions options;
    options.syncDepth = 8;
    LeaveOutOfGameState(c.value);
    const soak::SoakSummary summary = soak::RunSoak({job}, options);
    LeaveOutOfGameState("");
    EXPECT_EQ(summary.syncMismatchCount > 0, c.caught) << c.value;
    // A whole battle checked, or stopped at its first difference.
    if (!c.caught) {
        EXPECT_GT(summary.syncFramesChecked, 211);
    }
    if (c.caught && !summary.firstSyncMismatches.empty()) {
        EXPECT_FALSE(summary.firstSyncMismatches[0].detail.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, SyncTestCatches,
    ::testing::Values(LeftOutCase{"", 3, false}, LeftOutCase{"cpuClock", 3, true},
                      LeftOutCase{"random", 3, true}, LeftOutCase{"", 6, false},
                      LeftOutCase{"bossSpin", 6, true}),
    [](const ::testing::TestParamInfo<LeftOutCase>& info) {
        const std::string value = *info.param.value ? info.param.value : "nothing";
        return value + (info.param.opponent == 6 ? "AgainstTheBoss" : "");
    });

}  // namespace
