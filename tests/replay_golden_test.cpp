// Recorded games: the lines a recording adds to the scenario language, the checkpoints that
// prove a replay follows the recorded game, and the golden recordings of real games, replayed
// to their hand-checked outcomes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/files.h"
#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sdl/pad_bits.h"
#include "platform/sdl/random_draws.h"
#include "replay/scenario.h"
#include "runner.h"
#include "shell/checkpoint.h"
#include "shell/entry.h"
#include "shell/globals.h"
#include "shell/input.h"

namespace {

// --- the recording's lines --------------------------------------------------------------------

TEST(ReplayLines, ReadsTheSeedLaterJoypadCountsAndCheckpoints) {
    replay::Scenario scenario;
    auto error = replay::ParseScenario(
        "windowseed 18446744073709551615\njoypads 1\njoypads 2 from 300\njoypads 0 from 900\n"
        "check 60 gameState=0 screen=1   hp=0,0\n",
        scenario);
    ASSERT_FALSE(error.has_value()) << error->message;
    ASSERT_TRUE(scenario.windowSeed.has_value());
    EXPECT_EQ(*scenario.windowSeed, 18446744073709551615ull);
    EXPECT_EQ(scenario.joypads, 1);
    ASSERT_EQ(scenario.joypadChanges.size(), 2u);
    EXPECT_EQ(scenario.joypadChanges[0].frame, 300);
    EXPECT_EQ(scenario.joypadChanges[0].count, 2);
    EXPECT_EQ(scenario.joypadChanges[1].frame, 900);
    EXPECT_EQ(scenario.joypadChanges[1].count, 0);
    ASSERT_EQ(scenario.checks.size(), 1u);
    EXPECT_EQ(scenario.checks[0].frame, 60);
    // Words are compared one by one: runs of spaces do not count.
    EXPECT_EQ(scenario.checks[0].fields, "gameState=0 screen=1 hp=0,0");
}

TEST(ReplayLines, BadLinesAreReportedWithTheirNumber) {
    for (const char* text :
         {"windowseed -1\n", "windowseed 12x\n", "windowseed\n",
          "windowseed 18446744073709551616\n", "joypads 2 at 300\n", "joypads 2 from 0\n",
          "joypads 2 from\n", "check 0 screen=1\n", "check 60\n"}) {
        replay::Scenario scenario;
        auto error = replay::ParseScenario(std::string("frames 9\n") + text, scenario);
        ASSERT_TRUE(error.has_value()) << text;
        EXPECT_EQ(error->line, 2) << text;
    }
}

TEST(ReplayBackend, WindowSeedDrawsAsTheWindowDoes) {
    const uint64_t seed = 0x0123456789ABCDEFull;
    headless::Reset();
    headless::SeedWindowRandom(seed);
    sdlrandom::RandomDraws window(seed);
    for (int n : {1, 4, 9, 99, 359, 0, 2, 65535}) {
        for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomUpTo(n), window.UpTo(n)) << n;
    }
    EXPECT_EQ(headless::RandomDrawCount(), 160u);
}

TEST(ReplayBackend, JoypadsPluggedInLaterCountFromTheirFrame) {
    headless::Reset();
    headless::SetJoypadCount(1);
    headless::SetJoypadCountFrom(3, 2);
    headless::SetJoypadCountFrom(5, 0);
    headless::HoldPadBits(2, 1u << 6, 1, 10);
    const struct {
        int frame;
        int count;
        uint32_t pad2;
    } expected[] = {{1, 1, 0}, {2, 1, 0}, {3, 2, 1u << 6}, {4, 2, 1u << 6}, {5, 0, 0}, {6, 0, 0}};
    for (const auto& row : expected) {
        ASSERT_EQ(headless::CurrentFrame(), row.frame);
        EXPECT_EQ(CountJoypads(), row.count) << row.frame;
        EXPECT_EQ(ReadPadState(kPadJoypad2), row.pad2) << row.frame;
        PresentFrame();
    }
}

