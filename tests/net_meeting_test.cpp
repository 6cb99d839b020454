// The meeting's parts without a socket: the probes two players send through their routers and
// the tag that keeps strangers out of them, the paths a joiner tries for what the lobby said,
// the lobby client's repeats and give-up, the filter the met game reads through, and the input
// delay a met game takes from its round trip.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <deque>

#include "net/meeting/join_plan.h"
#include "net/meeting/lobby_client.h"
#include "net/meeting/meeting.h"
#include "net/meeting/met_datagrams.h"
#include "net/meeting/probes.h"

namespace {

// The bytes count up from `first` and wrap past 255, so Key(1) begins 1, 2, 3 and Key(2) begins 2,
// 3, 4. Two different starts give keys that differ at each position.
net::PairingKey Key(uint8_t first) {
    net::PairingKey key{};
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(first + i);
    return key;
}

TEST(MeetingProbes, LaidOutAsBothEndsReadThemAndTaggedWithTheKeyedHash) {
    const net::PairingKey key = Key(7);
    // The four bytes of the number all differ, so a writer that put them in another order would
    // not match `head` below.
    const net::Probe probe{net::ProbeKind::Answer, net::ProbeStep::Punched, 0x01020304};
    const std::vector<uint8_t> bytes = net::EncodeProbe(probe, key);
    // The signature, the kind (Answer is 2), the step (Punched is 3), then the number with its
    // high byte first.
    const std::vector<uint8_t> head = {'S', 'K', 'P', '1', 2, 3, 0x01, 0x02, 0x03, 0x04};
    // Ten bytes of head and sixteen of tag. This has to be an assert, as the slices at offset 10
    // below would run outside a shorter vector.
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10), head);
    // The tag is BLAKE2b of the ten bytes before it, 16 bytes long, keyed by the pairing key.
    ASSERT_GE(sodium_init(), 0);
    uint8_t tag[16];
    // Passing the key selects the keyed form of the hash. It is worked out here from the expected
    // bytes, so a mistake shared by EncodeProbe and ReadProbe would still show.
    crypto_generichash(tag, sizeof tag, head.data(), head.size(), key.data(), key.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 10, bytes.end()),
              std::vector<uint8_t>(tag, tag + 16));
    // A refused probe would compare unequal too, so this covers both the acceptance and the
    // fields.
    EXPECT_EQ(net::ReadProbe(bytes.data(), bytes.size(), key), probe);
}

TEST(MeetingProbes, AnyChangeOrAnotherKeyIsRefused) {
    const net::PairingKey key = Key(1);
    const std::vector<uint8_t> good =
        net::EncodeProbe({net::ProbeKind::Probe, net::ProbeStep::Lan, 9}, key);
    // Another pairing's key.
    EXPECT_FALSE(net::ReadProbe(good.data(), good.size(), Key(2)));
    // Every byte changed in turn.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        // The xor flips one bit, so the byte surely changes whatever it held. The loop passes over
        // signature, fields and tag alike.
        bad[i] ^= 0x10;
        EXPECT_FALSE(net::ReadProbe(bad.data(), bad.size(), key)) << "byte " << i;
    }
    // Cut short, or with a byte more.
    EXPECT_FALSE(net::ReadProbe(good.data(), good.size() - 1, key));
    // The first 26 bytes still carry the right tag, so the refusal has to come from the length.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(net::ReadProbe(longer.data(), longer.size(), key));
    // A kind or a step out of range, even with the right tag.
    for (const auto& [kind, step] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 5}}) {
        // Kinds run from 1 to 2 and steps from 1 to 4, so each pair has one value just outside its
        // range. The tag is made with the right key, which leaves the range as the only reason to
        // refuse.
        std::vector<uint8_t> bytes = {'S', 'K', 'P', '1', uint8_t(kind), uint8_t(step), 0, 0, 0, 1};
        uint8_t tag[16];
        crypto_generichash(tag, sizeof tag, bytes.data(), bytes.size(), key.data(), key.size());
        bytes.insert(bytes.end(), tag, tag + 16);
        EXPECT_FALSE(net::ReadProbe(bytes.data(), bytes.size(), key)) << kind << " " << step;
    }
    // What a meeting left behind is known by its opening alone, whatever its tag.
    EXPECT_TRUE(net::LooksLikeProbe(good.data(), 4));
    // Differs from the real opening in the fourth byte alone, which is why three bytes are too few
    // to tell.
    const uint8_t other[] = {'S', 'K', 'P', '2'};
    EXPECT_FALSE(net::LooksLikeProbe(other, sizeof other));
    EXPECT_FALSE(net::LooksLikeProbe(good.data(), 3));
}

