/*
 * Reads the settings text into options and saves options back, passing over bad lines and refusing
 * to overwrite a file that doesn't look like settings. LoadSettingsFile reads the whole file and
 * ParseSettingsIni feeds it line by line to a Reader, which sets plain options at once but holds
 * key and button lines back until Finish settles them against each other. Lines that can't be
 * taken are gathered with their number and reason, and become the report. Saving follows any link,
 * clears out abandoned temporary files, re-reads what is there and runs the same parser over it,
 * then passes the old text and the new options on to be written.
 */
#include "options/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>

#include "archive/saved_files.h"
#include "options/settings_lines.h"

namespace {

using settingsfile::Lower;
using settingsfile::Section;
using settingsfile::Trim;

// The messages of one damaged file stop after this many lines.
constexpr size_t kMaxReportedLines = 20;

bool SameLetters(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

// None doubles as "not found", so a caller that accepts the word "none" has to test for it before
// asking here, as KeyLine does.
GameKey KeyNamed(std::string_view name) {
    for (size_t i = 1; i < size_t(GameKey::Count); ++i) {
        if (SameLetters(GameKeyName(GameKey(i)), name)) return GameKey(i);
    }
    return GameKey::None;
}

// Shown in messages with the characters a terminal could take for commands replaced.
std::string Printable(std::string_view text) {
    std::string shown;
    // The cast matters: isprint is undefined for negative values, which bytes above 127 become
    // where char is signed. The replacement goes byte by byte, so one accented letter in UTF-8 can
    // show as two question marks.
    for (char c : text.substr(0, 40)) shown += std::isprint((unsigned char)c) ? c : '?';
    if (text.size() > 40) shown += "...";
    return shown;
}

// Gives the control's index, or -1 for an unknown name. The match is exact, unlike that of key
// names.
int ControlNamed(const std::string& name) {
    for (int control = 0; control < kControlCount; ++control) {
        if (name == ControlFileName(control)) return control;
    }
    return -1;
}

// Expects a value already in lower case. An empty result means "neither word", which callers must
// keep apart from a valid off.
std::optional<bool> Switch(const std::string& value) {
    if (value == "on" || value == "yes" || value == "true" || value == "1") return true;
    if (value == "off" || value == "no" || value == "false" || value == "0") return false;
    return std::nullopt;
}

// A percentage: one to three digits, 0 to 100.
std::optional<int> Percent(std::string_view value) {
    // The length limit keeps the number at 999 or less, so the sum below can't overflow. "007"
    // passes as 7, while "+5" and "50%" fail on their first character that is no digit.
    if (value.empty() || value.size() > 3) return std::nullopt;
    int number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number > 100) return std::nullopt;
    return number;
}

// "host:port", "1.2.3.4:port" or "[v6]:port": a name of letters, digits, dots and dashes, or
// an address, and a port 1..65535. Nothing else may reach the name lookup.
bool LobbyAddress(std::string_view text) {
    // The last colon is the one before the port: "[::1]:7000" splits into "[::1]" and "7000".
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || text.size() > 255) return false;
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    // With one to five digits and nothing else, the port is at most 99999, so stoi below can't
    // throw.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != port.npos) {
        return false;
    }
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) return false;
    // Brackets are what permit colons in the host. Without them "::1:7000" leaves the host "::1",
    // which the last check refuses for its colons.
    const bool bracketed = host.front() == '[';
    if (bracketed) {
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
        return host.find_first_not_of("0123456789abcdefABCDEF:.") == host.npos;
    }
    return host.find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") == host.npos;
}

// A binding line read but not yet checked against the others: keys (or one pad button) for
// one control of one keyboard side or joypad.
struct BindingLine {
    // Kept for messages: the lines are settled after the whole text is read, when the reader's own
    // number has moved on to the last line.
    int line;
    int owner;  // keyboard side or joypad, 0 or 1
    int control;
    // Empty for a keyboard line that says "none". A joypad line holds exactly one number, with 0
    // for "none".
    std::vector<int> values;  // GameKey numbers, or the pad's own button number
};

// Takes the lines in file order through Line, then needs one call of Finish; until then no key or
// button line has changed the options. It writes into the caller's result by reference, so that
// result must outlive it.
class Reader {
  public:
    explicit Reader(ParsedSettingsIni& out) : out_(out) {}

