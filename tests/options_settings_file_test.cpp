// The options' settings file: what a whole, a damaged and a partial file give, what a save keeps
// of the file it replaces, the real file on disk (missing, not a regular file, too large, in a
// folder that cannot be written, behind a link, under a file size limit, with the leftovers of
// saves that died), where it lives, and how the player's choices sit over readme.txt's line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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
    // And no section is written with nothing in it.
    EXPECT_EQ(plain.find("[battle]"), std::string::npos);
    EXPECT_NE(SettingsIniText(ChangedOptions()).find("time_limit = off"), std::string::npos);
}

// The game's own sections as a new file writes them with the game's own layout.
constexpr const char* kOwnKeyboard2 =
    "[keyboard 2]\nup = I\ndown = K\nleft = J\nright = L\njump = F\nboost = G\nspecial = H\n"
    "fourth = T\n";
constexpr const char* kOwnJoypads =
    "[joypad 1]\njump = A\nboost = B\nspecial = X\nfourth = Y\n\n"
    "[joypad 2]\njump = A\nboost = B\nspecial = X\nfourth = Y\n";

TEST(SettingsIni, ASaveKeepsEverythingTheGameDoesNotWrite) {
    const std::string old =
        "# my own notes on the keys\n"
        "[Sound]\n"
        "music = 40 # quieter at night\n"
        "loudness = 11\n"
        "[future]\n"
        "shiny = yes\n"
        "\n"
        "[battle]\n"
        "[keyboard 1]\n"
        "jump = P\n"
        "jump = Q\n";
    Options options = ParseSettingsIni(old).options;
    options.musicVolume = 30;
    // The comments, the unknown setting and the unknown section stay where they were; the
    // player's music line takes the new value and keeps its comment; the second jump line,
    // which the game skipped, goes; what the file lacked follows the last line of its section
    // or, for a section it lacked, comes at the end; the battle section has nothing in it and
    // goes.
    const std::string expected = std::string(
                                     "# my own notes on the keys\n"
                                     "[Sound]\n"
                                     "music = 30 # quieter at night\n"
                                     "loudness = 11\n"
                                     "effects = 100\n"
                                     "[future]\n"
                                     "shiny = yes\n"
                                     "\n"
                                     "[keyboard 1]\n"
                                     "jump = P\n"
                                     "up = Up, Keypad8\n"
                                     "down = Down, Keypad2\n"
                                     "left = Left, Keypad4\n"
                                     "right = Right, Keypad6\n"
                                     "boost = X\n"
                                     "special = C\n"
                                     "fourth = LShift\n"
                                     "\n"
                                     "[display]\n"
                                     "integer_scale = off\n"
                                     "look = classic\n"
                                     "\n") +
                                 kOwnKeyboard2 + "\n" + kOwnJoypads;
    EXPECT_EQ(SettingsIniText(options, old), expected);
}

