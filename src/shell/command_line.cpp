#include "shell/command_line.h"

#include <algorithm>
#include <iterator>

namespace {

struct Option {
    const char* name;
    const char* valueName;  // nullptr for a switch
    const char* help;
    void (*apply)(ProgramOptions& options, const std::string& value);
    // The value may be left out ("--host" and "--host 7650", "--record" and "--record a.txt").
    bool valueOptional = false;
};

// Adding an option is one line here (and its field in ProgramOptions).
constexpr Option kOptions[] = {
    {"--integer-scale", nullptr, "whole multiples of the 800x600 picture only (sharp pixels)",
     [](ProgramOptions& o, const std::string&) { o.integerScale = true; }},
    {"--no-vsync", nullptr, "do not wait for the display's refresh (may tear)",
     [](ProgramOptions& o, const std::string&) { o.vsync = false; }},
    {"--data", "FOLDER", "play with the DATA and readme.txt of FOLDER, look nowhere else",
     [](ProgramOptions& o, const std::string& value) { o.dataFolder = value; }},
    {"--record", "[FILE]",
     "record this game into FILE, or without FILE into a new file in "
     "~/.local/share/skyduel/replays; --replay FILE plays it",
     [](ProgramOptions& o, const std::string& value) {
         o.record = true;
         o.recordFile = value;
     },
     true},
    {"--record-overwrite", nullptr, "with --record FILE: replace FILE when it exists",
     [](ProgramOptions& o, const std::string&) { o.recordOverwrite = true; }},
    {"--replay", "FILE",
     "play a recording in the window (Space pauses, Right held runs 4x, Escape leaves)",
     [](ProgramOptions& o, const std::string& value) { o.replayFile = value; }},
    {"--host", "[PORT]", "wait for one opponent online (UDP, port 7650 unless given)",
     [](ProgramOptions& o, const std::string& value) {
         o.onlineRole = o.onlineRole == "join" ? "both" : "host";
         o.onlinePort = value;
     },
     true},
    {"--join", "HOST[:PORT]", "play online against the game waiting at HOST",
     [](ProgramOptions& o, const std::string& value) {
         o.onlineRole = o.onlineRole == "host" ? "both" : "join";
         o.joinAddress = value;
     }},
    {"--watch", "HOST[:PORT]",
     "watch the online game hosted at HOST (its port, 7650 unless given) as a spectator",
     [](ProgramOptions& o, const std::string& value) { o.watchAddress = value; }},
    {"--watch-code", "CODE",
     "watch the online game of the lobby's room CODE as a spectator (see --lobby)",
     [](ProgramOptions& o, const std::string& value) { o.watchCode = value; }},
    {"--bind", "ADDR", "with --host: wait on this address only",
     [](ProgramOptions& o, const std::string& value) { o.bindAddress = value; }},
    {"--lobby", "HOST:PORT",
     "online games meet through the lobby at HOST:PORT (over settings.ini's [online] lobby)",
     [](ProgramOptions& o, const std::string& value) { o.lobby = value; }},
    {"--input-delay", "N",
     "online: frames before your own input counts (1..10, default 2) (the online screen "
     "chooses it from the round trip unless given)",
     [](ProgramOptions& o, const std::string& value) { o.inputDelay = value; }},
    {"--help", nullptr, "show this list and quit",
     [](ProgramOptions& o, const std::string&) { o.showHelp = true; }},
    {"--version", nullptr, "show the version of the game and quit",
     [](ProgramOptions& o, const std::string&) { o.showVersion = true; }},
};

// A terminal's width: the descriptions wrap to stay inside it.
constexpr size_t kHelpWidth = 80;
constexpr size_t kHelpColumn = 24;

// The words of `help` in lines that start at kHelpColumn and end by kHelpWidth.
std::string WrappedHelp(std::string first, const std::string& help) {
    std::string text;
    std::string line = std::move(first);
    size_t start = 0;
    while (start < help.size()) {
        size_t end = help.find(' ', start);
        if (end == std::string::npos) end = help.size();
        const std::string word = help.substr(start, end - start);
        start = end + 1;
        const bool lineHasWords = line.size() > kHelpColumn;
        if (lineHasWords && line.size() + 1 + word.size() > kHelpWidth) {
            text += line + "\n";
            line = std::string(kHelpColumn, ' ');
        } else if (lineHasWords) {
            line += ' ';
        }
        line += word;
    }
    return text + line + "\n";
}

// The result points into the static table, so it stays valid and nobody frees it; nullptr means no
// row has that name.
const Option* FindOption(const std::string& name) {
    auto found = std::find_if(std::begin(kOptions), std::end(kOptions),
                              [&name](const Option& option) { return name == option.name; });
    return found == std::end(kOptions) ? nullptr : found;
}

// "FILE" for "[FILE]".
std::string ValueWord(const Option& option) {
    std::string word = option.valueName;
    std::erase(word, '[');
    std::erase(word, ']');
    return word;
}

// Options that only make sense together, or not together.
std::string CombinationError(const ProgramOptions& options) {
    if (options.recordOverwrite && options.recordFile.empty()) {
        return "--record-overwrite goes with --record FILE";
    }
    if (options.record && !options.replayFile.empty()) {
        return "--record and --replay cannot be used together";
    }
    if (!options.onlineRole.empty() && !options.replayFile.empty()) {
        return "--replay plays a recording alone, not online";
    }
    // Each would otherwise be dropped without a word, and the player left wondering.
    if (options.onlineRole == "both") return "--host and --join cannot be used together";
    if (!options.watchAddress.empty() && !options.onlineRole.empty()) {
        return "--watch cannot be used with --host or --join";
    }
    if (!options.watchAddress.empty() && !options.replayFile.empty()) {
        return "--replay plays a recording alone, not online";
    }
    if (!options.watchCode.empty() &&
        (!options.watchAddress.empty() || !options.onlineRole.empty() ||
         !options.replayFile.empty())) {
        return "--watch-code watches alone: not with --watch, --host, --join or --replay";
    }
    if (!options.bindAddress.empty() && options.onlineRole != "host") {
        return "--bind goes with --host";
    }
    // Alone, the delay is for the games the title's online screen starts; a spectator and a
    // recorded or replayed game start none, so there it would be dropped without a word.
    if (!options.inputDelay.empty() && options.onlineRole.empty() &&
        (!options.watchAddress.empty() || options.record || !options.replayFile.empty())) {
        return "--input-delay goes with --host, --join or the online screen";
    }
    return "";
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    std::vector<const Option*> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const Option* option = FindOption(name == "-h" ? "--help" : name);
        if (!option) {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        }
        // A word that starts with '-' is always an option, never a value: an option whose
        // value may be left out then stands alone ("--record --no-vsync"), and one that needs
        // its value is refused ("--data --help" is a mistake, not a folder called "--help").
        std::string value;
        const bool last = i + 1 == arguments.size();
        const bool standsAlone =
            equals == std::string::npos && (last || arguments[i + 1].starts_with('-'));
        if (!option->valueName) {
            if (equals != std::string::npos) {
                parsed.error = name + " takes no value";
                return parsed;
            }
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (!last && !(option->valueOptional && arguments[i + 1].starts_with('-'))) {
            value = arguments[++i];
        }
        if (option->valueName && value.empty() && !(option->valueOptional && standsAlone)) {
            parsed.error = name + " needs a " + ValueWord(*option);
            return parsed;
        }
        if (option->valueName && value.starts_with('-')) {
            parsed.error = name + " needs a " + ValueWord(*option) + ", not '" + value +
                           "' (a name that starts with '-' is written ./" + value + ")";
            return parsed;
        }
        // A second value would silently replace the first.
        if (option->valueName && std::find(given.begin(), given.end(), option) != given.end()) {
            parsed.error = name + " is given twice";
            return parsed;
        }
        given.push_back(option);
        option->apply(parsed.options, value);
    }
    parsed.error = CombinationError(parsed.options);
    return parsed;
}

std::string CommandLineHelp() {
    std::string text = "Usage: skyduel [OPTION]...\n";
    for (const Option& option : kOptions) {
        std::string left = std::string("  ") + option.name;
        if (option.valueName) left += std::string(" ") + option.valueName;
        // An option too long for its column has its description on the next line.
        if (left.size() + 2 > kHelpColumn) {
            text += left + "\n";
            left.clear();
        }
        left.resize(kHelpColumn, ' ');
        text += WrappedHelp(left, option.help);
    }
    return text;
}
