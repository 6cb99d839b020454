// The options' settings file: what a whole, a damaged and a partial file give, the real file on
// disk (missing, not a regular file, too large, in a folder that cannot be written), where it
// lives, and how the player's choices sit over readme.txt's line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fighters/state.h"
#include "options/options.h"
#include "options/settings_file.h"
#include "shell/entry.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// A throw-away folder for the real file tests.
class SettingsFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        folder_ = fs::temp_directory_path() /
                  ("skyduel-options-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder_, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path folder_;
};

std::vector<int> SkippedLines(const ParsedSettingsIni& parsed) {
    std::vector<int> lines;
    for (const SkippedLine& skipped : parsed.skipped) lines.push_back(skipped.line);
    return lines;
}

// Every setting changed from the game's own, as a player could set them in the screen.
Options ChangedOptions() {
    Options o;
    o.musicVolume = 30;
    o.effectsVolume = 0;
    o.fullScreen = true;
    o.noTimeLimit = true;
    o.integerScale = true;
    o.look = Look::Painted;
    // The sides' jump keys swapped, and 1P's up without its keypad key.
    o.keys.keys[0][kControlJump][0] = GameKey::F;
    o.keys.keys[1][kControlJump][0] = GameKey::Z;
    o.keys.keys[0][kControlUp][1] = GameKey::None;
    o.pads[1] = {{2, 3, 4, 8}};
    return o;
}

TEST(SettingsIni, WhatTheGameWritesReadsBackTheSame) {
    for (const Options& options : {Options{}, ChangedOptions()}) {
        const std::string text = SettingsIniText(options);
        const ParsedSettingsIni parsed = ParseSettingsIni(text);
        EXPECT_TRUE(parsed.skipped.empty()) << text;
        EXPECT_EQ(parsed.options, options) << text;
    }
    // Only what the player set over readme.txt is written.
    const std::string plain = SettingsIniText(Options{});
    EXPECT_EQ(plain.find("full_screen ="), std::string::npos);
    EXPECT_EQ(plain.find("time_limit ="), std::string::npos);
    EXPECT_NE(SettingsIniText(ChangedOptions()).find("time_limit = off"), std::string::npos);
}

TEST(SettingsIni, ADamagedFileKeepsEveryLineItCanRead) {
    const std::string text =
        "music = 5\n"                      // 1: before any section
        "[sound\n"                         // 2: no closing bracket
        "[Sound]\n"                        // 3: letter case does not matter
        "music = 101\n"                    // 4: out of range
        "effects = 40\n"                   // 5: kept
        "music = 7 # quieter\n"            // 6: kept, the comment dropped
        "music = 8\n"                      // 7: set already
        "volume = 3\n"                     // 8: unknown setting
        "[display]\n"                      // 9
        "full_screen = maybe\n"            // 10: neither on nor off
        "integer_scale = yes\n"            // 11: kept
        "[keyboard 1]\n"                   // 12
        "jump = Nope\n"                    // 13: no such key
        "boost = Enter\n"                  // 14: Enter pauses
        "special = V\n"                    // 15: kept
        "fourth = A, S, D\n"               // 16: three keys
        "[moon]\n"                         // 17: unknown section
        "x = 1\n"                          // 18: in it
        "\x89PNG\r\n"                      // 19: garbage
        "[joypad 1]\n"                     // 20
        "up = A\n"                         // 21: pads move with their stick
        "jump = Start\n"                   // 22: Start pauses
        "special = RB\n"                   // 23: kept
        + std::string(300, 'x') +          // 24: too long
        "\n[battle]\ntime_limit = off\n";  // 25, 26: kept
    const ParsedSettingsIni parsed = ParseSettingsIni(text);
    EXPECT_EQ(SkippedLines(parsed),
              (std::vector<int>{1, 2, 4, 7, 8, 10, 13, 14, 16, 17, 18, 19, 21, 22, 24}));
    const Options& o = parsed.options;
    EXPECT_EQ(o.musicVolume, 7);
    EXPECT_EQ(o.effectsVolume, 40);
    EXPECT_FALSE(o.fullScreen.has_value());
    EXPECT_TRUE(o.integerScale);
    EXPECT_EQ(o.noTimeLimit, std::optional<bool>(true));
    // The lines skipped leave the game's own keys; the one read changes its control.
    Options expected;
    expected.keys.keys[0][kControlSpecial][0] = GameKey::V;
    EXPECT_EQ(o.keys, expected.keys);
    EXPECT_EQ(o.pads[0], (PadBinding{{3, 7, 2, 8}}));
    // Each reason names what is wrong.
    EXPECT_NE(parsed.skipped[1].why.find("']'"), std::string::npos);
    EXPECT_NE(parsed.skipped[3].why.find("line 6"), std::string::npos);
    EXPECT_NE(parsed.skipped[7].why.find("Enter pauses"), std::string::npos);
}

