// The game's TURN client against a relay played by the test, without sockets or clocks: the
// long-term credentials (401, then a request signed with MD5(user:realm:password)), a stale
// nonce, answers that must be dropped, resends and giving up, the refreshes of the allocation
// and of permissions, Data and Send indications, and the release.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hashes/md5.h"
#include "net/meeting/stun_message.h"
#include "net/meeting/turn_client.h"

namespace {

using net::PermissionState;
using net::TurnClient;
using net::TurnState;
namespace stun = net::stun;

// Builds an IPv4 address by filling a sockaddr_in and copying its bytes into the storage, with
// length set to that struct's size. The port is given in host order and turned to network order
// here. The ip must be dotted IPv4 text, as the result of inet_pton is not looked at.
net::Address At(const char* ip, uint16_t port) {
    net::Address a;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_port = htons(port);
    inet_pton(AF_INET, ip, &four.sin_addr);
    std::memcpy(&a.storage, &four, sizeof four);
    a.length = sizeof four;
    return a;
}

const char* const kUser = "1767580000:K7QM2Xh";
const char* const kPassword = "Y2HhNw3CoHzO50u5EmeuQw0mlOA=";
// The client is not built with this realm. It has to take it from the challenge, while RelayKey
// uses the constant directly, so the two keys agree when the client hashed the realm it was sent.
const char* const kRealm = "skyduel";

// The key the relay checks a request with, worked out as RFC 8489 gives it.
std::string RelayKey() {
    const auto digest = hashes::Md5(std::string(kUser) + ":" + kRealm + ":" + kPassword);
    // The digest is copied by range rather than as a C string, so a zero byte inside it does not
    // cut the key short.
    return std::string(digest.begin(), digest.end());
}

// The relay's side: reads what the client sent and writes its answers.
struct Relay {
    TurnClient client{{At("198.51.100.1", 3478), kUser, kPassword}};
    // The test's own clock in milliseconds, moved by hand. Give passes it as the arrival time, so
    // a test that lets time go by must advance it before answering; a look at a moment just short
    // of a deadline can pass now plus an offset to Service instead.
    int64_t now = 1000;

    // Empties the client's outgoing queue, so a second call shows just what was queued in between.
    // A message that does not parse fails the test and is left out of the result.
    std::vector<stun::Message> Sent() {
        std::vector<stun::Message> out;
        for (const auto& bytes : client.TakeOutgoing()) {
            auto m = stun::Read(bytes.data(), bytes.size());
            EXPECT_TRUE(m) << "the client sent a message that does not read back";
            if (m) out.push_back(*m);
        }
        return out;
    }
    // Takes the one message expected in the queue. The check is an EXPECT because gtest's ASSERT
    // needs a void function; with nothing sent it returns a blank message rather than index an
    // empty vector.
    stun::Message One() {
        auto sent = Sent();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? stun::Message{} : sent[0];
    }
    // Ignores what Receive returns. The test of Data indications needs that result, so it calls
    // Receive itself.
    void Give(const std::vector<uint8_t>& bytes) {
        client.Receive(bytes.data(), bytes.size(), now);
    }

