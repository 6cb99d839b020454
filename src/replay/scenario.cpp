/*
 * Turns the text of a scenario into a Scenario, one directive per line, and judges whether a run
 * of it would come to an end. ParseScenario cuts each line into words and hands them to ParseLine,
 * which picks the directive and passes the longer ones (battle, training, story, net) to parsers
 * of their own. These share one convention: they return false with a message in `error`, and the
 * first failure ends the parse with its line number. Rules that span several lines are checked
 * after the last line, so directives may come in any order. NeverEnds works on the finished
 * Scenario and is called separately.
 */
#include "replay/scenario.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "archive/shown_text.h"
#include "platform/keys.h"

namespace replay {
namespace {

// A frame past kMaxFrame, with the message saying so; false for one within.
bool PastLastFrame(int frame, std::string& error) {
    // kMaxFrame itself is still allowed. Callers check the syntax first and then come here, so a
    // well-formed but too large frame gets this message instead of the directive's usage text.
    if (frame <= kMaxFrame) return false;
    error = "frame " + std::to_string(frame) + " is past the last frame a scenario may name (" +
            std::to_string(kMaxFrame) + ")";
    return true;
}

// Takes the whole text or nothing: "12x" fails because parsing stops before the end, and "", "+5"
// and a number too big for int fail as well. "-5" is accepted, so callers check the range
// themselves. `value` may have been written even when the result is false, as with "12x".
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "12-14" or "12": an inclusive frame range.
bool ParseRange(const std::string& text, int& first, int& last) {
    // For "12-14" the dash is at index 2, giving 12 and 14. A leading minus counts as the dash, so
    // "-5" fails on the empty text before it.
    size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseInt(text, first)) return false;
        last = first;
    } else if (!ParseInt(text.substr(0, dash), first) || !ParseInt(text.substr(dash + 1), last)) {
        return false;
    }
    // Frames count from 1, and a range never runs backwards. Callers can therefore check `last`
    // alone against an upper limit, and may subtract 1 from a frame to get an index.
    return first >= 1 && last >= first;
}

// Splits on any run of whitespace, so tabs and the carriage return of a CRLF line end vanish, and
// no word in the result is empty.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Reads "name=value" words into a callback; false with a message on a bad word.
template <typename Apply>
bool ParseAssignments(const std::vector<std::string>& words, Apply apply, std::string& error) {
    // Word 0 is the directive, so the pairs start at 1. A directive without pairs is accepted and
    // leaves the defaults in place; a name given twice takes its last value.
    for (size_t i = 1; i < words.size(); ++i) {
        // Splits at the first '=', so any further one belongs to the value. An unknown name is for
        // `apply` to reject.
        size_t eq = words[i].find('=');
        if (eq == std::string::npos) {
            error = "expected name=value, got '" + words[i] + "'";
            return false;
        }
        if (!apply(words[i].substr(0, eq), words[i].substr(eq + 1), error)) return false;
    }
    return true;
}

// The lambda judges one pair at a time. Its `return err = "...", false` uses the comma operator:
// the message is stored first, then false is returned. The same form serves throughout these
// parsers.
bool ParseBattle(const std::vector<std::string>& words, BattleLine& battle, std::string& error) {
    return ParseAssignments(
        words,
        [&](const std::string& name, const std::string& value, std::string& err) {
            int number = 0;
            // Handled before the number is parsed, because two of its three values are words.
            if (name == "cpu") {
                if (value == "none")
                    battle.cpu = BattleLine::Cpu::None;
                else if (value == "1")
                    battle.cpu = BattleLine::Cpu::Side1;
                else if (value == "both")
                    battle.cpu = BattleLine::Cpu::Both;
                else
                    return err = "cpu must be none, 1 or both", false;
                return true;
            }
            if (!ParseInt(value, number)) return err = "'" + value + "' is not a number", false;
            // Name and range are tested together, so an unknown name and a known one out of range
            // both end in the last branch. p1 reaches 6 where p0 stops at 5: "p1=6" is stored,
            // "p0=6" is refused. Hit points stop at 32767.
            if (name == "field" && number >= 0 && number <= 10)
                battle.field = number;
            else if (name == "difficulty" && number >= 0 && number <= 3)
                battle.difficulty = number;
            else if (name == "p0" && number >= 1 && number <= 5)
                battle.character[0] = number;
            else if (name == "p1" && number >= 1 && number <= 6)
                battle.character[1] = number;
            else if (name == "hp0" && number > 0 && number < 32768)
                battle.hp[0] = number;
            else if (name == "hp1" && number > 0 && number < 32768)
                battle.hp[1] = number;
            else
                return err = "bad or out-of-range '" + name + "=" + value + "'", false;
            return true;
        },
        error);
}