// The look is one of two words, in any letter case; any other keeps the classic look.
TEST(SettingsIni, TheLookIsClassicOrPainted) {
    const struct {
        const char* text;
        Look look;
        bool skipped;
    } cases[] = {
        {"[display]\nlook = painted\n", Look::Painted, false},
        {"[display]\nlook = Painted\n", Look::Painted, false},
        {"[display]\nlook = classic\n", Look::Classic, false},
        {"[display]\nlook = fancy\n", Look::Classic, true},
        {"[battle]\nlook = painted\n", Look::Classic, true},  // not a battle setting
    };
    for (const auto& c : cases) {
        const ParsedSettingsIni parsed = ParseSettingsIni(c.text);
        EXPECT_EQ(parsed.options.look, c.look) << c.text;
        EXPECT_EQ(parsed.skipped.size(), c.skipped ? 1u : 0u) << c.text;
    }
    EXPECT_NE(SettingsIniText(Options{}).find("look = classic"), std::string::npos);
}

// A file the player edited and saved with a byte-order mark and Windows line ends reads as the
// same settings, its first section included.
TEST(SettingsIni, AByteOrderMarkAndWindowsLineEndsChangeNothing) {
    const ParsedSettingsIni parsed =
        ParseSettingsIni("\xEF\xBB\xBF[sound]\r\nmusic = 30\r\n[keyboard 2]\r\njump = P\r\n");
    EXPECT_TRUE(parsed.skipped.empty());
    EXPECT_EQ(parsed.options.musicVolume, 30);
    EXPECT_EQ(parsed.options.keys.keys[1][kControlJump][0], GameKey::P);
}

