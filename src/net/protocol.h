// What two machines of an online game say to each other, as bytes: the handshake, the players'
// inputs, the state hashes that catch a desync, the states that explain one, and goodbye. The
// other machine is outside input like any file: Decode checks length, version, kind and every
// field's range before anything is used, and InWindow checks frame numbers against the frames
// the session can still use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace net {

// 2: a refusal no longer repeats the version its header holds. 3: inputs carry the sender's
// frame advantage. 4: the opening carries the maths check. 5: the host tells the joiner how
// many watch.
constexpr uint8_t kProtocolVersion = 5;
constexpr uint16_t kDefaultPort = 7650;

// One side's input for one frame: the eight buttons of its record, bit i for the record's i-th
// field (up, down, right, left, buttonD, buttonA, buttonB, buttonC), and bit 8 for Escape.
using InputBits = uint16_t;
constexpr InputBits kLeaveBit = 1u << 8;
constexpr InputBits kAllInputBits = 0x1ff;

// How many frames of input one packet carries at most: a lost packet costs nothing while a
// later one arrives within this many frames.
constexpr int kMaxInputsPerPacket = 32;
// Frames a packet may name beyond what the receiver has seen: more is a broken or hostile peer.
constexpr uint32_t kFrameWindow = 600;
// A saved state sent for a desync report is at most this big.
constexpr uint32_t kMaxStateBytes = 64 * 1024;

// A battle both machines start at once (the simulator's scripted battles).
struct ChosenBattle {
    uint8_t field = 0;              // 0..10
    uint8_t difficulty = 1;         // 0..3
    uint8_t character[2] = {1, 2};  // side 0: 1..5, side 1: 1..6
    int16_t hp[2] = {0, 0};         // 0: the selection's hit points
    bool operator==(const ChosenBattle&) const = default;
};

// The joiner's opening.
struct Hello {
    uint64_t build = 0;         // the game's build
    uint64_t assets = 0;        // the files of DATA
    uint64_t maths = 0;         // the maths check (net/maths_check.h)
    uint8_t inputDelay = 2;     // 0..10 frames
    uint8_t computerLevel = 0;  // 0..3: the computer plays the joiner's side at this level
    std::optional<ChosenBattle> battle;
};

// The host's answer when it takes the joiner on.
struct Welcome {
    uint64_t seed = 0;          // the random generator's seed for both machines
    uint8_t noTimeLimit = 0;    // the host's settings line: 1 no time limit
    uint8_t inputDelay = 2;     // the host's own delay
    uint8_t computerLevel = 0;  // the host's side
};

enum class RefuseReason : uint8_t {
    Version = 1,  // another protocol version
    Build = 2,    // another build of the game
    Assets = 3,   // other game files
    Battle = 4,   // another scripted battle
    Busy = 5,     // the host already plays
    Maths = 6,    // the maths would come out differently
};

// The refusing side's protocol version is the header's.
struct Refuse {
    RefuseReason reason = RefuseReason::Version;
};

// The inputs of the sender's side for frames first .. first + bits.size() - 1, with the frame
// the sender is about to run, the first of the receiver's frames it still lacks, and the times
// that measure the round trip.
struct Inputs {
    uint32_t senderFrame = 0;
    uint32_t ackFrame = 0;
    uint32_t first = 0;
    uint16_t sentAt = 0;    // the sender's clock, ms, wrapping
    uint16_t echo = 0;      // the last sentAt received from the receiver
    uint16_t echoHeld = 0;  // ms between receiving `echo` and sending this
    // How many frames the sender finds itself ahead of the receiver, in hundredths of a frame
    // (negative: behind), for the time sync.
    int16_t advantage = 0;
    std::vector<InputBits> bits;
};

// The state hash after a settled frame (every 60th).
struct StateHashNote {
    uint32_t frame = 0;
    uint32_t hash = 0;
};

// A whole saved state, sent once two hashes differ, for the report.
struct StateDump {
    uint32_t frame = 0;
    std::vector<uint8_t> bytes;
};

enum class ByeReason : uint8_t { Left = 1, WindowClosed = 2, OutOfStep = 3, Broken = 4 };
struct Bye {
    ByeReason reason = ByeReason::Left;
};

// Spectators a host takes at once.
constexpr int kMaxSpectators = 8;

// The host: this many spectators watch the game now (sent when the count changes).
struct Watching {
    uint8_t count = 0;  // 0..kMaxSpectators
};

using Packet =
    std::variant<Hello, Welcome, Refuse, Inputs, StateHashNote, StateDump, Bye, Watching>;

std::vector<uint8_t> Encode(const Packet& packet);

// Every field checked: nullopt for anything but a well-formed packet of this version. A Refuse
// is read whatever its version (it may be telling us the versions differ); `error` says what
// was wrong.
std::optional<Packet> Decode(const uint8_t* data, size_t size, std::string* error = nullptr);

// True when the packet's frames are ones this session can use: beyond `settled` (the frames
// both sides have settled) by at most kFrameWindow, and not more than kFrameWindow behind.
bool InWindow(const Packet& packet, uint32_t settled);

}  // namespace net
