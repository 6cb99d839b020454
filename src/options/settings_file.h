// The settings file, settings.ini: the player's options as sections of "name = value" lines.
// A damaged or partly wrong file keeps every line that can be read; each line that cannot is
// named with the reason, and its setting keeps the game's own value.
#pragma once

#include <cstddef>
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
};

// Reads the text of a settings file over the game's own options.
ParsedSettingsIni ParseSettingsIni(std::string_view text);

// The text the options screen writes: every setting, the two readme.txt overrides only when
// the player set them.
std::string SettingsIniText(const Options& options);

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
// folder when it is missing. False with the reason in `error` when it cannot.
bool SaveSettingsFile(const std::string& path, const Options& options, std::string& error);
