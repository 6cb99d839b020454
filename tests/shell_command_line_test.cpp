// The options of the skyduel program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"

namespace {

// Every row checks all three flags and the folder, so an option that also changed a setting it
// does not name would fail here.
TEST(CommandLine, OptionsSetWhatTheyName) {
    struct Case {
        std::vector<std::string> arguments;
        bool integerScale, vsync, showHelp;
        const char* dataFolder;
    };
    // The empty row pins the defaults: vsync on, the other flags off, no folder. The folder may
    // follow as its own argument, spaces kept, or after an equals sign.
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
        // An empty error string means the arguments were accepted.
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
    // An empty value after "--data=" counts as a missing one, and a valid option ahead of a bad
    // one does not hide the mistake.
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
        // Only the message is compared; what the options hold after an error is left open.
        EXPECT_EQ(ParseCommandLine(c.arguments).error, c.error);
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    std::string help = CommandLineHelp();
    // This list is kept by hand, so a new option must be added here to be checked.
    for (const char* option : {"--integer-scale", "--no-vsync", "--data FOLDER", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
