// The settings line: the first line of readme.txt, "full-screen flag,no-time-limit flag".
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Settings {
    bool fullScreen = false;
    bool noTimeLimit = false;
};

// Reads the two numbers of a settings line. A line without two numbers gives both settings
// off (windowed, time limit on): a missing or garbled readme.txt must still start the game.
// A number too large for an int does not count as a number.
Settings ParseSettingsLine(const std::string& line);

// The settings line at the start of a readme.txt's bytes: everything before the first line
// break, at most gamefiles::kMaxSettingsLineBytes of it.
std::string SettingsLineOf(std::string_view fileStart);

// The first line of readme.txt in the game's folder, or nothing when it cannot be read. Only a
// regular file is read (a FIFO would hold the game before its window opens), and only its
// start; a readme.txt that is there but cannot be read is told once on stderr.
std::optional<std::string> ReadSettingsLine();

// Tests and the simulator give the settings line directly instead of the file.
void OverrideSettingsLine(std::optional<std::string> line);

// What the player chose in the options over readme.txt's line; unset values keep the line's.
struct PlayerSettings {
    std::optional<bool> fullScreen;
    std::optional<bool> noTimeLimit;
};
void SetPlayerSettings(const PlayerSettings& settings);

// The settings a title start uses: readme.txt's first line, then the player's choices.
Settings EffectiveSettings();
