// The options of the `skyduel` program. None of them changes the game itself: they choose how
// the picture reaches the screen and where the game's files are.
#pragma once

#include <string>
#include <vector>

struct ProgramOptions {
    bool showHelp = false;
    bool showVersion = false;
    bool integerScale = false;  // whole multiples of 800x600 only, sharp pixels
    bool vsync = true;          // wait for the display's refresh before showing a frame
    std::string dataFolder;     // "" = look for the data in the usual places
    // --record: off by default. Without a file name the recording goes to a new file in the
    // replays folder.
    bool record = false;
    std::string recordFile;        // "" with `record`: a new file in the replays folder
    bool recordOverwrite = false;  // an existing recordFile may be replaced
    std::string replayFile;        // "" = play, not replay (the default)
    // Online play: host (wait for one opponent) or join; "" = neither (the default), "both"
    // when both were asked for (refused).
    std::string onlineRole;
    std::string onlinePort;    // --host [PORT]; "" = the default port
    std::string joinAddress;   // --join HOST[:PORT]
    std::string watchAddress;  // --watch HOST[:PORT]
    std::string watchCode;     // --watch-code CODE
    std::string bindAddress;   // --bind ADDR: the interface a host waits on
    std::string inputDelay;    // --input-delay N, checked by the online game
    std::string lobby;         // --lobby HOST:PORT: where online games meet
};

struct ParsedCommandLine {
    ProgramOptions options;
    std::string error;  // what is wrong with the command line; "" when nothing is
};

// Reads the arguments after the program name. Options take their value as the next argument
// or after "=" ("--data=/games/skyduel"). A word that starts with '-' is never a value: an
// option whose value may be left out (--record, --host) then stands alone, one that needs its
// value is refused ("./-name" names such a file). An option with a value is given once.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The option list that --help prints: each option with its description, wrapped to keep every
// line within 80 characters.
std::string CommandLineHelp();
