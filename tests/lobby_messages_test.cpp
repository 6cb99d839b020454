// The lobby's messages and room codes without sockets: every kind reads back as it was written,
// and every broken, cut or padded message is turned away, so nothing a stranger sends is read
// past what was checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lobby/lobby_message.h"
#include "lobby/room_codes.h"
#include "lobby/turn_credentials.h"

namespace {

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

lobby::RoomCode Code(const char* text) {
    lobby::RoomCode code{};
    for (size_t i = 0; i < code.size(); ++i) code[i] = text[i];
    return code;
}

std::vector<lobby::Message> EveryKind() {
    lobby::Matched matched;
    matched.nonce = 0xdeadbeef;
    matched.role = lobby::Role::Joiner;
    matched.peerPublic = V4(203, 0, 113, 5, 7650);
    matched.peerPrivate = V4(192, 168, 1, 20, 7650);
    matched.yourPublic = *lobby::ParseAddress("[2001:db8::7]:40000");
    matched.turn = lobby::Turn{V4(198, 51, 100, 1, 3478), "1700001800:K7QM2Xj",
                               "ryMxoUYzufo4ZQv9OQS/mif+SzM="};
    lobby::Matched plain = matched;
    plain.turn.reset();
    plain.peerPrivate = lobby::Address{};
    return {
        lobby::HostRoom{1, V4(10, 0, 0, 2, 7650), {}, {}},
        lobby::HostRoom{2, lobby::Address{}, V4(203, 0, 113, 5, 7650), V4(198, 51, 100, 1, 49152)},
        lobby::JoinRoom{3, Code("K7QM2X"), V4(10, 0, 0, 3, 7651)},
        lobby::QuickMatch{4, 0x0123456789abcdefull, V4(10, 0, 0, 4, 1), {}, {}},
        lobby::Leave{5},
        lobby::RoomMade{6, Code("ZZ2345"), 600, {}},
        lobby::RoomMade{6, Code("ZZ2345"), 600, matched.turn},
        lobby::Waiting{7, {}},
        lobby::Waiting{7, matched.turn},
        matched,
        plain,
        lobby::Refused{8, lobby::Reason::TooManyJoins},
        lobby::WatchRoom{9, Code("K7QM2X")},
        lobby::ShowRoom{10, Code("K7QM2X"), V4(192, 168, 1, 20, 7651)},
        lobby::Watchable{9, V4(203, 0, 113, 5, 7651), lobby::Address{}, V4(198, 51, 100, 9, 4000)},
        lobby::WatcherComing{10, *lobby::ParseAddress("[2001:db8::9]:4000")},
        lobby::Shown{10, 30}};
}

TEST(LobbyMessages, EveryKindReadsBackAsWrittenAndNoCutOrPaddedCopyIsRead) {
    for (const lobby::Message& message : EveryKind()) {
        const std::vector<uint8_t> bytes = lobby::Encode(message);
        ASSERT_LE(bytes.size(), lobby::kMaxMessageBytes);
        const auto back = lobby::Decode(bytes.data(), bytes.size());
        ASSERT_TRUE(back) << "kind " << message.index();
        EXPECT_EQ(lobby::Encode(*back), bytes);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            EXPECT_FALSE(lobby::Decode(bytes.data(), cut))
                << "kind " << message.index() << " cut to " << cut;
        }
        std::vector<uint8_t> padded = bytes;
        padded.push_back(0);
        EXPECT_FALSE(lobby::Decode(padded.data(), padded.size()));
    }
}

TEST(LobbyMessages, BrokenFieldsAreTurnedAway) {
    const std::vector<uint8_t> join =
        lobby::Encode(lobby::JoinRoom{3, Code("K7QM2X"), V4(10, 0, 0, 3, 7651)});
    // Offsets: magic 0-3, version 4, kind 5, nonce 6-9, code 10-15, family 16, address 17-20,
    // port 21-22.
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"magic", 0, 'X'},
        {"the first version", 4, 1},
        {"unknown kind", 5, 9},
        {"look-alike O in the code", 10, 'O'},
        {"lower case in the code", 12, 'q'},
        {"zero in the code", 15, '0'},
        {"address family 5", 16, 5},
        {"port 0", 21, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = join;
        bytes[c.at] = c.value;
        if (c.at == 21) bytes[22] = 0;
        EXPECT_FALSE(lobby::Decode(bytes.data(), bytes.size())) << c.what;
    }
    std::vector<uint8_t> oversized(lobby::kMaxMessageBytes + 1, 0);
    std::copy(join.begin(), join.end(), oversized.begin());
    EXPECT_FALSE(lobby::Decode(oversized.data(), oversized.size()));

    lobby::Refused refused{1, lobby::Reason::LobbyFull};
    std::vector<uint8_t> bytes = lobby::Encode(refused);
    bytes.back() = 7;  // no such reason
    EXPECT_FALSE(lobby::Decode(bytes.data(), bytes.size()));

    // A credential with a control character or a length past the bound.
    lobby::Matched matched = std::get<lobby::Matched>(EveryKind()[9]);
    matched.turn->username = "1700001800:K7QM2X\n";
    bytes = lobby::Encode(matched);
    EXPECT_FALSE(lobby::Decode(bytes.data(), bytes.size()));
    matched.turn->username = std::string(lobby::kMaxTurnField + 1, 'a');
    bytes = lobby::Encode(matched);
    EXPECT_FALSE(lobby::Decode(bytes.data(), bytes.size()));
}

