// The options of the skyduel program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/command_line.h"

namespace {

// Feeds argument lists to ParseCommandLine and compares the error text and the options it returns
// with tables of expected values, then checks the text that CommandLineHelp builds. An empty error
// means the list was accepted; a refused list is matched on its whole message, so rewording one in
// the parser fails here. The lists carry no program name: their first word is already an argument.
// Each row is parsed by a call of its own and nothing is kept between tests, so rows and tests can
// be reordered freely.
TEST(CommandLine, OptionsSetWhatTheyName) {
    struct Case {
        std::vector<std::string> arguments;
        bool integerScale, vsync, showHelp;
        const char* dataFolder;
    };
    // The empty list pins the defaults: vsync starts on, everything else off or empty. Setting one
    // option must leave the others alone, so "--no-vsync" with "--integer-scale" changes both
    // flags. A space inside "/games/sky duel" survives because each element is one whole word.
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
        // All rows share the expectations below, so the trace adds the argument list to tell which
        // row failed.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.integerScale, c.integerScale);
        EXPECT_EQ(parsed.options.vsync, c.vsync);
        EXPECT_EQ(parsed.options.showHelp, c.showHelp);
        EXPECT_EQ(parsed.options.dataFolder, c.dataFolder);
    }
}

// Every mistake is refused with what is wrong, before anything is opened or recorded.
TEST(CommandLine, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> arguments;
        // The complete message, or "" where the combination is allowed.
        const char* error;
    };
    // The attached form is stricter than the separate one. "--record=" is refused although a bare
    // "--record" is fine, and "--record=--help" is refused although "--record", "--help" is read
    // as two options. "--record-overwrite" wants a named file, so adding a bare "--record" does
    // not satisfy it. Conflicts are reported the same way in either order, as the two rows with
    // --host and --join show.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"integer-scale"}, "unknown option 'integer-scale'"},
        {{"--data"}, "--data needs a FOLDER"},
        {{"--data="}, "--data needs a FOLDER"},
        {{"--no-vsync=yes"}, "--no-vsync takes no value"},
        {{"--integer-scale", "--bogus"}, "unknown option '--bogus'"},
        // A value that looks like an option, a value given twice, options that do not go together.
        {{"--data", "--help"},
         "--data needs a FOLDER, not '--help' (a name that starts with '-' is written ./--help)"},
        {{"--replay", "-x"},
         "--replay needs a FILE, not '-x' (a name that starts with '-' is written ./-x)"},
        {{"--record=--help"},
         "--record needs a FILE, not '--help' (a name that starts with '-' is written ./--help)"},
        {{"--record="}, "--record needs a FILE"},
        {{"--record", "a.txt", "--record", "b.txt"}, "--record is given twice"},
        {{"--record", "a.txt", "--record"}, "--record is given twice"},
        {{"--data", "A", "--data=B"}, "--data is given twice"},
        {{"--replay"}, "--replay needs a FILE"},
        {{"--record-overwrite"}, "--record-overwrite goes with --record FILE"},
        {{"--record-overwrite", "--record"}, "--record-overwrite goes with --record FILE"},
        {{"--replay", "a.txt", "--record", "b.txt"},
         "--record and --replay cannot be used together"},
        {{"--replay", "a.txt", "--host"}, "--replay plays a recording alone, not online"},
        {{"--host", "--join", "a"}, "--host and --join cannot be used together"},
        {{"--join", "a", "--host", "7651"}, "--host and --join cannot be used together"},
        {{"--bind", "127.0.0.1"}, "--bind goes with --host"},
        {{"--join", "a", "--bind", "127.0.0.1"}, "--bind goes with --host"},
        {{"--input-delay", "3"}, ""},  // for the online screen's games
        {{"--input-delay", "3", "--record", "r.txt"},
         "--input-delay goes with --host, --join or the online screen"},
        {{"--watch", "a", "--host"}, "--watch cannot be used with --host or --join"},
        {{"--join", "b", "--watch", "a"}, "--watch cannot be used with --host or --join"},
        {{"--watch", "a", "--input-delay", "3"},
         "--input-delay goes with --host, --join or the online screen"},
        {{"--watch", "a", "--replay", "r.txt"}, "--replay plays a recording alone, not online"},
        {{"--watch", "a", "--record", "w.txt"}, ""},
        {{"--watch-code", "K7QM2X", "--record", "w.txt"}, ""},
        {{"--watch-code", "K7QM2X", "--watch", "a"},
         "--watch-code watches alone: not with --watch, --host, --join or --replay"},
        {{"--host", "--watch-code", "K7QM2X"},
         "--watch-code watches alone: not with --watch, --host, --join or --replay"},
        {{"--watch-code"}, "--watch-code needs a CODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        // Only the error is compared, so these rows fix nothing about what the options hold after
        // a refusal.
        EXPECT_EQ(ParseCommandLine(c.arguments).error, c.error);
    }
}

