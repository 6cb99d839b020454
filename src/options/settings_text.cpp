// The text the options screen saves: the game's settings written into the player's file around
// everything else it holds. A line the game does not own (a comment, a section of a later
// version, a setting it does not know, a line it cannot read) stays where it was, as it was.
#include <algorithm>
#include <cctype>
#include <map>

#include "options/settings_file.h"
#include "options/settings_lines.h"

namespace settingsfile {
namespace {

// Classifies the lines of a settings text and rewrites an old file with the game's current values.
// SettingsIniText hands the text to a Rewrite, whose constructor cuts it into line views and asks
// OwnSettings what each section should hold. Text() then runs Survey, which compares those
// settings with the old lines and decides which lines go and where absent settings belong, before
// one pass copies or replaces the rest in file order. That order matters, because Put and
// PutMissing rely on what Survey stored. The lines are views, so the old text must outlive the
// Rewrite.
struct SectionName {
    const char* name;
    Section section;
};
// Searched in both directions, by name and by section. The names are in lower case because
// ReadLine lowers a header before it is looked up.
constexpr SectionName kSections[] = {
    {"sound", Section::Sound},          {"display", Section::Display},
    {"battle", Section::Battle},        {"keyboard 1", Section::Keyboard1},
    {"keyboard 2", Section::Keyboard2}, {"joypad 1", Section::Joypad1},
    {"joypad 2", Section::Joypad2},     {"online", Section::Online},
};

std::string OnOff(bool on) {
    return on ? "on" : "off";
}

bool Blanks(std::string_view text) {
    return Trim(text).empty();
}

bool IsOwnSection(Section section) {
    return std::find(std::begin(kOwnSections), std::end(kOwnSections), section) !=
           std::end(kOwnSections);
}

}  // namespace

// The result is a view into the same characters, so it lives no longer than the text passed in.
// Counting '\r' as a blank lets lines of a Windows-style file read like any others.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast is needed because std::tolower is undefined for a negative value, which a plain
    // char above 127 may have.
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    return lower;
}

// The match is exact, inner blanks included: "keyboard 1" is found, but the same words with two
// spaces between them are Unknown.
Section SectionNamed(std::string_view name) {
    for (const SectionName& known : kSections) {
        if (name == known.name) return known.section;
    }
    return Section::Unknown;
}

const char* SectionFileName(Section section) {
    for (const SectionName& known : kSections) {
        if (section == known.section) return known.name;
    }
    return "";
}

Line ReadLine(std::string_view text) {
    // The length is checked on the raw line, so a comment and a trailing '\r' count too: 256
    // characters are read, 257 are not.
    if (text.size() > kMaxSettingsIniLine) return {Line::Kind::TooLong, "", ""};
    // The comment is cut off before anything else is looked at, so neither a name nor a value can
    // contain '#'. Without a '#', find gives npos and substr takes the whole line.
    text = Trim(text.substr(0, text.find('#')));
    if (text.empty()) return {Line::Kind::Blank, "", ""};
    if (text.front() == '[') {
        // A lone "[" ends here as well, so the text below has at least two characters and size() -
        // 2 cannot wrap around.
        if (text.back() != ']') return {Line::Kind::BadHeader, "", ""};
        return {Line::Kind::Header, Lower(Trim(text.substr(1, text.size() - 2))), ""};
    }
    // The first '=' splits the line and later ones stay in the value. "Music = 70 # loud" gives
    // the name "music" and the value "70".
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return {Line::Kind::NotASetting, "", ""};
    return {Line::Kind::Setting, Lower(Trim(text.substr(0, equals))),
            Trim(text.substr(equals + 1))};
}

