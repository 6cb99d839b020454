// The files of recordings: where a recording is written, that nothing is overwritten or waited
// on, that a write that fails stops the recording cleanly, and that a recording read back is
// bounded. Also the input a replay reads from a recording, frame by frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/recording_file.h"
#include "platform/keys.h"
#include "replay/scenario.h"
#include "replay/scenario_file.h"
#include "replay/scripted_input.h"

namespace {

namespace fs = std::filesystem;

class RecordingFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("skyduel-recording-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
    }

    fs::path folder_;
};

TEST_F(RecordingFiles, ANamedFileIsNewOrReplacedOnlyWhenAskedAndOnlyWhenRegular) {
    // A new name: created.
    gamefiles::RecordingTarget target = gamefiles::OpenRecordingFile(Path("new.txt"), false);
    ASSERT_GE(target.fd, 0) << target.error;
    close(target.fd);

    // An existing file stays as it was unless replacing it was asked for.
    Write(Path("old.txt"), "an earlier game\n");
    target = gamefiles::OpenRecordingFile(Path("old.txt"), false);
    EXPECT_EQ(target.fd, -1);
    EXPECT_NE(target.error.find("--record-overwrite"), std::string::npos) << target.error;
    EXPECT_EQ(Contents(Path("old.txt")), "an earlier game\n");
    target = gamefiles::OpenRecordingFile(Path("old.txt"), true);
    ASSERT_GE(target.fd, 0) << target.error;
    close(target.fd);
    EXPECT_EQ(Contents(Path("old.txt")), "");

    // A FIFO (no reader: opening it for writing would wait for ever), a device and a folder are
    // never recorded into, replacing or not; the test's own time limit catches a wait.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    for (const std::string& path : {Path("fifo"), std::string("/dev/full"), folder_.string()}) {
        for (bool overwrite : {false, true}) {
            SCOPED_TRACE(path + (overwrite ? " replaced" : ""));
            target = gamefiles::OpenRecordingFile(path, overwrite);
            EXPECT_EQ(target.fd, -1);
            EXPECT_EQ(target.error, "not a regular file");
        }
    }
    // A folder that does not exist is named by the system's own reason.
    target = gamefiles::OpenRecordingFile(Path("missing/game.txt"), false);
    EXPECT_EQ(target.fd, -1);
    EXPECT_EQ(target.error, "No such file or directory");
}

TEST(ReplaysFolder, FollowsTheDataHomeOrTheHomeFolder) {
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/data", "/home/ann", "/data/skyduel/replays"},
        {nullptr, "/home/ann", "/home/ann/.local/share/skyduel/replays"},
        {"", "/home/ann", "/home/ann/.local/share/skyduel/replays"},
        // A relative data home is not valid and is ignored.
        {"data", "/home/ann", "/home/ann/.local/share/skyduel/replays"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        EXPECT_EQ(gamefiles::ReplaysFolder(c.xdgDataHome, c.home), c.folder);
    }
}

TEST_F(RecordingFiles, ANewRecordingIsNamedAfterItsStartAndMakesItsFolders) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1738357449;  // 2025-01-31 21:04:09 UTC
    const std::string replays = Path("data/skyduel/replays");
    gamefiles::RecordingTarget first = gamefiles::OpenNewRecordingIn(replays, when);
    ASSERT_GE(first.fd, 0) << first.error;
    EXPECT_EQ(first.path, replays + "/2025-01-31-210409.txt");
    struct stat info {};
    ASSERT_EQ(stat(replays.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // A second game in the same second gets a name of its own; the first is left alone.
    gamefiles::RecordingTarget second = gamefiles::OpenNewRecordingIn(replays, when);
    ASSERT_GE(second.fd, 0) << second.error;
    EXPECT_EQ(second.path, replays + "/2025-01-31-210409-2.txt");
    close(first.fd);
    close(second.fd);

    // No home folder: nowhere to put it, and the reason says so.
    gamefiles::RecordingTarget nowhere = gamefiles::OpenNewRecordingIn("", when);
    EXPECT_EQ(nowhere.fd, -1);
    EXPECT_NE(nowhere.error.find("HOME"), std::string::npos) << nowhere.error;
    // A file where the folder should be.
    Write(Path("blocked"), "");
    nowhere = gamefiles::OpenNewRecordingIn(Path("blocked/replays"), when);
    EXPECT_EQ(nowhere.fd, -1);
}

// A recording whose first line does not fit (a full disk) is refused before the window opens;
// the new file it made must not stay behind, or trying again once there is room would be
// refused as an existing file. A file the player asked to replace, or one refused, stays.
TEST_F(RecordingFiles, ARecordingThatCouldNotStartLeavesNoNewFileBehind) {
    const gamefiles::RecordingTarget named = gamefiles::OpenRecordingFile(Path("new.txt"), false);
    const gamefiles::RecordingTarget dated = gamefiles::OpenNewRecordingIn(Path("replays"), 0);
    Write(Path("old.txt"), "an earlier game\n");
    const gamefiles::RecordingTarget replaced = gamefiles::OpenRecordingFile(Path("old.txt"), true);
    Write(Path("kept.txt"), "an earlier game\n");
    const gamefiles::RecordingTarget refused =
        gamefiles::OpenRecordingFile(Path("kept.txt"), false);
    for (const gamefiles::RecordingTarget* target : {&named, &dated, &replaced}) {
        ASSERT_GE(target->fd, 0) << target->error;
        close(target->fd);
    }
    ASSERT_EQ(refused.fd, -1);
    for (const gamefiles::RecordingTarget* target : {&named, &dated, &replaced, &refused}) {
        gamefiles::RemoveUnstartedRecording(*target);
    }
    EXPECT_FALSE(fs::exists(named.path));
    EXPECT_FALSE(fs::exists(dated.path));
    EXPECT_TRUE(fs::exists(Path("old.txt")));
    EXPECT_EQ(Contents(Path("kept.txt")), "an earlier game\n");
}

TEST(RecordingWriter, AFullDeviceStopsTheRecordingAtTheFirstLine) {
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    gamefiles::RecordingWriter writer;
    writer.Open(fd, "/dev/full");
    EXPECT_FALSE(writer.Write("windowseed 5\n"));
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(writer.Error(), "cannot write /dev/full (No space left on device)");
    // Nothing more is tried once it has stopped.
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Write("frames 9\n"));
    EXPECT_FALSE(writer.Close());
}