    // An error answer with the method and transaction id of the request, so the client can match
    // it. It carries no integrity: on the first 401 the client does not have the realm yet and
    // could not work out the key.
    static std::vector<uint8_t> Challenge(const stun::Message& to, int code, const char* nonce) {
        stun::Writer w(to.method, stun::Class::Error, to.id);
        w.AddErrorCode(code, code == 401 ? "Unauthorized" : "Stale Nonce");
        w.Add(stun::kRealm, kRealm).Add(stun::kNonce, nonce).AddFingerprint();
        return w.Bytes();
    }
    // Unlike a challenge, this error is signed with the real key, so the client has grounds to
    // believe it. Integrity comes after the error code to cover it, and the fingerprint goes last.
    static std::vector<uint8_t> Refusal(const stun::Message& to, int code) {
        stun::Writer w(to.method, stun::Class::Error, to.id);
        w.AddErrorCode(code, "No").AddIntegrity(RelayKey()).AddFingerprint();
        return w.Bytes();
    }
    // The key is a parameter so that a test can sign a grant wrongly. The lifetime is in seconds:
    // the default 600 puts the client's first refresh 300000 ms after the grant.
    static std::vector<uint8_t> Allocated(const stun::Message& to, std::string_view key,
                                          uint32_t lifetime = 600) {
        stun::Writer w(stun::Method::Allocate, stun::Class::Success, to.id);
        w.AddXorAddress(stun::kXorRelayedAddress, At("198.51.100.1", 49170))
            .AddXorAddress(stun::kXorMappedAddress, At("203.0.113.5", 7650))
            .AddU32(stun::kLifetime, lifetime)
            .AddIntegrity(key)
            .AddFingerprint();
        return w.Bytes();
    }
    static std::vector<uint8_t> Done(const stun::Message& to, uint32_t lifetime = 600) {
        stun::Writer w(to.method, stun::Class::Success, to.id);
        // Only a Refresh answer carries a lifetime; the answer to a CreatePermission is just the
        // signed success.
        if (to.method == stun::Method::Refresh) w.AddU32(stun::kLifetime, lifetime);
        w.AddIntegrity(RelayKey()).AddFingerprint();
        return w.Bytes();
    }

