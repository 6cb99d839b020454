// The lobby's rooms, tickets and limits without sockets or clocks: two players meet by a code
// or by quick match and each is told where the other is; codes expire; an address that guesses
// codes, floods or hoards rooms is held to its limits while everyone else is still answered.
#include "lobby/lobby_rooms.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "lobby/lobby_message.h"
#include "lobby/room_codes.h"

namespace {

using lobby::Address;

Address V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
    Address address;
    address.family = 4;
    address.bytes = {a, b, c, d};
    address.port = port;
    return address;
}

// Two homes on the documentation ranges, each player with its LAN address.
const Address kHostPublic = V4(203, 0, 113, 10, 40001);
const Address kHostPrivate = V4(192, 168, 1, 20, 7650);
const Address kJoinerPublic = V4(198, 51, 100, 20, 50002);
const Address kJoinerPrivate = V4(192, 168, 7, 30, 7650);

class LobbyRooms : public ::testing::Test {
  protected:
    void Make(lobby::LobbyLimits limits = {}, std::optional<lobby::TurnServer> turn = {}) {
        lobby_.emplace(
            limits, [this] { return NextByte(); }, turn);
    }
    void SetUp() override { Make(); }

    uint8_t NextByte() {
        if (bytes_.empty()) return static_cast<uint8_t>(counter_++ % 248);
        const uint8_t b = bytes_.front();
        bytes_.pop_front();
        return b;
    }

    // What the lobby sends back for one message, decoded, with who it goes to.
    std::vector<std::pair<Address, lobby::Message>> Send(const Address& from,
                                                         const lobby::Message& m) {
        const std::vector<uint8_t> bytes = lobby::Encode(m);
        return SendBytes(from, bytes);
    }
    std::vector<std::pair<Address, lobby::Message>> SendBytes(const Address& from,
                                                              const std::vector<uint8_t>& bytes) {
        std::vector<std::pair<Address, lobby::Message>> replies;
        for (const auto& out : lobby_->Receive(from, bytes.data(), bytes.size(), now_, unix_)) {
            const auto m = lobby::Decode(out.bytes.data(), out.bytes.size());
            EXPECT_TRUE(m) << "the lobby sent what a game cannot read";
            if (m) replies.emplace_back(out.to, *m);
        }
        return replies;
    }
    lobby::RoomCode HostAt(const Address& from, uint32_t nonce = 11) {
        const auto replies = Send(from, lobby::HostRoom{nonce, kHostPrivate, {}, {}});
        EXPECT_EQ(replies.size(), 1u);
        const auto* made =
            replies.empty() ? nullptr : std::get_if<lobby::RoomMade>(&replies[0].second);
        EXPECT_TRUE(made);
        return made ? made->code : lobby::RoomCode{};
    }
    std::optional<lobby::Reason> RefusalOf(
        const std::vector<std::pair<Address, lobby::Message>>& r) {
        if (r.size() != 1) return std::nullopt;
        const auto* refused = std::get_if<lobby::Refused>(&r[0].second);
        if (!refused) return std::nullopt;
        return refused->reason;
    }

    std::optional<lobby::Lobby> lobby_;
    std::deque<uint8_t> bytes_;
    uint32_t counter_ = 0;
    int64_t now_ = 1000;
    int64_t unix_ = 1700000000;
};

TEST_F(LobbyRooms, AJoinerWithTheCodeMeetsTheHostAndEachLearnsTheOthersAddresses) {
    bytes_ = {17, 5, 21, 18, 0, 28};  // K7QM2X
    const lobby::RoomCode code = HostAt(kHostPublic);
    EXPECT_EQ(lobby::CodeText(code), "K7QM2X");
    // The host keeps its room while it waits: the same code again.
    EXPECT_EQ(HostAt(kHostPublic), code);

    const auto replies = Send(kJoinerPublic, lobby::JoinRoom{22, code, kJoinerPrivate});
    ASSERT_EQ(replies.size(), 2u);
    for (const auto& [to, message] : replies) {
        const auto& m = std::get<lobby::Matched>(message);
        EXPECT_FALSE(m.turn);
        if (to == kHostPublic) {
            EXPECT_EQ(m.nonce, 11u);
            EXPECT_EQ(m.role, lobby::Role::Host);
            EXPECT_EQ(m.peerPublic, kJoinerPublic);
            EXPECT_EQ(m.peerPrivate, kJoinerPrivate);
            EXPECT_EQ(m.yourPublic, kHostPublic);
        } else {
            ASSERT_EQ(to, kJoinerPublic);
            EXPECT_EQ(m.nonce, 22u);
            EXPECT_EQ(m.role, lobby::Role::Joiner);
            EXPECT_EQ(m.peerPublic, kHostPublic);
            EXPECT_EQ(m.peerPrivate, kHostPrivate);
            EXPECT_EQ(m.yourPublic, kJoinerPublic);
        }
    }
    // Lost answers: each side asking again is told again, and only itself.
    const auto again = Send(kJoinerPublic, lobby::JoinRoom{22, code, kJoinerPrivate});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].first, kJoinerPublic);
    EXPECT_EQ(std::get<lobby::Matched>(again[0].second).peerPublic, kHostPublic);
    const auto hostAgain = Send(kHostPublic, lobby::HostRoom{11, kHostPrivate, {}, {}});
    ASSERT_EQ(hostAgain.size(), 1u);
    EXPECT_EQ(std::get<lobby::Matched>(hostAgain[0].second).peerPublic, kJoinerPublic);

    // A third player finds the room taken; a code nobody holds is unknown.
    EXPECT_EQ(RefusalOf(Send(V4(198, 51, 100, 99, 1234), lobby::JoinRoom{33, code, {}})),
              lobby::Reason::RoomFull);
    EXPECT_EQ(RefusalOf(Send(V4(198, 51, 100, 98, 1234),
                             lobby::JoinRoom{34, *lobby::ReadCode("ZZZZZZ"), {}})),
              lobby::Reason::UnknownCode);
}

