/*
 * Decides whether two machines may play together and builds the start each runs from. The joiner
 * sends HelloOf its terms, the host passes that to AnswerHello, and a Welcome lets each side make
 * its start, with HostStart or JoinerStart. Both go through AgreedStart, so the two results differ
 * only in localSide.
 */
#include "net/handshake.h"

namespace net {

Hello HelloOf(const HandshakeTerms& ours) {
    Hello hello;
    hello.build = ours.build;
    hello.assets = ours.assets;
    hello.maths = ours.maths;
    hello.inputDelay = ours.inputDelay;
    hello.computerLevel = ours.computerLevel;
    hello.battle = ours.battle;
    return hello;
}

// The first difference found is the one reported, so a joiner with both another build and other
// files hears only of the build. The seed and time limit are the host's alone.
HostAnswer AnswerHello(const HandshakeTerms& ours, const Hello& theirs) {
    const auto refuse = [](RefuseReason reason) { return Refuse{reason}; };
    if (theirs.build != ours.build) return refuse(RefuseReason::Build);
    if (theirs.maths != ours.maths) return refuse(RefuseReason::Maths);
    if (theirs.assets != ours.assets) return refuse(RefuseReason::Assets);
    if (theirs.battle != ours.battle) return refuse(RefuseReason::Battle);
    Welcome welcome;
    welcome.seed = ours.seed;
    welcome.noTimeLimit = ours.noTimeLimit;
    welcome.inputDelay = ours.inputDelay;
    welcome.computerLevel = ours.computerLevel;
    return welcome;
}

// Looks only at the two opening bytes and the version, so it can name the reason even when the
// rest of the message has a layout this build cannot read. Bytes that are too short or open
// otherwise give nullopt, as does a matching version.
std::optional<RefuseReason> VersionRefusal(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 3 || bytes[0] != 'S' || bytes[1] != 'D') return std::nullopt;
    if (bytes[2] == kProtocolVersion) return std::nullopt;
    return RefuseReason::Version;
}

namespace {

// What one side brings to the battle: how far ahead its inputs go and its computer's level.
struct SideTerms {
    uint8_t inputDelay;
    uint8_t computerLevel;
};

// Both machines build the same start from the handshake: side 0 is the host's, side 1 the
// joiner's, and the seed and the time limit are the welcome's.
OnlineStart AgreedStart(int localSide, const Welcome& welcome, SideTerms host, SideTerms joiner,
                        const std::optional<ChosenBattle>& battle) {
    OnlineStart start;
    start.localSide = localSide;
    start.seed = welcome.seed;
    start.noTimeLimit = welcome.noTimeLimit;
    start.inputDelay[0] = host.inputDelay;
    start.inputDelay[1] = joiner.inputDelay;
    start.computerLevel[0] = host.computerLevel;
    start.computerLevel[1] = joiner.computerLevel;
    start.battle = battle;
    return start;
}

}  // namespace

// The joiner's delay and level come from its hello. With a host delay of 2 and a joiner delay of
// 3, both machines end up with 2 for side 0 and 3 for side 1.
OnlineStart HostStart(const HandshakeTerms& ours, const Hello& theirs, const Welcome& welcome) {
    return AgreedStart(0, welcome, {ours.inputDelay, ours.computerLevel},
                       {theirs.inputDelay, theirs.computerLevel}, ours.battle);
}

// The joiner can use its own copy of the battle because AnswerHello sends a welcome only when the
// two are equal.
OnlineStart JoinerStart(const HandshakeTerms& ours, const Welcome& welcome) {
    return AgreedStart(1, welcome, {welcome.inputDelay, welcome.computerLevel},
                       {ours.inputDelay, ours.computerLevel}, ours.battle);
}

std::string RefusalText(RefuseReason reason) {
    switch (reason) {
        case RefuseReason::Version:
            return "The other player's Skyduel speaks another version of the online game.";
        case RefuseReason::Build:
            return "The other player runs another build of Skyduel.";
        case RefuseReason::Assets:
            return "The other player's game files (DATA) differ from yours.";
        case RefuseReason::Battle:
            return "The other player asked for another battle.";
        case RefuseReason::Busy:
            return "That game already has two players.";
        case RefuseReason::Maths:
            return "The other player's Skyduel computes the game's maths differently (another "
                   "processor or maths library): the two games would drift apart.";
    }
    // Reached only by a value outside the enum's named reasons.
    return "The other player refused the game.";
}

}  // namespace net
