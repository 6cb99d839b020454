// The lines of a settings file as its reader sees them, shared by the reader and by the save
// that rewrites the file around the player's own lines: both must agree on what a section and
// a setting are, or a save would keep a line the reader takes for a setting.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "options/options.h"

namespace settingsfile {

enum class Section {
    None,  // before the first [section]
    Unknown,
    Sound,
    Display,
    Battle,
    Keyboard1,
    Keyboard2,
    Joypad1,
    Joypad2,
    Online
};

// The section a header's name (lower case, trimmed) opens; Unknown for any other name.
Section SectionNamed(std::string_view name);

struct Line {
    enum class Kind {
        Blank,        // nothing but blanks and a comment
        TooLong,      // longer than kMaxSettingsIniLine: read as nothing at all
        Header,       // "[name]": `name` is the section's name in lower case
        BadHeader,    // starts with '[' but does not end with ']'
        Setting,      // "name = value": `name` in lower case, `value` trimmed
        NotASetting,  // anything else
    } kind;
    std::string name;
    std::string_view value;
};

// One line of the file (without its '\n'); '#' starts a comment, a '\r' at the end is a blank.
Line ReadLine(std::string_view text);

std::string_view Trim(std::string_view text);
std::string Lower(std::string_view text);

// The settings the game writes into a section, as "name", "value" in the file's order; empty
// for a section the game writes nothing into (the battle section when the player left the
// time limit to readme.txt).
std::vector<std::pair<std::string, std::string>> OwnSettings(Section section, const Options& o);
// The names the game may write into a section (whether it writes them now or not).
bool OwnName(Section section, std::string_view name);
// The header the game writes for a section: "sound", "keyboard 1"...
const char* SectionFileName(Section section);
// The sections the game writes, in the order of a new file.
inline constexpr Section kOwnSections[] = {Section::Sound,     Section::Display,   Section::Battle,
                                           Section::Keyboard1, Section::Keyboard2, Section::Joypad1,
                                           Section::Joypad2,   Section::Online};

}  // namespace settingsfile