    void Line(int number, std::string_view text) {
        // Stored so that Skip, called from deep inside the checks, can name the line without
        // having it passed down.
        number_ = number;
        const settingsfile::Line line = settingsfile::ReadLine(text);
        switch (line.kind) {
            case settingsfile::Line::Kind::Blank:
                return;
            case settingsfile::Line::Kind::TooLong:
                return Skip("the line is too long");
            case settingsfile::Line::Kind::Header:
                return Header(line.name);
            case settingsfile::Line::Kind::BadHeader:
                return Skip("a section name must end with ']'");
            case settingsfile::Line::Kind::NotASetting:
                return Skip("not a 'name = value' line");
            case settingsfile::Line::Kind::Setting:
                break;
        }
        const std::string& name = line.name;
        if (section_ == Section::None) return Skip("a setting before the first [section]");
        if (section_ == Section::Unknown) return Skip("in an unknown section");
        // The section's number goes in front, so the same control name under both keyboard
        // sections is no repeat. A section opened a second time keeps its number, and a repeat
        // inside it is still noticed.
        const std::string key = std::to_string(int(section_)) + "/" + name;
        if (auto earlier = out_.takenFrom.find(key); earlier != out_.takenFrom.end()) {
            return Skip("'" + Printable(name) + "' was set on line " +
                        std::to_string(earlier->second) + " already");
        }
        // Only a line that was taken blocks later ones: after "music = 500" is refused, a
        // following "music = 50" still counts. A key line counts as taken here even if Finish
        // later finds its keys in use.
        if (Setting(name, line.value)) {
            out_.takenFrom[key] = number;
            ++out_.settingLines;
        }
    }

    // The keyboard and joypad lines, checked against each other once all are read.
    void Finish() {
        // Both keyboard sides are settled in one pass over one set of bindings. Joypads are
        // settled separately, so the same button may serve on both.
        SettleKeys();
        for (int pad = 0; pad < 2; ++pad) SettlePad(pad);
    }

  private:
    void Skip(const std::string& why) { out_.skipped.push_back({number_, why}); }

    void Header(const std::string& name) {
        // An unknown section still becomes the current one. Its settings are then skipped instead
        // of landing in the section before it.
        section_ = settingsfile::SectionNamed(name);
        if (section_ != Section::Unknown) {
            // A known header counts by itself, so a file holding just that header is still
            // accepted as a settings file when saving.
            ++out_.settingLines;
            return;
        }
        Skip("unknown section [" + Printable(name) + "]");
    }

    // True when the line was taken.
    bool Setting(const std::string& name, std::string_view value) {
        Options& o = out_.options;
        // For words such as "on" or "painted", which may be written in any case. The lobby is
        // stored from the original value and keeps its spelling.
        const std::string lower = Lower(value);
        switch (section_) {
            case Section::Sound:
                if (name != "music" && name != "effects") return Unknown(name);
                if (auto percent = Percent(value)) {
                    (name == "music" ? o.musicVolume : o.effectsVolume) = *percent;
                    return true;
                }
                return Wrong(name + " must be a whole number from 0 to 100");
            case Section::Display:
            case Section::Battle: {
                const bool display = section_ == Section::Display;
                if (display && name == "look") {
                    if (lower == "classic" || lower == "painted") {
                        o.look = lower == "painted" ? Look::Painted : Look::Classic;
                        return true;
                    }
                    return Wrong("look must be classic or painted");
                }
                // Names are checked per section before the value is read. The four assignments
                // below rely on this: they test the name alone, and without it "time_limit" would
                // be accepted under the display section.
                if (display ? (name != "full_screen" && name != "integer_scale")
                            : (name != "time_limit" && name != "spectators")) {
                    return Unknown(name);
                }
                auto on = Switch(lower);
                if (!on) return Wrong(name + " must be on or off");
                if (name == "full_screen") o.fullScreen = *on;
                if (name == "integer_scale") o.integerScale = *on;
                // This option and the next are stored the other way round from the file:
                // "time_limit = off" sets noTimeLimit to true.
                if (name == "time_limit") o.noTimeLimit = !*on;
                if (name == "spectators") o.refuseSpectators = !*on;
                return true;
            }
            case Section::Online:
                return OnlineLine(name, value, lower);
            case Section::Keyboard1:
            case Section::Keyboard2:
                return KeyLine(section_ == Section::Keyboard1 ? 0 : 1, name, value);
            case Section::Joypad1:
            case Section::Joypad2:
                return PadLine(section_ == Section::Joypad1 ? 0 : 1, name, value);
            default:
                return false;
        }
    }