TEST_F(LobbyRooms, ACodeExpiresTenMinutesAfterItsHostsLastWordAndLeavingEndsItAtOnce) {
    const lobby::RoomCode code = HostAt(kHostPublic);
    now_ += 9 * 60 * 1000;
    EXPECT_EQ(HostAt(kHostPublic), code);  // the host still waits: ten minutes from here
    now_ += 10 * 60 * 1000;
    lobby_->Expire(now_);
    EXPECT_EQ(lobby_->Rooms(), 1u);
    now_ += 1;
    // Gone at once for a joiner, even before the lobby sweeps it away.
    EXPECT_EQ(RefusalOf(Send(kJoinerPublic, lobby::JoinRoom{1, code, {}})),
              lobby::Reason::UnknownCode);
    lobby_->Expire(now_);
    EXPECT_EQ(lobby_->Rooms(), 0u);

    const lobby::RoomCode second = HostAt(kHostPublic, 12);
    EXPECT_TRUE(Send(kHostPublic, lobby::Leave{12}).empty());
    EXPECT_EQ(RefusalOf(Send(V4(198, 51, 100, 3, 9), lobby::JoinRoom{2, second, {}})),
              lobby::Reason::UnknownCode);
    EXPECT_EQ(lobby_->Rooms(), 0u);
}

TEST_F(LobbyRooms, GuessingCodesIsHeldToTenAMinuteEvenWhenAGuessWouldBeRight) {
    const lobby::RoomCode real = HostAt(kHostPublic);
    const Address guesser = V4(198, 51, 100, 66, 5000);
    uint32_t nonce = 100;
    // Ten distinct wrong codes in the minute are answered as unknown.
    for (int i = 0; i < 10; ++i) {
        lobby::RoomCode wrong = *lobby::ReadCode("222222");
        wrong[5] = lobby::kCodeAlphabet[i];
        ASSERT_NE(wrong, real);
        EXPECT_EQ(RefusalOf(Send(guesser, lobby::JoinRoom{nonce++, wrong, {}})),
                  lobby::Reason::UnknownCode);
        now_ += 100;
    }
    // Asking again with the last code (a game repeating its request) spends nothing.
    lobby::RoomCode last = *lobby::ReadCode("222222");
    last[5] = lobby::kCodeAlphabet[9];
    EXPECT_EQ(RefusalOf(Send(guesser, lobby::JoinRoom{nonce++, last, {}})),
              lobby::Reason::UnknownCode);
    // The eleventh is refused as too many, though it is the right one, from another port too.
    const Address samePlace = V4(198, 51, 100, 66, 5001);
    EXPECT_EQ(RefusalOf(Send(samePlace, lobby::JoinRoom{nonce++, real, {}})),
              lobby::Reason::TooManyJoins);
    // A minute after the first guess the oldest slot is free again.
    now_ = 1000 + 60 * 1000;
    const auto replies = Send(samePlace, lobby::JoinRoom{nonce++, real, {}});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<lobby::Matched>(replies[0].second));
    // Another address was never held back.
    EXPECT_EQ(RefusalOf(Send(kJoinerPublic, lobby::JoinRoom{7, real, {}})),
              lobby::Reason::RoomFull);
}

