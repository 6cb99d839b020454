// The lobby's rooms in Redis, so several skyduel-lobby instances behind one name serve one
// population: each room is a key with an expiry, taking it for a joiner is one SET NX, and an
// instance tells another "your host was paired" on that instance's pub/sub channel. Nothing
// is replicated by hand: Redis is the one copy. A watch socket showing a room is a key too, so
// a spectator asking any instance finds the game.
#pragma once

#include <hiredis/hiredis.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lobby/lobby_rooms.h"

namespace lobby_server {

// "redis://HOST[:PORT]" (HOST a name, an IPv4 address or a bracketed IPv6 one; no user or
// password: keep Redis on a private network).
struct RedisPlace {
    std::string host;
    int port = 6379;
};
std::optional<RedisPlace> ParseRedisUrl(const std::string& url);

class RedisRooms : public lobby::SharedRooms {
  public:
    // Connects both the command and the subscriber link; empty error on success.
    RedisRooms(const RedisPlace& place, std::string instance, std::string& error);
    ~RedisRooms() override;

    bool Publish(const lobby::RoomCode& code, const HostRecord& host, int64_t lifetimeMs) override;
    std::optional<std::vector<uint8_t>> Refresh(const lobby::RoomCode& code, const HostRecord& host,
                                                int64_t lifetimeMs) override;
    void Withdraw(const lobby::RoomCode& code) override;
    Taken Take(const lobby::RoomCode& code, HostRecord& host, int64_t keptMs) override;
    void TellHost(const lobby::RoomCode& code, const lobby::Address& host,
                  const std::vector<uint8_t>& matched) override;
    Queued Queue(uint64_t build, const TicketRecord& mine, int64_t lifetimeMs,
                 TicketRecord& other) override;
    void TellWaiting(const TicketRecord& player, const std::vector<uint8_t>& matched) override;
    std::optional<std::vector<uint8_t>> WaitingPaired(const lobby::Address& player) override;
    bool ShowWatch(const lobby::RoomCode& code, const WatchRecord& watch,
                   int64_t lifetimeMs) override;
    std::optional<WatchRecord> FindWatch(const lobby::RoomCode& code) override;
    void HideWatch(const lobby::RoomCode& code) override;
    std::optional<lobby::Address> RoomHost(const lobby::RoomCode& code) override;
    void TellWatcher(const lobby::RoomCode& code, const WatchRecord& watch,
                     const std::vector<uint8_t>& coming) override;

    // The subscriber link's socket, for poll; -1 while it is down.
    int NoteSocket() const;
    struct Note {
        // A room's host's pairing, a waiting quick-match player's, or a spectator coming for
        // a watch socket.
        enum class Kind { Host, Quick, Watch };
        Kind kind = Kind::Host;
        lobby::RoomCode code;
        lobby::Address host;  // who it goes to
        std::vector<uint8_t> matched;
    };
    // The notes that arrived (call when NoteSocket is readable), checked and bounded.
    std::vector<Note> ReadNotes();
    // Reconnects a link that broke; call about once a second.
    void Mend();

  private:
    redisReply* Command(const char* format, ...);
    bool Subscribe();

    RedisPlace place_;
    std::string instance_;
    redisContext* commands_ = nullptr;
    redisContext* notes_ = nullptr;
    bool commandsBroken_ = false;
};

}  // namespace lobby_server
