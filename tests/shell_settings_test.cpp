// The settings line of readme.txt and what it changes at start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fighters/state.h"
#include "platform/headless/headless.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "support/game_fixture.h"

namespace {

struct SettingsCase {
    const char* fileText;  // nullptr: no readme.txt at all
    bool windowed;
    int16_t roundTimer;
};

class SettingsTest : public GameTest {};

// Starts the game from the folder as it is, readme.txt read, and checks what the settings made.
void ExpectStartWith(bool windowed, int16_t timer) {
    headless::Reset();
    ResetGameState();
    OverrideSettingsLine(std::nullopt);
    headless::SetFrameLimit(2);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(headless::WindowedMode(), windowed);
    EXPECT_EQ(roundTimer, timer);
}

TEST_F(SettingsTest, FirstLineOfReadmeSetsWindowAndTimeLimit) {
    const SettingsCase cases[] = {
        {"0,0\nThe rest of the guide.\n", true, 0},
        {"1,1\n", false, 15000},
        {"0,2\n", true, 0},  // only 1 switches the time limit off
        {"5,1", false, 15000},
        {nullptr, true, 0},
        {"", true, 0},
        {"garbage\n1,1\n", true, 0},  // only the first line counts
        {"1\n", true, 0},             // one number is not a settings line
        {"\x89PNG\r\n\x1a\n\xff\xfe", true, 0},
        {"+1,+1\n", false, 15000},             // signs as C reads them
        {"1,\n", true, 0},                     // cut after the comma
        {"4294967297,4294967297\n", true, 0},  // too large for a number: not one
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.fileText ? c.fileText : "(no file)");
        GameFolder game;
        if (c.fileText) game.Add("readme.txt", c.fileText);
        ExpectStartWith(c.windowed, c.roundTimer);
    }
}

// A readme.txt that is no regular file is read as a missing one, at once (a FIFO would make the
// game wait for a writer before its window opens); one of 100 GiB costs its first line only.
TEST_F(SettingsTest, ReadmeIsReadOnlyFromARegularFileAndOnlyItsStart) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& readme);
        bool windowed;
        int16_t roundTimer;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { mkfifo(p.c_str(), 0644); }, true, 0},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         true, 0},
        {"100 GiB after its first line",
         [](const std::filesystem::path& p) {
             std::ofstream(p) << "1,1\n";
             std::filesystem::resize_file(p, uint64_t(100) << 30);
         },
         false, 15000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        c.make(game.Path() / "readme.txt");
        ExpectStartWith(c.windowed, c.roundTimer);
    }
}

TEST(SettingsLine, ParsesTwoNumbersSeparatedByAComma) {
    EXPECT_TRUE(ParseSettingsLine("1,0").fullScreen);
    EXPECT_FALSE(ParseSettingsLine("1,0").noTimeLimit);
    EXPECT_TRUE(ParseSettingsLine(" 0, 1 ").noTimeLimit);
    EXPECT_FALSE(ParseSettingsLine("0;1").noTimeLimit);
    EXPECT_FALSE(ParseSettingsLine("x,1").fullScreen);
}

}  // namespace