// Like ParseBattle, but with narrower ranges (field up to 9, both characters up to 5) and several
// settings that take words instead of numbers.
bool ParseTrainingSetup(const std::vector<std::string>& words, TrainingLine& t,
                        std::string& error) {
    return ParseAssignments(
        words,
        [&](const std::string& name, const std::string& value, std::string& err) {
            static const char* const kDummies[] = {"still", "walk", "away",     "jump",  "cpu1",
                                                   "cpu2",  "cpu3", "playback", "record"};
            int number = 0;
            if (name == "dummy") {
                for (const char* d : kDummies) {
                    // Stores the name as text, and only after it was found in the list, so later
                    // code meets no other spelling.
                    if (value == d) return t.dummy = value, true;
                }
                return err =
                           "dummy must be still, walk, away, jump, cpu1, cpu2, cpu3, "
                           "playback or record",
                       false;
            }
            // The word settings match name and value together. A wrong value such as "order=first"
            // falls through to ParseInt below, which fails and reports the pair as bad.
            if (name == "order" && (value == "loop" || value == "random")) {
                return t.randomSlot = value == "random", true;
            }
            if (name == "hp" && (value == "refill" || value == "knockout")) {
                return t.hpAtKnockOut = value == "knockout", true;
            }
            if (name == "gauges" && (value == "full" || value == "fall")) {
                return t.gaugesAsTheyFall = value == "fall", true;
            }
            if (!ParseInt(value, number))
                return err = "bad or out-of-range '" + name + "=" + value + "'", false;
            if (name == "field" && number >= 0 && number <= 9)
                t.field = number;
            else if (name == "p0" && number >= 1 && number <= 5)
                t.character[0] = number;
            else if (name == "p1" && number >= 1 && number <= 5)
                t.character[1] = number;
            else if (name == "slot" && number >= 1 && number <= 4)
                t.slot = number;
            else
                return err = "bad or out-of-range '" + name + "=" + value + "'", false;
            return true;
        },
        error);
}

// "training save FRAME" and the other actions, or "training overlay on|off [FRAME]".
bool ParseTrainingAction(const std::vector<std::string>& words, TrainingLine& t,
                         std::string& error) {
    // These names are stored in the action as they stand. The overlay is handled apart because it
    // takes a state as well as a frame.
    static const char* const kActions[] = {"save", "restore", "reset", "step",  "go",  "record",
                                           "stop", "slow1",   "slow2", "slow4", "menu"};
    int frame = 0;
    // Reads words[1] without a size check: ParseTraining calls this only with two words or more.
    if (words[1] == "overlay") {
        // The frame is parsed only when there are four words. Without it `frame` stays 0, which
        // passes the limit check below.
        if (words.size() < 3 || words.size() > 4 || (words[2] != "on" && words[2] != "off") ||
            (words.size() == 4 && (!ParseInt(words[3], frame) || frame < 1))) {
            return error = "training overlay takes on or off and an optional frame", false;
        }
        if (PastLastFrame(frame, error)) return false;
        // Without a frame the line sets the overlay's state directly; with one it becomes a timed
        // action. "training overlay off 300" adds {300, "noshapes"} and leaves `shapes` alone.
        if (words.size() == 3) {
            t.shapes = words[2] == "on";
        } else {
            t.actions.push_back({frame, words[2] == "on" ? "shapes" : "noshapes"});
        }
        return true;
    }
    for (const char* a : kActions) {
        if (words[1] != a) continue;
        // Exactly one frame is required, so both "training save" and "training save 10 20" are
        // refused.
        if (words.size() != 3 || !ParseInt(words[2], frame) || frame < 1) {
            return error = "training " + words[1] + " takes a frame number", false;
        }
        if (PastLastFrame(frame, error)) return false;
        t.actions.push_back({frame, words[1]});
        return true;
    }
    return error = "unknown training action '" + words[1] + "'", false;
}