// Only the first four bytes are set and the rest keep the defaults of lobby::Address, so two calls
// with the same arguments compare equal. The port is the plain number, not in network order.
lobby::Address V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
    lobby::Address address;
    address.family = 4;
    address.bytes[0] = a;
    address.bytes[1] = b;
    address.bytes[2] = c;
    address.bytes[3] = d;
    address.port = port;
    return address;
}

// The punched path is in each expected plan and the relay, when given, comes last. The host's
// private address is tried only when both players show the same public address; otherwise it is
// left out even though the lobby gave it, as in the first two cases.
TEST(MeetingJoinPlan, OnlyThePathsTheLobbyGaveSomethingForInTheirOrder) {
    using S = net::ProbeStep;
    const lobby::Address hostPublic = V4(100, 128, 0, 1, 7650);
    const lobby::Address hostPrivate = V4(192, 168, 1, 20, 7650);
    // The same address and port as hostPublic, yet the plan keeps both entries: a step is not
    // dropped for repeating another step's target.
    const lobby::Address mapped = V4(100, 128, 0, 1, 7650);
    const lobby::Address relay = V4(198, 51, 100, 3, 50000);
    const lobby::Address joinerPublic = V4(100, 128, 0, 2, 40000);
    // The host's public address with another port. Only the address has to match for the two to
    // count as behind one router.
    const lobby::Address behindSameRouter = V4(100, 128, 0, 1, 40000);
    // Left at its defaults, this stands for a candidate the lobby did not give.
    const lobby::Address none;
    const struct Case {
        const char* what;
        lobby::Address yourPublic, peerMapped, peerRelay, peerPrivate;
        std::vector<std::pair<S, lobby::Address>> plan;
    } cases[] = {
        {"two routers, nothing gathered",
         joinerPublic,
         none,
         none,
         hostPrivate,
         {{S::Punched, hostPublic}}},
        {"two routers, every candidate",
         joinerPublic,
         mapped,
         relay,
         hostPrivate,
         {{S::Mapped, mapped}, {S::Punched, hostPublic}, {S::Relayed, relay}}},
        {"one router: its own network first",
         behindSameRouter,
         none,
         relay,
         hostPrivate,
         {{S::Lan, hostPrivate}, {S::Punched, hostPublic}, {S::Relayed, relay}}},
        {"one router, the host's own address unknown",
         behindSameRouter,
         none,
         none,
         none,
         {{S::Punched, hostPublic}}},
        {"the relay alone besides the router",
         joinerPublic,
         none,
         relay,
         none,
         {{S::Punched, hostPublic}, {S::Relayed, relay}}},
    };
    for (const Case& c : cases) {
        lobby::Matched m;
        m.role = lobby::Role::Joiner;
        m.peerPublic = hostPublic;
        m.peerPrivate = c.peerPrivate;
        m.peerMapped = c.peerMapped;
        m.peerRelay = c.peerRelay;
        m.yourPublic = c.yourPublic;
        std::vector<std::pair<S, lobby::Address>> plan;
        // Reduced to pairs so that the plan is compared whole: a missing, extra or misplaced step
        // fails the case.
        for (const net::JoinStep& step : net::JoinPlan(m))
            plan.emplace_back(step.step, step.target);
        EXPECT_EQ(plan, c.plan) << c.what;
    }
}

// Datagrams that go nowhere: what is sent is kept, what is queued comes out.
class FakeDatagrams : public net::Datagrams {
  public:
    void SendTo(const net::Address& to, const std::vector<uint8_t>& bytes) override {
        sent.push_back({to, bytes});
    }
    // Hands out the oldest queued datagram. `from` is written only when there is one, so an empty
    // queue leaves the caller's address as it was.
    std::optional<std::vector<uint8_t>> Receive(net::Address& from) override {
        if (queued.empty()) return std::nullopt;
        from = queued.front().from;
        // Copied before pop_front, which destroys the element the bytes live in.
        std::vector<uint8_t> bytes = queued.front().bytes;
        queued.pop_front();
        return bytes;
    }
    // Returns at once and only counts, so a test can tell whether a wait reached the socket.
    void WaitReadable(int) override { ++waits; }
    std::vector<net::HeldDatagram> sent;  // `from` holds where each went
    std::deque<net::HeldDatagram> queued;
    int waits = 0;
};

// The dereference relies on SocketAddressOf giving a result for an IPv4 address on an IPv4 socket.
net::Address SocketAddress(uint8_t last, uint16_t port) {
    return *net::SocketAddressOf(V4(192, 0, 2, last, port), AF_INET);
}