TEST(ReplayBackend, EveryRecordedKeyLightsTheSameBitInBothBackends) {
    // The window's key behind each name a recording writes; the names are the scenario's.
    const std::pair<const char*, SDL_Scancode> keys[] = {
        {"Down", SDL_SCANCODE_DOWN},     {"Left", SDL_SCANCODE_LEFT},
        {"Right", SDL_SCANCODE_RIGHT},   {"Up", SDL_SCANCODE_UP},
        {"Keypad2", SDL_SCANCODE_KP_2},  {"Keypad4", SDL_SCANCODE_KP_4},
        {"Keypad6", SDL_SCANCODE_KP_6},  {"Keypad8", SDL_SCANCODE_KP_8},
        {"Z", SDL_SCANCODE_Z},           {"X", SDL_SCANCODE_X},
        {"C", SDL_SCANCODE_C},           {"A", SDL_SCANCODE_A},
        {"S", SDL_SCANCODE_S},           {"D", SDL_SCANCODE_D},
        {"Q", SDL_SCANCODE_Q},           {"W", SDL_SCANCODE_W},
        {"Escape", SDL_SCANCODE_ESCAPE}, {"Space", SDL_SCANCODE_SPACE},
    };
    for (const auto& [name, scancode] : keys) {
        headless::Reset();
        headless::Key key{};
        ASSERT_TRUE(headless::KeyFromName(name, key)) << name;
        headless::HoldKey(key, 1, 1);
        EXPECT_EQ(ReadPadState(kPadKeyboard), 1u << sdlpad::KeyboardBit(scancode)) << name;
    }
    // Left Shift lights no pad bit in either backend; the game reads it as a key of its own.
    headless::Reset();
    headless::HoldKey(headless::Key::LShift, 1, 1);
    EXPECT_EQ(ReadPadState(kPadKeyboard), 0u);
    EXPECT_EQ(IsKeyDown(kKeyLeftShift), 1);
    EXPECT_EQ(sdlpad::KeyboardBit(SDL_SCANCODE_LSHIFT), -1);
    // The second keyboard player's keys light the same bits of its own pad state.
    for (SDL_Scancode scancode : {SDL_SCANCODE_I, SDL_SCANCODE_K, SDL_SCANCODE_J, SDL_SCANCODE_L,
                                  SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_T}) {
        const std::string name = SDL_GetScancodeName(scancode);
        headless::Reset();
        headless::Key key;
        ASSERT_TRUE(headless::KeyFromName(name, key)) << name;
        headless::HoldKey(key, 1, 1);
        Uint8 held[SDL_NUM_SCANCODES] = {};
        held[scancode] = 1;
        EXPECT_EQ(ReadPadState(kPadKeyboard2),
                  sdlpad::KeyboardPadState(held, SDL_NUM_SCANCODES, kDefaultKeyboardBindings, 1))
            << name;
        EXPECT_NE(ReadPadState(kPadKeyboard2), 0u) << name;
        EXPECT_EQ(ReadPadState(kPadKeyboard), 0u) << name;
    }
    // The keys the battle reads directly answer as the same keys do in the pad state.
    const struct {
        const char* name;
        int code;
        SDL_Scancode key;
    } direct[] = {{"Escape", kKeyEscape, SDL_SCANCODE_ESCAPE},
                  {"Q", kKeyQ, SDL_SCANCODE_Q},
                  {"W", kKeyW, SDL_SCANCODE_W},
                  {"Enter", kKeyEnter, SDL_SCANCODE_RETURN},
                  {"O", kKeyO, SDL_SCANCODE_O}};
    for (const auto& row : direct) {
        headless::Reset();
        headless::Key key{};
        headless::KeyFromName(row.name, key);
        headless::HoldKey(key, 1, 1);
        EXPECT_EQ(IsKeyDown(row.code), 1) << row.name;
        EXPECT_EQ(sdlpad::ScanCodeKey(row.code), row.key) << row.name;
    }
}

// --- checkpoints ------------------------------------------------------------------------------

TEST(ReplayCheckpoint, EveryPartOfTheStateChangesTheFields) {
    const std::pair<const char*, void (*)()> changes[] = {
        {"side 1's last shot radius", [] { fighters[1].shotRadius[15] = 9; }},
        {"side 0's boost", [] { fighters[0].boostActive = 1; }},
        {"a platform's kind", [] { platforms[15].kind = 3; }},
        {"a field object's direction", [] { fieldObjects[15].movingRight = 1; }},
        {"the boss's second vector", [] { bossVecY[1] = 4; }},
        {"side 1's computer clock", [] { cpuClock[1] = 7; }},
        {"the field clock", [] { fieldClock = 2; }},
        {"the continue arrow", [] { continueCursorX = 245; }},
        {"side 1's fourth button", [] { playerInput[1].buttonC = 1; }},
    };
    for (const auto& [what, change] : changes) {
        ResetGameState();
        const std::string before = CheckpointFields(0);
        change();
        EXPECT_NE(CheckpointFields(0), before) << what;
    }
    ResetGameState();
    fighters[0].hp = 120;
    fighters[1].hp = -3;
    gameState = kStateVersus;
    currentScreen = kScreenBattle;
    const std::string fields = CheckpointFields(77);
    EXPECT_EQ(fields.rfind("gameState=3 screen=4 step=-1 draws=77 hp=120,-3 state=", 0), 0u)
        << fields;
}

