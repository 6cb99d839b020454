// The options of the skyduel program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"

namespace {

TEST(CommandLine, OptionsSetWhatTheyName) {
    struct Case {
        std::vector<std::string> arguments;
        bool integerScale, vsync, showHelp;
        const char* dataFolder;
    };
    const Case cases[] = {
        {{}, false, true, false, ""},
        {{"--integer-scale"}, true, true, false, ""},
        {{"--no-vsync"}, false, false, false, ""},
        {{"--no-vsync", "--integer-scale"}, true, false, false, ""},
        {{"--data", "/games/sky duel"}, false, true, false, "/games/sky duel"},
        {{"--data=/games/skyduel", "--integer-scale"}, true, true, false, "/games/skyduel"},
        {{"--help"}, false, true, true, ""},
        {{"-h"}, false, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.integerScale, c.integerScale);
        EXPECT_EQ(parsed.options.vsync, c.vsync);
        EXPECT_EQ(parsed.options.showHelp, c.showHelp);
        EXPECT_EQ(parsed.options.dataFolder, c.dataFolder);
    }
}

TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"integer-scale"}, "unknown option 'integer-scale'"},
        {{"--data"}, "--data needs a FOLDER"},
        {{"--data="}, "--data needs a FOLDER"},
        {{"--no-vsync=yes"}, "--no-vsync takes no value"},
        {{"--integer-scale", "--bogus"}, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(ParseCommandLine(c.arguments).error, c.error);
    }
}

TEST(CommandLine, RecordTakesAFileOrStandsLast) {
    struct Case {
        std::vector<std::string> arguments;
        bool record;
        const char* recordFile;
        bool overwrite;
        const char* replayFile;
    };
    const Case cases[] = {
        {{}, false, "", false, ""},
        {{"--record", "game.txt"}, true, "game.txt", false, ""},
        {{"--record=game.txt", "--no-vsync"}, true, "game.txt", false, ""},
        // Last on the line without a name: a new file in the replays folder.
        {{"--record"}, true, "", false, ""},
        {{"--no-vsync", "--record"}, true, "", false, ""},
        {{"--record", "./--help"}, true, "./--help", false, ""},
        {{"--record", "old.txt", "--record-overwrite"}, true, "old.txt", true, ""},
        {{"--replay", "game.txt"}, false, "", false, "game.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.record, c.record);
        EXPECT_EQ(parsed.options.recordFile, c.recordFile);
        EXPECT_EQ(parsed.options.recordOverwrite, c.overwrite);
        EXPECT_EQ(parsed.options.replayFile, c.replayFile);
    }
}

TEST(CommandLine, ValuesThatLookLikeOptionsAndSecondValuesAreRefused) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"--record", "--help"},
         "--record needs a FILE, not '--help' (a name that starts with '-' is written ./--help; "
         "--record last on the line uses the usual folder)"},
        {{"--record", "--no-vsync"},
         "--record needs a FILE, not '--no-vsync' (a name that starts with '-' is written "
         "./--no-vsync; --record last on the line uses the usual folder)"},
        {{"--data", "-x"},
         "--data needs a FOLDER, not '-x' (a name that starts with '-' is "
         "written ./-x)"},
        {{"--record=--help"},
         "--record needs a FILE, not '--help' (a name that starts with '-' is written ./--help; "
         "--record last on the line uses the usual folder)"},
        {{"--record="}, "--record needs a FILE"},
        {{"--record", "a.txt", "--record", "b.txt"}, "--record is given twice"},
        {{"--record", "a.txt", "--record"}, "--record is given twice"},
        {{"--data", "A", "--data=B"}, "--data is given twice"},
        {{"--replay"}, "--replay needs a FILE"},
        {{"--record-overwrite"}, "--record-overwrite goes with --record FILE"},
        {{"--record-overwrite", "--record"}, "--record-overwrite goes with --record FILE"},
        {{"--replay", "a.txt", "--record", "b.txt"},
         "--record and --replay cannot be used together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(ParseCommandLine(c.arguments).error, c.error);
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    std::string help = CommandLineHelp();
    for (const char* option : {"--integer-scale", "--no-vsync", "--data FOLDER", "--record [FILE]",
                               "--record-overwrite", "--replay FILE", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