// The order of the entries is the order in which PutMissing adds them. An optional setting without
// a value gives no entry, which is how Survey learns that an old line for it must go.
std::vector<std::pair<std::string, std::string>> OwnSettings(Section section, const Options& o) {
    std::vector<std::pair<std::string, std::string>> lines;
    switch (section) {
        case Section::Sound:
            lines.emplace_back("music", std::to_string(o.musicVolume));
            lines.emplace_back("effects", std::to_string(o.effectsVolume));
            break;
        case Section::Display:
            if (o.fullScreen) lines.emplace_back("full_screen", OnOff(*o.fullScreen));
            lines.emplace_back("integer_scale", OnOff(o.integerScale));
            lines.emplace_back("look", o.look == Look::Painted ? "painted" : "classic");
            break;
        case Section::Battle:
            // The option is stored the other way round from the file: noTimeLimit set to true is
            // written as "time_limit = off".
            if (o.noTimeLimit) lines.emplace_back("time_limit", OnOff(!*o.noTimeLimit));
            // Written only once the player turned spectators away: other files stay as they were.
            if (o.refuseSpectators) lines.emplace_back("spectators", "off");
            break;
        // A lobby set to empty text is written as "none", which keeps it distinct from a lobby
        // that was not set and gets no line.
        case Section::Online:
            // Only what the player wrote: a file without it keeps following the game's own.
            if (o.lobby) lines.emplace_back("lobby", o.lobby->empty() ? "none" : *o.lobby);
            if (o.punchTtl) lines.emplace_back("punch_ttl", std::to_string(*o.punchTtl));
            if (o.portMapping) lines.emplace_back("port_mapping", OnOff(*o.portMapping));
            break;
        case Section::Keyboard1:
        case Section::Keyboard2: {
            const int side = section == Section::Keyboard1 ? 0 : 1;
            for (Control control : kControlsInOrder) {
                lines.emplace_back(ControlFileName(control),
                                   KeyListText(o.keys.keys[side][control], "none"));
            }
            break;
        }
        case Section::Joypad1:
        case Section::Joypad2: {
            const PadBinding& pad = o.pads[section == Section::Joypad1 ? 0 : 1];
            // The pad's buttons belong to kPadControls consecutive controls starting at
            // kControlJump, so index i maps to control kControlJump + i. Button 0 means that
            // nothing is bound.
            for (int i = 0; i < kPadControls; ++i) {
                const int button = pad.button[i];
                lines.emplace_back(ControlFileName(kControlJump + i),
                                   button == 0 ? "none" : PadButtonName(button));
            }
            break;
        }
        default:
            break;
    }
    return lines;
}

// Independent of the current options, unlike Writes: Survey needs it to recognise an old line such
// as time_limit even when that setting no longer has a value. The name must already be in lower
// case.
bool OwnName(Section section, std::string_view name) {
    switch (section) {
        case Section::Sound:
            return name == "music" || name == "effects";
        case Section::Display:
            return name == "full_screen" || name == "integer_scale" || name == "look";
        case Section::Battle:
            return name == "time_limit" || name == "spectators";
        case Section::Online:
            return name == "lobby" || name == "punch_ttl" || name == "port_mapping";
        case Section::Keyboard1:
        case Section::Keyboard2:
            return std::any_of(std::begin(kControlsInOrder), std::end(kControlsInOrder),
                               [name](Control c) { return name == ControlFileName(c); });
        case Section::Joypad1:
        case Section::Joypad2:
            for (int i = 0; i < kPadControls; ++i) {
                if (name == ControlFileName(kControlJump + i)) return true;
            }
            return false;
        default:
            return false;
    }
}

