// Where the program finds DATA and readme.txt: beside the binary, then the installed data
// folder, then the working folder; the first that holds DATA wins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/data_folders.h"
#include "archive/files.h"
#include "shell/settings.h"

namespace {

namespace fs = std::filesystem;

// A throw-away tree laid out as an installed game next to a player's working folder:
//   prefix/bin, prefix/share/skyduel, work
class InstallTree : public ::testing::Test {
  protected:
    // The process id keeps test programs running at the same time apart, and the counter keeps the
    // tests within one program apart. The tests compare folders as exact strings, so the root is
    // made canonical first; otherwise a link in the temp path could give one folder two spellings.
    void SetUp() override {
        static int counter = 0;
        root_ = fs::weakly_canonical(fs::temp_directory_path()) /
                ("skyduel-folders-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Elsewhere() is not created: the candidate list must name it all the same, and the search
        // must pass over it.
        for (const fs::path& folder : {Bin(), Share(), Work()}) fs::create_directories(folder);
    }
    void TearDown() override {
        // The base folder is set for the whole program, so it is moved off this tree before the
        // tree is deleted. The error_code overload of remove_all keeps a failed cleanup from
        // throwing.
        gamefiles::SetBaseFolder(".");
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path Bin() const { return root_ / "prefix" / "bin"; }
    fs::path Share() const { return root_ / "prefix" / "share" / "skyduel"; }
    fs::path Work() const { return root_ / "work"; }
    fs::path Elsewhere() const { return root_ / "configured" / "skyduel"; }

    // A game folder: DATA with one file, and a readme.txt whose first line names the folder.
    static void AddGame(const fs::path& folder, const std::string& settingsLine) {
        // Creates `folder` too if it is not there yet.
        fs::create_directories(folder / "DATA");
        std::ofstream(folder / "DATA" / "title.png") << "picture";
        std::ofstream(folder / "readme.txt") << settingsLine << "\nThe player's guide.\n";
    }

    // The installed folder is given relative to the program folder: prefix/bin with
    // ../share/skyduel comes out as prefix/share/skyduel, which is Share().
    std::vector<std::string> Candidates() const {
        return gamefiles::DataFolderCandidates({.programFolder = Bin().string(),
                                                .installedRelative = "../share/skyduel",
                                                .installedConfigured = Elsewhere().string(),
                                                .workingFolder = Work().string()});
    }

    fs::path root_;
};

TEST_F(InstallTree, LooksBesideBinaryThenInstalledFoldersThenWorkingFolder) {
    // Elsewhere() does not exist on disk, so this also pins that listing the candidates does not
    // test whether they exist.
    EXPECT_EQ(Candidates(), (std::vector<std::string>{Bin().string(), Share().string(),
                                                      Elsewhere().string(), Work().string()}));
}

TEST_F(InstallTree, FolderReachedTwiceIsLookedInOnce) {
    // Started from the build folder, in the build folder: the binary's folder and the working
    // folder are one, however the working folder is spelled.
    std::vector<std::string> candidates = gamefiles::DataFolderCandidates(
        {.programFolder = Bin().string(),
         .installedRelative = "../share/skyduel",
         .installedConfigured = (root_ / "prefix" / "bin" / ".." / "share" / "skyduel").string(),
         .workingFolder = Bin().string() + "/./"});
    // Four inputs leave two folders: the configured path folds to Share() and the working path to
    // Bin(). Each stays at the place where it was first named.
    EXPECT_EQ(candidates, (std::vector<std::string>{Bin().string(), Share().string()}));
}

TEST_F(InstallTree, UnknownBinaryFolderLeavesConfiguredAndWorkingFolders) {
    // With no program folder the relative path has nothing to start from and gives no candidate.
    // An empty configured folder is dropped as well, not taken as the current folder.
    std::vector<std::string> candidates =
        gamefiles::DataFolderCandidates({.programFolder = "",
                                         .installedRelative = "../share/skyduel",
                                         .installedConfigured = "",
                                         .workingFolder = Work().string()});
    EXPECT_EQ(candidates, std::vector<std::string>{Work().string()});
}

TEST_F(InstallTree, FirstFolderWithDataWinsAndItsReadmeIsRead) {
    struct Case {
        bool inBin, inShare, inWork;
        const char* winner;  // "bin", "share", "work" or "" for none
    };
    const Case cases[] = {
        {true, true, true, "bin"},  {false, true, true, "share"},  {false, false, true, "work"},
        {true, false, true, "bin"}, {false, true, false, "share"}, {false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inBin << c.inShare << c.inWork);
        // The rows share one tree, so what the row before left behind goes first. Removing
        // something that is not there is no error.
        for (const fs::path& folder : {Bin(), Share(), Work()}) {
            fs::remove_all(folder / "DATA");
            fs::remove(folder / "readme.txt");
        }
        // Each folder gets its own settings line, so the line read back further down tells whose
        // readme.txt was used.
        if (c.inBin) AddGame(Bin(), "1,1");
        if (c.inShare) AddGame(Share(), "1,0");
        if (c.inWork) AddGame(Work(), "0,1");

        std::optional<std::string> found = gamefiles::FindDataFolder(Candidates(), "jka");
        const std::string winner = c.winner;
        if (winner.empty()) {
            EXPECT_FALSE(found);
            continue;
        }
        const fs::path expected = winner == "bin" ? Bin() : winner == "share" ? Share() : Work();
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, expected.string());

        // FindDataFolder only returns the folder. The settings line and the game files are looked
        // up below the base folder, so it has to be set before the two checks.
        gamefiles::SetBaseFolder(*found);
        const char* line = winner == "bin" ? "1,1" : winner == "share" ? "1,0" : "0,1";
        EXPECT_EQ(ReadSettingsLine(), std::optional<std::string>(line));
        EXPECT_TRUE(gamefiles::GameFileExists("DATA\\title.png"));
    }
}

TEST_F(InstallTree, DataFolderOrArchiveInAnyLetterCase) {
    struct Case {
        const char* name;
        bool isFolder;
        bool holdsData;
    };
    // A folder must be called DATA and a file DATA.jka, both in any letter case. A plain file
    // called DATA, another extension or a longer name does not count.
    const Case cases[] = {
        {"DATA", true, true},       {"data", true, true},      {"Data", true, true},
        {"DATA.jka", false, true},  {"data.JKA", false, true}, {"DATA", false, false},
        {"DATA.zip", false, false}, {"DATA2", true, false},    {"readme.txt", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Work() is emptied for each row so that the one entry made below decides the answer.
        fs::remove_all(Work());
        fs::create_directories(Work());
        if (c.isFolder) {
            fs::create_directories(Work() / c.name);
        } else {
            // The content is no archive, yet DATA.jka is expected to count: the answer rests on
            // the name and on file or folder, not on what is inside.
            std::ofstream(Work() / c.name) << "x";
        }
        EXPECT_EQ(gamefiles::HoldsGameData(Work().string(), "jka"), c.holdsData);
    }
    // A folder that does not exist gives a plain false.
    EXPECT_FALSE(gamefiles::HoldsGameData((root_ / "missing").string(), "jka"));
}

TEST_F(InstallTree, NoDataMessageNamesEveryPlaceLookedIn) {
    std::string message = gamefiles::NoDataMessage(Candidates());
    for (const std::string& folder : Candidates()) {
        // The two spaces and the line end are part of the match, so each folder has to end its own
        // indented line; being the start of a longer path is not enough.
        EXPECT_NE(message.find("  " + folder + "\n"), std::string::npos) << folder;
    }
    EXPECT_NE(message.find("--data"), std::string::npos);
    EXPECT_EQ(message.back(), '\n');
}

TEST(RunningProgram, FolderIsTheBinarysOwn) {
    // The test binary is built into the build folder.
    EXPECT_EQ(fs::weakly_canonical(gamefiles::RunningProgramFolder()),
              fs::weakly_canonical(SKYDUEL_BUILD_DIR));
    EXPECT_TRUE(fs::path(gamefiles::WorkingFolder()).is_absolute());
}

}  // namespace
