// The settings file, settings.ini: the player's options as sections of "name = value" lines.
// A damaged or partly wrong file keeps every line that can be read; each line that cannot is
// named with the reason, and its setting keeps the game's own value.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "archive/load_budgets.h"
#include "options/options.h"

// A file larger than this is not read at all (archive/load_budgets.h).
inline constexpr size_t kMaxSettingsFileBytes = gamefiles::kSettingsIni.maxBytes;
// Longer lines are skipped unread.
inline constexpr size_t kMaxSettingsIniLine = 256;

struct SkippedLine {
    int line;  // counted from 1
    std::string why;
};

struct ParsedSettingsIni {
    Options options;
    std::vector<SkippedLine> skipped;
    // Lines that read as settings: the game's own section headers and the settings taken.
    int settingLines = 0;
    // The line each setting was taken from, by "section number/name".
    std::map<std::string, int> takenFrom;
};

// Reads the text of a settings file over the game's own options.
ParsedSettingsIni ParseSettingsIni(std::string_view text);

// The text the options screen writes: every setting, the two readme.txt overrides only when
// the player set them, and no section the game has nothing to write into. Written over `old`,
// the file as it is: every line the game does not own (comments, blank lines, sections and
// settings it does not know, lines it cannot read) is kept where it stands, the game's settings
// take the place of the player's lines for them, and what the file lacks goes at the end of
// its section (or of the file). An empty `old` gives a new file.
std::string SettingsIniText(const Options& options, std::string_view old = "");

// $XDG_CONFIG_HOME/skyduel/settings.ini, or ~/.config/skyduel/settings.ini; "" when neither
// a usable $XDG_CONFIG_HOME nor $HOME is set (the options are then kept for this run only).
std::string SettingsFilePath();

// Reads `path` into `options`. A missing file leaves the game's own options and says nothing;
// anything else that keeps a line or the file from being read is written to `report`, one
// line each ("settings.ini:12: ..."). Only a regular file of at most kMaxSettingsFileBytes is
// read.
void LoadSettingsFile(const std::string& path, Options& options, std::string& report);

// Writes the options to `path` in one step: a temporary file in the same folder, flushed to
// the disk, then renamed over the old one, so a crash never leaves half a file. Makes the
// folder when it is missing. A link is followed and stays a link; the file replaced keeps its
// mode and every line the game does not own. A file that is there but holds no settings at all
// (a link to the player's notes), cannot be read, or is not a regular file is left as it is.
// False with the reason in `error` when it does not save.
bool SaveSettingsFile(const std::string& path, const Options& options, std::string& error);

// Removes what saves that never finished left beside the settings file: temporary files of the
// save's own name pattern (.settings.ini.XXXXXX), regular files only, and only those no running
// save holds. Every save does it; the game does it once when it starts.
void RemoveStaleSaves(const std::string& path);