    // Reports and returns false in one go, so a check can end with this call and the line isn't
    // marked as taken. Wrong works the same way.
    bool Unknown(const std::string& name) {
        Skip("unknown setting '" + Printable(name) + "'");
        return false;
    }

    bool Wrong(const std::string& why) {
        Skip(why);
        return false;
    }

    // [online]: the lobby online games meet through, and how they reach through routers.
    bool OnlineLine(const std::string& name, std::string_view value, const std::string& lower) {
        Options& o = out_.options;
        if (name == "lobby") {
            // Tested before the address check, which would refuse the word for having no colon.
            if (lower == "none") {
                o.lobby = "";
                return true;
            }
            if (!LobbyAddress(value)) {
                return Wrong(
                    "lobby must be HOST:PORT (a name, IPv4 or [IPv6], and a port), or none");
            }
            o.lobby = std::string(value);
            return true;
        }
        if (name == "punch_ttl") {
            // Percent serves as the digit parser here, and the narrower range is applied
            // afterwards: "64" is taken, "0" and "65" are refused.
            const std::optional<int> hops = Percent(value);
            if (!hops || *hops < 1 || *hops > 64) return Wrong("punch_ttl must be 1 to 64 hops");
            o.punchTtl = *hops;
            return true;
        }
        if (name == "port_mapping") {
            const std::optional<bool> on = Switch(lower);
            if (!on) return Wrong("port_mapping must be on or off");
            o.portMapping = *on;
            return true;
        }
        return Unknown(name);
    }

    // Checks the names and queues the line without touching the bindings. One unknown or reserved
    // key refuses the whole line, and as nothing is queued, SettleKeys doesn't clear that control.
    bool KeyLine(int side, const std::string& name, std::string_view value) {
        const int control = ControlNamed(name);
        if (control < 0) return Unknown(name);
        BindingLine line{number_, side, control, {}};
        // "none": the control is left without a key on purpose.
        if (SameLetters(value, "none"))
            value = "";
        else if (value.empty())
            return Wrong(name + " takes one or two keys, or none");
        // Each turn cuts off the word before the next comma. After the last word the value is
        // empty and the loop ends, so a comma at the very end adds no key.
        while (!value.empty()) {
            const size_t comma = value.find(',');
            const std::string_view word = Trim(value.substr(0, comma));
            value = comma == std::string_view::npos ? "" : value.substr(comma + 1);
            const GameKey key = KeyNamed(word);
            if (key == GameKey::None) return Wrong("no key is called '" + Printable(word) + "'");
            if (auto reason = ReservedKeyReason(key)) return Wrong(*reason);
            // A key named twice is stored once, and the limit is checked after the loop. Three
            // words naming two different keys therefore pass.
            if (std::find(line.values.begin(), line.values.end(), int(key)) == line.values.end()) {
                line.values.push_back(int(key));
            }
        }
        if (line.values.size() > size_t(kKeysPerControl)) {
            return Wrong(name + " takes one or two keys, or none");
        }
        keyLines_.push_back(line);
        return true;
    }

    bool PadLine(int pad, const std::string& name, std::string_view value) {
        const int control = ControlNamed(name);
        // Controls below kControlJump are the directions, and -1 for an unknown name is below it
        // too, so the two cases are told apart inside.
        if (control < kControlJump) {
            return control < 0 ? Unknown(name)
                               : Wrong("a joypad moves with its stick and D-pad, not buttons");
        }
        // 0 stands both for "none" and for a name that wasn't found, which is why the next test
        // looks at the word again.
        const int button = SameLetters(value, "none") ? 0 : PadButtonFromName(std::string(value));
        if (button == 0 && !SameLetters(value, "none")) {
            return Wrong("no joypad button is called '" + Printable(value) + "'");
        }
        if (auto reason = ReservedPadButtonReason(button)) return Wrong(*reason);
        padLines_.push_back({number_, pad, control, {button}});
        return true;
    }

