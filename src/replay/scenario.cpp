#include "replay/scenario.h"

#include <charconv>
#include <sstream>

#include "platform/keys.h"

namespace sim {
namespace {

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "12-14" or "12": an inclusive frame range.
bool ParseRange(const std::string& text, int& first, int& last) {
    size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!ParseInt(text, first)) return false;
        last = first;
    } else if (!ParseInt(text.substr(0, dash), first) ||
               !ParseInt(text.substr(dash + 1), last)) {
        return false;
    }
    return first >= 1 && last >= first;
}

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
    for (size_t i = 1; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos) {
            error = "expected name=value, got '" + words[i] + "'";
            return false;
        }
        if (!apply(words[i].substr(0, eq), words[i].substr(eq + 1), error)) return false;
    }
    return true;
}

bool ParseBattle(const std::vector<std::string>& words, BattleLine& battle, std::string& error) {
    return ParseAssignments(
        words,
        [&](const std::string& name, const std::string& value, std::string& err) {
            int number = 0;
            if (name == "cpu") {
                if (value == "none") battle.cpu = BattleLine::Cpu::None;
                else if (value == "1") battle.cpu = BattleLine::Cpu::Side1;
                else if (value == "both") battle.cpu = BattleLine::Cpu::Both;
                else return err = "cpu must be none, 1 or both", false;
                return true;
            }
            if (!ParseInt(value, number)) return err = "'" + value + "' is not a number", false;
            if (name == "field" && number >= 0 && number <= 10) battle.field = number;
            else if (name == "difficulty" && number >= 0 && number <= 3) battle.difficulty = number;
            else if (name == "p0" && number >= 1 && number <= 5) battle.character[0] = number;
            else if (name == "p1" && number >= 1 && number <= 6) battle.character[1] = number;
            else if (name == "hp0" && number > 0 && number < 32768) battle.hp[0] = number;
            else if (name == "hp1" && number > 0 && number < 32768) battle.hp[1] = number;
            else return err = "bad or out-of-range '" + name + "=" + value + "'", false;
            return true;
        },
        error);
}

bool ParseStory(const std::vector<std::string>& words, StoryLine& story, std::string& error) {
    return ParseAssignments(
        words,
        [&](const std::string& name, const std::string& value, std::string& err) {
            int number = 0;
            if (!ParseInt(value, number)) return err = "'" + value + "' is not a number", false;
            if (name == "char" && number >= 1 && number <= 3) story.character = number;
            else if (name == "difficulty" && number >= 1 && number <= 3) story.difficulty = number;
            else if (name == "step" && number >= 0 && number <= 155) story.step = number;
            else if (name == "hp0" && number > 0 && number < 32768) story.hp[0] = number;
            else if (name == "hp1" && number > 0 && number < 32768) story.hp[1] = number;
            else return err = "bad or out-of-range '" + name + "=" + value + "'", false;
            return true;
        },
        error);
}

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
        if (count < 2) return error = "player takes full_screen=on|off, time_limit=on|off", false;
        return ParseAssignments(
            words,
            [&](const std::string& name, const std::string& value, std::string& err) {
                if (value != "on" && value != "off")
                    return err = name + " must be on or off", false;
                if (name == "full_screen")
                    out.fullScreen = value == "on";
                else if (name == "time_limit")
                    out.noTimeLimit = value == "off";
                else
                    return err = "player takes full_screen= and time_limit=", false;
                return true;
            },
            error);
    } else if (directive == "windowseed") {
        uint64_t seed = 0;
        const std::string& text = words.size() == 2 ? words[1] : directive;
        auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
        if (count != 2 || result.ec != std::errc() || result.ptr != text.data() + text.size())
            return error = "windowseed takes one non-negative number", false;
        out.windowSeed = seed;
    } else if (directive == "joypads") {
        int from = 0;
        const bool later = count == 4 && words[2] == "from";
        if ((count != 2 && !later) || !ParseInt(words[1], number) || number < 0 ||
            number > 1000 || (later && (!ParseInt(words[3], from) || from < 1)))
            return error = "joypads takes a number of joypads, optionally 'from FRAME'", false;
        if (later) {
            out.joypadChanges.push_back({from, number});
        } else {
            out.joypads = number;
        }
    } else if (directive == "check") {
        if (count < 3 || !ParseInt(words[1], number) || number < 1)
            return error = "check takes a frame number and the fields the game wrote", false;
        std::string fields;
        for (size_t i = 2; i < count; ++i) fields += (i > 2 ? " " : "") + words[i];
        out.checks.push_back({number, fields});
    } else if (directive == "frames") {
        if (count != 2 || !ParseInt(words[1], number) || number < 1)
            return error = "frames takes a positive number", false;
        out.frames = number;
    } else if (directive == "key") {
        KeyHoldLine hold;
        if (count != 3 || !ParseRange(words[1], hold.first, hold.last))
            return error = "key takes a frame range and a key name, e.g. key 12-14 Down", false;
        if (GameKeyFromName(words[2]) == GameKey::None)
            return error = "unknown key '" + words[2] + "'", false;
        hold.key = words[2];
        out.keys.push_back(hold);
    } else if (directive == "pad") {
        PadHoldLine hold{};
        if (count != 4 || !ParseInt(words[1], hold.joypad) || hold.joypad < 1 ||
            hold.joypad > 2 || !ParseRange(words[2], hold.first, hold.last))
            return error = "pad takes a joypad (1 or 2), a frame range and bits, e.g. pad 1 30-40 6,7",
                   false;
        std::stringstream bits(words[3]);
        std::string bit;
        while (std::getline(bits, bit, ',')) {
            if (!ParseInt(bit, number) || number < 0 || number > 31)
                return error = "bad pad bit '" + bit + "'", false;
            hold.bits |= 1u << number;
        }
        out.pads.push_back(hold);
    } else if (directive == "battle") {
        BattleLine battle;
        if (!ParseBattle(words, battle, error)) return false;
        out.battle = battle;
    } else if (directive == "story") {
        StoryLine story;
        if (!ParseStory(words, story, error)) return false;
        out.story = story;
    } else if (directive == "trace") {
        if (count != 2 || (words[1] != "battle" && words[1] != "screens"))
            return error = "trace takes 'battle' or 'screens'", false;
        (words[1] == "battle" ? out.traceBattle : out.traceScreens) = true;
    } else if (directive == "screenshot") {
        if (count != 3 || !ParseInt(words[1], number) || number < 1)
            return error = "screenshot takes a frame number and a file name", false;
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
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        anyDirective = true;
        std::string error;
        if (!ParseLine(words, out, error)) return ParseError{number, error};
    }
    // Without a single directive the title would wait for keys that never come, for ever: an
    // empty file (or a wrong one cut to nothing) is an error rather than a run that never ends.
    if (!anyDirective) {
        return ParseError{1, "the scenario is empty: give it frames, keys, a battle or a story"};
    }
    if (out.battle && out.story) {
        return ParseError{number, "a scenario has a battle or a story, not both"};
    }
    if (out.battle && out.battle->cpu != BattleLine::Cpu::None && out.battle->difficulty == 0) {
        return ParseError{number, "the computer needs difficulty 1, 2 or 3"};
    }
    return std::nullopt;
}

}  // namespace sim
