// The skyduel program itself with --record and --replay, as a player runs it (on SDL's dummy
// drivers): what it refuses before its window opens, a replay of a real game to its end, and a
// recording made into the replays folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "golden_prefix.h"
#include "replay/scenario.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string errors;
};

std::string Contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("skyduel-program-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs skyduel with `arguments` (each quoted); its exit status and stderr.
    Outcome Run(const std::string& arguments, const std::string& environment = "") {
        const fs::path errors = folder_ / "stderr.txt";
        const std::string command = environment + " '" SKYDUEL_PROGRAM "' " + arguments +
                                    " >/dev/null 2>'" + errors.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Contents(errors)};
    }

    fs::path folder_;
};

TEST_F(Program, RecordingsThatCannotBeWrittenAreRefusedBeforeTheWindowOpens) {
    const fs::path existing = folder_ / "earlier.txt";
    std::ofstream(existing) << "an earlier game\n";
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string arguments;
        const char* said;
    } cases[] = {
        // A device, a FIFO nobody reads (it would hold the game up for ever), a folder.
        {"--record /dev/full", "skyduel: cannot record into /dev/full: not a regular file\n"},
        {"--record '" + fifo.string() + "'", "not a regular file"},
        {"--record '" + folder_.string() + "'", "not a regular file"},
        // An earlier recording is not replaced without being asked.
        {"--record '" + existing.string() + "'", "add --record-overwrite to replace it"},
        // A value that looks like an option, a second recording.
        {"--record=--help", "skyduel: --record needs a FILE, not '--help'"},
        {"--record a.txt --record b.txt", "skyduel: --record is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.errors.find(c.said), std::string::npos) << outcome.errors;
    }
    EXPECT_EQ(Contents(existing), "an earlier game\n");
    // The usage follows a mistake on the command line.
    EXPECT_NE(Run("--record=--help").errors.find("Usage: skyduel"), std::string::npos);
    // --record --help: the list of options, and no file called "--help" nor any recording.
    const fs::path data = folder_ / "data";
    const Outcome help = Run("--record --help", "XDG_DATA_HOME='" + data.string() + "'");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.errors, "");
    EXPECT_FALSE(fs::exists("--help"));
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(Program, RecordingsThatCannotBeReadAreRefused) {
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path battle = folder_ / "battle.txt";
    std::ofstream(battle) << "windowseed 5\nbattle field=1\n";
    const fs::path broken = folder_ / "broken.txt";
    std::ofstream(broken) << "windowseed 5\nkey 9-1 Z\n";
    const struct {
        std::string arguments;
        const char* said;
    } cases[] = {
        {"--replay '" + fifo.string() + "'", "(not a regular file)"},
        {"--replay '" + (folder_ / "missing.txt").string() + "'", "(No such file or directory)"},
        {"--replay '" + battle.string() + "'", "only skyduel-sim plays"},
        {"--replay '" + broken.string() + "'", "broken.txt:2: key takes a frame range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.errors.find(c.said), std::string::npos) << outcome.errors;
    }
}

TEST_F(Program, ARealGameReplaysToItsEnd) {
    // Five seconds of a real game at its own pace: the title, the menus and the selection.
    const fs::path recording = folder_ / "golden.txt";
    std::ofstream(recording) << GoldenPrefix("versus-field5", 320);
    Outcome outcome = Run("--replay '" + recording.string() + "'");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");

    // Out of step at frame 240: stopped there, the checkpoint named as skyduel-sim names it.
    std::string text = Contents(recording);
    const size_t check = text.find("check 240 ");
    ASSERT_NE(check, std::string::npos) << text;
    text.replace(check, 10, "check 240 screen=6 ");
    std::ofstream(recording) << text;
    outcome = Run("--replay '" + recording.string() + "'");
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.errors.rfind("skyduel: the replay differs from the recording at frame 240\n"
                                   "  recorded: screen=6 ",
                                   0),
              0u)
        << outcome.errors;
}

// `--record` last on the line: a new file in the replays folder, named to the player; the
// game closed (here by SIGINT, which SDL turns into a closed window) leaves a whole recording.
TEST_F(Program, RecordWithoutANameWritesIntoTheReplaysFolder) {
    const fs::path replays = folder_ / "data" / "skyduel" / "replays";
    const fs::path errors = folder_ / "stderr.txt";
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        freopen(errors.c_str(), "w", stderr);
        execl(SKYDUEL_PROGRAM, SKYDUEL_PROGRAM, "--record", nullptr);
        _exit(127);
    }
    // Waits for the first checkpoint (the title's first frame), at most a minute.
    fs::path recording;
    for (int i = 0; i < 1200 && recording.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!fs::is_directory(replays)) continue;
        for (const auto& entry : fs::directory_iterator(replays)) {
            if (Contents(entry.path()).find("\ncheck 1 ") != std::string::npos) {
                recording = entry.path();
            }
        }
    }
    kill(game, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    ASSERT_FALSE(recording.empty()) << Contents(errors);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Contents(errors);
    EXPECT_EQ(Contents(errors), "skyduel: recording this game into " + recording.string() + "\n");
    // YYYY-MM-DD-HHMMSS.txt
    EXPECT_EQ(recording.filename().string().size(), std::string("2025-01-31-210409.txt").size());
    replay::Scenario scenario;
    const std::string text = Contents(recording);
    EXPECT_FALSE(replay::ParseScenario(text, scenario).has_value()) << text;
    EXPECT_TRUE(scenario.windowSeed.has_value());
    EXPECT_GT(scenario.frames, 0) << text;
    struct stat info {};
    ASSERT_EQ(stat(replays.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