    // Lines in file order win over the game's own keys: a key already bound (by an earlier
    // line or by a control the file leaves alone) is not bound again. A control whose line
    // binds nothing keeps those of its own keys that are still free.
    void SettleKeys() {
        KeyboardBindings& keys = out_.options.keys;
        // Every control with a line is emptied before any key is placed. Two controls can thus
        // swap their usual keys: placed in a single pass, the first line would find its new key
        // still held by the other control.
        for (const BindingLine& line : keyLines_) {
            std::fill(std::begin(keys.keys[line.owner][line.control]),
                      std::end(keys.keys[line.owner][line.control]), GameKey::None);
        }
        for (const BindingLine& line : keyLines_) {
            int placed = 0;
            for (int value : line.values) {
                const GameKey key = GameKey(value);
                // Checked against the bindings as they stand after the earlier lines, which is how
                // file order decides who gets a key.
                if (auto bound = KeyBoundElsewhere(keys, key, line.owner, line.control)) {
                    out_.skipped.push_back(
                        {line.line, std::string(GameKeyName(key)) + " is " + *bound + "'s key"});
                    continue;
                }
                // The slot number moves on only when a key is placed. If the first of two keys is
                // refused, the second goes into slot 0 and leaves no gap.
                keys.keys[line.owner][line.control][placed++] = key;
            }
            // For a line that named keys and lost them all. A line saying "none" has no values and
            // leaves its control empty.
            if (placed == 0 && !line.values.empty()) RestoreDefaultKeys(line);
        }
    }

    void RestoreDefaultKeys(const BindingLine& line) {
        KeyboardBindings& keys = out_.options.keys;
        int placed = 0;
        // Passing -1 for side and control names no real control to leave out. Keys put back here
        // count as bound for the lines that follow, so a later line can't take them.
        for (GameKey key : kDefaultKeyboardBindings.keys[line.owner][line.control]) {
            if (key != GameKey::None && !KeyBoundElsewhere(keys, key, -1, -1)) {
                keys.keys[line.owner][line.control][placed++] = key;
            }
        }
    }

    void SettlePad(int pad) {
        PadBinding& binding = out_.options.pads[pad];
        // Pointers into padLines_ stay valid because no line is added once Finish has begun.
        std::vector<const BindingLine*> lines;
        for (const BindingLine& line : padLines_) {
            if (line.owner == pad) {
                lines.push_back(&line);
                // Buttons are numbered from kControlJump, since directions have none. As with the
                // keys, the slots are emptied before any are filled so that two controls can swap
                // buttons.
                binding.button[line.control - kControlJump] = 0;
            }
        }
        // Gives the slot that holds a button, or -1. Asking for 0 would find an empty slot, so
        // lines without a button are passed over before it is used.
        const auto holder = [&binding](int button) {
            auto found = std::find(std::begin(binding.button), std::end(binding.button), button);
            return found == std::end(binding.button) ? -1 : int(found - std::begin(binding.button));
        };
        for (const BindingLine* line : lines) {
            const int button = line->values[0];
            const int index = line->control - kControlJump;
            if (button == 0) continue;  // none on purpose
            if (const int other = holder(button); other >= 0 && other != index) {
                out_.skipped.push_back({line->line, std::string(PadButtonName(button)) +
                                                        " is joypad " + std::to_string(pad + 1) +
                                                        " " + ControlLabel(other + kControlJump) +
                                                        "'s button"});
                // If two lines name the same button, the earlier keeps it. The later control gets
                // its default button when no control holds that at this moment, and otherwise ends
                // up with none.
                const int fallback = kDefaultPadBinding.button[index];
                binding.button[index] = holder(fallback) < 0 ? uint8_t(fallback) : 0;
                continue;
            }
            binding.button[index] = uint8_t(button);
        }
    }

    ParsedSettingsIni& out_;
    int number_ = 0;
    Section section_ = Section::None;
    std::vector<BindingLine> keyLines_;
    std::vector<BindingLine> padLines_;
};

using gamefiles::MakeFolders;
using gamefiles::SystemError;

}  // namespace