namespace {

// What a new file starts with.
constexpr std::string_view kNewFileHeading =
    "# Skyduel's settings, written by the options screen (O on the title). A line the game\n"
    "# cannot read is skipped, with a message on the terminal; every other line still counts.\n"
    "# full_screen and time_limit, when present, count over the first line of readme.txt.\n";

// The player's file, line by line, rewritten with the game's settings.
class Rewrite {
  public:
    Rewrite(const Options& options, std::string_view old) : options_(options), text_(old) {
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        // The mark goes straight to the output and is left out of lines_, since otherwise a
        // "[sound]" on the first line would not start with '['. text_ still holds it for the
        // parser.
        if (old.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            old.remove_prefix(kByteOrderMark.size());
            out_ = kByteOrderMark;
        }
        // A final '\n' adds no empty line: "a\nb\n" and "a\nb" both give two lines.
        while (!old.empty()) {
            const size_t end = old.find('\n');
            lines_.push_back(old.substr(0, end));
            old = end == std::string_view::npos ? "" : old.substr(end + 1);
        }
        // The first line's ending is used for lines that are added; lines already there keep their
        // own.
        if (!lines_.empty() && !lines_[0].empty() && lines_[0].back() == '\r') eol_ = "\r\n";
        // Each section of kOwnSections gets an entry here, even an empty one, so the later
        // own_.at() calls find it.
        for (Section section : kOwnSections) own_[section] = OwnSettings(section, options_);
    }

    std::string Text() {
        Survey(ParseSettingsIni(text_).takenFrom);
        for (size_t i = 0; i < lines_.size(); ++i) {
            // A dropped line can still be the place to insert after, so the check below runs for
            // it too.
            if (!dropped_[i]) Put(i);
            for (Section section : kOwnSections) {
                if (insertAfter_.count(section) && insertAfter_[section] == i) PutMissing(section);
            }
        }
        for (Section section : kOwnSections) {
            // What remains are sections without a header in the old text. One with nothing to
            // write, such as battle with no option set, gets no header.
            if (insertAfter_.count(section) || own_[section].empty()) continue;
            if (!lastWasBlank_) out_ += eol_;
            out_ += std::string("[") + SectionFileName(section) + "]" + eol_;
            PutMissing(section);
        }
        return out_;
    }

  private:
    // One header with the lines up to the next header. A section that appears twice in the file
    // has two blocks.
    struct Block {
        Section section;
        size_t header;
        size_t lastFilled;  // the last line of the block that is not all blanks
    };

    // The same key as the reader's (ParsedSettingsIni::takenFrom).
    static std::string Key(Section section, std::string_view name) {
        // Section::Sound has the value 2, so its music setting has the key "2/music".
        return std::to_string(int(section)) + "/" + std::string(name);
    }

    // Where the game's settings stand in the old text: for each, the line the reader took it
    // from, or the first of its lines when it took none (the others go: the reader skipped
    // them), the blocks of each section, and the lines that go because the game no longer
    // writes them.
    void Survey(const std::map<std::string, int>& takenFrom) {
        dropped_.assign(lines_.size(), false);
        Section section = Section::None;
        std::vector<Block> blocks;
        std::vector<std::pair<size_t, std::string>> own;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const Line line = ReadLine(lines_[i]);
            if (line.kind == Line::Kind::Header) {
                section = SectionNamed(line.name);
                // lastFilled starts at the header itself, so settings for an empty section go
                // directly below it.
                blocks.push_back({section, i, i});
                continue;
            }
            // Blanks looks at the raw text, so a comment counts as filled. New settings therefore
            // go after the last comment or setting and before the blank lines that separate the
            // next section.
            if (!blocks.empty() && !Blanks(lines_[i])) blocks.back().lastFilled = i;
            if (line.kind != Line::Kind::Setting || !OwnName(section, line.name)) continue;
            const std::string key = Key(section, line.name);
            own.emplace_back(i, key);
            if (auto taken = takenFrom.find(key); taken != takenFrom.end()) {
                first_[key] = size_t(taken->second - 1);
            } else {
                first_.emplace(key, i);
            }
            if (!Writes(section, line.name)) dropped_[i] = true;
        }
        for (const auto& [i, key] : own) {
            if (first_[key] != i) dropped_[i] = true;
        }
        // Runs after the drops above are settled, because DropIfEmpty judges a block by them.
        // Missing settings go into the first block of a section, so that block stays when it is
        // about to receive some; repeated blocks can go once emptied.
        for (const Block& block : blocks) {
            if (!IsOwnSection(block.section)) continue;
            const bool first = !insertAfter_.count(block.section);
            if (first) insertAfter_[block.section] = block.lastFilled;
            if (first && HasMissing(block.section)) continue;
            DropIfEmpty(block, blocks);
        }
    }