TEST(ReplayCheckpoint, DueAtTheFirstFrameEveryScreenChangeAndEverySecond) {
    ResetGameState();
    CheckpointSchedule schedule;
    currentScreen = kScreenTitle;
    EXPECT_TRUE(schedule.Due(1));
    EXPECT_FALSE(schedule.Due(2));
    EXPECT_FALSE(schedule.Due(59));
    EXPECT_TRUE(schedule.Due(60));
    EXPECT_FALSE(schedule.Due(61));
    gameState = kStateVersus;  // the title decided: same screen, another mode
    EXPECT_TRUE(schedule.Due(62));
    currentScreen = kScreenVersusSelect;
    EXPECT_TRUE(schedule.Due(63));
    EXPECT_FALSE(schedule.Due(64));
    EXPECT_TRUE(schedule.Due(120));
}

// A short title-only game: nothing pressed, 30 frames.
int ReplayTitle(const std::string& checks, std::string& errors) {
    replay::Scenario scenario;
    auto error = replay::ParseScenario("windowseed 5\nframes 30\n" + checks, scenario);
    EXPECT_FALSE(error.has_value());
    std::ostringstream out;
    testing::internal::CaptureStderr();
    const int status = sim::RunScenario(scenario, out);
    errors = testing::internal::GetCapturedStderr();
    return status;
}

TEST(ReplayCheckpoint, TheFirstDifferenceStopsTheReplayWithItsOwnStatus) {
    std::string errors;
    EXPECT_EQ(ReplayTitle("check 10 gameState=0 screen=2 step=-1 draws=0 hp=0,0 state=00000000\n",
                          errors),
              sim::kReplayDiverged);
    EXPECT_NE(errors.find("at frame 10"), std::string::npos) << errors;
    EXPECT_NE(errors.find("recorded: gameState=0 screen=2"), std::string::npos) << errors;
    EXPECT_NE(errors.find("replayed: gameState=0 screen=1"), std::string::npos) << errors;

    // Only the fields a checkpoint names are compared.
    EXPECT_EQ(ReplayTitle("check 10 gameState=0 screen=1\ncheck 20 draws=0\n", errors), 0)
        << errors;
    EXPECT_EQ(ReplayTitle("check 10 screen=1 bogus=1\n", errors), sim::kReplayDiverged);

    EXPECT_EQ(ReplayTitle("check 40 gameState=0 screen=1\n", errors), sim::kReplayDiverged);
    // The title finishes and shows the frame in which it learns that the window is closed.
    EXPECT_NE(errors.find("ended after 31 frames, before the checkpoint of frame 40"),
              std::string::npos)
        << errors;
}

// A recording whose disk filled up keeps whole lines but has no frame count: the replay ends
// at the last frame it names instead of idling at the title for ever. The title learns of the
// closed window one frame later, as with a frame count.
TEST(ReplayCheckpoint, ARecordingCutShortEndsAtTheLastFrameItNames) {
    replay::Scenario scenario;
    auto error = replay::ParseScenario(
        "windowseed 5\nsettings 0,0\njoypads 0\ncheck 1 gameState=0 screen=1\n"
        "check 45 gameState=0 screen=1\n",
        scenario);
    ASSERT_FALSE(error.has_value());
    sim::RunSummary summary;
    std::ostringstream out;
    EXPECT_EQ(sim::RunScenario(scenario, out, &summary), 0);
    EXPECT_EQ(summary.checksPassed, 2);
    EXPECT_EQ(summary.frames, 46);
}

// --- golden recordings ------------------------------------------------------------------------
//
// Real games, recorded in the window by scripts/make-golden-replays.sh. Each replay must meet
// every checkpoint of its recording; the outcomes below were checked once by hand (the result
// screens looked at, the hit points read from the battle trace, the starting hit points worked
// out from the selection's table) and are pinned here.

