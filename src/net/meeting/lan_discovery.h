// Games on the local network, found without any server: a host tells its network once a second
// that it waits (an IPv4 broadcast on every interface that has one), and a LAN-games list
// listens for those announcements. An announcement only says "a game waits at my address, on
// this port": joining it still goes through the game's own handshake, which checks everything,
// so a forged one at worst lists a game that does not answer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/udp_socket.h"

namespace net {

struct MetPlayer;

constexpr uint16_t kLanPort = 7649;            // where LAN games are announced and heard
constexpr uint8_t kLanVersion = 1;             // the announcement's own layout
constexpr size_t kLanNameMax = 24;             // printable characters of a host's name
constexpr size_t kLanGamesMax = 32;            // games a list holds at once
constexpr int64_t kLanAnnounceEveryMs = 1000;  // how often a host tells its network
constexpr int64_t kLanForgetAfterMs = 3000;    // a game not heard this long is gone

// What an announcement carries, and nothing else: the sender's address is where it came from.
struct LanAnnouncement {
    uint64_t build = 0;  // the announcing game's BuildFingerprint()
    uint16_t port = 0;   // its game port, 1..65535
    std::string name;    // 1..kLanNameMax printable ASCII characters
};

// The datagram: "SKYDUEL LAN" | version | build (u64, big-endian) | port (u16, big-endian) |
// name length (u8) | the name. Empty when the announcement cannot be sent as it is (a name
// too long or unprintable, port 0).
std::vector<uint8_t> EncodeLanAnnouncement(const LanAnnouncement& announcement);
// Nothing unless every field is as an announcement of this version has it, the length exact.
std::optional<LanAnnouncement> DecodeLanAnnouncement(const uint8_t* bytes, size_t size);

// A machine's name as the LAN-games list shows it: its printable characters, at most
// kLanNameMax of them ("Skyduel game" for a name with none).
std::string LanDisplayName(const std::string& machineName);
// This machine's name (gethostname) as LanDisplayName makes it.
std::string LanMachineName();

// A host's voice on the local network while it waits for an opponent. Start it when the game
// waits, call Service every frame (it sends only when a second has passed), and Stop it (or
// let it go) once the game begins.
class LanAnnouncer {
  public:
    LanAnnouncer() = default;
    ~LanAnnouncer();
    LanAnnouncer(const LanAnnouncer&) = delete;
    LanAnnouncer& operator=(const LanAnnouncer&) = delete;

    // False (the reason in `error`, if given) when no socket could be opened or the name or
    // port cannot be announced. `toPort` is where finders listen (tests use their own).
    bool Start(uint16_t gamePort, std::string name, std::string* error = nullptr,
               uint16_t toPort = kLanPort);
    void Service();
    void Service(int64_t nowMs);
    void Stop();
    bool Announcing() const { return fd_ >= 0; }
    int Sent() const { return sent_; }  // announcements sent, one per interface each time

  private:
    int fd_ = -1;
    uint16_t toPort_ = kLanPort;
    std::vector<uint8_t> datagram_;
    std::optional<int64_t> lastAt_;
    int sent_ = 0;
};

// A game on the list: where it waits (the sender's address, the announced port) and whose it is.
struct LanGame {
    std::string name;
    Address address;
    std::string addressText;  // "192.168.1.20:7650"
    uint64_t build = 0;
    bool otherVersion = false;  // another build of the game: it would refuse this one
};

// The LAN-games list: every announcement heard on kLanPort (several lists on one machine each
// hear them all), games not heard for kLanForgetAfterMs dropped. Never waits: Service reads
// what has arrived and returns.
class LanFinder {
  public:
    LanFinder() = default;
    ~LanFinder();
    LanFinder(const LanFinder&) = delete;
    LanFinder& operator=(const LanFinder&) = delete;

    // `ownBuild` 0: this program's BuildFingerprint(); `port` 0: any free port (tests).
    bool Start(std::string* error = nullptr, uint16_t port = kLanPort, uint64_t ownBuild = 0);
    void Service();
    void Service(int64_t nowMs);
    // One datagram from `from`, heard at `nowMs` (what Service does with each that arrives).
    void Hear(const uint8_t* bytes, size_t size, const Address& from, int64_t nowMs);
    void Stop();
    // The games heard, in the order they were first heard.
    const std::vector<LanGame>& Games() const { return games_; }
    int Ignored() const { return ignored_; }  // datagrams that were no announcement
    uint16_t Port() const;                    // the port it listens on (0 when stopped)

    // Waits at most `ms` for an announcement to arrive (tools that wait for a game; a frame
    // never calls it).
    void WaitReadable(int ms);

  private:
    void Forget(int64_t nowMs);

    int fd_ = -1;
    uint64_t ownBuild_ = 0;
    std::vector<LanGame> games_;
    std::vector<int64_t> heardAt_;  // beside games_, the last time each was heard
    int ignored_ = 0;
};

// A game picked from the list, met: a socket of its own toward the game's address, the path
// "lan", for OnlineOptions::met (the handshake then checks the rest). Nothing, the reason in
// `error`, when no socket could be opened.
std::shared_ptr<MetPlayer> MeetLanGame(const LanGame& game, std::string& error);

}  // namespace net
