// The skyduel program itself with --record and --replay, as a player runs it (on SDL's dummy
// drivers): what it refuses before its window opens, a replay of a real game to its end, a
// recording made into the replays folder, one under a file size limit, and two games told to
// record into one file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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
    // Cut right after its header: it would wait for Escape for ever.
    const fs::path cut = folder_ / "cut.txt";
    std::ofstream(cut) << "windowseed 5\nsettings 0,0\n";
    // Bytes a terminal takes for commands (here: set the window's title, clear the screen).
    const fs::path escapes = folder_ / "escapes.txt";
    std::ofstream(escapes) << "windowseed 1\n\033]0;X\007\n";
    const fs::path differs = folder_ / "differs.txt";
    std::ofstream(differs) << "windowseed 5\nframes 3\ncheck 2 gameState=\033[2J\n";
    const struct {
        std::string arguments;
        const char* said;
        int status = 2;
    } cases[] = {
        {"--replay '" + fifo.string() + "'", "(not a regular file)"},
        {"--replay '" + (folder_ / "missing.txt").string() + "'", "(No such file or directory)"},
        {"--replay '" + battle.string() + "'", "only skyduel-sim plays"},
        {"--replay '" + broken.string() + "'", "broken.txt:2: key takes a frame range"},
        {"--replay '" + cut.string() + "'", "cut.txt: the recording names no frame"},
        {"--replay '" + escapes.string() + "'",
         "escapes.txt:2: unknown directive '\\x1b]0;X\\x07'"},
        {"--replay '" + differs.string() + "'", "  recorded: gameState=\\x1b[2J\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.errors.find(c.said), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.errors.find_first_of("\033\007"), std::string::npos) << outcome.errors;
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
    // What tells skyduel-sim that screenshot lines were put there by someone else.
    EXPECT_TRUE(scenario.screenshots.empty()) << text;
    struct stat info {};
    ASSERT_EQ(stat(replays.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A game started in the background with `arguments`, its stderr into `errors`; with a file size
// limit (ulimit -f) in bytes when `fileSizeLimit` is not 0. SIGXFSZ keeps its default, as in a
// shell: it ends a program that does not ignore it.
pid_t StartGame(const std::vector<std::string>& arguments, const fs::path& errors,
                rlim_t fileSizeLimit = 0) {
    const pid_t game = fork();
    if (game != 0) return game;
    std::signal(SIGXFSZ, SIG_DFL);
    if (fileSizeLimit > 0) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    freopen(errors.c_str(), "w", stderr);
    std::vector<char*> argv{const_cast<char*>(SKYDUEL_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(SKYDUEL_PROGRAM, argv.data());
    _exit(127);
}

// Waits at most a minute for `file` to hold `text`.
bool WaitFor(const fs::path& file, const std::string& text) {
    for (int i = 0; i < 1200; ++i) {
        if (Contents(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Closes a game as closing its window does (SDL turns SIGINT into that); its exit status, or -1
// when a signal ended it.
int CloseGame(pid_t game) {
    kill(game, SIGINT);
    int status = 0;
    if (waitpid(game, &status, 0) != game) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file size limit of 400 bytes: the header and a few checkpoints. The game used to end at the
// first line past it (SIGXFSZ, exit 153) leaving half a line; now the recording stops at its
// last whole line, the game says so and goes on, and what was recorded replays.
TEST_F(Program, AFileSizeLimitStopsTheRecordingNotTheGame) {
    const fs::path recording = folder_ / "capped.txt";
    const fs::path errors = folder_ / "stderr.txt";
    const pid_t game = StartGame({"--record", recording.string()}, errors, 400);
    ASSERT_GT(game, 0);
    const bool told = WaitFor(errors, "the game goes on\n");
    // Still playing a second later.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(waitpid(game, nullptr, WNOHANG), 0) << Contents(errors);
    EXPECT_EQ(CloseGame(game), 0) << Contents(errors);
    ASSERT_TRUE(told) << Contents(errors);
    EXPECT_NE(Contents(errors).find("skyduel: the recording stopped at frame "), std::string::npos);
    EXPECT_NE(Contents(errors).find(": cannot write " + recording.string() + " (File too large)"),
              std::string::npos)
        << Contents(errors);
    const std::string text = Contents(recording);
    EXPECT_LE(text.size(), 400u);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << text;
    replay::Scenario scenario;
    EXPECT_FALSE(replay::ParseScenario(text, scenario).has_value()) << text;
    EXPECT_FALSE(scenario.checks.empty()) << text;
    const std::string replay =
        "cd '" SKYDUEL_BUILD_DIR "' && ./skyduel-sim '" + recording.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(replay.c_str()), 0) << text;
}

// Two games told to record into one file: the second is refused before its window opens and
// says why, and the first game's recording stays whole (both used to write into it, and neither
// game's recording could be read).
TEST_F(Program, TwoGamesNeverRecordIntoOneFile) {
    const fs::path recording = folder_ / "shared.txt";
    std::ofstream(recording) << "an earlier game\n";
    const fs::path errors = folder_ / "first.txt";
    const pid_t first = StartGame({"--record", recording.string(), "--record-overwrite"}, errors);
    ASSERT_GT(first, 0);
    const bool started = WaitFor(recording, "\ncheck 1 ");
    const Outcome second =
        Run("--record '" + recording.string() + "' --record-overwrite", "timeout 30");
    EXPECT_EQ(CloseGame(first), 0) << Contents(errors);
    ASSERT_TRUE(started) << Contents(errors);
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.errors, "skyduel: cannot record into " + recording.string() +
                                 ": another game is recording into it right now; give another "
                                 "name, or wait until that game ends\n");
    const std::string text = Contents(recording);
    replay::Scenario scenario;
    EXPECT_FALSE(replay::ParseScenario(text, scenario).has_value()) << text;
    EXPECT_GT(scenario.frames, 0) << text;
    EXPECT_EQ(text.find("an earlier game"), std::string::npos);
}

}  // namespace