// Ask and Service are handed the time in milliseconds, so the test can step to the moments on each
// side of a limit without waiting.
TEST(MeetingLobbyClient, AsksAgainUntilAnsweredTakesOnlyItsOwnAnswerAndGivesUp) {
    FakeDatagrams socket;
    const net::Address lobbyAt = SocketAddress(1, 7651);
    net::LobbyClient client(socket, lobbyAt, "lobby.example:7651");
    lobby::JoinRoom join;
    join.code = {'K', '7', 'Q', 'M', '2', 'X'};
    // With `false` the request ends at its answer; with `true`, as in the next test, it goes on
    // being sent.
    client.Ask(join, false, 1000);
    ASSERT_EQ(socket.sent.size(), 1u);
    EXPECT_EQ(socket.sent[0].from, lobbyAt);
    const auto asked = lobby::Decode(socket.sent[0].bytes.data(), socket.sent[0].bytes.size());
    ASSERT_TRUE(asked && std::holds_alternative<lobby::JoinRoom>(*asked));
    // The test set no nonce in `join`, so the one that went out is read back here to make up
    // answers that match it or miss it by one.
    const uint32_t nonce = std::get<lobby::JoinRoom>(*asked).nonce;
    // Again every 250 ms, not sooner.
    client.Service(1249);
    EXPECT_EQ(socket.sent.size(), 1u);
    // The first sending was at 1000, so 1250 is the first moment a repeat is due.
    client.Service(1250);
    EXPECT_EQ(socket.sent.size(), 2u);
    // An answer to another nonce, or the right one from elsewhere, is not the answer.
    const std::vector<uint8_t> wrongNonce = lobby::Encode(lobby::Refused{nonce + 1});
    const std::vector<uint8_t> right = lobby::Encode(lobby::Refused{nonce});
    // A refused answer must also leave the request open: the right one is still taken after three
    // wrong ones.
    EXPECT_FALSE(client.Answer(lobbyAt, wrongNonce));
    EXPECT_FALSE(client.Answer(SocketAddress(9, 7651), right));
    // A request is not an answer, even with the nonce.
    EXPECT_FALSE(client.Answer(lobbyAt, lobby::Encode(lobby::Leave{nonce})));
    EXPECT_TRUE(client.Answer(lobbyAt, right));
    // This is 3750 ms after the last sending, when an open request would long be due again.
    client.Service(5000);
    EXPECT_EQ(socket.sent.size(), 2u);  // answered: no more
    EXPECT_FALSE(client.GaveUp());

    // Unanswered: given up five seconds after the first sending, with the words.
    net::LobbyClient silent(socket, lobbyAt, "lobby.example:7651");
    silent.Ask(join, false, 0);
    silent.Service(4999);
    EXPECT_FALSE(silent.GaveUp());
    silent.Service(5000);
    EXPECT_TRUE(silent.GaveUp());
    // The words use the name given to the constructor, not the numeric address the datagrams go
    // to.
    EXPECT_EQ(silent.NotAnswering(), "The lobby at lobby.example:7651 does not answer.");
}

TEST(MeetingLobbyClient, AKeptRoomIsAskedForEverySecondAndLeaveIsSentTwice) {
    FakeDatagrams socket;
    const net::Address lobbyAt = SocketAddress(1, 7651);
    net::LobbyClient client(socket, lobbyAt, "l:1");
    client.Ask(lobby::HostRoom{}, true, 0);
    const auto asked = lobby::Decode(socket.sent[0].bytes.data(), socket.sent[0].bytes.size());
    const uint32_t nonce = std::get<lobby::HostRoom>(*asked).nonce;
    lobby::RoomMade made;
    made.nonce = nonce;
    made.code = {'K', '7', 'Q', 'M', '2', 'X'};
    // The answer does not end a kept request; it slows the repeats from 250 ms to a second.
    ASSERT_TRUE(client.Answer(lobbyAt, lobby::Encode(made)));
    // At the unanswered pace a repeat would have been due by now. The second counts from the
    // sending at 0.
    client.Service(999);
    EXPECT_EQ(socket.sent.size(), 1u);
    client.Service(1000);
    EXPECT_EQ(socket.sent.size(), 2u);
    // The same request each time: the lobby keeps the same room.
    EXPECT_EQ(socket.sent[1].bytes, socket.sent[0].bytes);
    // Leave takes no time and sends both copies at once, so the count goes from 2 to 4 without a
    // Service call.
    client.Leave();
    ASSERT_EQ(socket.sent.size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        const auto leave = lobby::Decode(socket.sent[i].bytes.data(), socket.sent[i].bytes.size());
        ASSERT_TRUE(leave && std::holds_alternative<lobby::Leave>(*leave));
        EXPECT_EQ(std::get<lobby::Leave>(*leave).nonce, nonce);
    }
    client.Service(10000);
    EXPECT_EQ(socket.sent.size(), 4u);  // nothing after leaving
}