TEST_F(LobbyRooms, AFloodIsDroppedAfterItsBurstAndOthersAreStillAnswered) {
    const Address flooder = V4(198, 51, 100, 77, 6000);
    const std::vector<uint8_t> junk = {'S', 'K', 'L', 'B', 1, 2, 0xff};
    for (int i = 0; i < 1000; ++i) SendBytes(flooder, junk);
    // 40 messages of burst; the rest dropped unread.
    EXPECT_EQ(lobby_->Counts().malformed, 40u);
    EXPECT_EQ(lobby_->Counts().flooded, 960u);
    EXPECT_EQ(RefusalOf(Send(flooder, lobby::JoinRoom{1, *lobby::ReadCode("222222"), {}})),
              std::nullopt);
    // 20 a second come back.
    now_ += 1000;
    for (int i = 0; i < 25; ++i) SendBytes(flooder, junk);
    EXPECT_EQ(lobby_->Counts().malformed, 60u);
    // Meanwhile a host is served as ever.
    HostAt(kHostPublic);
    // What the lobby itself sends is never taken from a client.
    const auto made = lobby::Encode(lobby::RoomMade{1, *lobby::ReadCode("K7QM2X"), 600, {}});
    EXPECT_TRUE(SendBytes(kJoinerPublic, made).empty());
}

TEST_F(LobbyRooms, EveryTableIsBounded) {
    lobby::LobbyLimits limits;
    limits.maxRooms = 3;
    limits.maxClients = 5;
    limits.roomsPerAddress = 2;
    Make(limits);
    // One address holds two rooms (a LAN party behind one router), not three.
    HostAt(V4(203, 0, 113, 1, 1));
    HostAt(V4(203, 0, 113, 1, 2));
    EXPECT_EQ(RefusalOf(Send(V4(203, 0, 113, 1, 3), lobby::HostRoom{1, {}, {}, {}})),
              lobby::Reason::TooManyRooms);
    HostAt(V4(203, 0, 113, 2, 1));
    EXPECT_EQ(RefusalOf(Send(V4(203, 0, 113, 3, 1), lobby::HostRoom{1, {}, {}, {}})),
              lobby::Reason::LobbyFull);
    // Five addresses are known; a sixth is not taken until the quiet ones are forgotten.
    Send(V4(203, 0, 113, 4, 1), lobby::Leave{1});
    Send(V4(203, 0, 113, 5, 1), lobby::Leave{1});
    EXPECT_TRUE(Send(V4(203, 0, 113, 6, 1), lobby::QuickMatch{1, 9, {}, {}, {}}).empty());
    EXPECT_EQ(lobby_->Clients(), 5u);
    now_ += 10 * 60 * 1000 + 1;
    lobby_->Expire(now_);
    EXPECT_EQ(lobby_->Rooms(), 0u);
    EXPECT_EQ(lobby_->Clients(), 0u);
    const auto waiting = Send(V4(203, 0, 113, 6, 1), lobby::QuickMatch{1, 9, {}, {}, {}});
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<lobby::Waiting>(waiting[0].second));
}

TEST_F(LobbyRooms, QuickMatchPairsTheNextPlayerOfTheSameBuild) {
    const Address first = V4(203, 0, 113, 50, 1000);
    const Address otherBuild = V4(203, 0, 113, 51, 1000);
    const Address second = V4(198, 51, 100, 52, 1000);
    EXPECT_TRUE(std::holds_alternative<lobby::Waiting>(
        Send(first, lobby::QuickMatch{1, 0xaaaa, kHostPrivate, {}, {}})[0].second));
    EXPECT_TRUE(std::holds_alternative<lobby::Waiting>(
        Send(otherBuild, lobby::QuickMatch{2, 0xbbbb, {}, {}, {}})[0].second));
    now_ += 2000;  // the first keeps its ticket
    EXPECT_TRUE(std::holds_alternative<lobby::Waiting>(
        Send(first, lobby::QuickMatch{1, 0xaaaa, kHostPrivate, {}, {}})[0].second));
    const auto replies = Send(second, lobby::QuickMatch{3, 0xaaaa, kJoinerPrivate, {}, {}});
    ASSERT_EQ(replies.size(), 2u);
    for (const auto& [to, message] : replies) {
        const auto& m = std::get<lobby::Matched>(message);
        if (to == first) {
            EXPECT_EQ(m.role, lobby::Role::Host);  // waiting longest, it hosts
            EXPECT_EQ(m.peerPublic, second);
            EXPECT_EQ(m.peerPrivate, kJoinerPrivate);
        } else {
            EXPECT_EQ(to, second);
            EXPECT_EQ(m.role, lobby::Role::Joiner);
            EXPECT_EQ(m.peerPublic, first);
            EXPECT_EQ(m.peerPrivate, kHostPrivate);
        }
    }
    EXPECT_EQ(lobby_->Tickets(), 1u);  // the other build still waits
    // A ticket nobody renews is gone after ten seconds.
    now_ += 10001;
    lobby_->Expire(now_);
    EXPECT_EQ(lobby_->Tickets(), 0u);
}