ParsedSettingsIni ParseSettingsIni(std::string_view text) {
    ParsedSettingsIni out;
    Reader reader(out);
    // Some editors start a file they save with the UTF-8 byte-order mark; left in, it would
    // spoil the first section's header and with it every line of that section.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    int number = 0;
    // A last line without a newline is still read, and a newline at the very end adds no empty
    // line: "a\nb" gives two lines, "a\n" one.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        reader.Line(++number, text.substr(0, end));
        text = end == std::string_view::npos ? "" : text.substr(end + 1);
    }
    reader.Finish();
    // Clashes are found in Finish, after the other messages, so sorting puts them back in file
    // order. Being stable, it keeps several messages about one line in the order they arose.
    std::stable_sort(out.skipped.begin(), out.skipped.end(),
                     [](const SkippedLine& a, const SkippedLine& b) { return a.line < b.line; });
    return out;
}

// XDG_CONFIG_HOME comes first, then .config under HOME: a HOME of /home/p gives
// /home/p/.config/skyduel/settings.ini. If neither holds an absolute path, the result is empty.
std::string SettingsFilePath() {
    // Only absolute folders count: a relative one would depend on where the game was started.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        folder = std::string(home) + "/.config";
    } else {
        return "";
    }
    return folder + "/skyduel/settings.ini";
}

// The options are replaced as a whole once the file has been read completely, not merged with what
// they held. On failure they stay untouched, and messages are appended to whatever the report
// already has.
void LoadSettingsFile(const std::string& path, Options& options, std::string& report) {
    // Non-blocking, so that a named pipe put in the file's place cannot hold the game up.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is normal before the first save, so it adds no message.
        if (errno != ENOENT) report += SystemError("cannot read", path) + "\n";
        return;
    }
    struct stat info {};
    std::string text;
    bool ok = fstat(fd, &info) == 0;
    // Asked of the open descriptor, not the path, so the answer is about the very file that will
    // be read. A folder can be opened for reading too and is turned away here.
    if (ok && !S_ISREG(info.st_mode)) {
        report += path + ": not a regular file, not read\n";
        ok = false;
    }
    if (ok) {
        char buffer[4096];
        ssize_t n = 0;
        // Reading stops soon after the limit is passed, at most one buffer beyond it. That is
        // enough for the size test below to notice, without loading a huge file.
        while (text.size() <= kMaxSettingsFileBytes && (n = read(fd, buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                report += SystemError("cannot read", path) + "\n";
                ok = false;
                break;
            }
            text.append(buffer, size_t(n));
        }
    }
    close(fd);
    if (ok && text.size() > kMaxSettingsFileBytes) {
        report += path + ": larger than " + std::to_string(kMaxSettingsFileBytes / 1024) +
                  " KiB, not read\n";
        ok = false;
    }
    if (!ok) return;
    ParsedSettingsIni parsed = ParseSettingsIni(text);
    options = parsed.options;
    for (size_t i = 0; i < parsed.skipped.size() && i < kMaxReportedLines; ++i) {
        report += path + ":" + std::to_string(parsed.skipped[i].line) + ": " +
                  parsed.skipped[i].why + "; line skipped\n";
    }
    // With 25 messages, 20 are shown and this line reports the other 5.
    if (parsed.skipped.size() > kMaxReportedLines) {
        report += path + ": " + std::to_string(parsed.skipped.size() - kMaxReportedLines) +
                  " more lines skipped\n";
    }
}