    // An allocation made the usual way: 401, then the signed request granted.
    void Allocate() {
        client.Allocate(now);
        Give(Challenge(One(), 401, "nonce-1"));
        // This One() takes the signed request, which has a new id, so the grant must be built from
        // it and not from the request that was challenged.
        Give(Allocated(One(), RelayKey()));
        ASSERT_EQ(client.State(), TurnState::Allocated);
    }
};

// A missing or unreadable attribute gives 0xFFFFFFFF and not 0, because 0 is a real lifetime: the
// one that releases an allocation.
uint32_t U32Of(const stun::Message& m, uint16_t type) {
    const stun::Attribute* a = m.Find(type);
    return a ? stun::ReadU32(m, *a).value_or(0xFFFFFFFF) : 0xFFFFFFFF;
}

TEST(NetTurnClient, AllocatesWithTheLongTermCredentialsTheRelayAsksFor) {
    Relay relay;
    relay.client.Allocate(relay.now);
    EXPECT_EQ(relay.client.State(), TurnState::Allocating);
    const stun::Message first = relay.One();
    EXPECT_EQ(first.method, stun::Method::Allocate);
    EXPECT_EQ(first.kind, stun::Class::Request);
    // The protocol number is in the top byte of the value: 17 is 0x11, followed by three zero
    // bytes.
    EXPECT_EQ(U32Of(first, stun::kRequestedTransport), 0x11000000u);  // UDP
    EXPECT_EQ(U32Of(first, stun::kLifetime), 600u);
    // The first request goes out bare, since realm and nonce come with the 401 it is meant to
    // draw.
    EXPECT_FALSE(first.Find(stun::kUsername));
    EXPECT_FALSE(first.integrityAt);

    relay.Give(Relay::Challenge(first, 401, "nonce-1"));
    const stun::Message signed_ = relay.One();
    // The signed request is a new transaction, whereas a resend of an unanswered request keeps its
    // id.
    EXPECT_NE(signed_.id, first.id);
    EXPECT_EQ(signed_.Text(*signed_.Find(stun::kUsername)), kUser);
    EXPECT_EQ(signed_.Text(*signed_.Find(stun::kRealm)), kRealm);
    EXPECT_EQ(signed_.Text(*signed_.Find(stun::kNonce)), "nonce-1");
    EXPECT_TRUE(stun::IntegrityHolds(signed_, RelayKey()));
    EXPECT_EQ(U32Of(signed_, stun::kRequestedTransport), 0x11000000u);

    relay.Give(Relay::Allocated(signed_, RelayKey()));
    EXPECT_EQ(relay.client.State(), TurnState::Allocated);
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(relay.client.RelayedAddress());
    EXPECT_EQ(*relay.client.RelayedAddress(), At("198.51.100.1", 49170));
    EXPECT_EQ(*relay.client.MappedAddress(), At("203.0.113.5", 7650));
}

TEST(NetTurnClient, AnswersThatAreNotTheRelaysOwnAreDropped) {
    Relay relay;
    relay.client.Allocate(relay.now);
    relay.Give(Relay::Challenge(relay.One(), 401, "nonce-1"));
    const stun::Message request = relay.One();
    stun::Message otherTransaction = request;
    // One flipped bit makes the id foreign while the signature stays right, so the id alone has to
    // cause the drop.
    otherTransaction.id[0] ^= 1;
    // Each of these leaves the client waiting as it was.
    const std::pair<const char*, std::vector<uint8_t>> dropped[] = {
        {"signed with another key", Relay::Allocated(request, "another key")},
        {"another transaction", Relay::Allocated(otherTransaction, RelayKey())},
        {"unsigned",
         [&] {
             // The function literal is called on the spot, since a writer takes several statements
             // to fill. This grant matches the transaction and lacks nothing but its signature.
             stun::Writer w(stun::Method::Allocate, stun::Class::Success, request.id);
             w.AddXorAddress(stun::kXorRelayedAddress, At("198.51.100.66", 1));
             return w.Bytes();
         }()},
        {"a refusal signed with another key",
         [&] {
             stun::Writer w(stun::Method::Allocate, stun::Class::Error, request.id);
             w.AddErrorCode(403, "Forbidden").AddIntegrity("another key");
             return w.Bytes();
         }()},
        {"an unknown attribute the client must understand",
         [&] {
             // STUN types below 0x8000 must be understood by the receiver, and 0x7abc is one of
             // them. The message is signed with the right key, so the attribute is the sole reason
             // to drop it.
             stun::Writer w(stun::Method::Allocate, stun::Class::Success, request.id);
             w.AddXorAddress(stun::kXorRelayedAddress, At("198.51.100.66", 1))
                 .Add(0x7abc, "?")
                 .AddIntegrity(RelayKey());
             return w.Bytes();
         }()},
        {"an error without its code",
         [&] {
             stun::Writer w(stun::Method::Allocate, stun::Class::Error, request.id);
             w.Add(stun::kRealm, kRealm);
             return w.Bytes();
         }()},
        {"junk", std::vector<uint8_t>(40, 0x21)},
    };
    for (const auto& [what, bytes] : dropped) {
        relay.Give(bytes);
        EXPECT_EQ(relay.client.State(), TurnState::Allocating) << what;
        // A dropped answer must not set off a new request either. The clock stands still in this
        // loop, so no resend can be due.
        EXPECT_TRUE(relay.Sent().empty()) << what;
    }
    // The request that was pending before the dropped answers is still pending, so its true answer
    // is taken.
    relay.Give(Relay::Allocated(request, RelayKey()));
    EXPECT_EQ(relay.client.State(), TurnState::Allocated);
}

TEST(NetTurnClient, RefusalsEndTheAllocationWithWords) {
    struct Case {
        int code;
        const char* words;
    };
    const Case cases[] = {
        {401, "The relay refused the game's credentials."},
        {486, "The relay refused the allocation (486)."},
        {403, "The relay refused the allocation (403)."},
    };
    for (const Case& c : cases) {
        Relay relay;
        relay.client.Allocate(relay.now);
        relay.Give(Relay::Challenge(relay.One(), 401, "nonce-1"));
        const stun::Message request = relay.One();
        // A second 401, now to a signed request, means the credentials themselves were turned
        // down, so the client stops instead of signing again. The other codes come as signed
        // refusals.
        relay.Give(c.code == 401 ? Relay::Challenge(request, 401, "nonce-1")
                                 : Relay::Refusal(request, c.code));
        EXPECT_EQ(relay.client.State(), TurnState::Failed) << c.code;
        EXPECT_EQ(relay.client.FailureText(), c.words);
        EXPECT_FALSE(relay.client.RelayedAddress());
    }
}

TEST(NetTurnClient, AStaleNonceIsTakenAFewTimesInARow) {
    Relay relay;
    relay.client.Allocate(relay.now);
    relay.Give(Relay::Challenge(relay.One(), 401, "nonce-1"));
    for (const char* nonce : {"nonce-2", "nonce-3", "nonce-4"}) {
        // Each pass answers the request signed with the nonce before it: nonce-2 answers the one
        // that carried nonce-1. Three stale answers in a row are accepted, and the fourth, below,
        // ends the attempt.
        relay.Give(Relay::Challenge(relay.One(), 438, nonce));
        ASSERT_EQ(relay.client.State(), TurnState::Allocating) << nonce;
    }
    const stun::Message fourth = relay.One();
    EXPECT_EQ(fourth.Text(*fourth.Find(stun::kNonce)), "nonce-4");
    // The key is made of user, realm and password, so it stays the same when the nonce changes.
    EXPECT_TRUE(stun::IntegrityHolds(fourth, RelayKey()));
    // A relay that never takes its own nonce is broken.
    relay.Give(Relay::Challenge(fourth, 438, "nonce-5"));
    EXPECT_EQ(relay.client.State(), TurnState::Failed);
}

TEST(NetTurnClient, UnansweredRequestsAreSentAgainThenGivenUp) {
    Relay relay;
    relay.client.Allocate(relay.now);
    const stun::Message first = relay.One();
    // Sent at 0, 250, 750, 1750 and 3750 ms, given up at 7750.
    const std::pair<int, size_t> schedule[] = {{249, 0},  {250, 1},  {749, 0},  {750, 1},
                                               {1750, 1}, {3749, 0}, {3750, 1}, {7749, 0}};
    // The gaps double from 250 to 500, 1000 and 2000 ms, and the last wait is 4000: 3750 + 4000 =
    // 7750. The offsets count from relay.now, which stays put, and must rise, as each Service call
    // moves the client's resends on.
    for (const auto& [at, sends] : schedule) {
        relay.client.Service(relay.now + at);
        const auto sent = relay.Sent();
        ASSERT_EQ(sent.size(), sends) << at;
        for (const stun::Message& m : sent) EXPECT_EQ(m.id, first.id);  // the same request
        EXPECT_EQ(relay.client.State(), TurnState::Allocating) << at;
    }
    // With no sends left, the next due moment is the giving up itself, given as a clock time and
    // not as a delay.
    EXPECT_EQ(relay.client.NextDueMs(), relay.now + 7750);
    relay.client.Service(relay.now + 7750);
    EXPECT_EQ(relay.client.State(), TurnState::Failed);
    EXPECT_EQ(relay.client.FailureText(), "The relay does not answer.");
    // Asked again, it starts over.
    relay.client.Allocate(relay.now + 8000);
    // Failed is not final: a new Allocate call leaves it and sends at once, without waiting for
    // Service.
    EXPECT_EQ(relay.client.State(), TurnState::Allocating);
    EXPECT_EQ(relay.Sent().size(), 1u);
}

TEST(NetTurnClient, TheAllocationIsRefreshedHalfwayThroughItsLifetime) {
    Relay relay;
    relay.Allocate();
    // Half of 600 s is 300000 ms, so one millisecond earlier nothing may be sent.
    relay.client.Service(relay.now + 299999);
    EXPECT_TRUE(relay.Sent().empty());
    // The clock itself moves here, because the answer given below is timed by it and the next
    // refresh counts from that moment.
    relay.now += 300000;
    relay.client.Service(relay.now);
    const stun::Message refresh = relay.One();
    EXPECT_EQ(refresh.method, stun::Method::Refresh);
    EXPECT_EQ(U32Of(refresh, stun::kLifetime), 600u);
    EXPECT_TRUE(stun::IntegrityHolds(refresh, RelayKey()));
    // The relay grants less this time: the next refresh comes sooner.
    relay.Give(Relay::Done(refresh, 120));
    // Half of the newly granted 120 s is 60000 ms, so the schedule follows the lifetime in the
    // answer and not the 600 s asked for.
    relay.client.Service(relay.now + 59999);
    EXPECT_TRUE(relay.Sent().empty());
    relay.now += 60000;
    relay.client.Service(relay.now);
    const stun::Message again = relay.One();
    EXPECT_EQ(again.method, stun::Method::Refresh);
    // A relay that has forgotten the allocation ends it.
    relay.Give(Relay::Refusal(again, 437));
    // A 437 to a refresh ends the allocation at once. The same code in answer to an Allocate is
    // first met with a release and another try.
    EXPECT_EQ(relay.client.State(), TurnState::Failed);
    EXPECT_EQ(relay.client.FailureText(), "The relay ended the allocation (437).");
}

TEST(NetTurnClient, PermissionsAreAskedOncePerAddressAndKeptFresh) {
    Relay relay;
    const net::Address joiner = At("203.0.113.77", 40001);
    // Asked for before the allocation is made: sent once it is.
    relay.client.Permit(joiner, relay.now);
    relay.client.Allocate(relay.now);
    relay.Give(Relay::Challenge(relay.One(), 401, "nonce-1"));
    relay.Give(Relay::Allocated(relay.One(), RelayKey()));
    // The grant itself released the waiting permission request: no Service call was needed to get
    // it sent.
    const stun::Message ask = relay.One();
    EXPECT_EQ(ask.method, stun::Method::CreatePermission);
    EXPECT_EQ(*stun::ReadXorAddress(ask, *ask.Find(stun::kXorPeerAddress)), joiner);
    EXPECT_TRUE(stun::IntegrityHolds(ask, RelayKey()));
    EXPECT_EQ(relay.client.Permission(joiner), PermissionState::Asking);
    // Another port of the same address is the same permission.
    relay.client.Permit(At("203.0.113.77", 40999), relay.now);
    // Permissions go by address without the port, and one is already being asked for, so this call
    // queues nothing.
    EXPECT_TRUE(relay.Sent().empty());
    relay.Give(Relay::Done(ask));
    EXPECT_EQ(relay.client.Permission(At("203.0.113.77", 5)), PermissionState::Granted);
    EXPECT_EQ(relay.client.Permission(At("203.0.113.78", 40001)), PermissionState::None);

    // Permissions last five minutes: asked again after two.
    relay.client.Service(relay.now + 119999);
    EXPECT_TRUE(relay.Sent().empty());
    relay.now += 120000;
    relay.client.Service(relay.now);
    const stun::Message renew = relay.One();
    EXPECT_EQ(renew.method, stun::Method::CreatePermission);
    relay.Give(Relay::Done(renew));

    // One the relay refuses (an address it will not reach) says so.
    const net::Address inside = At("10.1.2.3", 7650);
    relay.client.Permit(inside, relay.now);
    relay.Give(Relay::Refusal(relay.One(), 403));
    EXPECT_EQ(relay.client.Permission(inside), PermissionState::Refused);
    // A refused permission concerns that peer alone, while a refused refresh ends the allocation.
    EXPECT_EQ(relay.client.State(), TurnState::Allocated);
}

TEST(NetTurnClient, DataIndicationsFromPermittedPeersAndSendIndicationsToThem) {
    Relay relay;
    const net::Address joiner = At("203.0.113.77", 40001);
    // Plays the relay handing over a peer's packet and returns what the client makes of it. An
    // indication is not signed here, so the client has the peer address to judge it by.
    auto data = [&](const net::Address& from, const std::vector<uint8_t>& bytes) {
        stun::TransactionId id{};
        // An indication answers no request, so its id need not match one the client has sent.
        id[0] = 9;
        stun::Writer w(stun::Method::Data, stun::Class::Indication, id);
        w.AddXorAddress(stun::kXorPeerAddress, from).Add(stun::kData, bytes.data(), bytes.size());
        const auto message = w.Bytes();
        return relay.client.Receive(message.data(), message.size(), relay.now);
    };
    const std::vector<uint8_t> game = {'S', 'K', 'P', '1', 1, 4, 0, 0, 0, 7};
    // Before the allocation, nothing comes through.
    relay.client.Permit(joiner, relay.now);
    EXPECT_FALSE(data(joiner, game));
    relay.Allocate();
    // The permission asked for before the allocation went out with the grant; this answers it, and
    // from then on the joiner's data is let through.
    relay.Give(Relay::Done(relay.One()));
    const auto got = data(joiner, game);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->peer, joiner);
    EXPECT_EQ(got->bytes, game);
    // From an address never permitted: forged, since the relay would not have let it in.
    EXPECT_FALSE(data(At("203.0.113.99", 40001), game));