TEST_F(LobbyRooms, ThePairHearsOfTheRelayWithCredentialsThatExpireAndNeverTheSecret) {
    Make({}, lobby::TurnServer{V4(198, 51, 100, 1, 3478), "north-wind"});
    bytes_ = {17, 5, 21, 18, 0, 28};  // K7QM2X
    const lobby::RoomCode code = HostAt(kHostPublic);
    unix_ = 1700000000;
    const std::vector<uint8_t> join = lobby::Encode(lobby::JoinRoom{22, code, kJoinerPrivate});
    const auto out = lobby_->Receive(kJoinerPublic, join.data(), join.size(), now_, unix_);
    ASSERT_EQ(out.size(), 2u);
    for (const auto& sent : out) {
        const std::string bytes(sent.bytes.begin(), sent.bytes.end());
        EXPECT_EQ(bytes.find("north-wind"), std::string::npos);
        const auto decoded = lobby::Decode(sent.bytes.data(), sent.bytes.size());
        ASSERT_TRUE(decoded);
        const auto& m = std::get<lobby::Matched>(*decoded);
        ASSERT_TRUE(m.turn);
        EXPECT_EQ(m.turn->server, V4(198, 51, 100, 1, 3478));
        // Thirty minutes from now; the password as the relay computes it from the secret
        // (worked out with Python's hmac and base64 modules).
        if (sent.to == kHostPublic) {
            EXPECT_EQ(m.turn->username, "1700001800:K7QM2Xh");
            EXPECT_EQ(m.turn->password, "Y2NtOy1VrOpX44i2YjeqMa6dqLA=");
        } else {
            EXPECT_EQ(m.turn->username, "1700001800:K7QM2Xj");
            EXPECT_EQ(m.turn->password, "ryMxoUYzufo4ZQv9OQS/mif+SzM=");
        }
    }
}

TEST_F(LobbyRooms, TheHostsWaysInAndAKeyOfTheLobbysOwnReachTheJoiner) {
    Make({}, lobby::TurnServer{V4(198, 51, 100, 1, 3478), "north-wind"});
    bytes_ = {17, 5, 21, 18, 0, 28};  // K7QM2X
    // The first answer already carries the relay's credentials, so the host can allocate a
    // relay address before anyone arrives: thirty minutes from now, the host's side.
    const auto made = Send(kHostPublic, lobby::HostRoom{11, kHostPrivate, {}, {}});
    ASSERT_EQ(made.size(), 1u);
    const auto& first = std::get<lobby::RoomMade>(made[0].second);
    ASSERT_TRUE(first.turn);
    EXPECT_EQ(first.turn->server, V4(198, 51, 100, 1, 3478));
    EXPECT_EQ(first.turn->username, "1700001800:K7QM2Xh");
    EXPECT_EQ(first.turn->password, "Y2NtOy1VrOpX44i2YjeqMa6dqLA=");

    // Once it has a port opened on its router and a relay, it says so with the same nonce:
    // the same room, with the new ways in.
    const Address mapped = V4(203, 0, 113, 10, 7650);
    const Address relay = V4(198, 51, 100, 1, 49152);
    const auto again = Send(kHostPublic, lobby::HostRoom{11, kHostPrivate, mapped, relay});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(std::get<lobby::RoomMade>(again[0].second).code, first.code);

    bytes_ = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115};
    const std::array<uint8_t, 16> key = {100, 101, 102, 103, 104, 105, 106, 107,
                                         108, 109, 110, 111, 112, 113, 114, 115};
    const auto replies = Send(kJoinerPublic, lobby::JoinRoom{22, first.code, kJoinerPrivate});
    ASSERT_EQ(replies.size(), 2u);
    for (const auto& [to, message] : replies) {
        const auto& m = std::get<lobby::Matched>(message);
        EXPECT_EQ(m.pairingKey, key);
        if (to == kHostPublic) {
            // A joiner offers no mapping or relay: it is the one who probes.
            EXPECT_FALSE(m.peerMapped.Known());
            EXPECT_FALSE(m.peerRelay.Known());
        } else {
            EXPECT_EQ(m.peerMapped, mapped);
            EXPECT_EQ(m.peerRelay, relay);
            EXPECT_EQ(m.peerPrivate, kHostPrivate);
        }
    }
}

