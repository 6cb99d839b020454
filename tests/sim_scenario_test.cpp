// skyduel-sim: scenario lines, the screen trace and screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "replay/scenario.h"
#include "runner.h"
#include "support/game_fixture.h"

namespace {

TEST(SimScenario, BadLinesAreReportedWithTheirNumber) {
    const std::pair<const char*, int> cases[] = {
        {"frames 10\nbogus 1\n", 2},
        {"# comment\n\nkey 5-3 Z\n", 3},  // a range that runs backwards
        {"key 5-7 Return\n", 1},          // no such key
        {"pad 3 1-2 6\n", 1},             // only joypads 1 and 2
        {"pad 1 1-2 6,x\n", 1},
        {"seed -4\n", 1},
        {"frames 0\n", 1},
        {"battle field=11\n", 1},
        {"battle p0=6\n", 1},  // the boss is never side 0
        {"battle cpu=2\n", 1},
        {"story char=4\n", 1},
        {"trace everything\n", 1},
        {"screenshot x shot.png\n", 1},
        {"frames 5\nrandom 1 two 3\n", 2},
        {"player time_limit=maybe\n", 1},
        {"player volume=on\n", 1},
        {"player look=fancy\n", 1},
        {"player look=on\n", 1},
    };
    for (const auto& [text, line] : cases) {
        replay::Scenario scenario;
        auto error = replay::ParseScenario(text, scenario);
        ASSERT_TRUE(error.has_value()) << text;
        EXPECT_EQ(error->line, line) << text;
        EXPECT_FALSE(error->message.empty());
    }
}

TEST(SimScenario, ReadsEveryDirective) {
    replay::Scenario scenario;
    auto error = replay::ParseScenario(
        "seed 42\nrandom 7 0 100\nsettings 1,1\nplayer time_limit=on\njoypads 2\n"
        "frames 4000  # stop\n"
        "key 12-14 Down\npad 1 30-40 6,7\ntrace screens\nscreenshot 250 a.png\n"
        "battle field=3 difficulty=2 p0=1 p1=4 cpu=both hp1=50\n",
        scenario);
    ASSERT_FALSE(error.has_value()) << error->message;
    EXPECT_EQ(scenario.seed, 42u);
    EXPECT_EQ(scenario.randomValues, (std::vector<int>{7, 0, 100}));
    EXPECT_EQ(scenario.settings, "1,1");
    EXPECT_EQ(scenario.noTimeLimit, std::optional<bool>(false));
    EXPECT_FALSE(scenario.fullScreen.has_value());
    EXPECT_EQ(scenario.joypads, 2);
    EXPECT_EQ(scenario.frames, 4000);
    ASSERT_EQ(scenario.keys.size(), 1u);
    EXPECT_EQ(scenario.keys[0].first, 12);
    EXPECT_EQ(scenario.keys[0].last, 14);
    ASSERT_EQ(scenario.pads.size(), 1u);
    EXPECT_EQ(scenario.pads[0].bits, (1u << 6) | (1u << 7));
    EXPECT_TRUE(scenario.traceScreens);
    ASSERT_TRUE(scenario.battle.has_value());
    EXPECT_EQ(scenario.battle->field, 3);
    EXPECT_EQ(scenario.battle->character[1], 4);
    EXPECT_EQ(scenario.battle->cpu, replay::BattleLine::Cpu::Both);
    EXPECT_EQ(scenario.battle->hp[1].value_or(0), 50);
    EXPECT_FALSE(scenario.battle->hp[0].has_value());
}

TEST(SimScenario, MeetingThroughTheLobby) {
    using Role = replay::NetLine::Role;
    const struct {
        const char* text;
        Role role;
        int port;
        const char* lobby;
        const char* code;
        int punchTtl;
        bool portMapping;
    } cases[] = {
        {"net lobby 127.0.0.1:7651\nnet host-room\n", Role::HostRoom, 7650, "127.0.0.1:7651", "", 2,
         false},
        {"net host-room 24000\nnet punch-ttl 3\nnet port-mapping on\n", Role::HostRoom, 24000, "",
         "", 3, true},
        {"net lobby [::1]:9\nnet join-room k7qm2x\n", Role::JoinRoom, 0, "[::1]:9", "k7qm2x", 2,
         false},
        {"net quick\nnet port-mapping on\nnet port-mapping off\n", Role::Quick, 7650, "", "", 2,
         false},
    };
    for (const auto& c : cases) {
        replay::Scenario scenario;
        const auto error = replay::ParseScenario(c.text, scenario);
        ASSERT_FALSE(error.has_value()) << c.text << error->message;
        EXPECT_EQ(scenario.net.role, c.role) << c.text;
        EXPECT_EQ(scenario.net.port, c.port) << c.text;
        EXPECT_EQ(scenario.net.lobby, c.lobby) << c.text;
        EXPECT_EQ(scenario.net.roomCode, c.code) << c.text;
        EXPECT_EQ(scenario.net.punchTtl, c.punchTtl) << c.text;
        EXPECT_EQ(scenario.net.portMapping, c.portMapping) << c.text;
        EXPECT_FALSE(scenario.net.inputDelayGiven);
    }
    replay::Scenario delayed;
    ASSERT_FALSE(replay::ParseScenario("net quick\nnet delay 3\n", delayed));
    EXPECT_TRUE(delayed.net.inputDelayGiven);
    for (const char* bad :
         {"net lobby nowhere\n", "net lobby host:0\n", "net host-room 70000\n", "net join-room\n",
          "net punch-ttl 0\n", "net port-mapping maybe\n", "net quick 1 2\n"}) {
        replay::Scenario scenario;
        EXPECT_TRUE(replay::ParseScenario(bad, scenario).has_value()) << bad;
    }
}

class SimRun : public GameTest {
  protected:
    std::string Run(const std::string& text, int* status = nullptr) {
        replay::Scenario scenario;
        auto error = replay::ParseScenario(text, scenario);
        EXPECT_FALSE(error.has_value());
        std::ostringstream out;
        int result = sim::RunScenario(scenario, out);
        if (status) *status = result;
        return out.str();
    }
};

TEST_F(SimRun, VersusMenuCancelAndQuitShowInTheScreenTrace) {
    // Z released on frame 8 opens the versus menu (still the title screen), X on 15 cancels,
    // Down on 23 moves to the exit item, Z on 29 quits: the program ends after frame 29.
    int status = -1;
    std::string trace =
        Run("trace screens\nframes 100\nkey 5-7 Z\nkey 12-14 X\nkey 20-22 Down\nkey 26-28 Z\n",
            &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(trace,
              "{\"frame\":1,\"gameState\":0,\"screen\":\"title\"}\n"
              "{\"frame\":29,\"gameState\":1,\"screen\":\"title\"}\n");
    EXPECT_EQ(headless::PresentedFrames(), 29);
}

TEST_F(SimRun, ShortenedStoryRunsThroughEveryBattleToTheTitle) {
    // Fast-forward held throughout and the computer playing the protagonist (W): with every
    // opponent at 5 hit points the story runs its four battles, the boss battle and the ending,
    // and the game goes back to the title.
    std::string trace =
        Run("frames 40000\ntrace screens\nstory char=3 difficulty=2 step=0 hp1=5\n"
            "key 1-40000 LShift\nkey 1-40000 W\n");
    size_t battles = 0;
    for (size_t at = trace.find("\"battle\""); at != std::string::npos;
         at = trace.find("\"battle\"", at + 1)) {
        ++battles;
    }
    EXPECT_EQ(battles, 5u);
    EXPECT_EQ(trace.find("\"continue\""), std::string::npos);
    size_t boss = trace.find("\"storyStep\":139");  // the last line before the boss battle
    size_t ending = trace.find("\"storyStep\":154");
    size_t title = trace.find("\"gameState\":0,\"screen\":\"title\"");
    ASSERT_NE(boss, std::string::npos);
    ASSERT_NE(ending, std::string::npos);
    ASSERT_NE(title, std::string::npos);
    EXPECT_LT(boss, ending);
    EXPECT_LT(ending, title);
}

// A battle line without frames ends with the battle; when the computer wins, the continue
// screen asks until a key answers, and with no key left in the scenario the run ends there and
// says why (it used to spin for ever). Run by the real program, which gets a minute.
TEST(SimBattleLine, ALostBattleWithNothingToAnswerTheContinueScreenEnds) {
    const std::string scenario = testing::TempDir() + "lost-battle.txt";
    const std::string err = scenario + ".err";
    struct Case {
        const char* keys;
        std::string said;
    };
    const Case cases[] = {
        {"", "(it has no key or pad line): the run ends at frame "},
        // P plays nothing: held to frame 2000, let go on 2001; still asked on 2002.
        {"key 1-2000 P\n",
         "(its last key or pad line ends on frame 2000): the run ends at frame 2002;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The first player stands still with 1 hit point against the computer at level 3.
        std::ofstream(scenario) << "battle field=1 difficulty=3 p0=1 p1=4 cpu=1 hp0=1\n"
                                << "trace screens\n"
                                << c.keys;
        const std::string command = std::string("cd '") + SKYDUEL_BUILD_DIR +
                                    "' && timeout 60 ./skyduel-sim '" + scenario + "' >'" +
                                    scenario + ".out' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream said(err);
        const std::string message((std::istreambuf_iterator<char>(said)), {});
        EXPECT_EQ(message.rfind("skyduel-sim: the battle was lost and the continue screen waits "
                                "for an answer that no line of the scenario gives ",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        std::ifstream trace(scenario + ".out");
        std::string lastLine, line;
        while (std::getline(trace, line)) lastLine = line;
        EXPECT_NE(lastLine.find("\"screen\":\"continue\""), std::string::npos) << lastLine;
    }
}

TEST_F(SimRun, ScreenshotIsAn800By600Png) {
    std::string path = (folder.Path() / "shot.png").string();
    int status = -1;
    Run("frames 12\nscreenshot 10 " + path + "\n", &status);
    EXPECT_EQ(status, 0);
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good());
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
    auto be32 = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), 800);
    EXPECT_EQ(be32(20), 600);
}

}  // namespace