TEST(MeetingMetDatagrams, TheOpeningFirstThenOnlyWhatIsNeitherProbeNorLobby) {
    auto inner = std::make_unique<FakeDatagrams>();
    // Moving the unique_ptr below hands over ownership but not the object itself, so this
    // reference stays good while `met` lives.
    FakeDatagrams& raw = *inner;
    const net::Address lobbyAt = SocketAddress(1, 7651);
    const net::Address peer = SocketAddress(2, 7650);
    const std::vector<uint8_t> probe =
        net::EncodeProbe({net::ProbeKind::Probe, net::ProbeStep::Punched, 3}, Key(0));
    // Only {4, 5} may come through: the peer's probe is dropped for its opening, and both lobby
    // datagrams for their sender, whatever they hold.
    raw.queued = {{peer, probe}, {lobbyAt, {1, 2, 3}}, {peer, {4, 5}}, {lobbyAt, probe}};
    net::MetDatagrams met(std::move(inner), lobbyAt, net::HeldDatagram{peer, {9, 9}});
    net::Address from;
    met.WaitReadable(50);
    EXPECT_EQ(raw.waits, 0);  // the held opening is ready at once
    EXPECT_EQ(met.Receive(from), (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(from, peer);
    // One call passes over the two dropped datagrams ahead of this one instead of returning
    // nothing for them.
    EXPECT_EQ(met.Receive(from), (std::vector<uint8_t>{4, 5}));
    EXPECT_FALSE(met.Receive(from));
    // With the opening taken, the wait is passed on to the inner socket.
    met.WaitReadable(50);
    EXPECT_EQ(raw.waits, 1);
    met.SendTo(peer, {7});
    ASSERT_EQ(raw.sent.size(), 1u);
    EXPECT_EQ(raw.sent[0].from, peer);
}

TEST(MeetingAddresses, IPv4ReachesADualStackSocketInsideIPv6AndComesBackPlain) {
    const lobby::Address four = V4(203, 0, 113, 5, 7650);
    const auto six = net::SocketAddressOf(four, AF_INET6);
    ASSERT_TRUE(six);
    EXPECT_EQ(six->storage.ss_family, AF_INET6);
    EXPECT_EQ(net::AddressText(*six), "203.0.113.5:7650");
    EXPECT_EQ(net::LobbyAddressOf(*six), four);
    EXPECT_EQ(net::LobbyAddressOf(*net::SocketAddressOf(four, AF_INET)), four);
    lobby::Address v6;
    v6.family = 6;
    v6.bytes[0] = 0x20;
    v6.bytes[1] = 0x01;
    v6.bytes[15] = 1;
    v6.port = 9;
    EXPECT_FALSE(net::SocketAddressOf(v6, AF_INET));  // an IPv4 socket cannot speak to it
    EXPECT_FALSE(net::SocketAddressOf(lobby::Address{}, AF_INET6));
    // Several rows sit at block edges: 172.16 is in the private range and 172.32 just past its end
    // at 172.31, while 100.64 is in the shared range and 100.128 just past 100.127.
    const struct {
        lobby::Address address;
        bool own;
    } networks[] = {
        {V4(127, 0, 0, 1, 1), true},    {V4(10, 1, 2, 3, 1), true},
        {V4(172, 16, 0, 1, 1), true},   {V4(172, 32, 0, 1, 1), false},
        {V4(192, 168, 9, 9, 1), true},  {V4(100, 64, 0, 1, 1), true},
        {V4(100, 128, 0, 1, 1), false}, {V4(203, 0, 113, 5, 1), false},
    };
    for (const auto& n : networks) {
        // The addresses are passed in their IPv6 form, so OnOwnNetwork has to look at the IPv4
        // address inside.
        EXPECT_EQ(net::OnOwnNetwork(*net::SocketAddressOf(n.address, AF_INET6)), n.own)
            << lobby::AddressText(n.address);
    }
}

// The expected values fit frames of a sixtieth of a second: 100 ms halves to 50 ms, or 3 frames,
// and 140 ms to 70 ms, about 4.2, giving 4. The result stays within 1 to 10, so 1000 ms gives 10
// rather than 30, and a negative time gives 1.
TEST(MeetingInputDelay, HalfTheRoundTripInFramesAtLeastOne) {
    const struct {
        int roundTripMs;
        int frames;
    } cases[] = {
        {0, 1}, {10, 1}, {40, 1}, {67, 2}, {100, 3}, {140, 4}, {200, 6}, {1000, 10}, {-5, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::InputDelayForRoundTrip(c.roundTripMs), c.frames) << c.roundTripMs;
    }
}

}  // namespace