bool ParseTraining(const std::vector<std::string>& words, std::optional<TrainingLine>& t,
                   std::string& error) {
    // Created once and then kept, so several training lines add up: one may give the setup and
    // others an action each. Even a bare "training" line leaves a value here, which NeverEnds
    // takes as something to run.
    if (!t) t = TrainingLine{};
    // An '=' in the second word tells a setup line from an action, so the two cannot be mixed:
    // after "training save 10" a further "p0=2" is refused as an extra word.
    if (words.size() >= 2 && words[1].find('=') == std::string::npos) {
        return ParseTrainingAction(words, *t, error);
    }
    return ParseTrainingSetup(words, *t, error);
}

// Every story setting is a number, so the value is parsed before the name is looked at. Difficulty
// starts at 1 here, whereas a battle line also accepts 0.
bool ParseStory(const std::vector<std::string>& words, StoryLine& story, std::string& error) {
    return ParseAssignments(
        words,
        [&](const std::string& name, const std::string& value, std::string& err) {
            int number = 0;
            if (!ParseInt(value, number)) return err = "'" + value + "' is not a number", false;
            if (name == "char" && number >= 1 && number <= 3)
                story.character = number;
            else if (name == "difficulty" && number >= 1 && number <= 3)
                story.difficulty = number;
            else if (name == "step" && number >= 0 && number <= 155)
                story.step = number;
            else if (name == "hp0" && number > 0 && number < 32768)
                story.hp[0] = number;
            else if (name == "hp1" && number > 0 && number < 32768)
                story.hp[1] = number;
            else
                return err = "bad or out-of-range '" + name + "=" + value + "'", false;
            return true;
        },
        error);
}