TEST(LobbyMessages, NoAnswerIsLargerThanTheRequestThatBringsIt) {
    // The largest pairing: header 6, nonce 4, role 1, five IPv6 addresses of 1 + 16 + 2, the
    // key 16, a relay of 1 + 19 + two credentials of 1 + 64: 272 bytes.
    const lobby::Address v6 = *lobby::ParseAddress("[2001:db8::1]:7650");
    lobby::Matched largest;
    largest.peerPublic = largest.peerPrivate = largest.peerMapped = largest.peerRelay =
        largest.yourPublic = v6;
    largest.turn = lobby::Turn{v6, std::string(64, 'u'), std::string(64, 'p')};
    EXPECT_EQ(lobby::Encode(largest).size(), 272u);
    // Every request a pairing may answer is that long, whatever it holds; a watch request is
    // as long as the largest answer to it (6 + 4 + three addresses of 19 = 67).
    const lobby::Message requests[] = {
        lobby::HostRoom{1, {}, {}, {}}, lobby::HostRoom{1, v6, v6, v6},
        lobby::JoinRoom{2, Code("K7QM2X"), v6}, lobby::QuickMatch{3, 9, v6, v6, v6}};
    for (const lobby::Message& m : requests) EXPECT_EQ(lobby::Encode(m).size(), 272u);
    EXPECT_EQ(lobby::Encode(lobby::WatchRoom{4, Code("K7QM2X")}).size(), 67u);
    EXPECT_EQ(lobby::Encode(lobby::Watchable{4, v6, v6, v6}).size(), 67u);
    // The padding is zeros and nothing else.
    std::vector<uint8_t> bytes = lobby::Encode(lobby::HostRoom{1, {}, {}, {}});
    ASSERT_TRUE(lobby::Decode(bytes.data(), bytes.size()));
    bytes[200] = 1;
    EXPECT_FALSE(lobby::Decode(bytes.data(), bytes.size()));
    bytes = lobby::Encode(lobby::WatchRoom{4, Code("K7QM2X")});
    bytes.back() = 1;
    EXPECT_FALSE(lobby::Decode(bytes.data(), bytes.size()));
}

TEST(LobbyMessages, AddressesReadAndShow) {
    struct Case {
        const char* text;
        bool valid;
        const char* shown;
    };
    const Case cases[] = {
        {"203.0.113.5:7650", true, "203.0.113.5:7650"},
        {"[2001:db8::1]:7650", true, "[2001:db8::1]:7650"},
        {"[::]:0", true, "[::]:0"},
        {"0.0.0.0:65535", true, "0.0.0.0:65535"},
        {"203.0.113.5:65536", false, ""},
        {"203.0.113.5", false, ""},
        {"203.0.113.5:", false, ""},
        {"203.0.113.5:76a0", false, ""},
        {"lobby.example:7650", false, ""},
        {"2001:db8::1:7650", false, ""},
        {"[2001:db8::1]7650", false, ""},
        {"[2001:db8::1", false, ""},
    };
    for (const Case& c : cases) {
        const auto address = lobby::ParseAddress(c.text);
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        if (address) {
            EXPECT_EQ(lobby::AddressText(*address), c.shown);
        }
    }
}

TEST(LobbyCodes, TypedCodesReadAsThePlayerMeantThem) {
    struct Case {
        const char* typed;
        const char* code;  // nullptr: not a code
    };
    const Case cases[] = {
        {"K7QM2X", "K7QM2X"}, {"k7qm2x", "K7QM2X"}, {"K7Q-M2X", "K7QM2X"}, {" k7q m2x ", "K7QM2X"},
        {"K7QM2", nullptr},   {"K7QM2XY", nullptr}, {"K7QM2O", nullptr},   {"K1QM2X", nullptr},
        {"KIQM2X", nullptr},  {"KLQM2X", nullptr},  {"K0QM2X", nullptr},   {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto code = lobby::ReadCode(c.typed);
        if (c.code == nullptr) {
            EXPECT_FALSE(code) << c.typed;
        } else {
            ASSERT_TRUE(code) << c.typed;
            EXPECT_EQ(lobby::CodeText(*code), c.code);
        }
    }
}

TEST(LobbyCodes, EveryCharacterIsEquallyLikely) {
    // 31 characters: 2-9 and the letters without I, L and O. A byte picks character byte % 31;
    // bytes from 248 (8 x 31) up are drawn again, else 2..9 and A would come up more often.
    EXPECT_EQ(lobby::kCodeAlphabet.size(), 31u);
    const std::vector<uint8_t> bytes = {248, 255, 0, 30, 31, 247, 17, 5, 21};
    size_t next = 0;
    const lobby::RoomCode code = lobby::MakeCode([&] { return bytes[next++]; });
    EXPECT_EQ(lobby::CodeText(code), "2Z2ZK7");
    EXPECT_EQ(next, 8u);
}

TEST(LobbyTurnCredentials, TheRelaysSchemeOverKnownDigests) {
    // SHA-1 and HMAC-SHA1 have their own vectors (tests/hashes_test.cpp).
    // RFC 4648's examples.
    const std::pair<const char*, const char*> base64[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : base64) {
        EXPECT_EQ(lobby::Base64(reinterpret_cast<const uint8_t*>(plain), std::strlen(plain)),
                  encoded);
    }
    // The password coturn computes for this user name with `static-auth-secret=north-wind`
    // (worked out with Python's hmac and base64 modules).
    const lobby::TurnCredential c = lobby::MakeTurnCredential("north-wind", 1700001800, "K7QM2Xh");
    EXPECT_EQ(c.username, "1700001800:K7QM2Xh");
    EXPECT_EQ(c.password, "Y2NtOy1VrOpX44i2YjeqMa6dqLA=");
}

}  // namespace