TEST_F(LobbyRooms, AQuickMatchPlayerHoldsARelayWhileItWaitsAndOffersItToWhoeverComes) {
    Make({}, lobby::TurnServer{V4(198, 51, 100, 1, 3478), "north-wind"});
    const Address first = V4(203, 0, 113, 50, 1000);
    const Address second = V4(198, 51, 100, 52, 1000);
    bytes_ = {17, 5, 21, 18, 0, 28};  // the ticket's name: K7QM2X
    const auto waiting = Send(first, lobby::QuickMatch{1, 0xaaaa, kHostPrivate, {}, {}});
    ASSERT_EQ(waiting.size(), 1u);
    const auto& w = std::get<lobby::Waiting>(waiting[0].second);
    ASSERT_TRUE(w.turn);
    // Worked out with Python's hmac and base64 modules.
    EXPECT_EQ(w.turn->username, "1700001800:K7QM2Xw");
    EXPECT_EQ(w.turn->password, "x833jHPtbf9vVfrxfjuKF3WXT24=");
    const Address relay = V4(198, 51, 100, 1, 49153);
    Send(first, lobby::QuickMatch{1, 0xaaaa, kHostPrivate, {}, relay});
    const auto replies = Send(second, lobby::QuickMatch{3, 0xaaaa, kJoinerPrivate, {}, {}});
    ASSERT_EQ(replies.size(), 2u);
    lobby::Matched toFirst, toSecond;
    for (const auto& [to, message] : replies) {
        (to == first ? toFirst : toSecond) = std::get<lobby::Matched>(message);
    }
    EXPECT_EQ(toSecond.role, lobby::Role::Joiner);
    EXPECT_EQ(toSecond.peerRelay, relay);
    EXPECT_FALSE(toSecond.peerMapped.Known());
    EXPECT_EQ(toFirst.pairingKey, toSecond.pairingKey);
}

// A host's game socket and its watch socket: one router, two ports.
const Address kWatchPublic = V4(203, 0, 113, 10, 40002);
const Address kWatchPrivate = V4(192, 168, 1, 20, 7651);
const Address kSpectator = V4(198, 51, 100, 30, 6000);

TEST_F(LobbyRooms, ASpectatorWithTheCodeIsSentToTheHostsWatchSocketWhileTheGameRuns) {
    const lobby::RoomCode code = HostAt(kHostPublic);
    ASSERT_EQ(Send(kJoinerPublic, lobby::JoinRoom{22, code, kJoinerPrivate}).size(), 2u);

    // Only the host's router may show the room; one answer for every failure.
    EXPECT_EQ(RefusalOf(Send(V4(203, 0, 113, 11, 40002), lobby::ShowRoom{50, code, {}})),
              lobby::Reason::NotWatchable);
    const auto shown = Send(kWatchPublic, lobby::ShowRoom{50, code, kWatchPrivate});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, kWatchPublic);
    const auto& s = std::get<lobby::Shown>(shown[0].second);
    EXPECT_EQ(s.nonce, 50u);
    EXPECT_EQ(s.secondsLeft, 30u);

    // The spectator hears where to watch; the watch socket hears who comes, under its nonce.
    auto replies = Send(kSpectator, lobby::WatchRoom{60, code});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].first, kSpectator);
    const auto& where = std::get<lobby::Watchable>(replies[0].second);
    EXPECT_EQ(where.nonce, 60u);
    EXPECT_EQ(where.hostPublic, kWatchPublic);
    EXPECT_EQ(where.hostPrivate, kWatchPrivate);
    EXPECT_EQ(where.yourPublic, kSpectator);
    EXPECT_EQ(replies[1].first, kWatchPublic);
    const auto& coming = std::get<lobby::WatcherComing>(replies[1].second);
    EXPECT_EQ(coming.nonce, 50u);
    EXPECT_EQ(coming.spectatorPublic, kSpectator);

    // A long game: the watch socket's word every 10 s keeps the code, far past the minute a
    // pairing is kept; a player arriving late with the code finds the room full.
    for (int step = 0; step < 30; ++step) {
        now_ += 10 * 1000;
        Send(kWatchPublic, lobby::ShowRoom{50, code, kWatchPrivate});
        lobby_->Expire(now_);
    }
    replies = Send(kSpectator, lobby::WatchRoom{61, code});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<lobby::Watchable>(replies[0].second));
    EXPECT_EQ(RefusalOf(Send(V4(198, 51, 100, 31, 1), lobby::JoinRoom{70, code, {}})),
              lobby::Reason::RoomFull);

    // The game ends and the watch socket falls silent: 30 s on, the code is gone.
    now_ += 30 * 1000 + 1;
    EXPECT_EQ(RefusalOf(Send(kSpectator, lobby::WatchRoom{62, code})), lobby::Reason::NotWatchable);
    lobby_->Expire(now_);
    EXPECT_EQ(lobby_->Rooms(), 0u);
    EXPECT_EQ(lobby_->Watches(), 0u);
}