// Accepts fractions and exponents, and also "inf" and "nan", so callers need an upper bound that
// such values fail.
bool ParseDouble(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Covers the full 64-bit range, which ParseInt cannot. A minus sign is not accepted for an
// unsigned type, so "-1" fails rather than wrapping round.
bool ParseU64(const std::string& text, uint64_t& value) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "2,3": a pair of numbers in lo..hi.
bool ParsePair(const std::string& text, int (&pair)[2], int lo, int hi) {
    // Splits at the first comma: "2,3" gives 2 and 3, while "2,3,4" fails because "3,4" is not a
    // number. Both bounds are inclusive. `pair` may be half written on failure.
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseInt(text.substr(0, comma), pair[0]) &&
           ParseInt(text.substr(comma + 1), pair[1]) && pair[0] >= lo && pair[0] <= hi &&
           pair[1] >= lo && pair[1] <= hi;
}

bool ParseLossy(const std::vector<std::string>& words, NetLine& net, std::string& error) {
    // Set before any word is read, so a bare "net lossy" switches the mode on with the figures
    // NetLine already holds.
    net.lossy = true;
    // Words 0 and 1 are "net" and "lossy"; the pairs follow.
    for (size_t i = 2; i < words.size(); ++i) {
        // Without an '=' the whole word becomes the name and the value is empty, which ParseDouble
        // then refuses.
        const size_t eq = words[i].find('=');
        const std::string name = words[i].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : words[i].substr(eq + 1);
        double number = 0;
        uint64_t seed = 0;
        // Parsed as an integer ahead of the others, since a double cannot hold every 64-bit seed
        // exactly: above 2^53 neighbouring values merge. A seed that is no such integer falls
        // through and is refused below.
        if (name == "seed" && ParseU64(value, seed)) {
            net.lossySeed = seed;
            continue;
        }
        if (!ParseDouble(value, number) || number < 0) {
            return error = "net lossy takes delay= jitter= loss= reorder= duplicate= seed=", false;
        }
        // The upper bounds also stop "inf" and "nan", as no comparison with them here holds. Delay
        // and jitter lose their fraction, so 12.7 becomes 12; the percentages keep theirs.
        if (name == "delay" && number <= 5000)
            net.delayMs = int(number);
        else if (name == "jitter" && number <= 5000)
            net.jitterMs = int(number);
        else if (name == "loss" && number <= 100)
            net.lossPercent = number;
        else if (name == "reorder" && number <= 100)
            net.reorderPercent = number;
        else if (name == "duplicate" && number <= 100)
            net.duplicatePercent = number;
        else
            return error = "bad or out-of-range '" + words[i] + "'", false;
    }
    return true;
}

bool ParseReplay(const std::vector<std::string>& words, NetLine& net, std::string& error) {
    // Replay is a role of its own, so this line satisfies the check at the end of ParseScenario
    // that net input lines need a role.
    net.role = NetLine::Role::Replay;
    for (size_t i = 2; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        const std::string name = words[i].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : words[i].substr(eq + 1);
        int number = 0;
        // Stays false for a name that none of the branches knows, so an unknown setting and a bad
        // value share one message.
        bool ok = false;
        if (name == "side")
            ok = ParseInt(value, number) && number >= 0 && number <= 1, net.side = number;
        else if (name == "seed")
            ok = ParseU64(value, net.seed);
        else if (name == "notimelimit")
            ok = ParseInt(value, number) && number >= 0 && number <= 1, net.noTimeLimit = number;
        else if (name == "delays")
            ok = ParsePair(value, net.delays, 1, 10);
        else if (name == "cpu")
            ok = ParsePair(value, net.computerLevels, 0, 3);
        if (!ok) return error = "bad or out-of-range '" + words[i] + "'", false;
    }
    return true;
}

// net input FIRST-LAST SIDE BITS: side's input bits on those frames of a recorded online game.
bool ParseNetInput(const std::vector<std::string>& words, NetLine& net, std::string& error) {
    int first = 0, last = 0, side = 0, bits = 0;
    // The size test comes first because the later tests read words 2 to 4. The bits fit in nine
    // binary places (0x1ff is 511), and the limit on `last` bounds the resize below to 20 MB of
    // 16-bit entries.
    if (words.size() != 5 || !ParseRange(words[2], first, last) || !ParseInt(words[3], side) ||
        side < 0 || side > 1 || !ParseInt(words[4], bits) || bits < 0 || bits > 0x1ff ||
        last > 10000000) {
        return error = "net input takes a frame range, a side and the input bits", false;
    }
    std::vector<uint16_t>& inputs = net.inputs[side];
    // Grows and never shrinks, filling gaps with 0. "net input 3-4 1 16" on an empty list makes
    // side 1 four entries long: 0, 0, 16, 16. Lines may overlap or come out of order; the later
    // one wins on shared frames.
    if (inputs.size() < size_t(last)) inputs.resize(size_t(last), 0);
    // Frame 1 is at index 0. ParseRange has made sure that `first` is at least 1, so the index
    // cannot go below zero.
    for (int frame = first; frame <= last; ++frame) inputs[size_t(frame - 1)] = uint16_t(bits);
    return true;
}

// Each net line sets one aspect of the same NetLine, so a scenario combines several of them. Most
// branches test word count and range in their condition: a line with a known name but a wrong
// form, such as "net host 70000", matches nothing and gets the full usage text at the end. When
// two lines set the role, the later one stands.
bool ParseNet(const std::vector<std::string>& words, NetLine& net, std::string& error) {
    const std::string what = words.size() >= 2 ? words[1] : "";
    int number = 0;
    if (what == "host" && words.size() == 3 && ParseInt(words[2], number) && number > 0 &&
        number < 65536) {
        net.role = NetLine::Role::Host;
        net.lan = false;
        net.port = number;
    } else if ((what == "join" || what == "watch") && words.size() == 3) {
        // HOST:PORT, or [IPV6]:PORT.
        const std::string usage = "net " + what + " takes HOST:PORT or [IPV6]:PORT";
        const std::string& where = words[2];
        // The port follows the last colon, since an IPv6 address has colons of its own. In
        // "[::1]:7650" the bracket closes at index 4 and the colon is at 5, giving host "::1" and
        // port 7650.
        const size_t colon = where.rfind(':');
        const bool bracketed = !where.empty() && where[0] == '[';
        const size_t close = bracketed ? where.find(']') : std::string::npos;
        // With brackets, the colon must directly follow the closing one. If that is missing,
        // `close` is npos and close + 1 wraps to 0, which cannot equal `colon` here, so the text
        // is refused.
        if (colon == std::string::npos || colon == 0 || (bracketed && close + 1 != colon) ||
            !ParseInt(where.substr(colon + 1), number) || number <= 0 || number >= 65536) {
            return error = usage, false;
        }
        net.role = what == "join" ? NetLine::Role::Join : NetLine::Role::Watch;
        net.lan = false;
        net.host = bracketed ? where.substr(1, close - 1) : where.substr(0, colon);
        // Catches "[]:7650", which passes the tests above but has nothing between its brackets.
        if (net.host.empty()) return error = usage, false;
        net.port = number;
    } else if (what == "lan" && words.size() == 2) {
        // Uses the same role as join, told apart by `lan`. Host and port are cleared so that
        // nothing from an earlier join line remains.
        net.role = NetLine::Role::Join;
        net.lan = true;
        net.host.clear();
        net.port = 0;
    } else if (what == "announce" && words.size() == 2) {
        // Only a flag, not a role. Whether a hosting role goes with it is checked after the last
        // line, so this line may come before or after it.
        net.announce = true;
    } else if ((what == "host-room" || what == "quick") &&
               (words.size() == 2 || (words.size() == 3 && ParseInt(words[2], number) &&
                                      number > 0 && number < 65536))) {
        // The game's port (default 7650): a quick-match player may become the host.
        net.role = what == "quick" ? NetLine::Role::Quick : NetLine::Role::HostRoom;
        net.port = words.size() == 3 ? number : 7650;
    } else if (what == "join-room" && words.size() == 3) {
        net.role = NetLine::Role::JoinRoom;
        net.roomCode = words[2];
    } else if (what == "watch-code" && words.size() == 3) {
        // Shares the Watch role with "net watch". Here the address is emptied and the room code
        // filled in instead.
        net.role = NetLine::Role::Watch;
        net.host.clear();
        net.port = 0;
        net.roomCode = words[2];
    } else if (what == "lobby" && words.size() == 3) {
        // Keeps the text whole, port included, unlike join, which splits it. The port is parsed
        // here only to check it.
        const std::string& where = words[2];
        const size_t colon = where.rfind(':');
        if (colon == std::string::npos || colon == 0 ||
            !ParseInt(where.substr(colon + 1), number) || number <= 0 || number >= 65536) {
            return error = "net lobby takes HOST:PORT or [IPV6]:PORT", false;
        }
        net.lobby = where;
    } else if (what == "punch-ttl" && words.size() == 3 && ParseInt(words[2], number) &&
               number >= 1 && number <= 255) {
        net.punchTtl = number;
    } else if (what == "port-mapping" && words.size() == 3 &&
               (words[2] == "on" || words[2] == "off")) {
        net.portMapping = words[2] == "on";
    } else if (what == "spectators" && (words.size() == 2 || words.size() == 3)) {
        // "net spectators" alone means on.
        const std::string value = words.size() == 3 ? words[2] : "on";
        if (value != "on" && value != "off") return error = "net spectators takes on or off", false;
        net.spectators = value == "on" ? NetLine::Spectators::On : NetLine::Spectators::Off;
    } else if (what == "lossy") {
        return ParseLossy(words, net, error);
    } else if (what == "realtime" && words.size() == 2) {
        net.realTime = true;
    } else if (what == "cpu" && words.size() == 3 && ParseInt(words[2], number) && number >= 0 &&
               number <= 3) {
        net.computerLevel = number;
    } else if (what == "delay" && words.size() == 3 && ParseInt(words[2], number) && number >= 1 &&
               number <= 10) {
        // The flag tells a delay that was asked for from the value `inputDelay` holds otherwise,
        // even if the two are equal.
        net.inputDelay = number;
        net.inputDelayGiven = true;
    } else if (what == "protocol" && words.size() == 3 && ParseInt(words[2], number) &&
               number >= 1 && number <= 255) {
        net.protocolVersion = number;
    } else if (what == "upset" && words.size() == 3 && ParseInt(words[2], number) && number >= 1) {
        // The condition above has no upper limit on purpose of the message: a frame that is too
        // large is reported as such here, not with the usage text.
        if (PastLastFrame(number, error)) return false;
        net.upsetFrame = number;
    } else if (what == "record" && words.size() == 3) {
        net.recordFile = words[2];
    } else if (what == "replay") {
        return ParseReplay(words, net, error);
    } else if (what == "input") {
        return ParseNetInput(words, net, error);
    } else if (what == "frames" && words.size() == 3 && ParseInt(words[2], number) && number >= 1) {
        if (PastLastFrame(number, error)) return false;
        net.recordedFrames = number;
    } else {
        return error =
                   "net takes host PORT, join HOST:PORT, lan, announce, watch HOST:PORT, "
                   "lobby HOST:PORT, host-room [PORT], join-room CODE, watch-code CODE, quick "
                   "[PORT], "
                   "punch-ttl N, port-mapping on|off, spectators [on|off], lossy ..., realtime, "
                   "cpu LEVEL, delay N, protocol N, record FILE, replay ..., input ..., frames N",
               false;
    }
    return true;
}

// Needs at least one word, which ParseScenario ensures by skipping empty lines. Results go
// straight into `out`, so on failure it keeps what earlier lines, and perhaps part of this one,
// have stored.
bool ParseLine(const std::vector<std::string>& words, Scenario& out, std::string& error) {
    const std::string& directive = words[0];
    size_t count = words.size();
    int number = 0;
    if (directive == "seed") {
        if (count != 2 || !ParseInt(words[1], number) || number < 0)
            return error = "seed takes one non-negative number", false;
        out.seed = uint32_t(number);
    } else if (directive == "random") {
        if (count < 2) return error = "random takes one or more numbers", false;
        // A second random line replaces the first one's values instead of adding to them.
        out.randomValues.clear();
        for (size_t i = 1; i < count; ++i) {
            if (!ParseInt(words[i], number) || number < 0)
                return error = "'" + words[i] + "' is not a non-negative number", false;
            out.randomValues.push_back(number);
        }
    } else if (directive == "settings") {
        if (count != 2) return error = "settings takes the settings line, e.g. 0,0", false;
        out.settings = words[1];
    } else if (directive == "player") {
        if (count < 2)
            return error =
                       "player takes full_screen=on|off, time_limit=on|off, look=classic|painted",
                   false;
        return ParseAssignments(
            words,
            [&](const std::string& name, const std::string& value, std::string& err) {
                // Comes before the on/off test, because its values are other words.
                if (name == "look") {
                    if (value != "classic" && value != "painted")
                        return err = "look must be classic or painted", false;
                    out.paintedLook = value == "painted";
                    return true;
                }
                if (value != "on" && value != "off")
                    return err = name + " must be on or off", false;
                // `noTimeLimit` is the reverse of the setting's name: time_limit=off makes it
                // true.
                if (name == "full_screen")
                    out.fullScreen = value == "on";
                else if (name == "time_limit")
                    out.noTimeLimit = value == "off";
                else
                    return err = "player takes full_screen=, time_limit= and look=", false;
                return true;
            },
            error);
    } else if (directive == "windowseed") {
        uint64_t seed = 0;
        // With a wrong word count this falls back to the directive's own name, so words[1] is not
        // read when it does not exist. The count test below then refuses the line.
        const std::string& text = words.size() == 2 ? words[1] : directive;
        auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (count != 2 || result.ec != std::errc() || result.ptr != text.data() + text.size())
            return error = "windowseed takes one non-negative number", false;
        out.windowSeed = seed;
    } else if (directive == "joypads") {
        int from = 0;
        // "joypads 2" sets the number at the start, while "joypads 2 from 300" adds a change at
        // frame 300. Both kinds may appear in one scenario.
        const bool later = count == 4 && words[2] == "from";
        if ((count != 2 && !later) || !ParseInt(words[1], number) || number < 0 || number > 1000 ||
            (later && (!ParseInt(words[3], from) || from < 1)))
            return error = "joypads takes a number of joypads, optionally 'from FRAME'", false;
        if (later && PastLastFrame(from, error)) return false;
        if (later) {
            out.joypadChanges.push_back({from, number});
        } else {
            out.joypads = number;
        }
    } else if (directive == "check") {
        if (count < 3 || !ParseInt(words[1], number) || number < 1)
            return error = "check takes a frame number and the fields the game wrote", false;
        if (PastLastFrame(number, error)) return false;
        std::string fields;
        // Joins the words again with single spaces and none in front. CheckpointHolds splits on
        // whitespace, so the original spacing does not matter.
        for (size_t i = 2; i < count; ++i) fields += (i > 2 ? " " : "") + words[i];
        out.checks.push_back({number, fields});
    } else if (directive == "frames") {
        if (count != 2 || !ParseInt(words[1], number) || number < 1)
            return error = "frames takes a positive number", false;
        if (PastLastFrame(number, error)) return false;
        out.frames = number;
    } else if (directive == "key") {
        KeyHoldLine hold;
        if (count != 3 || !ParseRange(words[1], hold.first, hold.last))
            return error = "key takes a frame range and a key name, e.g. key 12-14 Down", false;
        if (PastLastFrame(hold.last, error)) return false;
        // The name is looked up only to check it; the hold keeps the text.
        if (GameKeyFromName(words[2]) == GameKey::None)
            return error = "unknown key '" + words[2] + "'", false;
        hold.key = words[2];
        out.keys.push_back(hold);
    } else if (directive == "pad") {
        // The braces zero `bits`, which the loop below builds up with |=.
        PadHoldLine hold{};
        if (count != 4 || !ParseInt(words[1], hold.joypad) || hold.joypad < 1 || hold.joypad > 2 ||
            !ParseRange(words[2], hold.first, hold.last))
            return error =
                       "pad takes a joypad (1 or 2), a frame range and bits, e.g. pad 1 30-40 6,7",
                   false;
        if (PastLastFrame(hold.last, error)) return false;
        std::stringstream bits(words[3]);
        std::string bit;
        // "6,7" gives 64 | 128 = 192. A bit named twice changes nothing, and an empty entry as in
        // "6,,7" is refused. The limit of 31 keeps the shift within a 32-bit value.
        while (std::getline(bits, bit, ',')) {
            if (!ParseInt(bit, number) || number < 0 || number > 31)
                return error = "bad pad bit '" + bit + "'", false;
            hold.bits |= 1u << number;
        }
        out.pads.push_back(hold);
    } else if (directive == "battle") {
        // Starts from defaults each time, so a second battle line replaces the first completely,
        // unlike training lines. Story lines work the same way.
        BattleLine battle;
        if (!ParseBattle(words, battle, error)) return false;
        out.battle = battle;
    } else if (directive == "training") {
        if (!ParseTraining(words, out.training, error)) return false;
    } else if (directive == "story") {
        StoryLine story;
        if (!ParseStory(words, story, error)) return false;
        out.story = story;
    } else if (directive == "trace") {
        // One line turns on one trace; two lines can turn on both.
        if (count != 2 || (words[1] != "battle" && words[1] != "screens"))
            return error = "trace takes 'battle' or 'screens'", false;
        (words[1] == "battle" ? out.traceBattle : out.traceScreens) = true;
    } else if (directive == "net") {
        if (!ParseNet(words, out.net, error)) return false;
    } else if (directive == "screenshot") {
        if (count != 3 || !ParseInt(words[1], number) || number < 1)
            return error = "screenshot takes a frame number and a file name", false;
        if (PastLastFrame(number, error)) return false;
        out.screenshots.push_back({number, words[2]});
    } else {
        return error = "unknown directive '" + directive + "'", false;
    }
    return true;
}

}  // namespace

