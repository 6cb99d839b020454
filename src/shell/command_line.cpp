/*
 * Parses the program's arguments and prints its help from one table, so the two cannot list
 * different options. ParseCommandLine finds each argument's row by name, settles the value from
 * the row's valueName and valueOptional, and lets the row's apply function store it. Values are
 * kept as text and checked here only for being empty. Parsing stops at the first error, with the
 * options before it already applied.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <iterator>

namespace {

struct Option {
    const char* name;
    const char* valueName;  // nullptr for a switch
    const char* help;
    void (*apply)(ProgramOptions& options, const std::string& value);
    bool valueOptional = false;  // "--host" and "--host 7650" both
};

// Adding an option is one line here (and its field in ProgramOptions).
constexpr Option kOptions[] = {
    {"--integer-scale", nullptr, "whole multiples of the 800x600 picture only (sharp pixels)",
     [](ProgramOptions& o, const std::string&) { o.integerScale = true; }},
    {"--no-vsync", nullptr, "do not wait for the display's refresh (may tear)",
     [](ProgramOptions& o, const std::string&) { o.vsync = false; }},
    {"--data", "FOLDER", "play with the DATA and readme.txt of FOLDER, look nowhere else",
     [](ProgramOptions& o, const std::string& value) { o.dataFolder = value; }},
    {"--record", "FILE", "write the input of this game to FILE; skyduel-sim FILE replays it",
     [](ProgramOptions& o, const std::string& value) { o.recordFile = value; }},
    {"--host", "[PORT]", "wait for one opponent online (UDP, port 7650 unless given)",
     [](ProgramOptions& o, const std::string& value) {
         // Both --host and --join write the role, so the later one on the command line decides it.
         o.onlineRole = "host";
         o.onlinePort = value;
     },
     true},
    {"--join", "HOST[:PORT]", "play online against the game waiting at HOST",
     [](ProgramOptions& o, const std::string& value) {
         o.onlineRole = "join";
         o.joinAddress = value;
     }},
    {"--bind", "ADDR", "with --host: wait on this address only",
     [](ProgramOptions& o, const std::string& value) { o.bindAddress = value; }},
    {"--input-delay", "N", "online: frames before your own input counts (1..10, default 2)",
     [](ProgramOptions& o, const std::string& value) { o.inputDelay = value; }},
    {"--help", nullptr, "show this list and quit",
     [](ProgramOptions& o, const std::string&) { o.showHelp = true; }},
};

// The result points into the static table, so it stays valid and nobody frees it; nullptr means no
// row has that name.
const Option* FindOption(const std::string& name) {
    auto found = std::find_if(std::begin(kOptions), std::end(kOptions),
                              [&name](const Option& option) { return name == option.name; });
    return found == std::end(kOptions) ? nullptr : found;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const size_t equals = argument.find('=');
        // Only the first "=" splits: "--data=a=b" gives the name "--data" and the value "a=b".
        // Without one, equals is npos and substr takes the whole argument.
        const std::string name = argument.substr(0, equals);
        const Option* option = FindOption(name == "-h" ? "--help" : name);
        if (!option) {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        }
        std::string value;
        if (!option->valueName) {
            if (equals != std::string::npos) {
                parsed.error = name + " takes no value";
                return parsed;
            }
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size() &&
                   !(option->valueOptional && arguments[i + 1].rfind("-", 0) == 0)) {
            // Stepping i here keeps the loop from reading the value as an option of its own. In
            // "--host --no-vsync" the dash stops an optional value from being taken, so --no-vsync
            // is parsed next.
            value = arguments[++i];
        }
        // Catches both "--data" as the last argument and "--data=". An optional value may stay
        // empty, which apply then stores as "".
        if (option->valueName && value.empty() && !option->valueOptional) {
            parsed.error = name + " needs a " + option->valueName;
            return parsed;
        }
        option->apply(parsed.options, value);
    }
    return parsed;
}

std::string CommandLineHelp() {
    std::string text = "Usage: skyduel [OPTION]...\n";
    for (const Option& option : kOptions) {
        std::string left = std::string("  ") + option.name;
        if (option.valueName) left += std::string(" ") + option.valueName;
        // Help texts start at column 24, or two spaces after a longer left part: "  --help" is 8
        // characters and gets 16 spaces.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + option.help + "\n";
    }
    return text;
}
