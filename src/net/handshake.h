// The handshake's decisions, apart from any socket: what the joiner opens with, whether the
// host takes it on or refuses it and why, and what both machines then start from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/protocol.h"

namespace net {

// What both machines start from.
struct OnlineStart {
    int localSide = 0;
    uint64_t seed = 0;
    uint8_t noTimeLimit = 0;
    uint8_t inputDelay[2] = {2, 2};
    uint8_t computerLevel[2] = {0, 0};
    std::optional<ChosenBattle> battle;
};

// What this machine brings to the handshake.
struct HandshakeTerms {
    uint64_t build = 0;
    uint64_t assets = 0;
    uint64_t maths = 0;
    uint8_t inputDelay = 2;
    uint8_t computerLevel = 0;
    std::optional<ChosenBattle> battle;
    // The host's own: the settings line's time limit and the session's random seed (not 0).
    uint8_t noTimeLimit = 0;
    uint64_t seed = 1;
};

Hello HelloOf(const HandshakeTerms& ours);

// The host's answer to a joiner's opening: a welcome when both machines run the same build
// whose maths come out the same, with the same game files, and ask for the same battle; else
// the first reason they differ, in that order.
using HostAnswer = std::variant<Welcome, Refuse>;
HostAnswer AnswerHello(const HandshakeTerms& ours, const Hello& theirs);

// A datagram that opens as our packets do but in another protocol version: it is answered
// with a refusal it can read whatever its version. nullopt for anything else.
std::optional<RefuseReason> VersionRefusal(const std::vector<uint8_t>& bytes);

OnlineStart HostStart(const HandshakeTerms& ours, const Hello& theirs, const Welcome& welcome);
OnlineStart JoinerStart(const HandshakeTerms& ours, const Welcome& welcome);

// What the player is told of a refusal, whichever side refused.
std::string RefusalText(RefuseReason reason);

}  // namespace net
