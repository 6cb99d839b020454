// The lobby itself, without sockets or clocks: rooms with codes, quick-match tickets, and the
// rendezvous that tells each of two players where the other is. It keeps no game state and
// carries no game traffic. Every table is bounded, every address is rate-limited, and every
// entry expires, so no client (or many of them) can make it grow without end.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lobby/lobby_message.h"

namespace lobby {

struct LobbyLimits {
    int64_t codeLifetimeMs = 10 * 60 * 1000;  // a room's code, from its host's last word
    int64_t pairKeptMs = 60 * 1000;           // a pairing is told again to a side that asks again
    int64_t ticketLifetimeMs = 10 * 1000;     // a quick-match ticket its player stopped renewing
    int64_t watchKeptMs = 30 * 1000;          // a watch socket's showing, from its last word
    int64_t clientForgottenMs = 2 * 60 * 1000;
    int joinsPerMinute = 10;        // distinct codes one address may try in any minute
    int roomsPerAddress = 4;        // rooms one address may hold at once (a LAN party shares one)
    double messagesPerSecond = 20;  // per address, after a burst of messageBurst
    double messageBurst = 40;
    size_t maxRooms = 20000;
    size_t maxTickets = 5000;
    size_t maxClients = 100000;
    size_t maxPairings = 50000;  // sides told of their match, kept for pairKeptMs
    int64_t turnLifetimeSeconds = 30 * 60;
};

struct TurnServer {
    Address server;
    std::string secret;  // shared with the relay; never logged or sent
};

struct Outgoing {
    Address to;
    std::vector<uint8_t> bytes;
};

// Where rooms live when several lobby instances serve one population (Redis in skyduel-lobby):
// a room is held by the instance its host talks to, and published here under its code, so a
// joiner on any instance finds it; the instance that pairs them tells the host's instance what
// to send the host. Without it, one process is the whole lobby.
class SharedRooms {
  public:
    struct HostRecord {
        Address hostPublic;
        Address hostPrivate;
        uint32_t hostNonce = 0;
        Address hostMapped;
        Address hostRelay;
    };
    enum class Taken { Unknown, Full, Yours, Failed };
    virtual ~SharedRooms() = default;
    // Publishes a room under a code no instance holds or shows; false on a clash or a failure.
    virtual bool Publish(const RoomCode& code, const HostRecord& host, int64_t lifetimeMs) = 0;
    // Keeps the room, with the host's addresses as it now gives them; when another instance
    // has paired it meanwhile, the host's pairing (so a note lost on the way is made good by
    // the host's next word).
    virtual std::optional<std::vector<uint8_t>> Refresh(const RoomCode& code,
                                                        const HostRecord& host,
                                                        int64_t lifetimeMs) = 0;
    virtual void Withdraw(const RoomCode& code) = 0;
    // Takes the room for one joiner, atomically across instances: Yours fills `host`.
    virtual Taken Take(const RoomCode& code, HostRecord& host, int64_t keptMs) = 0;
    // The pairing for a host that another instance holds, sent through that instance.
    virtual void TellHost(const RoomCode& code, const Address& host,
                          const std::vector<uint8_t>& matched) = 0;

    // Quick match: one ticket waits per build, whichever instance its player talks to.
    struct TicketRecord {
        Address playerPublic;
        Address playerPrivate;
        uint32_t nonce = 0;
        std::string instance;  // the store's own word for where the player is
        Address playerMapped;
        Address playerRelay;
    };
    enum class Queued { Waiting, Paired, Failed };
    // Holds or renews `mine`, or, when another player's ticket waits, takes it into `other`
    // (atomically: one taker per ticket).
    virtual Queued Queue(uint64_t build, const TicketRecord& mine, int64_t lifetimeMs,
                         TicketRecord& other) = 0;
    // The pairing for a player whose ticket was taken, sent through its instance.
    virtual void TellWaiting(const TicketRecord& player, const std::vector<uint8_t>& matched) = 0;
    // Whether this waiting player's ticket was taken: nullopt no; empty: taken, its pairing on
    // the way; else its pairing.
    virtual std::optional<std::vector<uint8_t>> WaitingPaired(const Address& player) = 0;

    // Watching by code: the host's watch socket, under the room's code, for spectators asking
    // any instance. The record outlives the room's own while the game runs.
    struct WatchRecord {
        Address watchPublic;
        Address watchPrivate;
        uint32_t nonce = 0;
        std::string instance;  // filled by the store
    };
    virtual bool ShowWatch(const RoomCode& code, const WatchRecord& watch, int64_t lifetimeMs) = 0;
    virtual std::optional<WatchRecord> FindWatch(const RoomCode& code) = 0;
    virtual void HideWatch(const RoomCode& code) = 0;
    // The public address of the host of the room published under `code`, if any.
    virtual std::optional<Address> RoomHost(const RoomCode& code) = 0;
    // A WatcherComing for a watch socket that talks to another instance, sent through it.
    virtual void TellWatcher(const RoomCode& code, const WatchRecord& watch,
                             const std::vector<uint8_t>& coming) = 0;
};

struct LobbyCounts {
    uint64_t received = 0;
    uint64_t malformed = 0;  // dropped: not a message, or not one a game sends
    uint64_t flooded = 0;    // dropped: over the address's rate, or too many addresses
    uint64_t refused = 0;
    uint64_t paired = 0;
};

class Lobby {
  public:
    Lobby(LobbyLimits limits, std::function<uint8_t()> randomByte,
          std::optional<TurnServer> turn = std::nullopt, SharedRooms* shared = nullptr);