// A file that may not grow past 100 bytes stands in for a disk that fills up: the writes that
// fail are real ones, into a regular file.
TEST_F(RecordingFiles, AFileThatCannotGrowKeepsItsWholeLinesOnly) {
    const std::string path = Path("capped.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending us
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        gamefiles::RecordingTarget target = gamefiles::OpenRecordingFile(path, false);
        gamefiles::RecordingWriter writer;
        writer.Open(target.fd, path);
        int written = 0;
        // 30-byte lines: three fit, the fourth is cut at the limit and taken back.
        while (written < 10 && writer.Write("check 60 gameState=0 screen=1\n")) ++written;
        const bool named = writer.Error().find("File too large") != std::string::npos;
        _exit(written == 3 && named && !writer.IsOpen() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string line = "check 60 gameState=0 screen=1\n";
    EXPECT_EQ(Contents(path), line + line + line);
}

TEST_F(RecordingFiles, ARecordingIsReadOnlyFromARegularFileOfBoundedSize) {
    std::string text;
    std::string error;
    Write(Path("game.txt"), "frames 9\n");
    ASSERT_TRUE(replay::ReadScenarioFile(Path("game.txt"), text, error)) << error;
    EXPECT_EQ(text, "frames 9\n");

    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // A sparse file claims gigabytes and holds nothing: refused before anything is read.
    {
        std::ofstream(Path("huge.txt")) << "";
        ASSERT_EQ(truncate(Path("huge.txt").c_str(), off_t(4) << 30), 0);
    }
    std::ofstream(Path("just-over.txt")) << std::string(replay::kMaxScenarioBytes + 1, '#');
    const struct {
        std::string path;
        const char* error;
    } refused[] = {
        {Path("fifo"), "not a regular file"},
        {folder_.string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {Path("huge.txt"), "larger than 16 MiB"},
        {Path("just-over.txt"), "larger than 16 MiB"},
        {Path("missing.txt"), "No such file or directory"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(replay::ReadScenarioFile(c.path, text, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(text, "");
    }
}

// --- the input a replay reads ------------------------------------------------------------------

TEST(ScriptedInput, AnswersEachFrameAsTheLinesSay) {
    replay::Scenario scenario;
    auto bad = replay::ParseScenario(
        "joypads 1\n"
        "key 2-4 Z\n"
        "key 3-3 LShift\n"
        "key 4-6 Z\n"  // overlaps the first hold of Z
        "pad 1 3-5 4,6\n"
        "pad 2 1-9 7\n"  // joypad 2 reads nothing until it is attached
        "joypads 2 from 5\n"
        "joypads 0 from 8\n"
        "joypads 1 from 8\n"  // two changes on one frame: the later line counts
        "key 8-8 F5\n"        // a key the options screen was given
        "check 12 screen=1\n",
        scenario);
    ASSERT_FALSE(bad.has_value()) << bad->message;
    using Keys = std::vector<GameKey>;
    const Keys z = {GameKey::Z};
    const struct {
        int frame;
        Keys keys;
        uint32_t pad1, pad2;
        int joypads;
    } expected[] = {
        {0, {}, 0, 0, 1},
        {1, {}, 0, 0, 1},
        {2, z, 0, 0, 1},
        {3, {GameKey::Z, GameKey::LShift}, 0x50, 0, 1},
        {3, {GameKey::Z, GameKey::LShift}, 0x50, 0, 1},  // the same frame again
        {4, z, 0x50, 0, 1},
        {5, z, 0x50, 0x80, 2},
        {6, z, 0, 0x80, 2},
        {7, {}, 0, 0x80, 2},
        {8, {GameKey::F5}, 0, 0, 1},
        {11, {}, 0, 0, 1},  // frames skipped
    };
    replay::ScriptedInput input(scenario);
    EXPECT_EQ(input.LastNamedFrame(), 12);
    for (const auto& row : expected) {
        SCOPED_TRACE(row.frame);
        const replay::ScriptedFrame now = input.At(row.frame);
        replay::ScriptedFrame held;
        for (GameKey key : row.keys) held.keys.set(size_t(key));
        EXPECT_EQ(now.keys, held.keys);
        EXPECT_EQ(now.pads[0], row.pad1);
        EXPECT_EQ(now.pads[1], row.pad2);
        EXPECT_EQ(now.joypads, row.joypads);
    }
}

}  // namespace