std::optional<ParseError> ParseScenario(const std::string& text, Scenario& out) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool anyDirective = false;
    while (std::getline(in, line)) {
        ++number;
        size_t hash = line.find('#');
        // A comment may follow a directive on its line. As the cut is made at the first '#'
        // wherever it is, no file name or other value can contain one.
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        anyDirective = true;
        std::string error;
        // These messages can quote words from the scenario, so they pass through ShownText; the
        // fixed messages below do not.
        if (!ParseLine(words, out, error)) return ParseError{number, gamefiles::ShownText(error)};
    }
    // Without a single directive the title would wait for keys that never come, for ever: an
    // empty file (or a wrong one cut to nothing) is an error rather than a run that never ends.
    if (!anyDirective) {
        return ParseError{1, "the scenario is empty: give it frames, keys, a battle or a story"};
    }
    // From here on the rules concern the scenario as a whole, so `number` is that of the last line
    // read and not of a line at fault.
    if (out.battle && out.story) {
        return ParseError{number, "a scenario has a battle or a story, not both"};
    }
    if (out.net.role == NetLine::Role::None &&
        (out.net.lossy || !out.net.inputs[0].empty() || !out.net.inputs[1].empty())) {
        return ParseError{number, "net lossy and net input need net host, join or replay"};
    }
    if (out.net.announce && out.net.role != NetLine::Role::Host &&
        out.net.role != NetLine::Role::HostRoom) {
        return ParseError{number, "net announce needs net host or net host-room"};
    }
    if (out.net.role != NetLine::Role::None && out.story) {
        return ParseError{number, "an online game has no story"};
    }
    // Applies to offline battles only. "battle cpu=1 difficulty=0" is refused, while "battle
    // cpu=none difficulty=0" passes because no computer plays.
    if (out.net.role == NetLine::Role::None && out.battle &&
        out.battle->cpu != BattleLine::Cpu::None && out.battle->difficulty == 0) {
        return ParseError{number, "the computer needs difficulty 1, 2 or 3"};
    }
    return std::nullopt;
}

