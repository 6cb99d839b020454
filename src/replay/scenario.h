// skyduel-sim scenarios, and the recordings `skyduel --record` writes in the same language: one
// directive per line, '#' starts a comment. Read by skyduel-sim and by the game's replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct KeyHoldLine {
    std::string key;
    int first, last;
};

struct PadHoldLine {
    int joypad;
    uint32_t bits;
    int first, last;
};

struct BattleLine {
    int field = 0;
    int difficulty = 1;
    int character[2] = {1, 2};
    enum class Cpu { None, Side1, Both } cpu = Cpu::Side1;
    std::optional<int> hp[2];
};

struct StoryLine {
    int character = 1;
    int difficulty = 2;
    int step = 0;
    // Hit points each story battle starts with instead of the story's own: shortens battles.
    std::optional<int> hp[2];
};

struct JoypadChange {
    int frame;
    int count;
};

// A recorded game's checkpoint: the fields the game wrote after presenting `frame`.
struct Checkpoint {
    int frame;
    std::string fields;
};

struct Screenshot {
    int frame;
    std::string path;
};

struct Scenario {
    uint32_t seed = 1;
    std::optional<uint64_t> windowSeed;  // a recorded game's seed, drawn as the window draws
    std::vector<int> randomValues;
    std::string settings = "0,0";
    // What the player set in the options over readme.txt's line (unset: the line decides).
    std::optional<bool> fullScreen;
    std::optional<bool> noTimeLimit;
    int joypads = 0;
    std::vector<JoypadChange> joypadChanges;
    int frames = 0;  // 0: until the program ends by itself
    std::vector<KeyHoldLine> keys;
    std::vector<PadHoldLine> pads;
    std::optional<BattleLine> battle;
    std::optional<StoryLine> story;
    bool traceBattle = false;
    bool traceScreens = false;
    std::vector<Screenshot> screenshots;
    std::vector<Checkpoint> checks;
};

struct ParseError {
    int line;
    std::string message;
};

// Parses a whole scenario; on a bad line returns the error instead.
std::optional<ParseError> ParseScenario(const std::string& text, Scenario& out);

}  // namespace sim
