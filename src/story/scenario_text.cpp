// Format of the scenario text file (DATA\scenario.txt), UTF-8, one entry per line:
//
//   # a comment line                 (also blank lines are skipped)
//   [toshiro]                        a section: every entry below belongs to it
//   8.1 Hey, wake up! The clouds...  an entry: a key, spaces or a tab, then the text to the end
//                                    of the line (trailing spaces and a CR are dropped)
//
// Story sections are `heaven` and `hell` (the two prologues), `toshiro`, `sakue`, `kurosuke`
// and `boss`. A story key is "<first step of the speech>.<line>" with lines counted from 1; a
// growing line's short forms are written with one or two apostrophes after the line number
// ("0.2'" first form, "0.2''" second form, "0.2" the full line). Other sections (the staff
// roll's `credits`) use whatever keys their reader asks for: the loader keeps every entry of
// every section as text.
//
// The file is outside input: it is read with limits (gamefiles::kStoryText, 400 bytes per text;
// a longer file is not read at all), a line that is not valid UTF-8 or has no key is skipped,
// and anything missing reads as "".
#include "story/scenario_text.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive/files.h"

namespace {

constexpr size_t kMaxFileBytes = gamefiles::kStoryText.maxBytes;
constexpr size_t kMaxTextBytes = 400;
constexpr size_t kMaxKeyBytes = 48;

// "section/key" -> text.
std::map<std::string, std::string, std::less<>> entries;

bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            // Control characters other than the tab have no place in a line of text.
            if (lead < 0x20 && lead != '\t') return false;
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (IsSpace(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (IsSpace(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

void ReadLine(std::string_view line, std::string& section) {
    line = Trim(line);
    if (line.empty() || line.front() == '#' || !ValidUtf8(line)) return;
    if (line.front() == '[') {
        const size_t close = line.find(']');
        if (close != std::string_view::npos && close > 1 && close <= kMaxKeyBytes) {
            section.assign(line.substr(1, close - 1));
        }
        return;
    }
    if (section.empty()) return;
    size_t keyEnd = 0;
    while (keyEnd < line.size() && !IsSpace(line[keyEnd])) ++keyEnd;
    if (keyEnd > kMaxKeyBytes) return;
    std::string_view text = Trim(line.substr(keyEnd));
    if (text.size() > kMaxTextBytes) return;
    std::string name = section;
    name += '/';
    name += line.substr(0, keyEnd);
    entries[std::move(name)] = std::string(text);
}

}  // namespace

void ParseScenarioText(std::string_view contents) {
    entries.clear();
    if (contents.size() > kMaxFileBytes) contents = contents.substr(0, kMaxFileBytes);
    // A byte-order mark is allowed at the very start.
    if (contents.starts_with("\xEF\xBB\xBF")) contents.remove_prefix(3);
    std::string section;
    while (!contents.empty()) {
        const size_t end = contents.find('\n');
        ReadLine(contents.substr(0, end), section);
        if (end == std::string_view::npos) break;
        contents.remove_prefix(end + 1);
    }
}

void LoadScenarioText() {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!gamefiles::ReadGameFile(kScenarioTextPath, bytes, gamefiles::kStoryText, &why) &&
        why != gamefiles::kFileMissing) {
        gamefiles::TellOnce(std::string("cannot load ") + kScenarioTextPath + " (" + why + ")");
    }
    ParseScenarioText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

const char* ScenarioText(std::string_view section, std::string_view key) {
    // The name is put together on the stack: story frames look lines up without allocating.
    char name[2 * kMaxKeyBytes + 2];
    if (section.size() > kMaxKeyBytes || key.size() > kMaxKeyBytes) return "";
    size_t length = 0;
    for (char c : section) name[length++] = c;
    name[length++] = '/';
    for (char c : key) name[length++] = c;
    const auto found = entries.find(std::string_view(name, length));
    return found == entries.end() ? "" : found->second.c_str();
}

const char* ScenarioLine(std::string_view section, int textId, int line, int form) {
    char key[32];
    const char* marks = form == 1 ? "'" : form == 2 ? "''" : "";
    std::snprintf(key, sizeof key, "%d.%d%s", textId, line, marks);
    return ScenarioText(section, key);
}