TEST_F(LobbyRooms, ARoomNotShownOrAnUnknownCodeIsNotWatchable) {
    const lobby::RoomCode code = HostAt(kHostPublic);
    const Address spectators[] = {V4(198, 51, 100, 40, 1), V4(198, 51, 100, 41, 1),
                                  V4(198, 51, 100, 42, 1)};
    // The host shows nothing (it refuses spectators).
    EXPECT_EQ(RefusalOf(Send(spectators[0], lobby::WatchRoom{1, code})),
              lobby::Reason::NotWatchable);
    // No such room.
    EXPECT_EQ(RefusalOf(Send(spectators[1], lobby::WatchRoom{2, *lobby::ReadCode("ZZZZZZ")})),
              lobby::Reason::NotWatchable);
    // Shown, then the watch socket says it leaves.
    ASSERT_EQ(Send(kWatchPublic, lobby::ShowRoom{50, code, kWatchPrivate}).size(), 1u);
    EXPECT_TRUE(Send(kWatchPublic, lobby::Leave{50}).empty());
    EXPECT_EQ(RefusalOf(Send(spectators[2], lobby::WatchRoom{3, code})),
              lobby::Reason::NotWatchable);
    // Shown again, then the host gives its room up before any game: no game, nothing to show.
    ASSERT_EQ(Send(kWatchPublic, lobby::ShowRoom{51, code, kWatchPrivate}).size(), 1u);
    EXPECT_TRUE(Send(kHostPublic, lobby::Leave{11}).empty());
    EXPECT_EQ(lobby_->Watches(), 0u);
}

TEST_F(LobbyRooms, WatchingAndJoiningByCodeShareOneLimitOfTenCodesAMinute) {
    const lobby::RoomCode real = HostAt(kHostPublic);
    ASSERT_EQ(Send(kWatchPublic, lobby::ShowRoom{50, real, kWatchPrivate}).size(), 1u);
    const Address guesser = V4(198, 51, 100, 66, 5000);
    for (uint32_t i = 0; i < 10; ++i) {
        lobby::RoomCode wrong = *lobby::ReadCode("222222");
        wrong[5] = lobby::kCodeAlphabet[i];
        ASSERT_NE(wrong, real);
        EXPECT_EQ(RefusalOf(Send(guesser, lobby::WatchRoom{100 + i, wrong})),
                  lobby::Reason::NotWatchable);
    }
    EXPECT_EQ(RefusalOf(Send(guesser, lobby::WatchRoom{200, real})), lobby::Reason::TooManyJoins);
    EXPECT_EQ(RefusalOf(Send(guesser, lobby::JoinRoom{201, real, {}})),
              lobby::Reason::TooManyJoins);
}

}  // namespace