TEST(SettingsIni, AKeyIsBoundOnceAndLaterLinesCannotTakeIt) {
    struct Case {
        const char* text;
        std::vector<int> skipped;
        GameKey jump0, jump1;  // the sides' jump keys that result
    };
    const Case cases[] = {
        // Swapped in both lines: each side gives its key up, so both are taken.
        {"[keyboard 1]\njump = F\n[keyboard 2]\njump = Z\n", {}, GameKey::F, GameKey::Z},
        // 2P's F stays (its line is not there), so 1P cannot take it and keeps Z.
        {"[keyboard 1]\njump = F\n", {2}, GameKey::Z, GameKey::F},
        // The same key for both: the first line has it, the second keeps nothing of its own (F
        // is free again, so 2P gets its own key back).
        {"[keyboard 1]\njump = P\n[keyboard 2]\njump = P\n", {4}, GameKey::P, GameKey::F},
        // A key of another control of the same side.
        {"[keyboard 2]\njump = G\n", {2}, GameKey::Z, GameKey::F},
        // Lower case names and a deliberate none.
        {"[keyboard 2]\njump = none\n[keyboard 1]\njump = f\n", {}, GameKey::F, GameKey::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedSettingsIni parsed = ParseSettingsIni(c.text);
        EXPECT_EQ(SkippedLines(parsed), c.skipped);
        EXPECT_EQ(parsed.options.keys.keys[0][kControlJump][0], c.jump0);
        EXPECT_EQ(parsed.options.keys.keys[1][kControlJump][0], c.jump1);
    }
    // A joypad's button plays one control.
    const ParsedSettingsIni pads =
        ParseSettingsIni("[joypad 2]\njump = B\nboost = A\nspecial = A\n");
    EXPECT_EQ(SkippedLines(pads), (std::vector<int>{4}));
    EXPECT_EQ(pads.options.pads[1], (PadBinding{{7, 3, 4, 8}}));
}

TEST(SettingsIni, PadButtonOrderLightsTheBoundButtonsAndKeepsEveryButton) {
    // Jump on the right shoulder (button 2): it lights button 3's bit, and A (button 3) takes
    // the place the shoulder left.
    EXPECT_EQ(PadButtonOrderOf({{2, 7, 4, 8}}), (PadButtonOrder{{1, 3, 2, 4, 5, 6, 7, 8, 9, 10}}));
    // Jump and boost swapped: A lights boost's 7, B lights jump's 3.
    EXPECT_EQ(PadButtonOrderOf({{7, 3, 4, 8}}), (PadButtonOrder{{1, 2, 7, 4, 5, 6, 3, 8, 9, 10}}));
    // All four moved to the shoulders and triggers; A, B, X, Y take their places.
    EXPECT_EQ(PadButtonOrderOf({{1, 2, 5, 6}}), (PadButtonOrder{{3, 7, 1, 5, 4, 8, 2, 6, 9, 10}}));
    EXPECT_EQ(PadButtonOrderOf(kDefaultPadBinding), kUnchangedPadButtons);
}

TEST_F(SettingsFolder, LoadingRealFiles) {
    // Missing: the game's own options, and not a word.
    Options options = ChangedOptions();
    std::string report;
    LoadSettingsFile((folder_ / "none.ini").string(), options, report);
    EXPECT_EQ(options, ChangedOptions());
    EXPECT_EQ(report, "");

    // Partly wrong: the good lines count, the bad one is named with its line.
    const std::string path = Write("partial.ini", "[sound]\nmusic = 20\neffects = loud\n");
    LoadSettingsFile(path, options, report);
    EXPECT_EQ(options.musicVolume, 20);
    EXPECT_EQ(options.effectsVolume, 100);
    EXPECT_EQ(options.keys, kDefaultKeyboardBindings);
    EXPECT_EQ(report, path + ":3: effects must be a whole number from 0 to 100; line skipped\n");

    // A folder, a named pipe (read without waiting for a writer) and an oversized file are
    // refused whole.
    fs::create_directory(folder_ / "folder.ini");
    ASSERT_EQ(mkfifo((folder_ / "pipe.ini").c_str(), 0600), 0);
    Write("large.ini", "[sound]\nmusic = 10\n" + std::string(kMaxSettingsFileBytes, '#'));
    for (const char* name : {"folder.ini", "pipe.ini", "large.ini"}) {
        SCOPED_TRACE(name);
        Options untouched;
        report.clear();
        LoadSettingsFile((folder_ / name).string(), untouched, report);
        EXPECT_EQ(untouched, Options{});
        EXPECT_NE(report.find("not read"), std::string::npos) << report;
    }
}

TEST_F(SettingsFolder, SavingMakesTheFoldersAndReplacesTheFileWhole) {
    const fs::path path = folder_ / "config" / "skyduel" / "settings.ini";
    std::string error;
    ASSERT_TRUE(SaveSettingsFile(path.string(), ChangedOptions(), error)) << error;
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    Options loaded;
    std::string report;
    LoadSettingsFile(path.string(), loaded, report);
    EXPECT_EQ(loaded, ChangedOptions());
    EXPECT_EQ(report, "");
    // Written again: the file is replaced, and no temporary file stays beside it.
    ASSERT_TRUE(SaveSettingsFile(path.string(), Options{}, error)) << error;
    EXPECT_EQ(Read(path), SettingsIniText(Options{}));
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(SettingsFolder, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    // A file where the folder should be stops even a program run by root.
    Write("config", "not a folder");
    std::string error;
    EXPECT_FALSE(
        SaveSettingsFile((folder_ / "config" / "settings.ini").string(), Options{}, error));
    EXPECT_NE(error.find("config"), std::string::npos) << error;

    // A folder without write permission (root may write anyway: then only the content counts).
    const fs::path locked = folder_ / "locked";
    fs::create_directory(locked);
    const std::string old = "[sound]\nmusic = 10\n";
    std::ofstream(locked / "settings.ini") << old;
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const bool saved =
        SaveSettingsFile((locked / "settings.ini").string(), ChangedOptions(), error);
    if (geteuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(Read(locked / "settings.ini"), old);
        EXPECT_NE(error.find("locked"), std::string::npos) << error;
    }
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

TEST(SettingsIni, TheFileLivesInTheConfigFolder) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string config = savedConfig ? savedConfig : "";
    const std::string home = savedHome ? savedHome : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(SettingsFilePath(), "/tmp/cfg/skyduel/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: not used
    EXPECT_EQ(SettingsFilePath(), "/home/player/.config/skyduel/settings.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), "/home/player/.config/skyduel/settings.ini");
    unsetenv("HOME");
    EXPECT_EQ(SettingsFilePath(), "");
    savedConfig ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

class PlayerSettingsTest : public GameTest {};

TEST_F(PlayerSettingsTest, ThePlayersChoiceCountsOverReadmeOnlyWhereSet) {
    struct Case {
        const char* line;
        std::optional<bool> fullScreen, noTimeLimit;
        uint8_t fullScreenSetting, noTimeLimitSetting;
        int16_t roundTimer;
    };
    const Case cases[] = {
        {"1,1", std::nullopt, std::nullopt, 1, 1, kNoTimeLimit},
        {"1,1", std::nullopt, false, 1, 0, 0},
        {"0,0", true, std::nullopt, 1, 0, 0},
        {"0,0", false, true, 0, 1, kNoTimeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OverrideSettingsLine(c.line);
        SetPlayerSettings({.fullScreen = c.fullScreen, .noTimeLimit = c.noTimeLimit});
        ReadTitleSettings();
        EXPECT_EQ(fullScreenSetting, c.fullScreenSetting);
        EXPECT_EQ(noTimeLimitSetting, c.noTimeLimitSetting);
        EXPECT_EQ(roundTimer, c.roundTimer);
    }
    SetPlayerSettings({});
}

}  // namespace