namespace {

// The file the settings go to: a settings file kept elsewhere behind a link stays there, and
// the link is not replaced.
std::filesystem::path SaveTarget(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // canonical gives an empty path when the link leads nowhere, and the path is then used as it
    // was given.
    fs::path target = fs::is_symlink(path, ignored) ? fs::canonical(path, ignored) : fs::path();
    return target.empty() ? fs::path(path) : target;
}

// Shared by the save that makes the temporary file and the cleanup that recognises it, so the two
// can't drift apart.
constexpr std::string_view kTemporaryPrefix = ".settings.ini.";

// ".settings.ini." and the six letters or digits mkstemp puts in place of XXXXXX.
bool TemporaryName(std::string_view name) {
    // The prefix has 14 characters, so a match has exactly 20, as in ".settings.ini.aB3x9Z". The
    // settings file's own name can't match.
    if (name.size() != kTemporaryPrefix.size() + 6 ||
        name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) {
        return false;
    }
    const std::string_view tail = name.substr(kTemporaryPrefix.size());
    return std::all_of(tail.begin(), tail.end(),
                       [](char c) { return std::isalnum((unsigned char)c); });
}

// The file that is there now, if any: its text and its mode. False with the reason when it
// must be left as it is.
struct Existing {
    bool there = false;
    std::string text;
    // The permissions a new file gets. For a file already there, its own permissions replace this
    // and are carried over to the saved one.
    mode_t mode = 0644;
};

// Stricter than loading: whatever can't be read in full stops the save, because overwriting it
// would lose contents nobody has looked at.
bool ReadExisting(const std::string& path, Existing& existing, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Nothing to protect: success, with `there` still false and the text empty.
        if (errno == ENOENT) return true;
        error = SystemError("cannot read", path) + "; it is left as it is";
        return false;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0;
    if (!ok) error = SystemError("cannot read", path);
    if (ok && !S_ISREG(info.st_mode)) {
        error = path + " is not a regular file; it is left as it is";
        ok = false;
    }
    char buffer[4096];
    while (ok && existing.text.size() <= kMaxSettingsFileBytes) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0) {
            error = SystemError("cannot read", path) + "; it is left as it is";
            ok = false;
        } else {
            existing.text.append(buffer, size_t(n));
        }
    }
    close(fd);
    if (ok && existing.text.size() > kMaxSettingsFileBytes) {
        error = path + " is larger than a settings file can be; it is left as it is";
        ok = false;
    }
    existing.there = ok;
    // Keeps the read, write and execute bits and drops the file type that st_mode also carries.
    existing.mode = info.st_mode & 0777;
    return ok;
}

// A file with lines in it none of which reads as a setting is not a settings file (a link that
// leads to the player's notes): saving would put the settings in its place.
bool HoldsNoSettings(const std::string& text) {
    // An empty or blank file has nothing to lose, so it may be filled with settings.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    return ParseSettingsIni(text).settingLines == 0;
}

}  // namespace

// Deletes temporary files left beside the settings file by saves that ended early. Whatever can't
// be examined or opened is passed over, and no failure is reported.
void RemoveStaleSaves(const std::string& path) {
    if (path.empty()) return;
    // Temporary files are made beside the file a link leads to, so that folder is searched, not
    // the link's.
    const std::filesystem::path folder = SaveTarget(path).parent_path();
    std::error_code failed;
    // With the error code given, a folder that can't be opened yields no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        const std::string name = entry.path().filename().string();
        if (!TemporaryName(name)) continue;
        const std::string file = entry.path().string();
        struct stat seen {};
        // lstat looks at the entry itself and not at what a link points to. Device and inode are
        // compared after opening, to make sure the name still means the same file.
        if (lstat(file.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode)) continue;
        const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // Unlocked: the save that made it is gone (a lock lasts as long as its process).
        if (fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev &&
            opened.st_ino == seen.st_ino && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A save still at work holds the lock, and LOCK_NB then fails at once instead of
            // waiting, so its file stays. The lock taken here is given up by the close below.
            unlink(file.c_str());
        }
        close(fd);
    }
}

// The checks come before the write: the folder is made, leftovers are cleared, and the present
// file is read and judged. If a check fails, the settings file hasn't been touched and the error
// says why.
bool SaveSettingsFile(const std::string& path, const Options& options, std::string& error) {
    const std::filesystem::path target = SaveTarget(path);
    const std::string folder = target.parent_path().string();
    if (!MakeFolders(folder, error)) return false;
    RemoveStaleSaves(path);
    Existing existing;
    if (!ReadExisting(target.string(), existing, error)) return false;
    // Asked only when a file was found; for a first save there is nothing to judge.
    if (existing.there && HoldsNoSettings(existing.text)) {
        error = target.string() +
                " holds no settings (none of its lines reads as one); it is "
                "left as it is";
        return false;
    }
    // The temporary file shares the target's folder because a rename can replace a file in one
    // step only within one file system.
    const gamefiles::AtomicSave save{
        target.string(), folder,
        (target.parent_path() / (std::string(kTemporaryPrefix) + "XXXXXX")).string(), existing.mode,
        true};
    // The old text goes along with the new options, so the file has to be read before this point.
    return gamefiles::SaveAtomically(save, SettingsIniText(options, existing.text), error);
}