// Returns nullopt when the run has an end, otherwise the reason it has none.
std::optional<std::string> NeverEnds(const Scenario& scenario) {
    // A window seed marks a recording, which is held to a stricter rule: a battle or story line is
    // not enough, some line must name a frame.
    if (scenario.windowSeed) {
        // A recording plays up to its frames line, or to the last frame its lines name.
        int named = scenario.frames;
        for (const KeyHoldLine& hold : scenario.keys) named = std::max(named, hold.last);
        for (const PadHoldLine& hold : scenario.pads) named = std::max(named, hold.last);
        for (const JoypadChange& change : scenario.joypadChanges) {
            named = std::max(named, change.frame);
        }
        for (const Checkpoint& check : scenario.checks) named = std::max(named, check.frame);
        if (named > 0) return std::nullopt;
        return "the recording names no frame (no frames, key, pad or check line): it was cut "
               "right after its first lines";
    }
    // Check lines, screenshots and joypad changes do not count here: without a window seed, a
    // scenario holding only those is reported as endless.
    if (scenario.frames > 0 || !scenario.keys.empty() || !scenario.pads.empty() ||
        scenario.battle || scenario.story || scenario.training ||
        scenario.net.role != NetLine::Role::None) {
        return std::nullopt;
    }
    // The title would wait for keys that never come.
    return "nothing ends it: give it frames, keys, a battle or a story";
}

}  // namespace replay
