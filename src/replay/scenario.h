// skyduel-sim scenarios, and the recordings `skyduel --record` writes in the same language: one
// directive per line, '#' starts a comment. Read by skyduel-sim and by the game's replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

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

// Training with a dummy (see docs/SIMULATOR.md): the setup, then what is done on which frame.
struct TrainingLine {
    int field = 0;
    int character[2] = {1, 2};
    std::string dummy = "still";  // still walk away jump cpu1 cpu2 cpu3 playback record
    int slot = 1;                 // 1..4
    bool randomSlot = false;
    bool hpAtKnockOut = false;
    bool gaugesAsTheyFall = false;
    bool shapes = false;
    struct Act {
        int frame;
        // save restore reset step go record stop slow1 slow2 slow4 shapes noshapes menu
        std::string what;
    };
    std::vector<Act> actions;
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

// Online play: this process hosts or joins, over the loopback in tests (see docs/SIMULATOR.md).
struct NetLine {
    // HostRoom, JoinRoom, Quick: met through the lobby (the role of a quick match is known once
    // the lobby has paired the two).
    enum class Role {
        None,
        Host,
        Join,
        Watch,
        Replay,
        HostRoom,
        JoinRoom,
        Quick
    } role = Role::None;
    std::string host;  // join, watch: the host's name or address; host: the interface ("" all)
    int port = 0;
    int inputDelay = 2;
    bool inputDelayGiven = false;  // net delay N: else a met game takes it from the round trip
    std::string lobby;             // net lobby HOST:PORT ("" : the build's)
    std::string roomCode;          // net join-room CODE, net watch-code CODE
    int punchTtl = 2;              // net punch-ttl N: hops of the first datagrams of a punch
    // net port-mapping on|off: off unless a scenario says so, so that no test asks a router
    // (multicast and the gateway are beyond the loopback) without meaning to.
    bool portMapping = false;
    int computerLevel = 0;    // net cpu LEVEL: the computer plays this side here, sent as input
    bool realTime = false;    // net realtime: frames paced by the real clock, as the window's
    int protocolVersion = 0;  // 0: the game's own
    bool lossy = false;
    int delayMs = 0, jitterMs = 0;
    double lossPercent = 0, reorderPercent = 0, duplicatePercent = 0;
    uint64_t lossySeed = 1;
    // A recorded online game: how it started and both sides' inputs by frame.
    int side = 0;
    uint64_t seed = 0;
    int noTimeLimit = 0;
    int delays[2] = {2, 2};
    int computerLevels[2] = {0, 0};
    std::vector<uint16_t> inputs[2];
    int recordedFrames = 0;
    std::string recordFile;  // net record FILE: the game as this side settled it
    int upsetFrame = 0;      // net upset FRAME: tests of the desync report
    // net spectators [on|off]: the host takes spectators on its port + 1, or tells them no
    // (without the line it opens no spectator port).
    enum class Spectators { None, On, Off } spectators = Spectators::None;
    bool lan = false;       // net lan: join the first game announced on the local network
    bool announce = false;  // net announce: the host announces its game there while it waits
};

struct Scenario {
    uint32_t seed = 1;
    std::optional<uint64_t> windowSeed;  // a recorded game's seed, drawn as the window draws
    std::vector<int> randomValues;
    std::string settings = "0,0";
    // What the player set in the options over readme.txt's line (unset: the line decides).
    std::optional<bool> fullScreen;
    std::optional<bool> noTimeLimit;
    bool paintedLook = false;  // player look=painted: how the fields and scenes are drawn
    int joypads = 0;
    std::vector<JoypadChange> joypadChanges;
    int frames = 0;  // 0: until the program ends by itself
    std::vector<KeyHoldLine> keys;
    std::vector<PadHoldLine> pads;
    std::optional<BattleLine> battle;
    std::optional<StoryLine> story;
    std::optional<TrainingLine> training;
    bool traceBattle = false;
    bool traceScreens = false;
    std::vector<Screenshot> screenshots;
    std::vector<Checkpoint> checks;
    NetLine net;
};

struct ParseError {
    int line;
    std::string message;  // bytes of the file in it shown as gamefiles::ShownText shows them
};

// The last frame a scenario or a recording may name. Frames are counted in ints, and a run
// counts the frame after the last it names (and looks at the one before): a billion frames (193
// days of play) stays far inside what they hold.
constexpr int kMaxFrame = 1000000000;

// Parses a whole scenario; on a bad line returns the error instead.
std::optional<ParseError> ParseScenario(const std::string& text, Scenario& out);

// Why a parsed scenario would run for ever, or nothing: a recording that names no frame (cut
// right after its header), or a scenario with nothing that could end it (no frames, no input,
// no battle, story or online game).
std::optional<std::string> NeverEnds(const Scenario& scenario);

}  // namespace replay