namespace {

// Two instances over one shared store, as Redis holds it for skyduel-lobby: rooms by code,
// one taker per room, and the notes for another instance's host (which a test may lose).
class SharedStore : public lobby::SharedRooms {
  public:
    struct Note {
        lobby::RoomCode code;
        Address host;
        std::vector<uint8_t> matched;
    };
    bool Publish(const lobby::RoomCode& code, const HostRecord& host, int64_t) override {
        return rooms.emplace(code, host).second;
    }
    std::optional<std::vector<uint8_t>> Refresh(const lobby::RoomCode& code, const HostRecord& host,
                                                int64_t) override {
        if (rooms.count(code) != 0) rooms[code] = host;
        const auto it = taken.find(code);
        if (it == taken.end() || it->second.empty()) return std::nullopt;
        return it->second;
    }
    void Withdraw(const lobby::RoomCode& code) override { rooms.erase(code); }
    Taken Take(const lobby::RoomCode& code, HostRecord& host, int64_t) override {
        const auto it = rooms.find(code);
        if (it == rooms.end()) return Taken::Unknown;
        if (!taken.emplace(code, std::vector<uint8_t>{}).second) return Taken::Full;
        host = it->second;
        return Taken::Yours;
    }
    void TellHost(const lobby::RoomCode& code, const Address& host,
                  const std::vector<uint8_t>& matched) override {
        taken[code] = matched;
        notes.push_back({code, host, matched});
    }
    Queued Queue(uint64_t build, const TicketRecord& mine, int64_t, TicketRecord& other) override {
        const auto waiting = tickets.find(build);
        if (waiting != tickets.end() && waiting->second.playerPublic != mine.playerPublic) {
            other = waiting->second;
            marks[other.playerPublic] = {};
            tickets.erase(waiting);
            return Queued::Paired;
        }
        tickets[build] = mine;
        return Queued::Waiting;
    }
    void TellWaiting(const TicketRecord& player, const std::vector<uint8_t>& matched) override {
        marks[player.playerPublic] = matched;
        notes.push_back({{}, player.playerPublic, matched});
    }
    std::optional<std::vector<uint8_t>> WaitingPaired(const Address& player) override {
        const auto it = marks.find(player);
        if (it == marks.end()) return std::nullopt;
        return it->second;
    }
    bool ShowWatch(const lobby::RoomCode& code, const WatchRecord& watch, int64_t) override {
        watches[code] = watch;
        watches[code].instance = std::to_string(watch.watchPublic.port);
        return true;
    }
    std::optional<WatchRecord> FindWatch(const lobby::RoomCode& code) override {
        const auto it = watches.find(code);
        if (it == watches.end()) return std::nullopt;
        return it->second;
    }
    void HideWatch(const lobby::RoomCode& code) override { watches.erase(code); }
    std::optional<Address> RoomHost(const lobby::RoomCode& code) override {
        const auto it = rooms.find(code);
        if (it == rooms.end()) return std::nullopt;
        return it->second.hostPublic;
    }
    void TellWatcher(const lobby::RoomCode& code, const WatchRecord& watch,
                     const std::vector<uint8_t>& coming) override {
        notes.push_back({code, watch.watchPublic, coming});
    }
    std::map<lobby::RoomCode, HostRecord> rooms;
    std::map<lobby::RoomCode, WatchRecord> watches;
    std::map<lobby::RoomCode, std::vector<uint8_t>> taken;
    std::map<uint64_t, TicketRecord> tickets;
    std::map<Address, std::vector<uint8_t>> marks;
    std::vector<Note> notes;
};

std::vector<uint8_t> Bytes(const lobby::Message& m) {
    return lobby::Encode(m);
}

TEST(LobbySharedRooms, AHostOnOneInstanceMeetsAJoinerOnTheOtherEvenWhenTheNoteIsLost) {
    SharedStore store;
    uint8_t n = 0;
    lobby::Lobby first(
        {}, [&n] { return n++; }, std::nullopt, &store);
    lobby::Lobby second(
        {}, [&n] { return n++; }, std::nullopt, &store);
    const auto host = Bytes(lobby::HostRoom{11, kHostPrivate, {}, {}});
    auto out = first.Receive(kHostPublic, host.data(), host.size(), 0, 0);
    ASSERT_EQ(out.size(), 1u);
    const lobby::RoomCode code =
        std::get<lobby::RoomMade>(*lobby::Decode(out[0].bytes.data(), out[0].bytes.size())).code;

    // The joiner asks the second instance: it hears of the host at once; the host's pairing
    // goes to the first instance as a note.
    const auto join = Bytes(lobby::JoinRoom{22, code, kJoinerPrivate});
    out = second.Receive(kJoinerPublic, join.data(), join.size(), 0, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, kJoinerPublic);
    const auto toJoiner = lobby::Decode(out[0].bytes.data(), out[0].bytes.size());
    EXPECT_EQ(std::get<lobby::Matched>(*toJoiner).peerPublic, kHostPublic);
    EXPECT_EQ(std::get<lobby::Matched>(*toJoiner).peerPrivate, kHostPrivate);
    ASSERT_EQ(store.notes.size(), 1u);

    // A note naming another host, or a forged pairing, is not passed on.
    const SharedStore::Note note = store.notes[0];
    EXPECT_TRUE(first.TellHost(code, kJoinerPublic, note.matched, 0).empty());
    EXPECT_TRUE(first.TellHost(code, kHostPublic, Bytes(lobby::Waiting{11, {}}), 0).empty());

    // The note is lost: the host's next word fetches the pairing all the same.
    out = first.Receive(kHostPublic, host.data(), host.size(), 1000, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, kHostPublic);
    const auto toHost = lobby::Decode(out[0].bytes.data(), out[0].bytes.size());
    const auto& matched = std::get<lobby::Matched>(*toHost);
    EXPECT_EQ(matched.role, lobby::Role::Host);
    EXPECT_EQ(matched.nonce, 11u);
    EXPECT_EQ(matched.peerPublic, kJoinerPublic);
    EXPECT_EQ(matched.peerPrivate, kJoinerPrivate);

    // A third player finds it full on either instance.
    const auto late = Bytes(lobby::JoinRoom{33, code, {}});
    for (lobby::Lobby* lobby : {&first, &second}) {
        out = lobby->Receive(V4(198, 51, 100, 9, 9), late.data(), late.size(), 2000, 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(std::get<lobby::Refused>(*lobby::Decode(out[0].bytes.data(), out[0].bytes.size()))
                      .reason,
                  lobby::Reason::RoomFull);
    }
}

TEST(LobbySharedRooms, ASpectatorOnOneInstanceFindsAGameShownThroughTheOther) {
    SharedStore store;
    uint8_t n = 0;
    lobby::Lobby first(
        {}, [&n] { return n++; }, std::nullopt, &store);
    lobby::Lobby second(
        {}, [&n] { return n++; }, std::nullopt, &store);
    auto decoded = [](const lobby::Outgoing& out) {
        return *lobby::Decode(out.bytes.data(), out.bytes.size());
    };
    const auto host = Bytes(lobby::HostRoom{11, kHostPrivate, {}, {}});
    auto out = first.Receive(kHostPublic, host.data(), host.size(), 0, 0);
    ASSERT_EQ(out.size(), 1u);
    const lobby::RoomCode code = std::get<lobby::RoomMade>(decoded(out[0])).code;

    // The watch socket may reach the other instance: the room's record tells its host.
    const auto stranger = Bytes(lobby::ShowRoom{49, code, {}});
    out = second.Receive(V4(203, 0, 113, 99, 1), stranger.data(), stranger.size(), 0, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::get<lobby::Refused>(decoded(out[0])).reason, lobby::Reason::NotWatchable);
    const auto show = Bytes(lobby::ShowRoom{50, code, kWatchPrivate});
    out = first.Receive(kWatchPublic, show.data(), show.size(), 0, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<lobby::Shown>(decoded(out[0])));

    // A spectator on the second instance: its answer at once, the watch socket's note through
    // the first.
    const auto watch = Bytes(lobby::WatchRoom{60, code});
    out = second.Receive(kSpectator, watch.data(), watch.size(), 100, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, kSpectator);
    EXPECT_EQ(std::get<lobby::Watchable>(decoded(out[0])).hostPublic, kWatchPublic);
    ASSERT_EQ(store.notes.size(), 1u);
    const SharedStore::Note note = store.notes[0];
    EXPECT_EQ(note.host, kWatchPublic);
    out = first.TellWatcher(code, note.host, note.matched, 200);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, kWatchPublic);
    EXPECT_EQ(std::get<lobby::WatcherComing>(decoded(out[0])).spectatorPublic, kSpectator);
    // A note for another socket, under another nonce, or of another kind is not passed on.
    EXPECT_TRUE(first.TellWatcher(code, kHostPublic, note.matched, 200).empty());
    EXPECT_TRUE(
        first.TellWatcher(code, kWatchPublic, Bytes(lobby::WatcherComing{51, kSpectator}), 200)
            .empty());
    EXPECT_TRUE(first.TellWatcher(code, kWatchPublic, Bytes(lobby::Waiting{50, {}}), 200).empty());
}

TEST(LobbySharedRooms, QuickMatchPairsPlayersWaitingOnTwoInstances) {
    SharedStore store;
    uint8_t n = 0;
    lobby::Lobby first(
        {}, [&n] { return n++; }, std::nullopt, &store);
    lobby::Lobby second(
        {}, [&n] { return n++; }, std::nullopt, &store);
    auto kindOf = [](const lobby::Outgoing& out) {
        return lobby::Decode(out.bytes.data(), out.bytes.size())->index();
    };
    const auto waiting = Bytes(lobby::QuickMatch{5, 0xaaaa, kHostPrivate, {}, {}});
    auto out = first.Receive(kHostPublic, waiting.data(), waiting.size(), 0, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<lobby::Waiting>(
        *lobby::Decode(out[0].bytes.data(), out[0].bytes.size())));

    // Another build on the second instance does not take it; the same build does.
    const auto otherBuild = Bytes(lobby::QuickMatch{6, 0xbbbb, {}, {}, {}});
    out = second.Receive(V4(198, 51, 100, 70, 1), otherBuild.data(), otherBuild.size(), 0, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<lobby::Waiting>(
        *lobby::Decode(out[0].bytes.data(), out[0].bytes.size())));
    const auto arriving = Bytes(lobby::QuickMatch{7, 0xaaaa, kJoinerPrivate, {}, {}});
    out = second.Receive(kJoinerPublic, arriving.data(), arriving.size(), 100, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].to, kJoinerPublic);
    const auto toJoiner = lobby::Decode(out[0].bytes.data(), out[0].bytes.size());
    EXPECT_EQ(std::get<lobby::Matched>(*toJoiner).role, lobby::Role::Joiner);
    EXPECT_EQ(std::get<lobby::Matched>(*toJoiner).peerPublic, kHostPublic);
    EXPECT_EQ(std::get<lobby::Matched>(*toJoiner).peerPrivate, kHostPrivate);
    ASSERT_EQ(store.notes.size(), 1u);

    // The note is lost: the waiting player's next word brings its pairing from the store.
    out = first.Receive(kHostPublic, waiting.data(), waiting.size(), 1000, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(kindOf(out[0]), 8u);  // Matched
    const auto toHost = lobby::Decode(out[0].bytes.data(), out[0].bytes.size());
    EXPECT_EQ(std::get<lobby::Matched>(*toHost).role, lobby::Role::Host);
    EXPECT_EQ(std::get<lobby::Matched>(*toHost).nonce, 5u);
    EXPECT_EQ(std::get<lobby::Matched>(*toHost).peerPublic, kJoinerPublic);
    // The note arriving late changes nothing: the pairing was already told.
    EXPECT_TRUE(first.TellWaiting(kHostPublic, store.notes[0].matched, 1100).empty());
}

}  // namespace