    // Wrap hands the message back to the caller and does not put it in the outgoing queue, so it
    // is read here directly and not through Sent().
    const std::vector<uint8_t> wrapped = relay.client.Wrap(joiner, game);
    const auto send = stun::Read(wrapped.data(), wrapped.size());
    ASSERT_TRUE(send);
    EXPECT_EQ(send->method, stun::Method::Send);
    EXPECT_EQ(send->kind, stun::Class::Indication);
    EXPECT_EQ(*stun::ReadXorAddress(*send, *send->Find(stun::kXorPeerAddress)), joiner);
    const stun::Attribute* carried = send->Find(stun::kData);
    ASSERT_TRUE(carried);
    // The attribute's length leaves out STUN's padding to four bytes: the 10 bytes of game data
    // take up 12 in the message, yet 10 are compared.
    EXPECT_EQ(std::vector<uint8_t>(send->Value(*carried), send->Value(*carried) + carried->length),
              game);
}

TEST(NetTurnClient, ReleaseSendsLifetimeZeroAndEndsEverything) {
    Relay relay;
    relay.Allocate();
    relay.client.Release(relay.now);
    const stun::Message release = relay.One();
    EXPECT_EQ(release.method, stun::Method::Refresh);
    EXPECT_EQ(U32Of(release, stun::kLifetime), 0u);
    EXPECT_TRUE(stun::IntegrityHolds(release, RelayKey()));
    // The client is done as soon as the release is queued; it does not wait for the relay to
    // answer.
    EXPECT_EQ(relay.client.State(), TurnState::Released);
    EXPECT_TRUE(relay.client.Wrap(At("203.0.113.77", 1), {1}).empty());
    // Far beyond each resend and refresh time, still nothing is sent: the release goes out once,
    // and the refreshes have stopped.
    relay.client.Service(relay.now + 10000000);
    EXPECT_TRUE(relay.Sent().empty());
    // Never allocated: nothing to release.
    Relay idle;
    idle.client.Release(idle.now);
    EXPECT_TRUE(idle.Sent().empty());
}

TEST(NetTurnClient, AnAllocationLeftOnThePortByAnEarlierGameIsReleasedFirst) {
    Relay relay;
    relay.client.Allocate(relay.now);
    relay.Give(Relay::Challenge(relay.One(), 401, "nonce-1"));
    // The refusal answers the signed request, so the client already holds the realm and nonce it
    // needs to sign the release that follows.
    relay.Give(Relay::Refusal(relay.One(), 437));
    const stun::Message clear = relay.One();
    EXPECT_EQ(clear.method, stun::Method::Refresh);
    EXPECT_EQ(U32Of(clear, stun::kLifetime), 0u);
    // The new Allocate is sent when this answer arrives, not together with the release, so the old
    // allocation is gone before another is asked for.
    relay.Give(Relay::Done(clear, 0));
    const stun::Message again = relay.One();
    EXPECT_EQ(again.method, stun::Method::Allocate);
    EXPECT_EQ(U32Of(again, stun::kLifetime), 600u);
    // Once only: a second mismatch ends it.
    relay.Give(Relay::Refusal(again, 437));
    EXPECT_EQ(relay.client.State(), TurnState::Failed);
}

}  // namespace
