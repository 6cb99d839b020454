// The handshake's decisions without a socket: what the host answers a joiner's opening, which
// datagrams are answered as another version, and what the two machines start from.
#include <gtest/gtest.h>

#include "net/handshake.h"

namespace {

// The values differ from one another, so a field copied into the wrong place shows up in a test.
// The battle is left unset; a test that needs one sets it on both sides.
net::HandshakeTerms HostTerms() {
    net::HandshakeTerms t;
    t.build = 0x1111;
    t.assets = 0x2222;
    t.maths = 0x3333;
    t.inputDelay = 3;
    t.computerLevel = 0;
    t.noTimeLimit = 1;
    t.seed = 99;
    return t;
}

// Each case starts from a joiner equal to the host, so what the lambda changes in the hello is the
// sole cause of the answer. The two cases with two differences pin the order: maths is named
// before files, and build before files.
TEST(NetHandshake, TheHostRefusesTheFirstThingThatDiffers) {
    const net::ChosenBattle battle{4, 2, {1, 3}, {0, 0}};
    struct Case {
        const char* name;
        void (*change)(net::Hello&);
        std::optional<net::RefuseReason> refusal;  // nullopt: welcomed
    };
    const Case cases[] = {
        {"same game", [](net::Hello&) {}, std::nullopt},
        {"another delay and level", [](net::Hello& h) { h.inputDelay = 7, h.computerLevel = 2; },
         std::nullopt},
        {"another build", [](net::Hello& h) { h.build ^= 1; }, net::RefuseReason::Build},
        {"other game files", [](net::Hello& h) { h.assets ^= 1; }, net::RefuseReason::Assets},
        {"other maths", [](net::Hello& h) { h.maths ^= 1; }, net::RefuseReason::Maths},
        {"other maths and files", [](net::Hello& h) { h.maths ^= 1, h.assets ^= 1; },
         net::RefuseReason::Maths},
        {"build and files", [](net::Hello& h) { h.build ^= 1, h.assets ^= 1; },
         net::RefuseReason::Build},
        {"no battle asked", [](net::Hello& h) { h.battle.reset(); }, net::RefuseReason::Battle},
        {"another field", [](net::Hello& h) { h.battle->field = 5; }, net::RefuseReason::Battle},
        {"other hit points", [](net::Hello& h) { h.battle->hp[1] = 40; },
         net::RefuseReason::Battle},
    };
    // With a battle set on the host, a hello has to name the same one: none at all, another field
    // and other hit points are each refused.
    net::HandshakeTerms host = HostTerms();
    host.battle = battle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::HandshakeTerms joiner = HostTerms();
        joiner.battle = battle;
        net::Hello hello = net::HelloOf(joiner);
        c.change(hello);
        const net::HostAnswer answer = net::AnswerHello(host, hello);
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<net::Refuse>(answer));
            EXPECT_EQ(std::get<net::Refuse>(answer).reason, *c.refusal);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<net::Welcome>(answer));
        const net::Welcome& welcome = std::get<net::Welcome>(answer);
        // In the case of another delay and level the hello says 7 and 2, yet the welcome still
        // says 3 and 0: it does not echo the joiner's settings.
        EXPECT_EQ(welcome.seed, 99u);  // the host's seed, time limit, delay and level
        EXPECT_EQ(welcome.noTimeLimit, 1);
        EXPECT_EQ(welcome.inputDelay, 3);
        EXPECT_EQ(welcome.computerLevel, 0);
    }
}

TEST(NetHandshake, OnlyOurPacketsOfAnotherVersionAreAnsweredAsSuch) {
    net::Hello hello;
    std::vector<uint8_t> bytes = net::Encode(hello);
    EXPECT_EQ(net::VersionRefusal(bytes), std::nullopt);  // ours: decoded, not refused
    // The version sits at index 2, so changing that one byte is enough to make a valid hello
    // another version's.
    bytes[2] = net::kProtocolVersion + 1;
    EXPECT_EQ(net::VersionRefusal(bytes), net::RefuseReason::Version);
    bytes[2] = 1;  // the first version
    EXPECT_EQ(net::VersionRefusal(bytes), net::RefuseReason::Version);
    bytes[0] = 'X';  // another program's datagram is no version of ours
    EXPECT_EQ(net::VersionRefusal(bytes), std::nullopt);
    // Two bytes end before index 2, so there is no version to answer.
    EXPECT_EQ(net::VersionRefusal({'S', 'D'}), std::nullopt);
}

TEST(NetHandshake, BothMachinesStartFromTheSameTermsOnTheirOwnSides) {
    const net::HandshakeTerms host = HostTerms();
    net::HandshakeTerms joiner;
    joiner.build = host.build;
    joiner.assets = host.assets;
    joiner.maths = host.maths;
    joiner.inputDelay = 5;
    joiner.computerLevel = 2;
    const net::Hello hello = net::HelloOf(joiner);
    // std::get throws unless the answer is a welcome, which is why build, assets and maths are
    // copied from the host above.
    const net::Welcome welcome = std::get<net::Welcome>(net::AnswerHello(host, hello));
    // Each side learns the other's delay and level from the message it got: the host from the
    // hello, the joiner from the welcome. The joiner's own terms were given no seed or time limit,
    // so those come from the welcome too.
    const net::OnlineStart h = net::HostStart(host, hello, welcome);
    const net::OnlineStart j = net::JoinerStart(joiner, welcome);
    EXPECT_EQ(h.localSide, 0);
    EXPECT_EQ(j.localSide, 1);
    for (const net::OnlineStart* s : {&h, &j}) {
        EXPECT_EQ(s->seed, 99u);
        EXPECT_EQ(s->noTimeLimit, 1);
        // Side 0 is the host's: its delay 3 and the human; side 1 the joiner's 5 and level 2.
        EXPECT_EQ(s->inputDelay[0], 3);
        EXPECT_EQ(s->inputDelay[1], 5);
        EXPECT_EQ(s->computerLevel[0], 0);
        EXPECT_EQ(s->computerLevel[1], 2);
    }
}

}  // namespace