// A word that starts with '-' is always an option: --record and --host then stand without
// their value, and an option that needs one refuses it.
TEST(CommandLine, AnOptionalValueIsTheNextWordUnlessThatIsAnOption) {
    struct Case {
        std::vector<std::string> arguments;
        // Kept apart from the file name, because true with an empty recordFile is a valid result:
        // recording was asked for without naming a file.
        bool record;
        const char* recordFile;
        bool overwrite;
        const char* replayFile;
        // Compared as text. It is empty without --host and also when --host stands alone.
        const char* port;
        bool showHelp;
    };
    // The first character of the next word decides. In "--host", "7651" the word starts with a
    // digit and becomes the port; in "--host", "--record" the port stays empty and the second word
    // still switches recording on. "./--help" starts with a dot, so it is taken as a file name.
    const Case cases[] = {
        {{}, false, "", false, "", "", false},
        {{"--record", "game.txt"}, true, "game.txt", false, "", "", false},
        {{"--record=game.txt", "--no-vsync"}, true, "game.txt", false, "", "", false},
        // Without a name: a new file in the replays folder.
        {{"--record"}, true, "", false, "", "", false},
        {{"--record", "--no-vsync"}, true, "", false, "", "", false},
        // Not a file called "--help": the list of options, and nothing recorded.
        {{"--record", "--help"}, true, "", false, "", "", true},
        {{"--record", "./--help"}, true, "./--help", false, "", "", false},
        {{"--record", "old.txt", "--record-overwrite"}, true, "old.txt", true, "", "", false},
        {{"--replay", "game.txt"}, false, "", false, "game.txt", "", false},
        {{"--host", "--record"}, true, "", false, "", "", false},
        {{"--host", "7651", "--record", "a.txt"}, true, "a.txt", false, "", "7651", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.record, c.record);
        EXPECT_EQ(parsed.options.recordFile, c.recordFile);
        EXPECT_EQ(parsed.options.recordOverwrite, c.overwrite);
        EXPECT_EQ(parsed.options.replayFile, c.replayFile);
        EXPECT_EQ(parsed.options.onlinePort, c.port);
        EXPECT_EQ(parsed.options.showHelp, c.showHelp);
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    std::string help = CommandLineHelp();
    // The placeholders are part of the search: the brackets in "--record [FILE]" show that its
    // value is optional, and they keep "--record-overwrite" from matching in its place.
    for (const char* option : {"--integer-scale", "--no-vsync", "--data FOLDER", "--record [FILE]",
                               "--record-overwrite", "--replay FILE", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

// A terminal of 80 columns shows every line whole; a long description goes on under its own
// column instead of being cut, and no word of it is lost.
TEST(CommandLine, HelpLinesFitEightyColumns) {
    const std::string help = CommandLineHelp();
    std::istringstream lines(help);
    std::string line;
    std::string words;
    while (std::getline(lines, line)) {
        // getline has removed the line break, so the size is the text alone, and exactly 80 is
        // still allowed. It counts bytes, so a character outside ASCII would weigh more than one.
        EXPECT_LE(line.size(), 80u) << line;
        // Four leading spaces mark a continuation line, so a line that names an option must be
        // indented less. The position counts from 0: 24 means the text starts in the 25th column.
        if (line.starts_with("    ")) {
            EXPECT_EQ(line.find_first_not_of(' '), 24u) << line;
        }
        // The space replaces the line break; without it the last word of a line would fuse with
        // the first word of the next.
        words += line + " ";
    }
    for (const char* phrase : {"record this game into FILE, or without FILE into a new file in",
                               "Escape leaves)", "(1..10, default 2)"}) {
        // Wrapped phrases are found again with their line breaks taken out.
        std::string joined;
        // Reading word by word swallows any run of blanks, so a break followed by 24 spaces of
        // indentation shrinks to a single space and a phrase matches wherever it was wrapped.
        std::istringstream again(words);
        std::string word;
        while (again >> word) joined += (joined.empty() ? "" : " ") + word;
        EXPECT_NE(joined.find(phrase), std::string::npos) << phrase;
    }
}

TEST(CommandLine, VersionIsASwitchOfItsOwn) {
    EXPECT_TRUE(ParseCommandLine({"--version"}).options.showVersion);
    // Asking for help must not switch the version on as well.
    EXPECT_FALSE(ParseCommandLine({"--help"}).options.showVersion);
    // The message names the option without the "=2" that was attached to it.
    EXPECT_EQ(ParseCommandLine({"--version=2"}).error, "--version takes no value");
}

}  // namespace