class ReplayGolden : public testing::Test {
  protected:
    void SetUp() override { gamefiles::SetBaseFolder(SKYDUEL_BUILD_DIR); }
    void TearDown() override { gamefiles::SetBaseFolder("."); }

    // Replays tests/replays/NAME.txt; every checkpoint must hold.
    static sim::RunSummary Replay(const std::string& name) {
        std::ifstream file(std::string(SKYDUEL_SOURCE_DIR) + "/tests/replays/" + name + ".txt");
        EXPECT_TRUE(file.good()) << name;
        std::stringstream text;
        text << file.rdbuf();
        replay::Scenario scenario;
        auto error = replay::ParseScenario(text.str(), scenario);
        EXPECT_FALSE(error.has_value()) << name << ":" << error->line << ": " << error->message;
        EXPECT_TRUE(scenario.windowSeed.has_value()) << name;
        EXPECT_GT(scenario.checks.size(), 10u) << name;
        sim::RunSummary summary;
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out, &summary), 0) << name;
        EXPECT_EQ(summary.checksPassed, int(scenario.checks.size())) << name;
        return summary;
    }
};

constexpr int kSide0 = 0;
constexpr int kSide1 = 1;

// The side with more hit points at the end; -1 for a draw.
int Winner(const sim::BattleOutcome& battle) {
    if (battle.hp[0] == battle.hp[1]) return -1;
    return battle.hp[0] > battle.hp[1] ? kSide0 : kSide1;
}

// A versus battle against the computer, W pressed at once so that the computer plays both
// sides; the game was closed on the selection of the next battle.
struct VersusGolden {
    int field;
    int character[2];
    int startHp[2];  // the selection's table for the level chosen
    int firstFrame;
    int endedFrame;  // the first frame with a side at 0 hit points or the time run out
    int winner;
    int hp[2];
    int frames;  // presented in all
};

TEST_F(ReplayGolden, OneVersusBattleOnEveryField) {
    const VersusGolden goldens[] = {
        {0, {1, 3}, {180, 130}, 292, 4700, kSide0, {48, 0}, 4928},
        {1, {2, 4}, {150, 200}, 380, 5385, kSide1, {0, 106}, 5577},
        {2, {3, 5}, {170, 160}, 587, 7777, kSide1, {0, 31}, 7994},
        {3, {4, 1}, {200, 160}, 635, 5368, kSide0, {68, 0}, 5581},
        {4, {5, 2}, {180, 150}, 795, 5241, kSide0, {56, 0}, 5434},
        {5, {1, 3}, {200, 130}, 757, 4281, kSide0, {54, 0}, 4485},
        {6, {2, 4}, {150, 180}, 757, 5949, kSide1, {0, 31}, 6166},
        {7, {3, 5}, {150, 180}, 912, 5330, kSide1, {0, 86}, 5552},
        {8, {4, 1}, {220, 160}, 1004, 9199, kSide0, {47, 0}, 9404},
        {9, {5, 2}, {180, 130}, 1099, 5524, kSide0, {62, 0}, 5747},
    };
    for (const VersusGolden& golden : goldens) {
        const std::string name = "versus-field" + std::to_string(golden.field);
        SCOPED_TRACE(name);
        const sim::RunSummary summary = Replay(name);
        ASSERT_EQ(summary.battles.size(), 1u);
        const sim::BattleOutcome& battle = summary.battles[0];
        EXPECT_EQ(battle.field, golden.field);
        EXPECT_EQ(battle.character[0], golden.character[0]);
        EXPECT_EQ(battle.character[1], golden.character[1]);
        EXPECT_EQ(battle.startHp[0], golden.startHp[0]);
        EXPECT_EQ(battle.startHp[1], golden.startHp[1]);
        EXPECT_EQ(battle.firstFrame, golden.firstFrame);
        EXPECT_EQ(battle.endedFrame, golden.endedFrame);
        EXPECT_EQ(Winner(battle), golden.winner);
        EXPECT_EQ(battle.hp[0], golden.hp[0]);
        EXPECT_EQ(battle.hp[1], golden.hp[1]);
        EXPECT_EQ(summary.frames, golden.frames);
        // The title, its versus menu, the selection, the battle, and the next selection.
        ASSERT_FALSE(summary.screens.empty());
        EXPECT_EQ(summary.screens.front().screen, "title");
        EXPECT_EQ(summary.screens.back().screen, "versus-select");
        EXPECT_EQ(summary.screens.back().gameState, kStateQuit);
    }
}

