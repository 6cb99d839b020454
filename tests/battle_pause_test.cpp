// Pausing a battle, played in skyduel-sim: nothing moves while paused, the battle goes on
// exactly where it stopped, each paused frame is the last picture shown again, the sound
// holds, and the pause is only where it belongs.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "battle/pause.h"
#include "platform/headless/headless.h"
#include "replay/scenario.h"
#include "runner.h"
#include "shell/input.h"
#include "support/game_fixture.h"

namespace {

class BattlePause : public GameTest {
  protected:
    // The battle trace by frame, each line without its frame number.
    std::map<int, std::string> Run(const std::string& input, int frames = 700) {
        replay::Scenario scenario;
        const std::string text =
            "seed 7\nbattle field=2 difficulty=3 p0=2 p1=5 cpu=both\n"
            "trace battle\nframes " +
            std::to_string(frames) + "\n" + input;
        auto error = replay::ParseScenario(text, scenario);
        EXPECT_FALSE(error.has_value()) << error->message;
        std::ostringstream out;
        EXPECT_EQ(sim::RunScenario(scenario, out, &summary_), 0);
        std::map<int, std::string> trace;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            const size_t comma = line.find(',');
            trace[std::stoi(line.substr(line.find(':') + 1))] = line.substr(comma);
        }
        return trace;
    }
    sim::RunSummary summary_;
};

TEST_F(BattlePause, NothingMovesAndTheBattleGoesOnWhereItStopped) {
    // The computer plays both sides, so the battle moves every frame on its own.
    const auto plain = Run("");
    const auto paused = Run("key 300 Enter\nkey 360-365 Enter\n");
    // Frame 300 runs and is shown paused; 301..360 show it again (the second press on 360
    // lets go), and 361 is plain frame 301.
    for (int frame = 301; frame <= 360; ++frame) {
        ASSERT_EQ(paused.at(frame), paused.at(300)) << frame;
    }
    EXPECT_EQ(paused.at(300), plain.at(300));
    EXPECT_NE(plain.at(301), plain.at(300));
    for (int frame = 301; frame + 60 <= 700; ++frame) {
        ASSERT_EQ(paused.at(frame + 60), plain.at(frame)) << frame;
    }
    // Each paused frame is the picture of frame 300 again: nothing cleared, nothing drawn.
    EXPECT_EQ(headless::HeldFrames(), 60);
    EXPECT_EQ(headless::SoundPauses(),
              (std::vector<std::pair<int, bool>>{{300, true}, {361, false}}));
}

TEST_F(BattlePause, StartOnAJoypadPausesAndEscapeLeavesFromThePause) {
    Run("joypads 2\npad 2 250 13\nkey 280 Escape\n");
    EXPECT_EQ(headless::HeldFrames(), 30);
    // Escape is read in the paused frame 280, which is shown; the session then ends.
    EXPECT_EQ(summary_.frames, 280);
    EXPECT_EQ(headless::SoundPauses(),
              (std::vector<std::pair<int, bool>>{{250, true}, {281, false}}));
}

TEST_F(BattlePause, OnlyARunningFightPauses) {
    struct Case {
        const char* input;
        const char* why;
    };
    const Case cases[] = {
        {"key 100 Enter\n", "the count-down"},
        {"key 200-400 Enter\n", "held since the count-down: counts once let go"},
        {"key 300 LAlt\nkey 300 Enter\n", "Alt+Enter is full screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Run(c.input, 450);
        EXPECT_EQ(headless::HeldFrames(), 0);
    }
    // Online, the two machines' controls stand in for the keyboard: a pause on one side would
    // hold the other player's game too, so Enter is not read at all.
    const SharedControls online{{}, {3, 3}, 0};
    InstallSharedControls(&online);
    Run("key 300 Enter\n", 450);
    InstallSharedControls(nullptr);
    EXPECT_EQ(headless::HeldFrames(), 0);
}

TEST_F(BattlePause, APausedFrameCanBeScreenshotAtAnyFrameOfThePause) {
    GameFolder game;
    const std::string shot = (game.Path() / "paused.png").string();
    Run("key 300 Enter\nscreenshot 330 " + shot + "\n", 340);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