    // A section header with nothing left under it goes, with the blank lines that followed it.
    void DropIfEmpty(const Block& block, const std::vector<Block>& blocks) {
        size_t end = lines_.size();
        for (const Block& next : blocks) {
            if (next.header > block.header) {
                end = next.header;
                break;
            }
        }
        // A surviving comment is enough to keep the header.
        for (size_t i = block.header + 1; i < end; ++i) {
            if (!dropped_[i] && !Blanks(lines_[i])) return;
        }
        for (size_t i = block.header; i < end; ++i) dropped_[i] = true;
    }

    bool Writes(Section section, std::string_view name) const {
        for (const auto& [own, value] : own_.at(section)) {
            if (own == name) return true;
        }
        return false;
    }

    // Looks for the key in the whole file, not in one block, and is the same test PutMissing uses,
    // so a header kept for missing settings does receive them.
    bool HasMissing(Section section) const {
        for (const auto& [name, value] : own_.at(section)) {
            if (!first_.count(Key(section, name))) return true;
        }
        return false;
    }

    // Must be called in file order, since sectionAt_ carries the current section from one line to
    // the next. Skipping a dropped header does no harm: its whole block is dropped with it.
    void Put(size_t i) {
        const std::string_view text = lines_[i];
        lastWasBlank_ = Blanks(text);
        const Line line = ReadLine(text);
        Section section = sectionAt_;
        if (line.kind == Line::Kind::Header) sectionAt_ = section = SectionNamed(line.name);
        if (line.kind != Line::Kind::Setting || !OwnName(section, line.name)) {
            // A '\r' is still part of the view, so only '\n' is added. A last line without a line
            // end gains one.
            out_ += std::string(text) + "\n";
            return;
        }
        // The game's value in the player's line, its comment kept.
        std::string put = line.name + " = " + Value(section, line.name);
        // "Music=70   # loud" with a volume of 80 becomes "music = 80 # loud".
        const size_t hash = text.find('#');
        const std::string comment =
            hash == std::string_view::npos ? "" : std::string(" ").append(Trim(text.substr(hash)));
        // A comment that would make the line too long to be read goes.
        if (put.size() + comment.size() + 1 <= kMaxSettingsIniLine) put += comment;
        out_ += put + (!text.empty() && text.back() == '\r' ? "\r\n" : "\n");
    }

    void PutMissing(Section section) {
        for (const auto& [name, value] : own_[section]) {
            if (first_.count(Key(section, name))) continue;
            out_ += name + " = " + value + eol_;
            lastWasBlank_ = false;
        }
    }

    std::string Value(Section section, std::string_view name) const {
        for (const auto& [own, value] : own_.at(section)) {
            if (own == name) return value;
        }
        // Not reached from Put, because Survey drops the owned lines whose setting has no current
        // value.
        return "";
    }

    const Options& options_;
    std::string_view text_;
    std::vector<std::string_view> lines_;
    std::vector<bool> dropped_;
    std::map<Section, std::vector<std::pair<std::string, std::string>>> own_;
    std::map<std::string, size_t> first_;  // the line of each of the game's settings
    // The index of the line after which a section's missing settings go. No entry means the old
    // text has no header for that section.
    std::map<Section, size_t> insertAfter_;
    Section sectionAt_ = Section::None;
    std::string out_;
    std::string eol_ = "\n";
    // Starts as true so that output beginning with a new section has no blank line before it.
    bool lastWasBlank_ = true;
};

}  // namespace
}  // namespace settingsfile

std::string SettingsIniText(const Options& options, std::string_view old) {
    // A file of nothing but blanks is a new file.
    if (old.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        // The heading is treated as the old text: its comment lines are copied and all sections
        // with settings are added after it.
        old = settingsfile::kNewFileHeading;
    }
    return settingsfile::Rewrite(options, old).Text();
}