    // One datagram from `from`; nowMs is a steady clock, unixSeconds the wall clock the relay
    // checks credentials against. Returns what to send, and to whom.
    std::vector<Outgoing> Receive(const Address& from, const uint8_t* data, size_t size,
                                  int64_t nowMs, int64_t unixSeconds);
    // Forgets what has expired; call it about once a second.
    void Expire(int64_t nowMs);
    // Another instance paired a room this one holds: what to send its host (checked: only a
    // pairing, only for a host of a room held here).
    std::vector<Outgoing> TellHost(const RoomCode& code, const Address& host,
                                   const std::vector<uint8_t>& matched, int64_t nowMs);
    // The same for a quick-match player waiting here whose ticket another instance took.
    std::vector<Outgoing> TellWaiting(const Address& player, const std::vector<uint8_t>& matched,
                                      int64_t nowMs);
    // And for a watch socket showing a room through this instance, a spectator coming.
    std::vector<Outgoing> TellWatcher(const RoomCode& code, const Address& watchSocket,
                                      const std::vector<uint8_t>& coming, int64_t nowMs);

    size_t Rooms() const { return rooms_.size(); }
    size_t Watches() const { return watches_.size(); }
    size_t Tickets() const { return tickets_.size(); }
    size_t Clients() const { return clients_.size(); }
    const LobbyCounts& Counts() const { return counts_; }

  private:
    struct Endpoint {
        Address publicAddress;
        Address privateAddress;
        Address mappedAddress;
        Address relayAddress;
    };
    struct Room {
        Endpoint host;
        uint32_t hostNonce = 0;
        int64_t lastHostMs = 0;
        bool paired = false;
        int64_t pairedMs = 0;
    };
    struct Ticket {
        Endpoint player;
        uint32_t nonce = 0;
        uint64_t build = 0;
        int64_t lastMs = 0;
        RoomCode tag{};  // names the relay credentials handed out while it waits
    };
    struct Watch {  // a host's watch socket showing its room to spectators
        Endpoint at;
        uint32_t nonce = 0;
        int64_t lastMs = 0;
    };
    struct Pairing {  // what a paired side is told again when it repeats its request
        uint32_t nonce = 0;
        std::vector<uint8_t> matched;
        int64_t madeMs = 0;
    };
    struct Client {  // per address without port
        double tokens = 0;
        int64_t lastMs = 0;
        std::deque<int64_t> joins;  // when it tried each of its latest distinct codes
        std::optional<RoomCode> lastCode;
        int roomsHeld = 0;
    };

    Client* Admit(const Address& from, int64_t nowMs);
    bool CountTry(Client& client, const RoomCode& code, int64_t nowMs) const;
    void Host(const Address& from, const HostRoom& m, int64_t nowMs, int64_t unixSeconds,
              std::vector<Outgoing>& out);
    void Join(const Address& from, Client& client, const JoinRoom& m, int64_t nowMs,
              int64_t unixSeconds, std::vector<Outgoing>& out);
    void JoinShared(const Address& from, const JoinRoom& m, int64_t nowMs, int64_t unixSeconds,
                    std::vector<Outgoing>& out);
    void Quick(const Address& from, const QuickMatch& m, int64_t nowMs, int64_t unixSeconds,
               std::vector<Outgoing>& out);
    void LeaveAll(const Address& from);
    Ticket NewTicket(const Address& from, const QuickMatch& m, int64_t nowMs) const;
    void Show(const Address& from, const ShowRoom& m, int64_t nowMs, std::vector<Outgoing>& out);
    bool MayShow(const Address& from, const RoomCode& code, int64_t nowMs);
    void WatchFor(const Address& from, Client& client, const WatchRoom& m, int64_t nowMs,
                  std::vector<Outgoing>& out);
    void EraseWatch(RoomCode code);
    bool WatchFresh(const RoomCode& code, int64_t nowMs) const;
    std::optional<Turn> TurnFor(const RoomCode& tag, char side, int64_t unixSeconds) const;
    // tellHost: how to reach a host that talks to another instance (empty: it talks to this).
    void Pair(const RoomCode& tag, const Endpoint& host, uint32_t hostNonce, const Endpoint& joiner,
              uint32_t joinerNonce, int64_t nowMs, int64_t unixSeconds, std::vector<Outgoing>& out,
              const std::function<void(const std::vector<uint8_t>&)>& tellHost = {});
    void QuickShared(const Address& from, const QuickMatch& m, int64_t nowMs, int64_t unixSeconds,
                     std::vector<Outgoing>& out);
    bool Resend(const Address& from, uint32_t nonce, std::vector<Outgoing>& out) const;
    void Refuse(const Address& to, uint32_t nonce, Reason reason, std::vector<Outgoing>& out);
    std::optional<RoomCode> FreshCode() const;
    void EraseRoom(std::map<RoomCode, Room>::iterator room);
    // Live: joinable or told again. Kept: live, or its game is being shown to spectators.
    bool RoomLive(const Room& room, int64_t nowMs) const;
    bool RoomKept(const RoomCode& code, const Room& room, int64_t nowMs) const;

    LobbyLimits limits_;
    std::function<uint8_t()> randomByte_;
    std::optional<TurnServer> turn_;
    SharedRooms* shared_;
    std::map<RoomCode, Room> rooms_;
    std::map<Address, RoomCode> roomOfHost_;
    std::vector<Ticket> tickets_;
    std::map<Address, Pairing> pairings_;
    std::map<Address, Client> clients_;
    std::map<RoomCode, Watch> watches_;
    std::map<Address, RoomCode> watchOfSocket_;
    LobbyCounts counts_;
};

}  // namespace lobby
