// The game's TURN client (RFC 8656 over UDP): one allocation on the lobby's relay, permissions
// for the peers it may hear from, Send and Data indications for their datagrams. It owns no
// socket and reads no clock: it is given the server's datagrams and the time, and leaves what
// it would send to the server in an outbox (RelayedDatagrams ties it to the game's socket).
//
//   TurnClient turn({server, "1767577200:K7QM2Xh", password});
//   turn.Allocate(now);                   // 401 → credentials → the allocation
//   ... turn.Receive(bytes, size, now) for each datagram from the server's address;
//       turn.Service(now) now and then; send every turn.TakeOutgoing() to the server ...
//   turn.Permit(joinerPublic, now);        // kept fresh until the client goes
//   turn.Wrap(joinerPublic, datagram)      // a Send indication carrying it
//   turn.Release(now);                     // Refresh with lifetime 0, then forget it
//
// Every answer must carry the transaction of a request still waiting; a success must carry a
// MESSAGE-INTEGRITY made with the credentials. Anything else from the server is dropped.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "net/meeting/stun_message.h"
#include "net/udp_socket.h"

namespace net {

// Where the relay is and who the game is to it: the lobby's short-lived credentials.
struct TurnAccount {
    Address server;
    std::string username;
    std::string password;
};

enum class TurnState { Idle, Allocating, Allocated, Failed, Released };
enum class PermissionState { None, Asking, Granted, Refused };

// How long things last and how often they are asked again (milliseconds, seconds for lifetimes).
struct TurnTimings {
    int firstResendMs = 250;   // a request unanswered is sent again after this, then doubled,
    int sends = 5;             // this many times in all (0, 0.25, 0.75, 1.75, 3.75 s),
    int lastWaitMs = 4000;     // and given up this long after the last: 7.75 s in all
    uint32_t lifetimeS = 600;  // the allocation asked for; refreshed halfway through
    int permissionRefreshMs = 120000;  // permissions last 300 s: asked again every 2 minutes
};

class TurnClient {
  public:
    explicit TurnClient(TurnAccount account, TurnTimings timings = {});

    // Asks for an allocation (a relayed UDP address), from Idle or Failed.
    void Allocate(int64_t nowMs);
    // Lets datagrams from the peer's IP (any port: permissions are per address) through the
    // relay, and keeps that so until Release. Asked once the allocation is made.
    void Permit(const Address& peer, int64_t nowMs);
    // Refresh with lifetime 0: the relay frees the allocation now rather than at its expiry.
    // Sent once, unanswered; the client is Released and sends nothing more.
    void Release(int64_t nowMs);

    // A datagram that came from the server's address. A Data indication from a permitted peer
    // comes back as its contents and the peer's address; an answer moves the client on.
    struct Relayed {
        Address peer;
        std::vector<uint8_t> bytes;
    };
    std::optional<Relayed> Receive(const uint8_t* data, size_t size, int64_t nowMs);
    // Sends again what went unanswered, refreshes what falls due.
    void Service(int64_t nowMs);
    // When Service next has something to do (max when nothing).
    int64_t NextDueMs() const;
    // The datagrams for the server since the last call, oldest first.
    std::vector<std::vector<uint8_t>> TakeOutgoing();

    // A Send indication carrying `bytes` to `peer` through the relay (empty when not Allocated
    // or too large for one datagram).
    std::vector<uint8_t> Wrap(const Address& peer, const std::vector<uint8_t>& bytes) const;

    TurnState State() const { return state_; }
    const TurnAccount& Account() const { return account_; }
    // Where peers reach this game through the relay, and this game's address as the relay saw
    // it (its router's public address), once Allocated.
    std::optional<Address> RelayedAddress() const { return relayed_; }
    std::optional<Address> MappedAddress() const { return mapped_; }
    PermissionState Permission(const Address& peer) const;
    // Words for the player when Failed, e.g. "The relay refused the game's credentials."
    const std::string& FailureText() const { return failure_; }

  private:
    // Clear: lifetime 0 for an allocation an earlier game left on this port (437 to Allocate).
    enum class Kind { Allocate, Refresh, Permission, Clear, Release };
    struct Pending {
        Kind kind;
        stun::TransactionId id{};
        std::vector<uint8_t> bytes;
        int sends = 0;
        int64_t dueMs = 0;
        int staleRetries = 0;
        Address peer;  // a permission's
        uint32_t lifetime = 0;
        bool authenticated = false;  // sent with the credentials
    };
    struct Permitted {
        Address peer;
        PermissionState state = PermissionState::Asking;
        int64_t refreshMs = 0;
    };

    void Request(Kind kind, const Address* peer, uint32_t lifetime, int64_t nowMs,
                 int staleRetries = 0);
    std::vector<uint8_t> Build(const Pending& p) const;
    int64_t ResendWait(int sends) const;
    void Answered(const stun::Message& message, int64_t nowMs);
    void Succeeded(const Pending& p, const stun::Message& message, int64_t nowMs);
    void Refused(const Pending& p, const stun::Message& message, int code, int64_t nowMs);
    std::optional<Relayed> DataIndication(const stun::Message& message) const;
    void Fail(std::string text);
    Permitted* FindPermission(const Address& peer);
    const Permitted* FindPermission(const Address& peer) const;

    TurnAccount account_;
    TurnTimings timings_;
    TurnState state_ = TurnState::Idle;
    std::string realm_;
    std::string nonce_;
    std::string key_;  // the long-term key, once the realm is known
    std::vector<Pending> pending_;
    std::vector<Permitted> permissions_;
    std::vector<std::vector<uint8_t>> outbox_;
    std::optional<Address> relayed_;
    std::optional<Address> mapped_;
    int64_t refreshMs_ = std::numeric_limits<int64_t>::max();
    bool clearedMismatch_ = false;
    std::string failure_;
};

// The same endpoint whichever way a socket wrote it: IPv4, or IPv4 inside IPv6.
bool SameEndpoint(const Address& a, const Address& b);
bool SameHost(const Address& a, const Address& b);
// The address as a socket of `family` sends to it: IPv4 becomes IPv4 inside IPv6 for an IPv6
// socket, and the reverse for an IPv4 one.
Address ForFamily(const Address& address, int family);

}  // namespace net