// One of the story's five battles, all its tries: lost ones answered with "continue", the
// last one won (or, for the boss, still running when the window was closed).
struct StoryBattleGolden {
    int field;
    int opponent;
    int startHp[2];  // the story's battle table at level 2, for every try
    int tries;
    int wonEndedFrame;  // 0: not won
    int wonHp[2];
};

struct StoryGolden {
    int character;
    StoryBattleGolden battles[5];
    int frames;
};

// The computer plays the hero at level 2 (W held, left Shift held through the scenes). It wins
// the first four battles, some after continues, and never beats the boss: the recordings end
// with the window closed during a try at the boss, after a long run of tries.
TEST_F(ReplayGolden, OneStoryForEveryCharacter) {
    const StoryGolden goldens[] = {
        {1,
         {{1, 3, {180, 130}, 1, 4931, {39, 0}},
          {6, 2, {180, 130}, 1, 9194, {87, 0}},
          {2, 5, {180, 160}, 1, 15258, {33, 0}},
          {0, 4, {180, 180}, 8, 68579, {14, 0}},
          {10, 6, {180, 350}, 10, 0, {}}},
         131860},
        {2,
         {{0, 1, {150, 160}, 4, 20994, {38, 0}},
          {5, 3, {150, 130}, 4, 34971, {25, 0}},
          {7, 5, {150, 160}, 2, 47202, {6, 0}},
          {8, 4, {150, 180}, 13, 130138, {24, 0}},
          {10, 6, {150, 350}, 4, 0, {}}},
         153000},
        {3,
         {{1, 1, {150, 160}, 1, 4237, {66, 0}},
          {6, 4, {150, 180}, 1, 8447, {23, 0}},
          {4, 2, {150, 160}, 1, 12308, {82, 0}},
          {2, 5, {150, 160}, 2, 22919, {6, 0}},
          {10, 6, {150, 350}, 18, 0, {}}},
         122671},
    };
    for (const StoryGolden& golden : goldens) {
        const std::string name = "story-char" + std::to_string(golden.character);
        SCOPED_TRACE(name);
        const sim::RunSummary summary = Replay(name);
        size_t next = 0;
        int lost = 0;
        for (const StoryBattleGolden& expected : golden.battles) {
            SCOPED_TRACE("field " + std::to_string(expected.field));
            ASSERT_LE(next + size_t(expected.tries), summary.battles.size());
            for (int t = 0; t < expected.tries; ++t) {
                const sim::BattleOutcome& battle = summary.battles[next + size_t(t)];
                EXPECT_EQ(battle.field, expected.field);
                EXPECT_EQ(battle.character[0], golden.character);
                EXPECT_EQ(battle.character[1], expected.opponent);
                EXPECT_EQ(battle.startHp[0], expected.startHp[0]);
                EXPECT_EQ(battle.startHp[1], expected.startHp[1]);
                const bool last = t == expected.tries - 1;
                if (!last) {
                    EXPECT_EQ(Winner(battle), kSide1) << "try " << t + 1;
                    ++lost;
                } else if (expected.wonEndedFrame != 0) {
                    EXPECT_EQ(Winner(battle), kSide0);
                    EXPECT_EQ(battle.endedFrame, expected.wonEndedFrame);
                    EXPECT_EQ(battle.hp[0], expected.wonHp[0]);
                    EXPECT_EQ(battle.hp[1], expected.wonHp[1]);
                } else {
                    EXPECT_EQ(battle.endedFrame, 0);  // still fighting when the window closed
                }
            }
            next += size_t(expected.tries);
        }
        EXPECT_EQ(next, summary.battles.size());
        EXPECT_EQ(summary.frames, golden.frames);
        // Every lost try went through the continue screen and on with "continue".
        int continues = 0;
        for (const sim::ScreenChange& change : summary.screens) {
            if (change.screen == "continue") ++continues;
            EXPECT_NE(change.screen, "gameover");
        }
        EXPECT_EQ(continues, lost);
        // The closed window ends the boss battle with the hero still standing, and the story
        // shows one frame of the step after the battle before the program ends.
        EXPECT_EQ(summary.screens.back().screen, "story");
        EXPECT_EQ(summary.screens.back().storyStep, 141);
    }
}

}  // namespace
