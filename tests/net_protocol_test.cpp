// Online play without the network: every packet reads back as it was written and every broken
// one is turned away; the rollback core, fed the other side's input late, settles the same
// frames with the same states as a run that knew every input from the start.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "battle/frame_loop.h"
#include "battle/setup.h"
#include "battle_support.h"
#include "net/protocol.h"
#include "net/rollback.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/globals.h"

namespace {

std::vector<uint8_t> Bytes(const net::Packet& packet) {
    return net::Encode(packet);
}

net::Inputs SomeInputs() {
    net::Inputs p;
    p.senderFrame = 300;
    p.ackFrame = 290;
    p.first = 280;
    p.sentAt = 1;
    p.echo = 2;
    p.echoHeld = 3;
    p.advantage = -250;
    p.bits = {0, 0x21, 0x1ff};
    return p;
}

TEST(NetProtocol, EveryKindReadsBackAsWritten) {
    net::Hello hello;
    hello.build = 1;
    hello.assets = 2;
    hello.maths = 5;
    hello.inputDelay = 3;
    hello.computerLevel = 2;
    hello.battle = net::ChosenBattle{10, 3, {5, 6}, {40, 0}};
    net::StateDump dump;
    dump.frame = 60;
    dump.bytes = {9, 8, 7};
    const std::vector<net::Packet> packets = {hello,
                                              net::Welcome{77, 1, 4, 1},
                                              net::Refuse{net::RefuseReason::Busy},
                                              SomeInputs(),
                                              net::StateHashNote{120, 0xabcdef01},
                                              dump,
                                              net::Bye{net::ByeReason::WindowClosed},
                                              net::Watching{8}};
    for (const net::Packet& packet : packets) {
        const std::vector<uint8_t> bytes = Bytes(packet);
        std::string error;
        const auto back = net::Decode(bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(back.has_value()) << error;
        EXPECT_EQ(Bytes(*back), bytes);
    }
}

// Each case spoils one thing of a good packet.
struct Spoiled {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
};

TEST(NetProtocol, BrokenPacketsAreTurnedAway) {
    const std::vector<uint8_t> inputs = Bytes(SomeInputs());
    // Offsets in an Inputs packet: header 4, frames 12, times 6, advantage 2, count at 24, bits
    // from 25.
    const std::vector<Spoiled> cases = {
        {"empty", [](auto& b) { b.clear(); }},
        {"header only", [](auto& b) { b.resize(4); }},
        {"not ours", [](auto& b) { b[0] = 'X'; }},
        {"another version", [](auto& b) { b[2] = net::kProtocolVersion + 1; }},
        {"unknown kind", [](auto& b) { b[3] = 99; }},
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"one byte more", [](auto& b) { b.push_back(0); }},
        {"no inputs",
         [](auto& b) {
             b[24] = 0;
             b.resize(25);
         }},
        {"more inputs than a packet holds",
         [](auto& b) {
             b[24] = 33;
             b.resize(25 + 66, 0);
         }},
        {"unknown input bit", [](auto& b) { b[26] = 0x02; }},
        {"frame 0", [](auto& b) { b[12] = b[13] = b[14] = b[15] = 0; }},
        {"frames past the counter", [](auto& b) { b[12] = b[13] = b[14] = b[15] = 0xff; }},
    };
    for (const Spoiled& c : cases) {
        std::vector<uint8_t> bytes = inputs;
        c.spoil(bytes);
        EXPECT_FALSE(net::Decode(bytes.data(), bytes.size()).has_value()) << c.what;
    }
    net::StateDump dump;
    dump.frame = 60;
    std::vector<uint8_t> bytes = Bytes(dump);
    bytes[8] = 0xff;  // a length beyond what a state may hold
    bytes[9] = 0xff;
    EXPECT_FALSE(net::Decode(bytes.data(), bytes.size()).has_value());
    net::Hello hello;
    hello.battle = net::ChosenBattle{11, 1, {1, 2}, {0, 0}};  // no field 11
    bytes = Bytes(hello);
    EXPECT_FALSE(net::Decode(bytes.data(), bytes.size()).has_value());
    bytes = Bytes(net::Watching{1});
    bytes[4] = 9;  // more spectators than a host takes
    EXPECT_FALSE(net::Decode(bytes.data(), bytes.size()).has_value());
    hello.battle.reset();
    hello.inputDelay = 11;
    bytes = Bytes(hello);
    EXPECT_FALSE(net::Decode(bytes.data(), bytes.size()).has_value());
    // A refusal says so in any version, the first one's (which repeated its version after the
    // reason) included.
    bytes = Bytes(net::Refuse{net::RefuseReason::Version});
    bytes[2] = 7;
    EXPECT_TRUE(net::Decode(bytes.data(), bytes.size()).has_value());
    const std::vector<uint8_t> first = {'S', 'D', 1, 3, uint8_t(net::RefuseReason::Build), 1};
    const std::optional<net::Packet> old = net::Decode(first.data(), first.size());
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(std::get<net::Refuse>(*old).reason, net::RefuseReason::Build);
}

TEST(NetProtocol, FramesFarFromTheSessionAreOutOfTheWindow) {
    net::Inputs p = SomeInputs();  // frames 280..282, sender at 300, ack 290
    EXPECT_TRUE(net::InWindow(p, 250));
    EXPECT_TRUE(net::InWindow(p, 0));
    EXPECT_FALSE(net::InWindow(p, 2000));  // long behind what both have settled
    p.first = 250 + net::kFrameWindow + 1;
    EXPECT_FALSE(net::InWindow(p, 250));  // too far ahead
    EXPECT_FALSE(net::InWindow(net::StateHashNote{5000, 1}, 100));
    EXPECT_TRUE(net::InWindow(net::StateHashNote{120, 1}, 100));
}

// --- the rollback core over one real battle ---------------------------------------------------

class RollbackCoreBattle : public FighterTest {
  protected:
    void SetUp() override {
        FighterTest::SetUp();
        AddBattleFiles(folder);
        InitPlatform();
    }
    void TearDown() override {
        InstallSharedControls(nullptr);
        ShutdownPlatform();
        FighterTest::TearDown();
    }
    // Side 0 on this machine, side 1 the other's: characters 2 and 3 on field 1, both played
    // by input (a pattern of presses per side), side 1's input reaching this machine `lag`
    // frames late. Returns the state hash of every settled frame.
    std::map<uint32_t, uint32_t> Play(int lag, int frames) {
        headless::Reset();
        ResetGameState();
        InitPlatform();
        SeedRandomDraws(5);
        gameState = kStateVersus;
        difficulty = 0;
        joypadCount = 2;
        FillFighterRecord(0, 2);
        FillFighterRecord(1, 3);
        fieldType = fieldTag = 1;
        SetUpChosenBattle();
        net::CoreConfig config;
        config.localSide = 0;
        net::RollbackCore core(config);
        std::map<uint32_t, uint32_t> settled;
        core.SetSettledHook([&settled](uint32_t frame, const net::InputBits(&)[2]) {
            settled[frame] = GameStateHash(kStateHashLatest);
        });
        InstallSharedControls(&core.Controls());
        auto pattern = [](int side, uint32_t frame) -> net::InputBits {
            const uint32_t phase = (frame / (side ? 37 : 23)) % 6;
            const net::InputBits moves[6] = {0x04, 0x08, 0x24, 0x00, 0x80, 0x90};
            return moves[phase];
        };
        uint32_t sentRemote = config.inputDelay[1];
        for (int step = 0; step < frames; ++step) {
            const uint32_t frame = core.Frame() + 1;
            // Side 1's inputs arrive up to `lag` frames after the frame they are for.
            while (sentRemote + 1 + lag <= frame + config.inputDelay[1]) {
                ++sentRemote;
                core.AddInput(1, sentRemote, pattern(1, sentRemote));
            }
            EXPECT_TRUE(core.Prepare(true)) << frame;
            core.AddInput(0, core.Frame() + config.inputDelay[0], pattern(0, core.Frame()));
            EXPECT_EQ(RunBattleStep(), BattleStep::Present);
        }
        rollbacks = core.Figures().rollbacks;
        while (sentRemote < core.Frame() + 2) {
            ++sentRemote;
            core.AddInput(1, sentRemote, pattern(1, sentRemote));
        }
        core.Finish();
        return settled;
    }
    int64_t rollbacks = 0;
};

TEST_F(RollbackCoreBattle, LateInputSettlesTheSameFramesAsKnownInput) {
    const std::map<uint32_t, uint32_t> known = Play(0, 900);
    EXPECT_EQ(rollbacks, 0);
    const std::map<uint32_t, uint32_t> late = Play(6, 900);
    EXPECT_GT(rollbacks, 10);
    EXPECT_EQ(late.size(), known.size());
    for (const auto& [frame, hash] : known) {
        ASSERT_EQ(late.count(frame), 1u) << frame;
        EXPECT_EQ(late.at(frame), hash) << "frame " << frame;
    }
}

}  // namespace