TEST(SettingsIni, ASaveReplacesOnlyTheGamesOwnLines) {
    struct Case {
        const char* old;
        std::optional<bool> noTimeLimit;
        const char* expectedStart;  // what the new text starts with
    };
    const Case cases[] = {
        // The time limit left to readme.txt again: its line goes, and its section with it,
        // blank lines and all...
        {"[battle]\ntime_limit = off\n\n[sound]\nmusic = 100\neffects = 100\n", std::nullopt,
         "[sound]\nmusic = 100\neffects = 100\n\n[display]\n"},
        // ...unless the player wrote something of their own there.
        {"[battle]\n# no limit on Sundays\ntime_limit = off\n", std::nullopt,
         "[battle]\n# no limit on Sundays\n\n[sound]\n"},
        // Set now: into the section the file has, after its last line.
        {"[battle]\n# no limit on Sundays\n\n[sound]\n", false,
         "[battle]\n# no limit on Sundays\ntime_limit = on\n\n[sound]\nmusic = 100\n"},
        // Windows line ends stay Windows line ends.
        {"[sound]\r\nmusic = 5\r\n", std::nullopt,
         "[sound]\r\nmusic = 100\r\neffects = 100\r\n\r\n[display]\r\n"},
        // A section header the reader does not take (and the setting under it, which belongs
        // to the section before) stays as it was; the byte-order mark too.
        {"\xEF\xBB\xBF[sound\nmusic = 5\n", std::nullopt,
         "\xEF\xBB\xBF[sound\nmusic = 5\n\n[sound]\nmusic = 100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        Options options;
        options.noTimeLimit = c.noTimeLimit;
        const std::string text = SettingsIniText(options, c.old);
        EXPECT_EQ(text.substr(0, std::string(c.expectedStart).size()), c.expectedStart) << text;
        const ParsedSettingsIni again = ParseSettingsIni(text);
        EXPECT_EQ(again.options, options) << text;
    }
}

// Whatever the file held, the text saved over it reads back as the options saved, and every
// line the game does not own is still in it.
TEST(SettingsIni, WhatASaveWritesOverAnyFileReadsBackAsTheOptions) {
    const std::string damaged =
        "music = 5\n[sound\n[Sound]\nmusic = 101\neffects = 40\nmusic = 7 # quieter\n"
        "[display]\nfull_screen = maybe\n[keyboard 1]\njump = Nope\nspecial = V\n[moon]\n"
        "x = 1\n\x89PNG\r\n[joypad 1]\nspecial = RB\n" +
        std::string(300, 'x') + "\n[keyboard 2]\njump = Z\n";
    for (const Options& options : {Options{}, ChangedOptions()}) {
        const std::string text = SettingsIniText(options, damaged);
        EXPECT_EQ(ParseSettingsIni(text).options, options) << text;
        for (const char* kept :
             {"music = 5\n", "[sound\n", "[moon]\nx = 1\n\x89PNG\r\n", "# quieter"}) {
            EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
        }
        EXPECT_NE(text.find(std::string(300, 'x')), std::string::npos);
    }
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

TEST(SettingsIni, SpectatorsAreTurnedAwayOnlyWhenThePlayerSaysSo) {
    const struct {
        const char* text;
        bool refuse;
        bool skipped;
    } cases[] = {
        {"[battle]\nspectators = off\n", true, false},
        {"[battle]\nspectators = OFF\n", true, false},
        {"[battle]\nspectators = on\n", false, false},
        {"[battle]\nspectators = few\n", false, true},
        {"[display]\nspectators = off\n", false, true},  // not a display setting
    };
    for (const auto& c : cases) {
        const ParsedSettingsIni parsed = ParseSettingsIni(c.text);
        EXPECT_EQ(parsed.options.refuseSpectators, c.refuse) << c.text;
        EXPECT_EQ(parsed.skipped.size(), c.skipped ? 1u : 0u) << c.text;
    }
    // Written back once the player turned them away, and then only.
    Options refusing;
    refusing.refuseSpectators = true;
    const std::string text = SettingsIniText(refusing);
    EXPECT_NE(text.find("[battle]\nspectators = off"), std::string::npos) << text;
    EXPECT_EQ(ParseSettingsIni(text).options, refusing);
    EXPECT_EQ(SettingsIniText(Options{}).find("spectators"), std::string::npos);
}

TEST(SettingsIni, OnlineSettingsCountOnlyWhereThePlayerWroteThem) {
    const struct {
        const char* text;
        std::optional<std::string> lobby;
        std::optional<int> punchTtl;
        std::optional<bool> portMapping;
        size_t skipped;
    } cases[] = {
        {"[online]\nlobby = lobby.example.org:7651\n", "lobby.example.org:7651", {}, {}, 0},
        {"[online]\nlobby = [2001:db8::5]:7651\npunch_ttl = 3\n", "[2001:db8::5]:7651", 3, {}, 0},
        {"[online]\nlobby = none\nport_mapping = off\n", "", {}, false, 0},
        {"[online]\nlobby = lobby.example.org\n", {}, {}, {}, 1},  // no port
        {"[online]\nlobby = a;rm -rf:7651\n", {}, {}, {}, 1},      // not a name
        {"[online]\nlobby = host:70000\n", {}, {}, {}, 1},
        {"[online]\npunch_ttl = 0\npunch_ttl = 65\n", {}, {}, {}, 2},
        {"[online]\nport_mapping = sometimes\n", {}, {}, {}, 1},
        {"[battle]\nlobby = host:1\n", {}, {}, {}, 1},  // not a battle setting
    };
    for (const auto& c : cases) {
        const ParsedSettingsIni parsed = ParseSettingsIni(c.text);
        EXPECT_EQ(parsed.options.lobby, c.lobby) << c.text;
        EXPECT_EQ(parsed.options.punchTtl, c.punchTtl) << c.text;
        EXPECT_EQ(parsed.options.portMapping, c.portMapping) << c.text;
        EXPECT_EQ(parsed.skipped.size(), c.skipped) << c.text;
    }
    // Written back as set, and read again the same; a player who set none gets no [online].
    Options set;
    set.lobby = "";
    set.punchTtl = 3;
    set.portMapping = false;
    const std::string text = SettingsIniText(set);
    EXPECT_NE(text.find("[online]\nlobby = none\npunch_ttl = 3\nport_mapping = off"),
              std::string::npos)
        << text;
    EXPECT_EQ(ParseSettingsIni(text).options, set);
    EXPECT_EQ(SettingsIniText(Options{}).find("online"), std::string::npos);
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

// A settings file behind a link is saved where the link leads, the link kept and the file's
// mode with it; a link to a file that holds no settings (the player's notes) is left alone.
TEST_F(SettingsFolder, ALinkIsFollowedButNeverOntoAFileOfNoSettings) {
    const fs::path link = folder_ / "config" / "settings.ini";
    fs::create_directories(link.parent_path());
    const std::string notes = "Buy milk.\nThe code of the bike lock is 4711.\n[1] the library\n";
    const std::string notesPath = Write("notes.txt", notes);
    fs::permissions(notesPath, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(notesPath, link);
    std::string error;
    EXPECT_FALSE(SaveSettingsFile(link.string(), ChangedOptions(), error));
    EXPECT_NE(error.find(notesPath + " holds no settings"), std::string::npos) << error;
    EXPECT_EQ(Read(notesPath), notes);
    EXPECT_EQ(fs::status(notesPath).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);

    // A private settings file of the player's own, kept in a dotfiles folder.
    const std::string dotfile = Write("dotfile.ini", "# mine\n[sound]\nmusic = 10\n");
    fs::permissions(dotfile, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(link);
    fs::create_symlink(dotfile, link);
    ASSERT_TRUE(SaveSettingsFile(link.string(), ChangedOptions(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(dotfile).rfind("# mine\n[sound]\nmusic = 30\neffects = 0\n", 0), 0u)
        << Read(dotfile);
    EXPECT_EQ(fs::status(dotfile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // An empty file, or one of blank lines, holds nothing to lose.
    for (const char* empty : {"", "\n\n  \n"}) {
        const std::string path = Write("empty.ini", empty);
        EXPECT_TRUE(SaveSettingsFile(path, Options{}, error)) << error;
        EXPECT_EQ(Read(path), SettingsIniText(Options{}));
    }
}

// A save that dies halfway (killed, the machine off) leaves its temporary file; the next save
// (and the next start) removes those of its own name that no running save holds, and nothing
// else.
TEST_F(SettingsFolder, StaleTemporaryFilesOfASaveAreRemoved) {
    const fs::path folder = folder_ / "skyduel";
    fs::create_directories(folder);
    const fs::path path = folder / "settings.ini";
    Write("skyduel/.settings.ini.a1B2c3", "[sound]\nmusic = 1");  // a save killed halfway
    Write("skyduel/.settings.ini.Zz9999", "");
    Write("skyduel/.settings.ini.held12", "[sound]\n");  // a save still running
    const int held = open((folder / ".settings.ini.held12").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Not the save's: another name, a folder, a link (and what it leads to).
    Write("skyduel/.settings.ini.toolong7", "");
    Write("skyduel/settings.ini.abcdef", "");
    Write("skyduel/notes.txt", "mine");
    fs::create_directory(folder / ".settings.ini.Folder");
    fs::create_symlink(folder / "notes.txt", folder / ".settings.ini.Link12");
    const std::vector<std::string> kept = {".settings.ini.held12", ".settings.ini.toolong7",
                                           "settings.ini.abcdef",  "notes.txt",
                                           ".settings.ini.Folder", ".settings.ini.Link12"};
    const auto names = [&folder] {
        std::vector<std::string> there;
        for (const auto& entry : fs::directory_iterator(folder)) {
            there.push_back(entry.path().filename().string());
        }
        std::sort(there.begin(), there.end());
        return there;
    };
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    RemoveStaleSaves(path.string());
    EXPECT_EQ(names(), expected);
    close(held);
    // Its save has ended without finishing: the next save takes it away too.
    std::string error;
    ASSERT_TRUE(SaveSettingsFile(path.string(), Options{}, error)) << error;
    expected.push_back("settings.ini");
    std::erase(expected, ".settings.ini.held12");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(Read(folder / "notes.txt"), "mine");
}

// A file size limit (ulimit -f) smaller than the settings: the save fails as on a full disk,
// the old file stays whole and no temporary file is left. In a child process, which ignores
// SIGXFSZ as the game does.
TEST_F(SettingsFolder, AFileSizeLimitKeepsTheOldFile) {
    const std::string old = "[sound]\nmusic = 10\n";
    const std::string path = Write("settings.ini", old);
    const std::string said = (folder_ / "said.txt").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool saved = SaveSettingsFile(path, ChangedOptions(), error);
        std::ofstream(said) << error;
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(Read(said).find("File too large"), std::string::npos) << Read(said);
    EXPECT_EQ(Read(path), old);
    fs::remove(said);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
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
